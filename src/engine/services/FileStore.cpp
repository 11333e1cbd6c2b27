/*
 * Loads key/value progress from a JSON file, falling back on a backup beside it, and saves it so
 * that a crash part-way leaves a complete file. Loading tells apart a missing, an unreadable, a
 * damaged and a newer file; whichever could lose data if overwritten is kept aside or turns saving
 * off for the session. Saving writes and syncs a temporary file, gives the current file a second
 * name as the backup, then renames the temporary into place and syncs the folder. The two halves
 * meet in writable_, which allows saving, file_is_whole_, which allows the current file to become
 * the backup, and saved_, which lets an unchanged store skip the work.
 */
#include "engine/services/FileStore.hpp"

#include "engine/core/Log.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <unistd.h>

namespace engine {

namespace {

using Values = FileStore::Values;
using nlohmann::json;

// Progress is a few dozen keys; anything this large is not ours.
constexpr std::size_t max_file_bytes = 8u << 20;
// Enough to name the problem without flooding the log from one bad file.
constexpr std::size_t max_logged_entries = 10;
// Names are unique per process; a clash means a leftover, and a few tries pass it.
constexpr int max_name_attempts = 100;

// An I/O failure during a flush; anything else thrown (a test's crash hook)
// passes through untouched.
struct IoError : std::runtime_error {
    // The full text goes to the log, while the error number lets save() put a shorter notice on
    // the screen.
    IoError(const std::string& what, int error_number)
        : std::runtime_error(what), error(error_number) {}
    int error;
};

// Appends to the last name without a separator: "progress.json" with ".damaged" gives
// "progress.json.damaged" in the same folder. Staying in that folder matters, because hard links
// and renames do not cross file systems.
std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

// Fixed width and free of colons, such as 20240501T120000Z, so it can stand in a file name and
// sorts by time. Those 16 characters and the terminator fit the buffer.
std::string utc_stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// <path>.damaged-<stamp>, then -1, -2... when that is taken.
std::filesystem::path aside_name(const std::filesystem::path& path, int attempt) {
    // The stamp is taken anew on each attempt, so the number is added to whatever second it is by
    // then.
    std::filesystem::path name = with_suffix(path, ".damaged-" + utc_stamp());
    return attempt == 0 ? name : with_suffix(name, "-" + std::to_string(attempt));
}

// Looks at the name itself and not at what it points to, so a dangling symbolic link counts as
// taken. keep_aside() needs this before a rename, which would silently replace an existing file.
bool name_is_free(const std::filesystem::path& path) {
    std::error_code error;
    return !std::filesystem::exists(std::filesystem::symlink_status(path, error));
}

// Closes what it holds, through the same calls that opened it.
class OpenFile {
public:
    OpenFile(FileSystem& files, int fd) : files_(files), fd_(fd) {}
    // A copy would close the same descriptor twice, and by the second time the number might belong
    // to another file.
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    // Covers the paths where an exception leaves save() or sync_folder() early. A failed close is
    // not reported here; a caller that needs to know uses close().
    ~OpenFile() {
        if (fd_ >= 0) {
            files_.close(fd_);
        }
    }
    int get() const { return fd_; }
    void close(const std::filesystem::path& path) {
        // The descriptor is given up before the call, so the destructor does not close it again
        // even when this close reports a failure.
        int fd = std::exchange(fd_, -1);
        if (files_.close(fd) != 0) {
            // errno is copied first because building the message may change it. The same order is
            // kept at the other failing calls below.
            const int failure = errno;
            throw IoError(fmt::format("cannot close {}: {}", path.string(), error_text(failure)),
                          failure);
        }
    }

private:
    // A reference, so the file system has to outlive the handle.
    FileSystem& files_;
    int fd_;
};

// With 12 bad entries this writes ten lines and then one saying that 2 more are unreadable.
void log_entries(const std::filesystem::path& path, const std::vector<std::string>& entries) {
    for (std::size_t i = 0; i < entries.size() && i < max_logged_entries; ++i) {
        log_warning("Progress file {}: cannot read entry {}", path.string(), entries[i]);
    }
    if (entries.size() > max_logged_entries) {
        log_warning("Progress file {}: {} more unreadable entries", path.string(),
                    entries.size() - max_logged_entries);
    }
}

// Quotes each key and puts commas between them: the keys a and b become "a", "b". No keys give an
// empty text.
std::string joined(const std::vector<std::string>& keys) {
    std::string text;
    for (const auto& key : keys) {
        text += (text.empty() ? "\"" : ", \"") + key + "\"";
    }
    return text;
}

// Accepts whole numbers too, so {"float": 2} reads as 2.0. A value beyond the range of float, such
// as 1e39, is refused rather than turned into infinity; infinities and NaN come in only through
// the three words entry_json() writes.
std::optional<float> float_from(const json& value) {
    if (value.is_number()) {
        double number = value.get<double>();
        if (std::isfinite(number) &&
            std::fabs(number) > static_cast<double>(std::numeric_limits<float>::max())) {
            return std::nullopt;
        }
        return static_cast<float>(number);
    }
    if (value.is_string()) {
        // JSON has no spelling for these, so they are written as words.
        const auto& word = value.get_ref<const std::string&>();
        if (word == "nan") {
            return std::numeric_limits<float>::quiet_NaN();
        }
        if (word == "inf") {
            return std::numeric_limits<float>::infinity();
        }
        if (word == "-inf") {
            return -std::numeric_limits<float>::infinity();
        }
    }
    return std::nullopt;
}

// The value of one entry, or why it is unusable.
std::variant<Store::Value, std::string> entry_value(const json& entry) {
    // Exactly one member is required, so the type is never ambiguous: {"int": 1, "float": 2} is
    // refused as a whole.
    if (!entry.is_object() || entry.size() != 1) {
        return std::string("expected an object with one of \"int\", \"float\", \"string\"");
    }
    auto only = entry.begin();
    const std::string& type = only.key();
    const json& value = only.value();
    if (type == "int") {
        if (value.is_number_integer()) {
            // The parser stores non-negative integers as unsigned and negative ones as signed, and
            // each kind is checked in its own type before narrowing. 3000000000 is above
            // 2147483647 and falls through to the range message, while -5 takes the signed branch
            // and is kept.
            if (value.is_number_unsigned()) {
                if (value.get<std::uint64_t>() <=
                    static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
                    return Store::Value(static_cast<int>(value.get<std::uint64_t>()));
                }
            } else {
                auto number = value.get<std::int64_t>();
                if (number >= std::numeric_limits<int>::min() &&
                    number <= std::numeric_limits<int>::max()) {
                    return Store::Value(static_cast<int>(number));
                }
            }
            return std::string("integer out of the 32-bit range");
        }
        // Fractions end here as well: {"int": 2.5} is a number but not an integer, and it is not
        // rounded.
        return std::string("\"int\" holds ") + value.type_name() + ", not an integer";
    }
    if (type == "float") {
        if (auto number = float_from(value)) {
            return Store::Value(*number);
        }
        return std::string("\"float\" holds ") + value.type_name() +
               (value.is_number() ? " out of range" : ", not a number");
    }
    if (type == "string") {
        if (value.is_string()) {
            // The wrapping in Store::Value is essential: a bare std::string in the returned
            // variant means a reason for refusal, so an unwrapped text would be taken for an
            // error.
            return Store::Value(value.get<std::string>());
        }
        return std::string("\"string\" holds ") + value.type_name() + ", not a string";
    }
    return "unknown type \"" + type + "\"";
}

// Tags the value with its type, which plain JSON would lose: the int 2 becomes {"int": 2} and the
// float 2 becomes {"float": 2.0}. entry_value() reads the same shapes back, so a change here needs
// one there.
json entry_json(const Store::Value& value) {
    if (auto* number = std::get_if<int>(&value)) {
        return {{"int", *number}};
    }
    if (auto* number = std::get_if<float>(&value)) {
        if (std::isnan(*number)) {
            return {{"float", "nan"}};
        }
        if (std::isinf(*number)) {
            return {{"float", *number > 0 ? "inf" : "-inf"}};
        }
        // The float is widened to a double, which holds it exactly, so narrowing it again on
        // reading gives the same float.
        return {{"float", *number}};
    }
    return {{"string", std::get<std::string>(value)}};
}

} // namespace

// Turns bytes into contents without logging or touching files, so it serves the main file, the
// backup and backup_value() alike. One bad entry does not condemn the rest: it is listed as
// skipped and the result is still Ok.
FileStore::Contents FileStore::parse(std::string_view text) {
    Contents result;
    // Damaged is the starting assumption, so each early return below has only to give its reason.
    result.kind = Contents::Kind::Damaged;
    // The last argument turns exceptions off; bad syntax yields a discarded value, which the next
    // test catches.
    json root = json::parse(text, nullptr, false);
    if (root.is_discarded()) {
        result.reason = "is not valid JSON";
        return result;
    }
    if (!root.is_object()) {
        result.reason = "does not hold a JSON object";
        return result;
    }
    auto format = root.find("format");
    if (format == root.end() || !format->is_number_integer()) {
        result.reason = "has no format number";
        return result;
    }
    // A higher number means a newer format, not damage, and load() leaves such a main file
    // untouched. A negative number is not stored as unsigned, so it goes on to the next test and
    // counts as damaged.
    if (format->is_number_unsigned() &&
        format->get<std::uint64_t>() > static_cast<std::uint64_t>(FileStore::format_version)) {
        result.kind = Contents::Kind::Newer;
        // Capped before the conversion, since an unsigned 64-bit number can exceed what long long
        // holds.
        result.format = static_cast<long long>(std::min<std::uint64_t>(
            format->get<std::uint64_t>(), std::numeric_limits<long long>::max()));
        return result;
    }
    if (format->get<std::int64_t>() != FileStore::format_version) {
        result.reason = fmt::format("has the unknown format number {}", format->dump());
        return result;
    }
    auto values = root.find("values");
    if (values == root.end() || !values->is_object()) {
        result.reason = "has no \"values\" object";
        return result;
    }
    for (const auto& [key, entry] : values->items()) {
        auto value = entry_value(entry);
        if (auto* why = std::get_if<std::string>(&value)) {
            // The two lists grow together: this one holds text for the log, the other the bare key
            // that mend_from_backup() looks up in the backup.
            result.skipped.push_back(fmt::format("\"{}\": {}", key, *why));
            result.skipped_keys.push_back(key);
        } else {
            result.values.emplace(key, std::get<Store::Value>(std::move(value)));
        }
    }
    result.kind = Contents::Kind::Ok;
    return result;
}

// The inverse of parse(): whatever is written here has to pass its checks, or the next start would
// treat the store's own file as damaged.
std::string FileStore::serialize(const Values& values) {
    json entries = json::object();
    for (const auto& [key, value] : values) {
        entries[key] = entry_json(value);
    }
    json root = {{"format", FileStore::format_version}, {"values", std::move(entries)}};
    // Bytes that are not UTF-8 become U+FFFD rather than failing the flush.
    return root.dump(2, ' ', false, json::error_handler_t::replace) + "\n";
}

const char* step_name(FileStore::Step step) {
    switch (step) {
    case FileStore::Step::WriteTemporary:
        return "write temporary";
    case FileStore::Step::SyncTemporary:
        return "sync temporary";
    case FileStore::Step::LinkBackup:
        return "link backup";
    case FileStore::Step::ReplaceBackup:
        return "replace backup";
    case FileStore::Step::ReplaceFile:
        return "replace file";
    case FileStore::Step::SyncFolder:
        return "sync folder";
    }
    // Reached only by a value outside the enumerators. As the switch has no default, a compiler
    // that checks enum switches can point out a new step without a name.
    return "?";
}

// The outcome of reading one file. Unreadable is kept apart from Parsed with damaged contents,
// because a file that could not be read may still hold good progress and must not be moved or
// replaced.
struct FileStore::Loaded {
    enum class Kind { Missing, Unreadable, Parsed } kind = Kind::Missing;
    Contents contents; // when Parsed
    std::string error; // when Unreadable
};

FileStore::FileStore(std::filesystem::path file) : FileStore(std::move(file), Options{}) {}

// A file system passed in the options is used through a pointer and must outlive the store. A
// read-only store still loads; its refusal is recorded first, so that later problems do not
// replace that reason.
FileStore::FileStore(std::filesystem::path file, Options options)
    : file_(std::move(file)), files_(options.files ? options.files : &FileSystem::system()),
      read_only_(options.read_only) {
    if (read_only_) {
        refuse_to_save("this copy of the game was asked not to save");
    }
    load();
}

std::filesystem::path FileStore::backup_file() const {
    return with_suffix(file_, backup_suffix);
}

// The name carries the process id and the attempt, so two processes do not pick the same one. It
// lies beside its target because the later rename has to stay within one file system.
std::filesystem::path FileStore::temporary_beside(const std::filesystem::path& path,
                                                  int attempt) const {
    return with_suffix(path, fmt::format("{}{}-{}", temporary_suffix, ::getpid(), attempt));
}

// Reads and parses the backup afresh on each call, apart from the values in memory. A missing,
// unreadable, damaged or newer backup gives nullopt without a log line, and so does an entry that
// could not be read.
std::optional<Store::Value> FileStore::backup_value(std::string_view key) const {
    auto got = files_->read_file(backup_file(), max_file_bytes);
    if (got.kind != FileSystem::ReadResult::Kind::Read) {
        return std::nullopt;
    }
    Contents contents = parse(got.bytes);
    if (contents.kind != Contents::Kind::Ok) {
        return std::nullopt;
    }
    auto found = contents.values.find(key);
    if (found == contents.values.end()) {
        return std::nullopt;
    }
    return found->second;
}

void FileStore::refuse_to_save(std::string why) {
    // The first reason wins and is the one save() logs. No method here sets writable_ back to
    // true, so a refusal lasts for the life of the store.
    if (writable_) {
        writable_ = false;
        refusal_ = std::move(why);
    }
}

FileStore::Loaded FileStore::read(const std::filesystem::path& path) {
    auto got = files_->read_file(path, max_file_bytes);
    Loaded loaded;
    using Kind = FileSystem::ReadResult::Kind;
    switch (got.kind) {
    case Kind::Missing:
        // Still as constructed, which means Missing.
        return loaded;
    case Kind::Unreadable:
        loaded.kind = Loaded::Kind::Unreadable;
        loaded.error = error_text(got.error);
        return loaded;
    case Kind::NotRegular:
    case Kind::TooLarge:
        // A folder at the name or an oversized file counts as damaged contents, so callers keep it
        // aside like broken JSON instead of giving up on saving as they do for Unreadable.
        loaded.kind = Loaded::Kind::Parsed;
        loaded.contents.kind = Contents::Kind::Damaged;
        loaded.contents.reason = got.kind == Kind::NotRegular
                                     ? "is not a regular file"
                                     : fmt::format("is larger than {} bytes, too large to be "
                                                   "progress",
                                                   max_file_bytes);
        return loaded;
    case Kind::Read:
        loaded.kind = Loaded::Kind::Parsed;
        loaded.contents = parse(got.bytes);
        return loaded;
    }
    return loaded;
}

void FileStore::remove_stale_temporaries() {
    // A bare file name has an empty parent path, which cannot be opened as a folder, so the
    // current one is named instead.
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    const std::string name = file_.filename().string();
    const std::string own = name + ".tmp";
    const std::string backup = name + backup_suffix + ".tmp";
    std::error_code error;
    // The names are gathered first and removed afterwards, because deleting entries during a
    // directory walk leaves it unspecified what the walk still sees.
    std::vector<std::filesystem::path> leftovers;
    // Stepped by hand: the range form throws when a step fails.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::string found = it->path().filename().string();
        // A prefix match, so leftovers are found whatever process id and attempt number their
        // names end with.
        if (found.starts_with(own) || found.starts_with(backup)) {
            leftovers.push_back(it->path());
        }
    }
    for (const auto& leftover : leftovers) {
        // Only one copy of the game writes a folder, so any temporary here is a crash's.
        if (files_->unlink(leftover) == 0) {
            log_info("Removed the leftover temporary file {}", leftover.string());
        } else {
            const int failure = errno;
            log_warning("Cannot remove the leftover temporary file {}: {}", leftover.string(),
                        error_text(failure));
        }
    }
}

