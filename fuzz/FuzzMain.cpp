/*
 * Connects libFuzzer to the one target that LANERUSH_FUZZ_TARGET names at compile time, handing it
 * each input and turning a returned fault into a crash.
 */
#include "engine/core/Log.hpp"
#include "fuzz/FuzzTargets.hpp"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Rejections are expected by the million; only faults should show.
    engine::Log::instance().set_echo(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    if (auto fault = fuzz::LANERUSH_FUZZ_TARGET(bytes)) {
        std::fprintf(stderr, "fault: %s\n", fault->c_str());
        // libFuzzer treats the abort as a crash and keeps the input.
        std::abort();
    }
    return 0;
}
