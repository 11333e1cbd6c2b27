/*
 * Runs a text script of commands, one to a line, against a headless platform. run_text() splits
 * the whole text into commands, checks them all in file order and only then executes them in the
 * same order, so a mistake that can be seen ahead stops the script before it has changed anything.
 * Both passes look verbs up in one table, filled at construction with the built-in, UI and game
 * commands. Trouble travels as a thrown Failure, which run_text() turns into a "file:line: reason"
 * message and an error status. Results leave as JSON lines stamped with frame and time. Opening a
 * scene locks the store and option commands from then on.
 */
#include "platform/headless/ScenarioRunner.hpp"

#include "engine/core/Log.hpp"
#include "engine/record/StateDigest.hpp"
#include "platform/headless/ScenarioUiCommands.hpp"
#include "platform/headless/ScenarioWords.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <exception>
#include <fcntl.h>
#include <fmt/format.h>
#include <optional>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using ordered_json = nlohmann::ordered_json;

using namespace scenario_words;
using engine::ScenarioCommand;
using Problem = ScenarioCommand::Problem;
using Words = std::vector<std::string>;

// Splits a line into words; "double quotes" keep spaces, # starts a comment.
std::vector<std::string> split_words(std::string_view line, std::string& problem) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        // A # counts only where a word would start, so a#b is one ordinary word and "a #b" is the
        // word a with a comment after it.
        if (i >= line.size() || line[i] == '#') {
            break;
        }
        std::string word;
        // Quotes are special only at the start of a word. The text a"b c" outside quotes therefore
        // splits at the space into a"b and c" with the quote marks kept.
        if (line[i] == '"') {
            ++i;
            bool closed = false;
            while (i < line.size()) {
                char c = line[i++];
                // A backslash keeps the next character as it is, so \" gives a quote mark and \n
                // gives the letter n, not a line break.
                if (c == '\\' && i < line.size()) {
                    word += line[i++];
                } else if (c == '"') {
                    closed = true;
                    break;
                } else {
                    word += c;
                }
            }
            if (!closed) {
                problem = "a quoted text is not closed";
                return {};
            }
        } else {
            while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
                word += line[i++];
            }
        }
        // An empty pair of quotes also reaches this point and adds an empty word, which is how a
        // script passes an empty text.
        words.push_back(std::move(word));
    }
    return words;
}

// What a command is aimed at, as parse_target() reads it. The member stays empty when the command
// names only a class or an object.
struct Target {
    std::string type;
    std::string object; // empty: any object
    std::string member;
};

// "Class.member" or "Class@Object.member".
std::optional<Target> parse_target(std::string_view text, bool with_member) {
    Target target;
    std::string_view head = text;
    if (with_member) {
        auto dot = text.rfind('.');
        if (dot == std::string_view::npos || dot == 0 || dot + 1 == text.size()) {
            return std::nullopt;
        }
        target.member = std::string(text.substr(dot + 1));
        head = text.substr(0, dot);
    }
    auto at = head.find('@');
    if (at != std::string_view::npos) {
        target.object = std::string(head.substr(at + 1));
        head = head.substr(0, at);
        // An empty object name means any object in find_targets(), so "Class@" is refused here
        // instead of quietly matching them all.
        if (target.object.empty()) {
            return std::nullopt;
        }
    }
    if (head.empty()) {
        return std::nullopt;
    }
    target.type = std::string(head);
    return target;
}

// For error messages that list the valid choices; an empty list reads "none" so that the sentence
// still ends properly.
std::string list_names(const std::vector<std::string>& names) {
    return names.empty() ? "none" : join(names);
}

// The checks index w without testing its size, because check() compares the word count with the
// table entry first. The range here is that of the 32-bit unsigned seed the value is later cast
// to.
Problem check_seed(const Words& w) {
    auto seed = parse_integer(w[0]);
    if (!seed || *seed < 0 || *seed > 0xffffffffLL) {
        return fmt::format("seed must be a whole number from 0 to 4294967295, not \"{}\"", w[0]);
    }
    return std::nullopt;
}

// Zero has to be refused because the seconds command divides by the frame time.
Problem check_frame_time(const Words& w) {
    auto value = parse_number(w[0]);
    if (!value || *value <= 0 || *value > 1) {
        return fmt::format("frame-time must be a positive number of seconds up to 1, not \"{}\"",
                           w[0]);
    }
    return std::nullopt;
}

