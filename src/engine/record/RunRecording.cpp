/*
 * Turns a recording into the bytes of its file and back, refusing bytes that do not hold together.
 * encode() runs the header, frames, reports, answers and digests through Writer, then closes with
 * the frame count and checksum; decode() checks the signature and version, walks the layout with
 * Reader and compares the totals at the end. The write and read helpers come in pairs that must
 * handle the same fields in the same order and width. Frame times are carried from one frame
 * record to the next as differences, so those records cannot be reordered or skipped.
 */
#include "engine/record/RunRecording.hpp"

#include <bit>
#include <cmath>
#include <limits>

namespace engine {
namespace {

// decode() reads the format version at bytes 4 and 5, right after these four characters, so a
// change of length needs a change there too.
constexpr std::string_view magic = "LRUN";
constexpr std::size_t max_text = 4096;
constexpr std::uint64_t max_frames = std::uint64_t{1} << 40;

// A byte with its top bit set ends a frame whose time differs from the one
// before by a small amount, given in its low bits (zigzag): one byte for the
// usual frame of a display that jitters.
constexpr std::uint8_t short_frame = 0x80;

// These values are written to the file, so renumbering them makes existing recordings unreadable.
// They stay below 0x80 because a set top bit marks a short frame instead of a tag.
enum Tag : std::uint8_t {
    EventTag = 1,
    FrameTag,
    RepeatTag,
    AdTag,
    NetworkTag,
    CheckTag,
    EndTag,
};

std::uint32_t crc32(std::string_view bytes) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (const char c : bytes) {
        crc ^= static_cast<unsigned char>(c);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
        }
    }
    return ~crc;
}

