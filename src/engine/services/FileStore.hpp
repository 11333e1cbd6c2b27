#pragma once

#include "engine/services/Store.hpp"

#include <filesystem>
#include <functional>

namespace engine {

// The player's progress kept in a JSON file in the data folder:
//
//   {"format": 1, "values": {"Cash": {"int": 200}, "music": {"float": 0.5}}}
//
// Each value names its type, so an int stays an int and a float a float.
//
// A flush never leaves the file half-written. It writes <file>.tmp and syncs
// it, copies the current file to <file>.bak (through <file>.bak.tmp, synced,
// then renamed), renames the temporary file over <file> and syncs the folder.
// The rename is the commit point: a crash before it leaves the old file in
// place, a crash after it the new one, and <file> itself is never missing.
//
// Loading never loses data. A file that cannot be read or parsed is renamed to
// <file>.damaged-<UTC time> with a log line and the backup is used, or an empty
// store when the backup is bad too. Entries of the wrong JSON type are skipped
// with a log line naming each, after a copy of the whole file is set aside the
// same way. A file written by a newer version of the game (a higher format
// number) is left exactly as it is: the store starts empty and refuses to
// flush, so going back to an older build cannot wipe newer progress.
//
// The front end flushes when the game quits or loses focus; the destructor
// does not, so that a store abandoned after an error writes nothing unasked.
class FileStore : public Store {
public:
    static constexpr int format_version = 1;
    static constexpr const char* backup_suffix = ".bak";
    static constexpr const char* temporary_suffix = ".tmp";

    // The steps of a flush, in order. Backup steps are skipped when there is
    // no file yet.
    enum class Step {
        WriteTemporary,
        SyncTemporary,
        WriteBackup,
        SyncBackup,
        ReplaceBackup,
        ReplaceFile,
        SyncFolder,
    };
    static constexpr int step_count = 7;

    // Where the values in memory came from when the store was opened.
    enum class Origin { File, Backup, Empty, NewerFormat };

    using Values = std::map<std::string, Value, std::less<>>;

    // What the bytes of a progress file hold, read without touching the disk.
    struct Contents {
        // Missing: there is no file; parse() never gives it.
        enum class Kind { Missing, Ok, Damaged, Newer } kind = Kind::Missing;
        Values values;
        std::string reason;               // why Damaged
        long long format = 0;             // the file's format number when Newer
        std::vector<std::string> skipped; // entries of the wrong type, when Ok
    };
    static Contents parse(std::string_view bytes);
    // The file's bytes for `values`; parse() reads them back as they are, except that
    // text which is not UTF-8 comes back with U+FFFD in place of the bad bytes.
    static std::string serialize(const Values& values);

    explicit FileStore(std::filesystem::path file);

    // Writes the values if they changed since the last load or flush; failures
    // are logged and the values stay in memory for the next try.
    void flush() override;
    // The same, reporting whether the file now holds the values.
    bool save();

    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path backup_file() const;
    Origin origin() const { return origin_; }
    // False when the file on disk must not be replaced (newer format, or a
    // damaged file that could not be moved aside).
    bool writable() const { return writable_; }
    bool has_unsaved_changes() const { return values() != saved_; }

    // For tests: called before each step of a flush. A hook that throws or
    // ends the process stands in for a crash at that point.
    void set_step_hook(std::function<void(Step)> hook) { step_hook_ = std::move(hook); }

private:
    void load();
    void step(Step which);

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> saved_;
    bool saved_exists_ = false;
    Origin origin_ = Origin::Empty;
    bool writable_ = true;
    bool refusal_logged_ = false;
    std::function<void(Step)> step_hook_;
};

const char* step_name(FileStore::Step step);

} // namespace engine
