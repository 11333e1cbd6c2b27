#include "engine/record/RunRecording.hpp"
#include "fuzz/FuzzTargets.hpp"

namespace fuzz {

// Compared as written bytes: a float that is not a number equals nothing,
// not even itself, but its bits do.
Fault run_recording(std::string_view bytes) {
    auto [run, refusal] = engine::RunRecording::decode(bytes);
    if (!run) {
        return refusal.reason.empty() ? Fault("a refusal without a reason") : std::nullopt;
    }
    const std::string written = run->encode();
    auto [again, second_refusal] = engine::RunRecording::decode(written);
    if (!again) {
        return "its own file is refused: " + second_refusal.reason;
    }
    if (again->encode() != written) {
        return std::string("the recording written out reads back different");
    }
    return std::nullopt;
}

} // namespace fuzz