class Writer {
public:
    void byte(std::uint8_t value) { out_.push_back(static_cast<char>(value)); }
    // Puts seven bits in each byte, lowest first, with the top bit set on all but the last: 300
    // becomes 0xAC 0x02, and a value below 128 takes one byte.
    void varint(std::uint64_t value) {
        while (value >= 0x80) {
            byte(static_cast<std::uint8_t>(value | 0x80));
            value >>= 7;
        }
        byte(static_cast<std::uint8_t>(value));
    }
    // Zigzag folds the sign into the lowest bit so that small negatives stay short: 0, -1, 1, -2
    // become 0, 1, 2, 3.
    void signed_varint(std::int64_t value) {
        varint((static_cast<std::uint64_t>(value) << 1) ^ static_cast<std::uint64_t>(value >> 63));
    }
    void fixed32(std::uint32_t value) {
        for (int i = 0; i < 4; ++i) {
            byte(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void real(float value) { fixed32(std::bit_cast<std::uint32_t>(value)); }
    // Low half first, as real64() reads it. Keeping the bits themselves rather than a rounded form
    // gives back the exact value.
    void real(double value) {
        const auto bits = std::bit_cast<std::uint64_t>(value);
        fixed32(static_cast<std::uint32_t>(bits));
        fixed32(static_cast<std::uint32_t>(bits >> 32));
    }
    void text(std::string_view value) {
        varint(value.size());
        out_.append(value);
    }
    std::string& bytes() { return out_; }

private:
    std::string out_;
};

// Reads until the first fault, then reads zeros: the caller checks ok() at
// the end of each record, so a cut-off file is never read past its end.
class Reader {
public:
    explicit Reader(std::string_view bytes) : in_(bytes) {}

    bool ok() const { return problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void fail(std::string why) {
        if (problem_.empty()) {
            problem_ = std::move(why);
        }
    }
    bool at_end() const { return at_ >= in_.size(); }
    std::size_t offset() const { return at_; }

    std::uint8_t byte() {
        if (at_ >= in_.size()) {
            fail("it ends in the middle of a record (the file is cut off)");
            // Zero has no continuation bit, so a varint that is cut short stops here instead of
            // looping on.
            return 0;
        }
        return static_cast<std::uint8_t>(in_[at_++]);
    }
    std::uint64_t varint() {
        std::uint64_t value = 0;
        // Ten bytes are the limit, enough for 64 bits at seven per byte; a tenth byte that still
        // asks for more is refused.
        for (int shift = 0; shift < 64; shift += 7) {
            const std::uint8_t b = byte();
            value |= static_cast<std::uint64_t>(b & 0x7F) << shift;
            if ((b & 0x80) == 0) {
                return value;
            }
        }
        fail("a number in it runs too long");
        return 0;
    }
    std::int64_t signed_varint() {
        const std::uint64_t raw = varint();
        // Undoes the zigzag: the low bit gives 0 or -1 to flip the rest with, so 3 becomes 1 ^ -1
        // = -2.
        return static_cast<std::int64_t>(raw >> 1) ^ -static_cast<std::int64_t>(raw & 1);
    }
    std::uint32_t fixed32() {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            value |= static_cast<std::uint32_t>(byte()) << (8 * i);
        }
        return value;
    }
    float real32() { return std::bit_cast<float>(fixed32()); }
    double real64() {
        const std::uint64_t low = fixed32();
        const std::uint64_t high = fixed32();
        return std::bit_cast<double>(low | (high << 32));
    }
    std::string text() {
        const std::uint64_t size = varint();
        // The size is compared with the limit and with the bytes left before a string is made, so
        // a damaged length cannot cause a huge allocation.
        if (size > max_text || size > in_.size() - std::min(at_, in_.size())) {
            fail(size > max_text ? "a text in it is too long" : "it is cut off inside a text");
            return {};
        }
        std::string value(in_.substr(at_, size));
        at_ += size;
        return value;
    }
    // A count of items each taking at least one byte: never more than are left.
    std::uint64_t count() {
        const std::uint64_t n = varint();
        if (n > in_.size() - std::min(at_, in_.size())) {
            fail("it counts more items than it holds");
            return 0;
        }
        return n;
    }

private:
    std::string_view in_;
    std::size_t at_ = 0;
    std::string problem_;
};

void write_event(Writer& out, const InputEvent& event) {
    using Kind = InputEvent::Kind;
    out.byte(EventTag);
    out.byte(static_cast<std::uint8_t>(event.kind));
    switch (event.kind) {
    case Kind::Press:
    case Kind::Release:
        out.varint(static_cast<std::uint64_t>(event.key));
        break;
    case Kind::Axis:
        out.text(event.axis);
        out.real(event.value);
        break;
    case Kind::Tilt:
        out.real(event.tilt.x);
        out.real(event.tilt.y);
        out.real(event.tilt.z);
        // 0 as recordings made before nothing could stand in for a sensor.
        out.byte(event.tilt_sensor ? 1 : event.tilt_stand_in ? 0 : 2);
        break;
    case Kind::PointerDown:
    case Kind::PointerMove:
    case Kind::PointerUp:
        out.varint(static_cast<std::uint64_t>(event.pointer));
        // The position follows the pointer number in the same form as a screen size, so the two
        // share the code below.
        [[fallthrough]];
    case Kind::ScreenSize:
        out.real(event.at.x);
        out.real(event.at.y);
        break;
    case Kind::CancelPointers:
    case Kind::FocusLost:
        break;
    }
}

InputEvent read_event(Reader& in) {
    using Kind = InputEvent::Kind;
    InputEvent event;
    const std::uint8_t kind = in.byte();
    // Checked before the cast, so the switch only meets values from Press to FocusLost. A kind
    // added outside that span is refused until these bounds change.
    if (kind < static_cast<std::uint8_t>(Kind::Press) ||
        kind > static_cast<std::uint8_t>(Kind::FocusLost)) {
        in.fail("it holds an input event of an unknown kind");
        return event;
    }
    event.kind = static_cast<Kind>(kind);
    switch (event.kind) {
    case Kind::Press:
    case Kind::Release: {
        const std::uint64_t key = in.varint();
        if (key > 255) {
            in.fail("it holds a key out of range");
        }
        event.key = static_cast<int>(key);
        break;
    }
    case Kind::Axis:
        event.axis = in.text();
        event.value = in.real32();
        break;
    case Kind::Tilt: {
        event.tilt.x = in.real32();
        event.tilt.y = in.real32();
        event.tilt.z = in.real32();
        const auto source = in.byte();
        event.tilt_sensor = source == 1;
        event.tilt_stand_in = source != 2;
        break;
    }
    case Kind::PointerDown:
    case Kind::PointerMove:
    case Kind::PointerUp: {
        const std::uint64_t id = in.varint();
        if (id > 1'000'000) {
            in.fail("it holds a pointer number out of range");
        }
        event.pointer = static_cast<int>(id);
        [[fallthrough]];
    }
    case Kind::ScreenSize:
        event.at.x = in.real32();
        event.at.y = in.real32();
        break;
    case Kind::CancelPointers:
    case Kind::FocusLost:
        break;
    }
    return event;
}

void write_store_value(Writer& out, const Store::Value& value) {
    // The leading byte names the held type, so a value returns as the type it had: 5 kept as an
    // int and 5.0 kept as a float stay distinct.
    if (const int* number = std::get_if<int>(&value)) {
        out.byte(0);
        out.signed_varint(*number);
    } else if (const float* real = std::get_if<float>(&value)) {
        out.byte(1);
        out.real(*real);
    } else {
        out.byte(2);
        out.text(std::get<std::string>(value));
    }
}

Store::Value read_store_value(Reader& in) {
    switch (in.byte()) {
    case 0: {
        const std::int64_t number = in.signed_varint();
        if (number < std::numeric_limits<int>::min() || number > std::numeric_limits<int>::max()) {
            in.fail("it holds a stored number out of range");
        }
        return static_cast<int>(number);
    }
    case 1:
        return in.real32();
    case 2:
        return in.text();
    default:
        in.fail("it holds a stored value of an unknown type");
        return 0;
    }
}

void write_ad_report(Writer& out, const RunRecording::AdReport& report) {
    out.byte(AdTag);
    out.varint(report.drain);
    out.varint(report.video);
    out.byte(static_cast<std::uint8_t>(report.kind));
    out.text(report.message);
    out.text(report.reward.type);
    // The amount's type picks the overload, and read_ad_report() takes eight bytes here, so it
    // must be a double.
    out.real(report.reward.amount);
    out.varint(report.adapters.size());
    for (const auto& [name, state] : report.adapters) {
        out.text(name);
        out.byte(state == AdapterState::Ready ? 1 : 0);
    }
}

RunRecording::AdReport read_ad_report(Reader& in) {
    using Kind = RunRecording::AdReport::Kind;
    RunRecording::AdReport report;
    report.drain = in.varint();
    const std::uint64_t video = in.varint();
    if (video > std::numeric_limits<std::uint32_t>::max()) {
        in.fail("it names an ad video out of range");
    }
    report.video = static_cast<std::uint32_t>(video);
    const std::uint8_t kind = in.byte();
    if (kind < static_cast<std::uint8_t>(Kind::Initialized) ||
        kind > static_cast<std::uint8_t>(Kind::Closed)) {
        in.fail("it holds an ad report of an unknown kind");
    }
    report.kind = static_cast<Kind>(kind);
    report.message = in.text();
    report.reward.type = in.text();
    report.reward.amount = in.real64();
    const std::uint64_t adapters = in.count();
    // The ok() test ends the loop at the first fault instead of letting it run on and fill the map
    // from bad data.
    for (std::uint64_t i = 0; i < adapters && in.ok(); ++i) {
        std::string name = in.text();
        report.adapters[std::move(name)] = in.byte() ? AdapterState::Ready : AdapterState::NotReady;
    }
    return report;
}

void read_header(Reader& in, RunRecording& run) {
    run.game_version = in.text();
    run.seed = in.fixed32();
    run.scene = in.text();
    const std::uint64_t options = in.count();
    for (std::uint64_t i = 0; i < options && in.ok(); ++i) {
        // Read in its own statement because the order in which call arguments are evaluated is not
        // fixed, and the name comes first in the file.
        std::string name = in.text();
        run.options.emplace_back(std::move(name), in.text());
    }
    const std::uint64_t values = in.count();
    for (std::uint64_t i = 0; i < values && in.ok(); ++i) {
        std::string key = in.text();
        run.store[std::move(key)] = read_store_value(in);
    }
}

// Reads records up to the end record; returns the frame count it states.
std::uint64_t read_records(Reader& in, RunRecording& run, std::size_t& end_offset) {
    // Events come before the frame they belong to and wait here until a frame record takes them.
    std::vector<InputEvent> events;
    // The time of the last frame, starting at 0 as in encode(); each difference is added to it.
    std::uint32_t time = 0;
    std::uint64_t frames = 0;
    while (in.ok()) {
        if (in.at_end()) {
            in.fail("it has no end record (the file is cut off)");
            return 0;
        }
        const std::size_t record_start = in.offset();
        const std::uint8_t tag = in.byte();
        if (tag & short_frame) {
            // The seven low bits hold -64 to 63: byte 0x84 gives 4, which is +2, so after a frame
            // of 1000 units this one has 1002.
            const std::uint64_t zigzag = tag & 0x7F;
            const auto delta =
                static_cast<std::int64_t>(zigzag >> 1) ^ -static_cast<std::int64_t>(zigzag & 1);
            const std::int64_t next = static_cast<std::int64_t>(time) + delta;
            if (next < 0 || next > std::numeric_limits<std::uint32_t>::max()) {
                in.fail("it holds a frame time out of range");
                break;
            }
            time = static_cast<std::uint32_t>(next);
            run.frames.push_back({time, std::move(events), 0});
            events.clear();
            ++frames;
            continue;
        }
        switch (tag) {
        case EventTag:
            events.push_back(read_event(in));
            break;
        case FrameTag: {
            // The change is bounded before it is added, so a wild one cannot overflow.
            constexpr std::int64_t most = std::numeric_limits<std::uint32_t>::max();
            const std::int64_t change = in.signed_varint();
            const std::int64_t next =
                change < -most || change > most ? -1 : static_cast<std::int64_t>(time) + change;
            if (next < 0 || next > most) {
                in.fail("it holds a frame time out of range");
                // This leaves only the switch; the loop ends because ok() is now false.
                break;
            }
            time = static_cast<std::uint32_t>(next);
            run.frames.push_back({time, std::move(events), 0});
            events.clear();
            ++frames;
            break;
        }
        case RepeatTag: {
            const std::uint64_t n = in.varint();
            // Repeats need an earlier frame and carry no events of their own, so waiting events
            // are a fault here. Comparing n with the room left, rather than adding first, keeps a
            // huge n from wrapping the total round.
            if (run.frames.empty() || !events.empty() || n > max_frames - frames) {
                in.fail("it repeats a frame it does not have");
                break;
            }
            run.frames.back().repeats += n;
            frames += n;
            break;
        }
        case AdTag:
            // Ad reports carry their own drain number and network answers rely only on their order
            // among themselves, so neither has to stand next to a particular frame in the stream.
            run.ad_reports.push_back(read_ad_report(in));
            break;
        case NetworkTag:
            run.network_answers.push_back(in.byte() != 0);
            break;
        case CheckTag: {
            RunRecording::Check check;
            check.frame = in.varint();
            for (auto& part : check.parts) {
                part = in.fixed32();
            }
            run.checks.push_back(check);
            break;
        }
        case EndTag:
            end_offset = record_start;
            if (!events.empty()) {
                in.fail("it ends with input events of no frame");
            }
            // Reads the frame count and stops just before the checksum, which decode() takes next.
            return in.varint();
        default:
            in.fail("it holds a record of an unknown kind");
            break;
        }
    }
    return 0;
}

} // namespace

std::uint32_t RunRecording::to_time_units(double seconds) {
    // NaN, infinity, zero and negative times all become 0.
    if (!std::isfinite(seconds) || seconds <= 0) {
        return 0;
    }
    // Rounding to the nearest unit turns 1/60 s into exactly 1000. Times past about 71,582 s are
    // held at the largest value, because converting an out-of-range double to an integer is
    // undefined.
    const double units = std::round(seconds * time_units_per_second);
    return units >= static_cast<double>(std::numeric_limits<std::uint32_t>::max())
               ? std::numeric_limits<std::uint32_t>::max()
               : static_cast<std::uint32_t>(units);
}

const char* RunRecording::part_name(int part) {
    switch (part) {
    case Objects:
        return "object poses";
    case Run:
        return "run state";
    case Random:
        return "random source";
    case Store:
        return "stored values";
    case Clock:
        return "clock";
    case Cameras:
        return "cameras";
    default:
        return "unknown part";
    }
}

bool RunRecording::AdReport::operator==(const AdReport& other) const {
    return drain == other.drain && video == other.video && kind == other.kind &&
           message == other.message && reward.type == other.reward.type &&
           reward.amount == other.reward.amount && adapters == other.adapters;
}

std::uint64_t RunRecording::frame_count() const {
    std::uint64_t count = 0;
    for (const auto& frame : frames) {
        // The frame itself plus its repeats: entries with 0 and 59 repeats make 1 + 60 = 61
        // frames.
        count += 1 + frame.repeats;
    }
    return count;
}

std::string RunRecording::encode() const {
    Writer out;
    out.bytes().append(magic);
    out.byte(static_cast<std::uint8_t>(format_version));
    out.byte(static_cast<std::uint8_t>(format_version >> 8));
    out.text(game_version);
    out.fixed32(seed);
    out.text(scene);
    out.varint(options.size());
    for (const auto& [name, value] : options) {
        out.text(name);
        out.text(value);
    }
    out.varint(store.size());
    for (const auto& [key, value] : store) {
        out.text(key);
        write_store_value(out, value);
    }
    // Stated up front so that decode() can tell when digests were lost from the stream.
    out.varint(checks.size());
    std::uint32_t time = 0;
    for (const auto& frame : frames) {
        for (const auto& event : frame.events) {
            write_event(out, event);
        }
        // Widened to 64 bits so that a shorter frame gives a negative difference rather than
        // wrapping. The first frame is measured from 0: 1000 units give zigzag 2000, too big for
        // the short form, so it is written as 0x02 0xD0 0x0F. A next frame of 1002 units is the
        // single byte 0x84.
        const std::int64_t delta = static_cast<std::int64_t>(frame.time_units) - time;
        const auto zigzag =
            (static_cast<std::uint64_t>(delta) << 1) ^ static_cast<std::uint64_t>(delta >> 63);
        if (zigzag < 0x80) {
            out.byte(static_cast<std::uint8_t>(short_frame | zigzag));
        } else {
            out.byte(FrameTag);
            out.signed_varint(delta);
        }
        time = frame.time_units;
        if (frame.repeats > 0) {
            // Written right after its frame, since the reader adds repeats to the last frame it
            // has.
            out.byte(RepeatTag);
            out.varint(frame.repeats);
        }
    }
    for (const auto& report : ad_reports) {
        write_ad_report(out, report);
    }
    for (const bool answer : network_answers) {
        out.byte(NetworkTag);
        out.byte(answer ? 1 : 0);
    }
    for (const auto& check : checks) {
        out.byte(CheckTag);
        out.varint(check.frame);
        for (const auto part : check.parts) {
            out.fixed32(part);
        }
    }
    out.byte(EndTag);
    out.varint(frame_count());
    // The argument is worked out before fixed32() appends, so the checksum covers the end record
    // and its frame count but not itself.
    out.fixed32(crc32(out.bytes()));
    // bytes() returns a reference, so without the move the whole buffer would be copied.
    return std::move(out.bytes());
}

std::uint64_t RunRecording::checks_for(std::uint64_t frames) {
    // One digest for each full 60 frames and one more for a remainder: 150 frames need 2 + 1 = 3,
    // 120 need 2, and 0 need none.
    const std::uint64_t regular = frames / check_every;
    return regular + (frames % check_every == 0 ? 0 : 1);
}

namespace {

// A recording proves its whole run only with every digest it was made with.
std::optional<std::string> missing_checks(const RunRecording& run, std::uint64_t stated) {
    const std::uint64_t held = run.checks.size();
    if (held != stated) {
        return "it is damaged (it holds " + std::to_string(held) + " of the " +
               std::to_string(stated) + " state digests its header counts)";
    }
    const std::uint64_t frames = run.frame_count();
    if (held < RunRecording::checks_for(frames)) {
        return "it is damaged (" + std::to_string(frames) + " frames need " +
               std::to_string(RunRecording::checks_for(frames)) + " state digests, and it has " +
               std::to_string(held) + ")";
    }
    // With at least one frame, the test above has ensured at least one digest, so back() has an
    // element to return.
    if (frames > 0 && run.checks.back().frame != frames) {
        return "it is damaged (it has no state digest of its last frame)";
    }
    return std::nullopt;
}

} // namespace

std::pair<std::optional<RunRecording>, RunRecording::Refusal>
RunRecording::decode(std::string_view bytes) {
    auto refuse = [](std::string why) {
        return std::pair<std::optional<RunRecording>, Refusal>{std::nullopt,
                                                               Refusal{std::move(why)}};
    };
    if (bytes.size() < magic.size() + 2 || bytes.substr(0, magic.size()) != magic) {
        return refuse("it is not a recording of a run");
    }
    // The version is stored low byte first. Going through unsigned char keeps a byte of 0x80 or
    // more from turning negative.
    const auto version = static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[4]) |
                                                    (static_cast<unsigned char>(bytes[5]) << 8));
    // Tested before the rest is read, because the layout depends on the version.
    if (version != format_version) {
        return refuse("it is a recording of format " + std::to_string(version) +
                      "; this build plays format " + std::to_string(format_version));
    }
    RunRecording run;
    Reader in(bytes.substr(magic.size() + 2));
    read_header(in, run);
    const std::uint64_t stated_checks = in.varint();
    std::size_t end_offset = 0;
    const std::uint64_t stated_frames = read_records(in, run, end_offset);
    const std::uint32_t stated_crc = in.fixed32();
    // Reading faults are reported before the checksum is tested, so a shortened file is called cut
    // off and not just damaged.
    if (!in.ok()) {
        return refuse(in.problem());
    }
    if (!in.at_end()) {
        return refuse("it goes on after its end record");
    }
    // The reader's offsets start after the six leading bytes, and it has just passed the four of
    // the checksum. In a 100-byte file it stands at 94, so 6 + 94 - 4 = 96 bytes are summed.
    const std::size_t crc_at = magic.size() + 2 + in.offset() - 4;
    if (crc32(bytes.substr(0, crc_at)) != stated_crc) {
        return refuse("it is damaged (its checksum does not match)");
    }
    if (stated_frames != run.frame_count()) {
        return refuse("it is damaged (its frame count does not match)");
    }
    if (auto missing = missing_checks(run, stated_checks)) {
        return refuse(*missing);
    }
    (void)end_offset;
    return {std::move(run), {}};
}

} // namespace engine