// The rate is stored as its inverse, so these bounds allow frame times from 0.001 to 1 second; 50
// becomes 0.02.
Problem check_display_fps(const Words& w) {
    auto value = parse_number(w[0]);
    if (!value || *value < 1 || *value > 1000) {
        return fmt::format("display-fps must be a number of frames a second from 1 to 1000, not "
                           "\"{}\"",
                           w[0]);
    }
    return std::nullopt;
}

// There is no upper bound here because it depends on the frame time in force at that line; check()
// applies it through check_run_length().
Problem check_seconds(const Words& w) {
    auto value = parse_number(w[0]);
    if (!value || *value <= 0) {
        return fmt::format("seconds must be a positive number of seconds, not \"{}\"", w[0]);
    }
    return std::nullopt;
}

Problem check_frames(const Words& w) {
    auto frames = parse_integer(w[0]);
    if (!frames || *frames < 0) {
        return fmt::format("frames must be a whole number of 0 or more, not \"{}\"", w[0]);
    }
    return std::nullopt;
}

Problem check_digest_frames(const Words& w) {
    return w.empty() ? std::nullopt : check_frames(w);
}

// Settles the type and the value together, since set_store() casts without testing again. For int,
// 2147483647 passes and 2147483648 is refused; a string takes any text.
Problem check_store(const Words& w) {
    if (w[1] == "int") {
        auto value = parse_integer(w[2]);
        if (!value || *value < INT32_MIN || *value > INT32_MAX) {
            return fmt::format("\"{}\" is not a 32-bit integer", w[2]);
        }
    } else if (w[1] == "float") {
        if (!parse_number(w[2])) {
            return fmt::format("\"{}\" is not a number", w[2]);
        }
    } else if (w[1] != "string") {
        return fmt::format("store type must be int, float or string, not \"{}\"", w[1]);
    }
    return std::nullopt;
}

Problem check_tilt(const Words& w) {
    for (const auto& word : w) {
        if (!parse_number(word)) {
            return fmt::format("tilt takes three numbers (x y z in g), not \"{}\"", word);
        }
    }
    return std::nullopt;
}

// The press and release entries dereference the looked-up key without a test, and rely on this
// check for it.
Problem check_key(const Words& w) {
    if (!engine::key_from_name(w[0])) {
        return fmt::format("unknown key \"{}\"", w[0]);
    }
    return std::nullopt;
}

// Builds a check that names the command in its message. The verb is moved into the returned
// function, which outlives this call.
std::function<Problem(const Words&)> check_member_target(std::string verb) {
    return [verb = std::move(verb)](const Words& w) -> Problem {
        if (!parse_target(w[0], true)) {
            return fmt::format("{} needs Class.member or Class@Object.member, not \"{}\"", verb,
                               w[0]);
        }
        return std::nullopt;
    };
}

// Looks at the first word only. The field names after it can be judged only against a live
// component, so print_components() does that during the run.
Problem check_print(const Words& w) {
    if (!parse_target(w[0], false)) {
        return fmt::format("print needs a class name or Class@Object, not \"{}\"", w[0]);
    }
    return std::nullopt;
}

// "ads deliver", or "ads script load ok|fail", "ads script show ok|fail",
// "ads script reward yes|no".
Problem check_ads(const Words& w) {
    // The table entry allows one to three words, so the exact count for each form is tested here;
    // "ads script load" with no answer falls through to the general message.
    if (w[0] == "deliver" && w.size() == 1) {
        return std::nullopt;
    }
    if (w[0] == "script" && w.size() == 3) {
        const bool yes_no = w[1] == "reward";
        if ((w[1] == "load" || w[1] == "show") && (w[2] == "ok" || w[2] == "fail")) {
            return std::nullopt;
        }
        if (yes_no && (w[2] == "yes" || w[2] == "no")) {
            return std::nullopt;
        }
        return fmt::format("ads script {} takes {}, not \"{}\"", w[1],
                           yes_no ? "yes or no" : "ok or fail", w[2]);
    }
    return fmt::format("ads takes \"deliver\" or \"script load|show ok|fail\" or "
                       "\"script reward yes|no\", not \"{}\"",
                       join(w));
}

Problem check_network(const Words& w) {
    if (!engine::Device::parse_network(w[0])) {
        return fmt::format("network takes online, offline or auto, not \"{}\"", w[0]);
    }
    return std::nullopt;
}

// A run that cannot fail by itself (what it calls may still stop the run).
template <class Action> std::function<Problem(engine::ScenarioContext&)> act(Action action) {
    // Adapts an action that takes only the words to the signature the table wants. The action is
    // copied into the result, and it reports trouble by throwing, since the adapter itself returns
    // no problem.
    return [action](engine::ScenarioContext& context) -> Problem {
        action(context.words);
        return std::nullopt;
    };
}