// Moves the file to a damaged name, or (move false) links it there as well,
// so that it survives the next flush. False when it stays the only copy.
bool FileStore::keep_aside(const std::filesystem::path& path, const std::string& why, bool move) {
    if (read_only_) {
        log_warning("Progress file {} {}; left as it is, as this copy does not save", path.string(),
                    why);
        return false;
    }
    std::filesystem::path target;
    int error = EEXIST;
    for (int attempt = 0; attempt < max_name_attempts && error == EEXIST; ++attempt) {
        target = aside_name(path, attempt);
        // A hard link fails with EEXIST when the name is taken, so it never overwrites an earlier
        // kept file, and the loop moves on to the next name. Any other error ends the loop. With
        // move false both names then share the old contents; save() later replaces only the
        // original name, and the kept one still holds the old bytes.
        error = files_->link(path, target) == 0 ? 0 : errno;
    }
    if (error != 0 && move && name_is_free(target)) {
        // A folder at the name, or a file system without hard links: a rename still keeps it.
        error = files_->rename(path, target) == 0 ? 0 : errno;
        // The rename has already taken the original name away, so the unlink below must not run.
        move = false;
    }
    if (error == 0 && move && files_->unlink(path) != 0) {
        // The contents have a second name by now, but the original is still in place, so the
        // caller is told that the move failed.
        error = errno;
    }
    if (error != 0) {
        log_error("Progress file {} {}, and it cannot be kept aside ({}); leaving it in place",
                  path.string(), why, error_text(error));
        return false;
    }
    log_warning("Progress file {} {}; kept it as {}", path.string(), why, target.string());
    // mend_from_backup() looks at this list to decide whether its notice mentions a kept file.
    aside_.push_back(target);
    return true;
}

