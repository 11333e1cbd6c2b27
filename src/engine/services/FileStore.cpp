#include "engine/services/FileStore.hpp"

#include "engine/core/Log.hpp"

#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <limits>
#include <nlohmann/json.hpp>
#include <sstream>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {

using Values = std::map<std::string, Store::Value, std::less<>>;
using nlohmann::json;

// Progress is a few dozen keys; anything this large is not ours.
constexpr std::uintmax_t max_file_bytes = 8u << 20;
// Enough to name the problem without flooding the log from one bad file.
constexpr std::size_t max_logged_entries = 10;

// An I/O failure during a flush; anything else thrown (a test's crash hook)
// passes through untouched.
struct IoError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string errno_text(int error) {
    return std::strerror(error);
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    int get() const { return fd_; }
    void close(const std::filesystem::path& path) {
        int fd = fd_;
        fd_ = -1;
        if (::close(fd) != 0) {
            throw IoError(fmt::format("cannot close {}: {}", path.string(), errno_text(errno)));
        }
    }

private:
    int fd_;
};

Descriptor create_file(const std::filesystem::path& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        throw IoError(fmt::format("cannot create {}: {}", path.string(), errno_text(errno)));
    }
    return Descriptor(fd);
}

void write_all(const Descriptor& fd, const std::string& bytes, const std::filesystem::path& path) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            throw IoError(fmt::format("cannot write {}: {}", path.string(), errno_text(errno)));
        }
        done += static_cast<std::size_t>(written);
    }
}

void sync(const Descriptor& fd, const std::filesystem::path& path) {
    if (::fsync(fd.get()) != 0) {
        throw IoError(fmt::format("cannot sync {}: {}", path.string(), errno_text(errno)));
    }
}

void sync_folder(const std::filesystem::path& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        throw IoError(fmt::format("cannot open folder {}: {}", dir.string(), errno_text(errno)));
    }
    Descriptor folder(fd);
    sync(folder, dir);
}

void rename_over(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) {
        throw IoError(fmt::format("cannot rename {} to {}: {}", from.string(), to.string(),
                                  errno_text(errno)));
    }
}

std::filesystem::path with_suffix(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path result = path;
    result += std::string(suffix);
    return result;
}

std::string utc_stamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm parts{};
    gmtime_r(&now, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &parts);
    return text;
}

// A name beside `path` that nothing uses yet: <path>.damaged-<stamp>[-n].
std::filesystem::path aside_name(const std::filesystem::path& path) {
    std::filesystem::path base = with_suffix(path, ".damaged-" + utc_stamp());
    std::filesystem::path candidate = base;
    std::error_code error;
    for (int n = 1; std::filesystem::exists(std::filesystem::symlink_status(candidate, error));
         ++n) {
        candidate = with_suffix(base, "-" + std::to_string(n));
    }
    return candidate;
}

bool move_aside(const std::filesystem::path& path, const std::string& why) {
    std::filesystem::path target = aside_name(path);
    if (::rename(path.c_str(), target.c_str()) != 0) {
        log_error("Progress file {} {}, and it cannot be moved aside ({}); leaving it in place",
                  path.string(), why, errno_text(errno));
        return false;
    }
    log_warning("Progress file {} {}; moved it to {}", path.string(), why, target.string());
    return true;
}

bool copy_aside(const std::filesystem::path& path, const std::string& why) {
    std::filesystem::path target = aside_name(path);
    std::error_code error;
    if (!std::filesystem::copy_file(path, target, error)) {
        log_error("Progress file {} {}, and no copy could be kept ({})", path.string(), why,
                  error.message());
        return false;
    }
    log_warning("Progress file {} {}; kept a copy of it as {}", path.string(), why,
                target.string());
    return true;
}

using Parsed = FileStore::Contents;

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
    if (!entry.is_object() || entry.size() != 1) {
        return std::string("expected an object with one of \"int\", \"float\", \"string\"");
    }
    auto only = entry.begin();
    const std::string& type = only.key();
    const json& value = only.value();
    if (type == "int") {
        if (value.is_number_integer()) {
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
            return Store::Value(value.get<std::string>());
        }
        return std::string("\"string\" holds ") + value.type_name() + ", not a string";
    }
    return "unknown type \"" + type + "\"";
}

} // namespace

FileStore::Contents FileStore::parse(std::string_view text) {
    Parsed result;
    result.kind = Parsed::Kind::Damaged;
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
    if (format->is_number_unsigned() &&
        format->get<std::uint64_t>() > static_cast<std::uint64_t>(FileStore::format_version)) {
        result.kind = Parsed::Kind::Newer;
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
            result.skipped.push_back(fmt::format("\"{}\": {}", key, *why));
        } else {
            result.values.emplace(key, std::get<Store::Value>(std::move(value)));
        }
    }
    result.kind = Parsed::Kind::Ok;
    return result;
}