// A name the line splitter reads back as that one word.
bool writable_name(const std::string& name) {
    // A name with a space would be read back as two words, and one that begins with a quote mark
    // would be read as quoted text, so neither could match its table entry.
    return !name.empty() && name.front() != '"' &&
           std::none_of(name.begin(), name.end(), [](char c) {
               return c == '#' || std::isspace(static_cast<unsigned char>(c));
           });
}

// The outcome of read_scenario(): either the text or the reason it was refused. An empty file is
// good, so test the problem and not the text.
struct FileText {
    std::string text;
    std::string problem; // empty when the text is good to run
};

// The text of a scenario file, or why it cannot be one. The checks are made on
// the opened file, so what is read is what was checked.
FileText read_scenario(const std::filesystem::path& file, std::uintmax_t max_bytes) {
    auto refuse = [](std::string why) { return FileText{{}, std::move(why)}; };
    // Non-blocking, so that a pipe given by mistake cannot hang the open.
    int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return refuse(fmt::format("cannot be read: {}", std::strerror(errno)));
    }
    // Closes the descriptor on each return below, and also if growing the text throws. It is made
    // after the test for a failed open, so it holds a valid descriptor.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat status {};
    if (::fstat(fd, &status) != 0) {
        return refuse(fmt::format("cannot be read: {}", std::strerror(errno)));
    }
    // Directories, pipes and devices stop here, before the first read.
    if (!S_ISREG(status.st_mode)) {
        return refuse("is not a regular file");
    }
    auto too_large = [&](std::uintmax_t bytes) {
        return refuse(fmt::format("is {} bytes; a scenario may have at most {}", bytes, max_bytes));
    };
    // Refusing by the reported size avoids reading a large file only to reject it.
    if (static_cast<std::uintmax_t>(status.st_size) > max_bytes) {
        return too_large(static_cast<std::uintmax_t>(status.st_size));
    }
    FileText result;
    char buffer[65536];
    while (true) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        // A signal interrupted the read before it delivered data, so nothing is lost by trying
        // again.
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return refuse(fmt::format("cannot be read: {}", std::strerror(errno)));
        }
        // A read of zero bytes is the end of the file, and this is the one return that leaves the
        // problem empty.
        if (got == 0) {
            return result;
        }
        // With the test after each append, the text can exceed the limit by at most one buffer of
        // 65536 bytes before the file is refused.
        result.text.append(buffer, static_cast<std::size_t>(got));
        // It grew while being read.
        if (result.text.size() > max_bytes) {
            return too_large(result.text.size());
        }
    }
}

std::string run_limit_text(double seconds) {
    return seconds == 24 * 60 * 60 ? "86400 s (a day)" : fmt::format("{} s", seconds);
}

} // namespace

ScenarioRunner::ScenarioRunner(HeadlessPlatform& platform, std::ostream& out, std::ostream& err,
                               engine::GameHooks game)
    : platform_(platform), out_(out), err_(err), game_(std::move(game)) {
    // Table entries capture this runner and its platform by reference. Copying or moving the
    // runner would leave the entries bound to the original, and the platform has to outlive it.
    build_table();
}