// Decides where this session's values come from and whether it may save. A whole file is taken as
// it is, one with bad entries is mended key by key, and a damaged or missing one hands over to
// load_backup(). An unreadable or newer file ends the search, and the backup is not tried.
void FileStore::load() {
    if (!read_only_) {
        remove_stale_temporaries();
    }
    Loaded main = read(file_);
    if (main.kind == Loaded::Kind::Unreadable) {
        origin_ = Origin::Unreadable;
        refuse_to_save(fmt::format("{} cannot be read", file_.string()));
        log_error("Cannot read the progress file {}: {}. Every file is left as it is and this "
                  "session's progress will not be saved",
                  file_.string(), main.error);
        notify(fmt::format("Cannot read {} ({}): progress will not be saved.",
                           file_.filename().string(), main.error));
        return;
    }
    if (main.kind == Loaded::Kind::Parsed) {
        Contents& contents = main.contents;
        switch (contents.kind) {
        case Contents::Kind::Ok:
            replace_all(std::move(contents.values));
            origin_ = Origin::File;
            if (contents.skipped.empty()) {
                // Remembers what is on disk, so a save without changes writes nothing. Only a file
                // that was read without a skipped entry may later become the backup.
                saved_ = values();
                saved_exists_ = true;
                file_is_whole_ = true;
            } else {
                mend_from_backup(contents);
            }
            return;
        case Contents::Kind::Newer:
            origin_ = Origin::NewerFormat;
            refuse_to_save(
                fmt::format("{} comes from a newer version of the game", file_.string()));
            log_error("Progress file {} has format {}, newer than this build reads ({}); leaving "
                      "it untouched and not saving progress in this session",
                      file_.string(), contents.format, format_version);
            notify(fmt::format("{} is from a newer version: progress will not be saved.",
                               file_.filename().string()));
            return;
        case Contents::Kind::Damaged:
            // Moved away because the next save would rename a new file over it. If that fails,
            // saving is refused so as not to destroy the only copy, but the backup is still loaded
            // for this session.
            if (!keep_aside(file_, contents.reason, true)) {
                refuse_to_save(
                    fmt::format("the damaged {} could not be kept aside", file_.string()));
            }
            break;
        case Contents::Kind::Missing:
            break;
        }
    }
    load_backup(main.kind != Loaded::Kind::Missing);
}