namespace {

Parsed read_and_parse(const std::filesystem::path& path) {
    std::error_code error;
    auto status = std::filesystem::status(path, error);
    if (!std::filesystem::exists(status)) {
        return {};
    }
    Parsed failed;
    failed.kind = Parsed::Kind::Damaged;
    if (!std::filesystem::is_regular_file(status)) {
        failed.reason = "is not a regular file";
        return failed;
    }
    auto size = std::filesystem::file_size(path, error);
    if (!error && size > max_file_bytes) {
        failed.reason = fmt::format("is too large to be progress ({} bytes)", size);
        return failed;
    }
    std::ifstream in(path, std::ios::binary);
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (!in && !in.eof()) {
        failed.reason = fmt::format("cannot be read ({})", errno_text(errno));
        return failed;
    }
    return FileStore::parse(text);
}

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
        return {{"float", *number}};
    }
    return {{"string", std::get<std::string>(value)}};
}

} // namespace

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
    case FileStore::Step::WriteBackup:
        return "write backup";
    case FileStore::Step::SyncBackup:
        return "sync backup";
    case FileStore::Step::ReplaceBackup:
        return "replace backup";
    case FileStore::Step::ReplaceFile:
        return "replace file";
    case FileStore::Step::SyncFolder:
        return "sync folder";
    }
    return "?";
}

FileStore::FileStore(std::filesystem::path file) : file_(std::move(file)) {
    load();
}

std::filesystem::path FileStore::backup_file() const {
    return with_suffix(file_, backup_suffix);
}

void FileStore::load() {
    Parsed main = read_and_parse(file_);
    switch (main.kind) {
    case Parsed::Kind::Ok:
        if (!main.skipped.empty()) {
            for (std::size_t i = 0; i < main.skipped.size() && i < max_logged_entries; ++i) {
                log_warning("Progress file {}: skipping entry {}", file_.string(), main.skipped[i]);
            }
            if (main.skipped.size() > max_logged_entries) {
                log_warning("Progress file {}: skipping {} more entries", file_.string(),
                            main.skipped.size() - max_logged_entries);
            }
            // The next flush drops the skipped entries, so keep them somewhere first.
            if (!copy_aside(file_, fmt::format("has {} unusable entries", main.skipped.size()))) {
                writable_ = false;
            }
        }
        replace_all(std::move(main.values));
        origin_ = Origin::File;
        saved_ = values();
        saved_exists_ = main.skipped.empty();
        return;
    case Parsed::Kind::Newer:
        writable_ = false;
        origin_ = Origin::NewerFormat;
        log_error("Progress file {} has format {}, newer than this build reads ({}); leaving it "
                  "untouched and not saving progress in this session",
                  file_.string(), main.format, format_version);
        return;
    case Parsed::Kind::Damaged:
        if (!move_aside(file_, main.reason)) {
            writable_ = false;
        }
        break;
    case Parsed::Kind::Missing:
        break;
    }

    std::filesystem::path backup = backup_file();
    Parsed fallback = read_and_parse(backup);
    switch (fallback.kind) {
    case Parsed::Kind::Ok:
        for (const auto& entry : fallback.skipped) {
            log_warning("Progress backup {}: skipping entry {}", backup.string(), entry);
        }
        log_warning("Progress restored from the backup {}", backup.string());
        replace_all(std::move(fallback.values));
        origin_ = Origin::Backup;
        return;
    case Parsed::Kind::Newer:
        move_aside(backup, fmt::format("has the newer format {}", fallback.format));
        break;
    case Parsed::Kind::Damaged:
        move_aside(backup, fallback.reason);
        break;
    case Parsed::Kind::Missing:
        break;
    }
    if (main.kind != Parsed::Kind::Missing) {
        log_warning("Progress starts empty: no usable file or backup");
    }
    origin_ = Origin::Empty;
}

void FileStore::step(Step which) {
    if (step_hook_) {
        step_hook_(which);
    }
}

void FileStore::flush() {
    save();
}

bool FileStore::save() {
    if (!writable_) {
        if (!refusal_logged_) {
            refusal_logged_ = true;
            log_warning("Not saving progress: {} must stay as it is", file_.string());
        }
        return false;
    }
    if (saved_exists_ && values() == saved_) {
        return true;
    }
    std::filesystem::path temporary = with_suffix(file_, temporary_suffix);
    std::filesystem::path backup = backup_file();
    std::filesystem::path backup_temporary = with_suffix(backup, temporary_suffix);
    std::filesystem::path folder = file_.parent_path();
    try {
        step(Step::WriteTemporary);
        Descriptor out = create_file(temporary);
        write_all(out, serialize(values()), temporary);
        step(Step::SyncTemporary);
        sync(out, temporary);
        out.close(temporary);

        std::ifstream current(file_, std::ios::binary);
        if (current) {
            std::ostringstream bytes;
            bytes << current.rdbuf();
            step(Step::WriteBackup);
            Descriptor copy = create_file(backup_temporary);
            write_all(copy, bytes.str(), backup_temporary);
            step(Step::SyncBackup);
            sync(copy, backup_temporary);
            copy.close(backup_temporary);
            step(Step::ReplaceBackup);
            rename_over(backup_temporary, backup);
        }

        step(Step::ReplaceFile);
        rename_over(temporary, file_);
        step(Step::SyncFolder);
        sync_folder(folder);
    } catch (const IoError& error) {
        log_error("Progress not saved: {}", error.what());
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        std::filesystem::remove(backup_temporary, ignored);
        return false;
    }
    saved_ = values();
    saved_exists_ = true;
    return true;
}

} // namespace engine