// Fills the table with built-in and UI commands, then tests the game's commands before adding any
// of them. A constructor has no status to return, so the first fault found is kept in
// table_problem_ and reported by run_text().
void ScenarioRunner::build_table() {
    auto& p = platform_;
    // Each entry gives the name, the fewest and the most words after it, the check made ahead and
    // the action. An entry with {} for its check is tested only for word count until it runs. The
    // actions dereference parse results freely because the check accepted the same words.
    table_ = {
        {"seed", 1, 1, check_seed, act([&p](const Words& w) {
             p.set_seed(static_cast<std::uint32_t>(*parse_integer(w[0])));
         })},
        {"frame-time", 1, 1, check_frame_time,
         act([&p](const Words& w) { p.set_frame_time(*parse_number(w[0])); })},
        {"display-fps", 1, 1, check_display_fps,
         act([&p](const Words& w) { p.set_frame_time(1.0 / *parse_number(w[0])); })},
        {"store", 3, 3, check_store, act([this](const Words& w) { set_store(w); })},
        {"option", 2, 2, {}, act([this](const Words& w) { set_option(w); })},
        {"scene", 1, 99, {}, act([this](const Words& w) { open_scene(w); })},
        {"frames", 1, 1, check_frames,
         act([&p](const Words& w) { p.run_frames(*parse_integer(w[0])); })},
        {"seconds", 1, 1, check_seconds, act([&p](const Words& w) {
             // Rounds to the nearest frame so that a quotient a hair under a whole number does not
             // lose one. At 1/60 s a frame, 0.1 gives 6 frames, and 0.005 is 0.3 of a frame and
             // gives none.
             p.run_frames(
                 static_cast<long long>(std::llround(*parse_number(w[0]) / p.frame_time())));
         })},
        {"call", 1, 2, check_member_target("call"), act([this](const Words& w) { call(w); })},
        {"set", 2, 2, check_member_target("set"), act([this](const Words& w) { set_field(w); })},
        {"tilt", 3, 3, check_tilt, act([&p](const Words& w) {
             p.input().set_acceleration(
                 {*parse_number(w[0]), *parse_number(w[1]), *parse_number(w[2])});
         })},
        {"press", 1, 1, check_key,
         act([&p](const Words& w) { p.input().press(*engine::key_from_name(w[0])); })},
        {"release", 1, 1, check_key,
         act([&p](const Words& w) { p.input().release(*engine::key_from_name(w[0])); })},
        {"print", 1, 99, check_print, act([this](const Words& w) { print_components(w); })},
        {"print-object", 1, 99, {}, act([this](const Words& w) { print_object(w); })},
        {"print-store", 0, 99, {}, act([this](const Words& w) { print_store(w); })},
        {"print-events", 0, 0, {}, act([this](const Words&) { print_events(); })},
        {"print-log", 0, 0, {}, act([this](const Words&) { print_log(); })},
        {"print-digest", 0, 1, check_digest_frames,
         act([this](const Words& w) { print_digests(w); })},
        {"ads", 1, 3, check_ads, act([this](const Words& w) { ads(w); })},
        {"network", 1, 1, check_network, act([&p](const Words& w) {
             p.device().set_network_override(*engine::Device::parse_network(w[0]));
         })},
        {"print-ads", 0, 0, {}, act([this](const Words&) { print_ads(); })},
    };
    // These join before the game's names are tested, so a game command cannot take a UI command's
    // name either.
    for (auto& command : ui_scenario_commands()) {
        table_.push_back(std::move(command));
    }

    // The game's commands are not in the table until all have passed, so find_command() cannot see
    // a name given twice among them; this set does.
    std::set<std::string, std::less<>> game_names;
    for (const auto& command : game_.scenario_commands) {
        const auto& name = command.name;
        if (!writable_name(name)) {
            table_problem_ = fmt::format(
                "the game's scenario command \"{}\" has a name no scenario line can start with",
                name);
        } else if (find_command(name)) {
            table_problem_ = fmt::format(
                "the game's scenario command \"{}\" has the name of a built-in command", name);
        } else if (!game_names.insert(name).second) {
            table_problem_ = fmt::format("the game gives the scenario command \"{}\" twice", name);
        } else if (command.min_words > command.max_words) {
            table_problem_ = fmt::format(
                "the game's scenario command \"{}\" takes at least {} words but at most {}", name,
                command.min_words, command.max_words);
        } else if (!command.run) {
            table_problem_ =
                fmt::format("the game's scenario command \"{}\" has nothing to run", name);
        }
        if (!table_problem_.empty()) {
            return;
        }
    }
    table_.insert(table_.end(), game_.scenario_commands.begin(), game_.scenario_commands.end());
}

// Returns null for an unknown name. The pointer refers to an element of the table, so adding
// entries while holding one could leave it dangling.
const ScenarioCommand* ScenarioRunner::find_command(std::string_view name) const {
    auto found = std::find_if(table_.begin(), table_.end(),
                              [name](const ScenarioCommand& c) { return c.name == name; });
    return found == table_.end() ? nullptr : &*found;
}

// Problems with the file as a whole are reported without a line number; once there is text,
// run_text() adds the line.
int ScenarioRunner::run_file(const std::filesystem::path& file) {
    auto read = read_scenario(file, limits_.max_file_bytes);
    if (!read.problem.empty()) {
        err_ << file.string() << ": " << read.problem << "\n";
        return exit_scenario_error;
    }
    return run_text(read.text, file.string());
}

