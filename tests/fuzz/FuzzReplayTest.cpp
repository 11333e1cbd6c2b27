/*
 * Runs the stored fuzz inputs through each entry of fuzz::targets as ordinary parameterised tests.
 * A target's name picks its subfolder under corpus and under regressions, and replay hands the
 * bytes of every regular file there to the target's check, where a returned fault fails the test.
 * The count replay returns decides the rest: no seeds is a failure, no regressions is only a skip.
 */
#include "fuzz/FuzzTargets.hpp"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace {

namespace fs = std::filesystem;

const fs::path fuzz_dir = fs::path(LANERUSH_SOURCE_DIR) / "fuzz";

std::string read_bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file of the folder through the target; how many there were.
int replay(const fuzz::Target& target, const fs::path& dir) {
    int count = 0;
    // A missing folder counts as an empty one, because directory_iterator would throw on it.
    if (!fs::is_directory(dir)) {
        return count;
    }
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (!entry.is_regular_file()) {
            continue;
        }
        ++count;
        const auto fault = target.check(read_bytes(entry.path()));
        EXPECT_FALSE(fault) << entry.path().filename().string() << ": " << fault.value_or("");
    }
    return count;
}

class FuzzReplay : public testing::TestWithParam<fuzz::Target> {};

TEST_P(FuzzReplay, SeedsPassAndStartTheFuzzerSomewhere) {
    EXPECT_GT(replay(GetParam(), fuzz_dir / "corpus" / GetParam().name), 0)
        << "no seeds in fuzz/corpus/" << GetParam().name;
}

// Inputs a fuzzer once failed on, kept so that the fault stays mended.
TEST_P(FuzzReplay, EveryInputThatOnceFailedNowPasses) {
    if (replay(GetParam(), fuzz_dir / "regressions" / GetParam().name) == 0) {
        GTEST_SKIP() << "no input has failed " << GetParam().name << " yet";
    }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(fuzz::targets),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