// Runs after load() has put in the good entries, and fills only the gaps. With two bad entries of
// which the backup holds one, restored_ gets one key, lost_ gets the other, and the notice says 1
// of 2.
void FileStore::mend_from_backup(const Contents& damaged) {
    log_entries(file_, damaged.skipped);
    // Linked rather than moved: the file still holds good entries, so it stays under its own name
    // until a save replaces it, even if the game ends before then.
    if (!keep_aside(file_, fmt::format("has {} unreadable entries", damaged.skipped.size()),
                    false)) {
        refuse_to_save(fmt::format("the damaged {} could not be kept aside", file_.string()));
    }
    const std::filesystem::path backup = backup_file();
    Loaded fallback = read(backup);
    if (fallback.kind == Loaded::Kind::Unreadable) {
        // Saving is refused, yet the good entries stay in use; the bad keys all count as lost,
        // since there is nothing to look them up in.
        refuse_to_save(fmt::format("{} cannot be read", backup.string()));
        log_error("Cannot read the progress backup {}: {}. Every file is left as it is and this "
                  "session's progress will not be saved",
                  backup.string(), fallback.error);
    }
    const bool usable =
        fallback.kind == Loaded::Kind::Parsed && fallback.contents.kind == Contents::Kind::Ok;
    if (fallback.kind == Loaded::Kind::Parsed && !usable) {
        // It stays in place for now, but the second flush from here replaces it.
        keep_aside(backup,
                   fallback.contents.kind == Contents::Kind::Newer
                       ? fmt::format("has the newer format {}", fallback.contents.format)
                       : fallback.contents.reason,
                   false);
    }
    for (const auto& key : damaged.skipped_keys) {
        // The empty iterator is only a placeholder and is not compared, because usable is tested
        // first. A key that is bad in the backup too was skipped by parse(), so it is not found
        // and counts as lost.
        auto found = usable ? fallback.contents.values.find(key) : Values::const_iterator{};
        if (usable && found != fallback.contents.values.end()) {
            set(key, found->second);
            restored_.push_back(key);
        } else {
            lost_.push_back(key);
        }
    }
    // Until the store has written a whole file, the damaged one must not become the backup.
    file_is_whole_ = false;
    // Makes the next save write even if the values do not change, so the mended contents reach the
    // disk.
    saved_exists_ = false;
    if (!restored_.empty()) {
        log_warning("Progress file {}: took {} from the backup {}", file_.string(),
                    joined(restored_), backup.string());
    }
    if (!lost_.empty()) {
        log_warning("Progress file {}: no good value for {} anywhere; they read as absent",
                    file_.string(), joined(lost_));
    }
    // Short enough for one line on the screen; the log names the files.
    notify(fmt::format("Progress damaged in part: {} of {} bad entries taken from the backup{}.",
                       restored_.size(), damaged.skipped_keys.size(),
                       aside_.empty() ? "" : "; the file is kept aside"));
}