int ScenarioRunner::run_text(std::string_view text, std::string_view file_name) {
    if (!table_problem_.empty()) {
        err_ << file_name << ": " << table_problem_ << "\n";
        return exit_scenario_error;
    }
    // Starting afresh lets one runner take several texts. The scene_opened_ flag is not reset, so
    // after a text that opened a scene, a later one cannot set store keys or options.
    commands_.clear();
    // The checking pass runs before any frame-time line takes effect, so it follows the frame time
    // in this separate value, starting from the platform's present one.
    planned_frame_time_ = platform_.frame_time();
    int line = 0;
    try {
        parse(text);
        // Checking all commands before executing the first means that a misspelt verb on the last
        // line is reported with no frame run.
        for (const auto& command : commands_) {
            line = command.line;
            check(command);
        }
        for (const auto& command : commands_) {
            line = command.line;
            execute(command);
        }
    } catch (const Failure& failure) {
        // Flushed before the message so that, when both streams go to one place, the results
        // printed so far come ahead of the error. A Failure from parse() brings its own line; the
        // others leave it zero and take the line of the command at hand.
        out_.flush();
        err_ << file_name << ":" << (failure.line ? failure.line : line) << ": " << failure.reason
             << "\n";
        return exit_scenario_error;
    }
    out_.flush();
    return exit_ok;
}