// Called when the main file gave no values. The flag tells damage from absence: with neither file
// nor backup present, as on a first start, the store begins empty without a warning or a notice.
void FileStore::load_backup(bool file_was_there) {
    const std::filesystem::path backup = backup_file();
    Loaded fallback = read(backup);
    if (fallback.kind == Loaded::Kind::Unreadable) {
        origin_ = Origin::Unreadable;
        refuse_to_save(fmt::format("{} cannot be read", backup.string()));
        log_error("Cannot read the progress backup {}: {}. Every file is left as it is and this "
                  "session's progress will not be saved",
                  backup.string(), fallback.error);
        notify(fmt::format("Cannot read {} ({}): progress will not be saved.",
                           backup.filename().string(), fallback.error));
        return;
    }
    if (fallback.kind == Loaded::Kind::Parsed) {
        Contents& contents = fallback.contents;
        switch (contents.kind) {
        case Contents::Kind::Ok:
            if (!contents.skipped.empty()) {
                log_entries(backup, contents.skipped);
                // Linked, not moved, so the backup stays available under its own name until a good
                // file has been written.
                if (!keep_aside(backup,
                                fmt::format("has {} unreadable entries", contents.skipped.size()),
                                false)) {
                    refuse_to_save(
                        fmt::format("the damaged {} could not be kept aside", backup.string()));
                }
            }
            log_warning("Progress restored from the backup {}", backup.string());
            notify(file_was_there ? "Progress file damaged: restored from the backup."
                                  : "Progress file missing: restored from the backup.");
            replace_all(std::move(contents.values));
            origin_ = Origin::Backup;
            return;
        case Contents::Kind::Newer:
            keep_aside(backup, fmt::format("has the newer format {}", contents.format), true);
            break;
        case Contents::Kind::Damaged:
            keep_aside(backup, contents.reason, true);
            break;
        case Contents::Kind::Missing:
            break;
        }
    }
    // Past this point neither file gave values.
    if (file_was_there) {
        log_warning("Progress starts empty: no usable file or backup");
        notify("Progress file damaged and no usable backup: starting afresh.");
    }
    origin_ = Origin::Empty;
}

// Called just before the step it names. A hook may throw to imitate a crash there; as save()
// catches only IoError, its clean-up is skipped and the files stay as a real crash would leave
// them.
void FileStore::step(Step which) {
    if (step_hook_) {
        step_hook_(which);
    }
}

// Drops the result; save() does its own logging and notices.
void FileStore::flush() {
    save();
}

// Until the final rename the old file stays whole under its name, and after it the new one does,
// so a crash at any step leaves one of them. Returns true also when there was nothing to write.
bool FileStore::save() {
    if (!writable_) {
        if (!refusal_logged_) {
            refusal_logged_ = true;
            log_warning("Not saving progress: {}", refusal_);
        }
        return false;
    }
    // Equal values mean the file already holds them, so no file is touched and the written hook is
    // not called.
    if (saved_exists_ && values() == saved_) {
        return true;
    }
    std::filesystem::path temporary;
    std::filesystem::path backup_temporary;
    try {
        step(Step::WriteTemporary);
        int fd = -1;
        for (int attempt = 0; attempt < max_name_attempts && fd < 0; ++attempt) {
            temporary = temporary_beside(file_, attempt);
            // Never through a link, never over a file of someone else's.
            fd =
                files_->open(temporary, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
            // Only a taken name is worth another attempt; a full disk or a missing permission
            // would fail the same way each time.
            if (fd < 0 && errno != EEXIST) {
                break;
            }
        }
        if (fd < 0) {
            const int error = errno;
            // The name was not created by this call and may be someone else's file. Clearing it
            // keeps the handler below from deleting it.
            temporary.clear();
            throw IoError(fmt::format("cannot create a temporary file beside {}: {}",
                                      file_.string(), error_text(error)),
                          error);
        }
        OpenFile out(*files_, fd);
        if (!files_->write_all(out.get(), serialize(values()))) {
            const int failure = errno;
            throw IoError(
                fmt::format("cannot write {}: {}", temporary.string(), error_text(failure)),
                failure);
        }
        step(Step::SyncTemporary);
        // The contents must reach the disk before the rename does; otherwise a power cut could
        // leave the final name on an empty or partial file.
        if (files_->fsync(out.get()) != 0) {
            const int failure = errno;
            throw IoError(
                fmt::format("cannot sync {}: {}", temporary.string(), error_text(failure)),
                failure);
        }
        // Closed explicitly because some file systems report a failed write only at this point,
        // while the old file is still in place.
        out.close(temporary);

        // After a mended or unusable main file this is skipped, so the older good backup is not
        // replaced by something worse.
        if (file_is_whole_) {
            make_backup(backup_temporary);
        }

        step(Step::ReplaceFile);
        if (files_->rename(temporary, file_) != 0) {
            const int failure = errno;
            throw IoError(fmt::format("cannot rename {} to {}: {}", temporary.string(),
                                      file_.string(), error_text(failure)),
                          failure);
        }
        // The temporary name no longer exists, so a later failure has nothing to remove.
        temporary.clear();
        // Set here and not only at the end: if the folder sync fails, the file under the name is
        // nevertheless the new whole one. saved_ stays behind in that case, so the next save tries
        // again.
        file_is_whole_ = true;
        step(Step::SyncFolder);
        sync_folder();
    } catch (const IoError& error) {
        // The handle was closed as the exception left the block. An empty path means that name was
        // never created or is already gone.
        for (const auto& leftover : {temporary, backup_temporary}) {
            if (!leftover.empty()) {
                files_->unlink(leftover);
            }
        }
        log_error("Progress not saved: {}", error.what());
        // Each failure is logged, but the same one is shown on the screen once. Three flushes in a
        // row with the same failure give three log lines and one notice; a success clears the
        // memory of it.
        if (last_failure_ != error.what()) {
            last_failure_ = error.what();
            notify(fmt::format("Progress not saved: {}.", error_text(error.error)));
        }
        return false;
    }
    last_failure_.clear();
    saved_ = values();
    saved_exists_ = true;
    file_is_whole_ = true;
    if (written_hook_) {
        written_hook_();
    }
    return true;
}

// The current file becomes the backup by a second name, renamed into place.
void FileStore::make_backup(std::filesystem::path& backup_temporary) {
    // Linking keeps the current file under its own name throughout, where renaming it to the
    // backup would leave a moment without a main file. The path is an output, so that save() can
    // remove the temporary name when a later step fails.
    step(Step::LinkBackup);
    int error = EEXIST;
    for (int attempt = 0; attempt < max_name_attempts && error == EEXIST; ++attempt) {
        backup_temporary = temporary_beside(backup_file(), attempt);
        error = files_->link(file_, backup_temporary) == 0 ? 0 : errno;
    }
    if (error == ENOENT) {
        backup_temporary.clear();
        return; // nothing there to keep
    }
    if (error == EPERM || error == EOPNOTSUPP) {
        // A file system without hard links: the older backup stays, which loses nothing.
        backup_temporary.clear();
        if (!links_unsupported_logged_) {
            links_unsupported_logged_ = true;
            log_warning("The folder of {} takes no hard links ({}); the backup {} is not renewed",
                        file_.string(), error_text(error), backup_file().string());
        }
        return;
    }
    if (error != 0) {
        backup_temporary.clear();
        throw IoError(
            fmt::format("cannot link {} for the backup: {}", file_.string(), error_text(error)),
            error);
    }
    step(Step::ReplaceBackup);
    // The rename swaps in the new backup at once, so there is no moment without one if there was
    // one before.
    if (files_->rename(backup_temporary, backup_file()) != 0) {
        const int failure = errno;
        throw IoError(fmt::format("cannot rename {} to {}: {}", backup_temporary.string(),
                                  backup_file().string(), error_text(failure)),
                      failure);
    }
    // When the backup already was this very file, the rename leaves both names.
    files_->unlink(backup_temporary);
    backup_temporary.clear();
}

// A rename is an entry in the folder, so it may not survive a power cut until the folder itself is
// synced. One sync at the end covers the new backup and the new file.
void FileStore::sync_folder() {
    const std::filesystem::path folder = file_.has_parent_path() ? file_.parent_path() : ".";
    int fd = files_->open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        throw IoError(
            fmt::format("cannot open the folder {}: {}", folder.string(), error_text(failure)),
            failure);
    }
    // Closes the folder on both the normal and the failing way out.
    OpenFile handle(*files_, fd);
    if (files_->fsync(fd) != 0) {
        const int failure = errno;
        throw IoError(
            fmt::format("cannot sync the folder {}: {}", folder.string(), error_text(failure)),
            failure);
    }
}

} // namespace engine