void ScenarioRunner::parse(std::string_view text) {
    int number = 0;
    std::size_t start = 0;
    // The comparison lets start equal the size, so a text ending in a line break yields one last
    // empty line, which adds no command.
    while (start <= text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        ++number;
        std::string_view line = text.substr(start, end - start);
        // Drops the carriage return of a CRLF line end, which could otherwise end up inside a
        // quoted text left open or be counted as part of the line.
        if (!line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        // Words can reach the JSON output, and dump() throws by default on text that is not UTF-8.
        // Refusing it here gives the exact line, with the byte counted from 1.
        if (auto bad = first_bad_utf8(line)) {
            throw Failure{fmt::format("byte {} of the line is not UTF-8 text", *bad + 1), number};
        }
        std::string problem;
        auto words = split_words(line, problem);
        // split_words() returns no words both for a blank line and for an open quote, so the
        // problem has to be tested before the words.
        if (!problem.empty()) {
            throw Failure{problem, number};
        }
        // Blank and comment lines add no command but have been counted, which keeps reported
        // numbers equal to those in an editor.
        if (!words.empty()) {
            Command command{number, words.front(), {words.begin() + 1, words.end()}};
            commands_.push_back(std::move(command));
        }
        if (end == text.size()) {
            break;
        }
        start = end + 1;
    }
}

// Everything that can be known before the run starts.
void ScenarioRunner::check(const Command& command) {
    const ScenarioCommand* verb = find_command(command.verb);
    if (!verb) {
        throw Failure{fmt::format("unknown command \"{}\"", command.verb)};
    }
    const auto count = command.words.size();
    // Has to come before the entry's own check, which reads words by index.
    if (count < verb->min_words || count > verb->max_words) {
        throw Failure{verb->min_words == verb->max_words
                          ? fmt::format("{} takes {} argument(s), got {}", command.verb,
                                        verb->min_words, count)
                          : fmt::format("{} takes {} to {} arguments, got {}", command.verb,
                                        verb->min_words, verb->max_words, count)};
    }
    // The verbs handled by name further down all have a check, so returning here does not skip
    // their handling.
    if (!verb->check) {
        return;
    }
    Problem problem;
    // A check may come from the game; if it throws, its message is treated as the reported problem
    // and gets the line number like any other.
    try {
        problem = verb->check(command.words);
    } catch (const std::exception& error) {
        problem = error.what();
    }
    // Commands are checked in file order, so this value matches what earlier lines will have set.
    // After "frame-time 0.02", the line "seconds 1" is judged as 50 frames. Matching by name is
    // enough because the game cannot reuse a built-in name.
    if (!problem && command.verb == "frame-time") {
        planned_frame_time_ = *parse_number(command.words[0]);
    } else if (!problem && command.verb == "display-fps") {
        planned_frame_time_ = 1.0 / *parse_number(command.words[0]);
    } else if (!problem && command.verb == "print-digest" && !command.words.empty()) {
        problem =
            check_run_length(command.verb, static_cast<double>(*parse_integer(command.words[0])));
    } else if (!problem && command.verb == "frames") {
        problem =
            check_run_length(command.verb, static_cast<double>(*parse_integer(command.words[0])));
    } else if (!problem && command.verb == "seconds") {
        problem =
            check_run_length(command.verb, *parse_number(command.words[0]) / planned_frame_time_);
    }
    if (problem) {
        throw Failure{*problem};
    }
}

// Takes the frames as a double, so a huge count or length is compared with the limits before
// anything converts it to an integer. Both limits are needed: 10 s at a frame time of 0.000001 is
// short in game time but 10 million frames. They apply to one line, not to the whole script.
Problem ScenarioRunner::check_run_length(const std::string& verb, double frames) const {
    const double seconds = frames * planned_frame_time_;
    if (seconds > limits_.max_run_seconds) {
        return fmt::format("{} would run {:g} s of game time, more than the {} one line may run",
                           verb, seconds, run_limit_text(limits_.max_run_seconds));
    }
    if (frames > static_cast<double>(limits_.max_run_frames)) {
        return fmt::format("{} would run {:g} frames, more than the {} one line may run", verb,
                           frames, limits_.max_run_frames);
    }
    return std::nullopt;
}

void ScenarioRunner::execute(const Command& command) {
    // The callback lets a command from the UI or game tables print through emit(), so its lines
    // carry the same frame and time stamps as the built-in ones.
    engine::ScenarioContext context{platform_.world(), command.words,
                                    [this](nlohmann::ordered_json line) { emit(std::move(line)); }};
    Problem problem;
    try {
        // The lookup cannot come back null, because check() found each verb before the first
        // command ran.
        problem = find_command(command.verb)->run(context);
    } catch (const std::exception& error) {
        // A game's command that throws stops the run like one that reports.
        problem = error.what();
    }
    if (problem) {
        throw Failure{*problem};
    }
}

void ScenarioRunner::set_store(const Words& w) {
    // Depends on what has already been executed, so it is tested here and not in the checking
    // pass; earlier lines have taken effect by the time it fails.
    if (scene_opened_) {
        throw Failure{"store keys are set before the first scene"};
    }
    auto& store = platform_.store();
    if (w[1] == "int") {
        store.set_int(w[0], static_cast<int>(*parse_integer(w[2])));
    } else if (w[1] == "float") {
        store.set_float(w[0], static_cast<float>(*parse_number(w[2])));
    } else {
        store.set_string(w[0], w[2]);
    }
}

void ScenarioRunner::set_option(const Words& w) {
    if (scene_opened_) {
        throw Failure{"options are given before the first scene"};
    }
    // A game may leave this hook unset, and calling an empty std::function would throw.
    if (!game_.set_option) {
        throw Failure{"this game takes no options"};
    }
    if (auto problem = game_.set_option(w[0], w[1])) {
        throw Failure{*problem};
    }
}

void ScenarioRunner::open_scene(const Words& w) {
    const std::string name = join(w);
    // Runs only until the first scene has opened. Options are locked after that, so this is the
    // point where the game can judge them as a complete set.
    if (!scene_opened_ && game_.check_options) {
        if (auto problem = game_.check_options()) {
            throw Failure{*problem};
        }
    }
    if (!platform_.world().has_scene(name)) {
        throw Failure{fmt::format("there is no scene named \"{}\"; known scenes: {}", name,
                                  list_names(platform_.world().scene_names()))};
    }
    platform_.world().open_scene(name);
    // Set only after the scene has opened, so a wrong name or a refused option set leaves the flag
    // as it was.
    scene_opened_ = true;
}

// The script is kept between lines and handed over whole after each change. "ads script load fail"
// followed by "ads script reward no" therefore leaves loading set to fail as well.
void ScenarioRunner::ads(const Words& w) {
    auto& provider = platform_.ads();
    if (w[0] == "deliver") {
        provider.deliver_all();
        return;
    }
    if (w[1] == "load") {
        ad_script_.load_succeeds = w[2] == "ok";
    } else if (w[1] == "show") {
        // Stored the other way round from load: here the word fail makes the flag true.
        ad_script_.show_fails = w[2] == "fail";
    } else {
        ad_script_.reward_earned = w[2] == "yes";
    }
    provider.set_script(ad_script_);
}

void ScenarioRunner::print_ads() {
    const auto& provider = platform_.ads();
    ordered_json line;
    line["kind"] = "ads";
    line["pending"] = provider.undelivered();
    line["initialize_calls"] = provider.initialize_calls();
    line["created_units"] = provider.created_units();
    line["loads"] = provider.load_requests().size();
    line["shows"] = provider.show_calls();
    line["network"] = engine::Device::network_name(platform_.device().network_override());
    emit(std::move(line));
}

// Gives the live components of a type, on any object when the name is empty. It throws instead of
// returning an empty list, so call() can take the front without a test.
std::vector<engine::Component*> ScenarioRunner::find_targets(const std::string& type,
                                                             const std::string& object) const {
    // Components on active objects when there are any, else the inactive ones.
    std::vector<engine::Component*> active;
    std::vector<engine::Component*> inactive;
    for (auto* component : platform_.world().find_components_by_type(type)) {
        if (object.empty() || component->game_object().name() == object) {
            (component->game_object().active_in_hierarchy() ? active : inactive)
                .push_back(component);
        }
    }
    // The two groups are not mixed: with one active and two inactive matches only the active one
    // is returned, and inactive ones serve when nothing active matches.
    auto found = active.empty() ? inactive : active;
    if (found.empty()) {
        throw Failure{object.empty()
                          ? fmt::format("there is no live {} component", type)
                          : fmt::format("there is no live {} component on an object named \"{}\"",
                                        type, object)};
    }
    return found;
}

// Calls the method on the first match only, whereas set and print act on all matches. Class and
// method names are resolved here because they depend on what is live when the line runs.
void ScenarioRunner::call(const Words& words) {
    auto target = *parse_target(words[0], true);
    engine::Component* component = find_targets(target.type, target.object).front();
    const engine::MethodInfo* method = component->type().find_method(target.member);
    if (!method) {
        std::vector<std::string> names;
        for (const auto& m : component->type().methods()) {
            names.push_back(m.name);
        }
        throw Failure{fmt::format("{} has no operation named {}; it has: {}", target.type,
                                  target.member, list_names(names))};
    }
    const bool has_word = words.size() > 1;
    // True when exactly one side is missing: a word for a method without a parameter, or no word
    // for a method that needs one.
    if (method->parameter.empty() != !has_word) {
        throw Failure{method->parameter.empty()
                          ? fmt::format("{}.{} takes no argument", target.type, target.member)
                          : fmt::format("{}.{} takes a {} argument", target.type, target.member,
                                        method->parameter)};
    }
    engine::Argument argument;
    if (has_word) {
        const std::string& word = words[1];
        std::optional<engine::Argument> parsed;
        if (method->parameter == "bool") {
            if (auto b = parse_bool(word)) {
                parsed = *b;
            }
        } else if (method->parameter == "int") {
            // The range test keeps the cast from changing the value; 3000000000 is refused as not
            // an int.
            if (auto i = parse_integer(word); i && *i >= INT32_MIN && *i <= INT32_MAX) {
                parsed = static_cast<int>(*i);
            }
        } else if (method->parameter == "float") {
            if (auto f = parse_number(word)) {
                parsed = static_cast<float>(*f);
            }
        } else {
            // Any parameter type other than bool, int and float receives the word unchanged as
            // text.
            parsed = word;
        }
        if (!parsed) {
            throw Failure{fmt::format("{}.{} takes a {} argument, not \"{}\"", target.type,
                                      target.member, method->parameter, word)};
        }
        argument = *parsed;
    }
    method->call(*component, argument);
}

void ScenarioRunner::set_field(const Words& words) {
    auto target = *parse_target(words[0], true);
    const std::string& word = words[1];
    // The third argument turns exceptions off, so a word that is not JSON comes back discarded and
    // is used as plain text. Thus 5 is a number, true a bool and hello a text. The line splitter
    // strips outer quotes, so the text 5 has to be written as "\"5\"".
    nlohmann::json value = nlohmann::json::parse(word, nullptr, false);
    if (value.is_discarded()) {
        value = word;
    }
    // Matches are written one after another, so if a later one refuses the value, those before it
    // keep the new one.
    for (auto* component : find_targets(target.type, target.object)) {
        const engine::FieldInfo* field = component->type().find_field(target.member);
        if (!field) {
            throw Failure{
                fmt::format("{} has no inspectable field {}", target.type, target.member)};
        }
        // A field without a write function can be printed but not set.
        if (!field->write) {
            throw Failure{
                fmt::format("{}.{} cannot be set from a scenario", target.type, target.member)};
        }
        if (!field->write(*component, value)) {
            throw Failure{
                fmt::format("{}.{} cannot take the value {}", target.type, target.member, word)};
        }
    }
}

// Builds a new object so that frame and time come first, followed by the command's own keys in
// their order. dump() without an indent escapes line breaks inside texts, which keeps each result
// on one output line.
void ScenarioRunner::emit(nlohmann::ordered_json line) {
    ordered_json framed;
    framed["frame"] = platform_.world().time().frame_count;
    framed["time"] = platform_.world().time().time;
    for (auto& [key, value] : line.items()) {
        framed[key] = value;
    }
    out_ << framed.dump() << '\n';
}

// Prints one line for each match, with all fields when no names are given and otherwise the named
// ones in the order asked. An unknown name stops the run before that component's line is printed.
void ScenarioRunner::print_components(const Words& words) {
    auto target = *parse_target(words[0], false);
    const std::vector<std::string> wanted(words.begin() + 1, words.end());
    for (auto* component : find_targets(target.type, target.object)) {
        const auto& type = component->type();
        // Made an object from the start, so a component without fields prints {} and not null.
        ordered_json fields = ordered_json::object();
        if (wanted.empty()) {
            for (const auto& field : type.fields()) {
                fields[field.name] = ordered_json(field.read(*component));
            }
        }
        for (const auto& name : wanted) {
            const engine::FieldInfo* field = type.find_field(name);
            if (!field) {
                std::vector<std::string> names;
                for (const auto& f : type.fields()) {
                    names.push_back(f.name);
                }
                throw Failure{fmt::format("{} has no inspectable field {}; it has: {}", type.name(),
                                          name, list_names(names))};
            }
            fields[name] = ordered_json(field->read(*component));
        }
        ordered_json line;
        line["kind"] = "component";
        line["type"] = type.name();
        line["object"] = component->game_object().name();
        line["fields"] = std::move(fields);
        emit(std::move(line));
    }
}

// Describes the first object with this name and ignores others that share it; inactive ones are
// marked by the active entry.
void ScenarioRunner::print_object(const Words& words) {
    const std::string name = join(words);
    for (auto* object : platform_.world().objects()) {
        if (object->name() != name) {
            continue;
        }
        const auto position = object->position();
        const auto euler = object->euler_angles();
        ordered_json line;
        line["kind"] = "object";
        line["name"] = name;
        line["active"] = object->active_in_hierarchy();
        line["tag"] = object->tag();
        line["position"] = {position.x, position.y, position.z};
        line["rotation"] = {euler.x, euler.y, euler.z};
        emit(std::move(line));
        return;
    }
    throw Failure{fmt::format("there is no live object named \"{}\"", name)};
}

void ScenarioRunner::print_store(const Words& words) {
    const auto& store = platform_.store();
    // The stored alternative decides the JSON type, so a number prints as a number and a string as
    // a quoted text.
    auto as_json = [](const engine::Store::Value& value) {
        return std::visit([](const auto& v) { return ordered_json(v); }, value);
    };
    ordered_json values = ordered_json::object();
    if (words.empty()) {
        for (const auto& [key, value] : store.values()) {
            values[key] = as_json(value);
        }
    }
    for (const auto& key : words) {
        auto found = store.values().find(key);
        // A key that is not in the store prints as null instead of stopping the run, which lets a
        // script show that something was not saved.
        values[key] = found == store.values().end() ? ordered_json() : as_json(found->second);
    }
    ordered_json line;
    line["kind"] = "store";
    line["values"] = std::move(values);
    emit(std::move(line));
}

void ScenarioRunner::print_events() {
    ordered_json events = ordered_json::array();
    for (const auto& event : platform_.analytics().events()) {
        // A list of pairs that each begin with a string becomes a JSON object here, not a nested
        // array.
        events.push_back({{"name", event.name}, {"time", event.time}});
    }
    ordered_json line;
    line["kind"] = "events";
    line["events"] = std::move(events);
    emit(std::move(line));
}

// With a count, runs that many frames and prints the digest after each.
void ScenarioRunner::print_digests(const Words& words) {
    // No count and a count of 0 both print the present state once without running a frame. A count
    // of 3 runs 3 frames and prints 3 lines, and the state before the first frame is not among
    // them.
    const long long frames = words.empty() ? 0 : *parse_integer(words[0]);
    if (frames == 0) {
        print_digest();
    }
    for (long long i = 0; i < frames; ++i) {
        // Frames run one at a time because the digest has to be taken between them.
        platform_.run_frames(1);
        print_digest();
    }
}

// Each part is printed as eight hexadecimal digits with leading zeros, so 255 reads 000000ff and
// two runs can be compared as text. Separate parts show which portion of the state differs.
void ScenarioRunner::print_digest() {
    const auto digest = engine::StateDigest::take(platform_.world(), game_.run_state);
    ordered_json parts;
    for (int part = 0; part < engine::RunRecording::PartCount; ++part) {
        parts[engine::RunRecording::part_name(part)] =
            fmt::format("{:08x}", digest[static_cast<std::size_t>(part)]);
    }
    ordered_json line;
    line["kind"] = "digest";
    line["parts"] = std::move(parts);
    emit(std::move(line));
}

void ScenarioRunner::print_log() {
    ordered_json lines = ordered_json::array();
    // The log is one instance shared by the process, not one for each platform or script, so it
    // can hold entries from before this text was run.
    for (const auto& entry : engine::Log::instance().lines()) {
        lines.push_back({{"level", engine::level_name(entry.level)}, {"text", entry.text}});
    }
    ordered_json line;
    line["kind"] = "log";
    line["lines"] = std::move(lines);
    emit(std::move(line));
}

} // namespace platform
