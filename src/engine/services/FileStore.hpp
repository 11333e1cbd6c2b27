#pragma once

#include "engine/services/FileSystem.hpp"
#include "engine/services/Store.hpp"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace engine {

// The player's progress kept in a JSON file in the data folder:
//
//   {"format": 1, "values": {"Cash": {"int": 200}, "music": {"float": 0.5}}}
//
// Each value names its type, so an int stays an int and a float a float.
//
// A flush never leaves the file half-written. It writes a temporary file
// beside it (created exclusively, under a name of its own, never through a
// link) and syncs it, hard-links the current file to a temporary name and
// renames that over <file>.bak, renames the temporary file over <file> and
// syncs the folder. The rename is the commit point: a crash before it leaves
// the old file in place, a crash after it the new one, and <file> itself is
// never missing. The backup needs neither a read nor the room of a copy, and
// it only ever receives a file that was read whole or written by the store.
//
// Loading never loses data:
// - A file that cannot be parsed is renamed to <file>.damaged-<UTC time> and
//   the backup is used, or an empty store when the backup is bad too.
// - A file with some unreadable entries keeps its good ones; each bad one is
//   taken from the backup where the backup has it; the file is kept aside
//   under the damaged name, and the backup stays as it is until the store has
//   written a whole file.
// - A file that cannot be opened or read for another reason (permissions, an
//   I/O error) is no damage: every file is left in place and the session runs
//   without saving.
// - A file written by a newer version of the game is left exactly as it is
//   and the session runs without saving, so going back to an older build
//   cannot wipe newer progress.
// Each case is logged and left as a notice for the screen.
//
// The front end flushes when the game quits or loses focus; the destructor
// does not, so that a store abandoned after an error writes nothing unasked.
class FileStore : public Store {
public:
    static constexpr int format_version = 1;
    static constexpr const char* backup_suffix = ".bak";
    // Temporary files are <file><suffix><pid>-<n>, and <file>.bak<suffix>...
    static constexpr const char* temporary_suffix = ".tmp-";

    // The steps of a flush, in order. Backup steps are skipped when there is
    // no file yet, or when the file on disk is one the store found damaged.
    enum class Step {
        WriteTemporary,
        SyncTemporary,
        LinkBackup,
        ReplaceBackup,
        ReplaceFile,
        SyncFolder,
    };
    static constexpr int step_count = 6;

    // Where the values in memory came from when the store was opened.
    enum class Origin { File, Backup, Empty, NewerFormat, Unreadable };

    using Values = std::map<std::string, Value, std::less<>>;

    // What the bytes of a progress file hold, read without touching the disk.
    struct Contents {
        // Missing: there is no file; parse() never gives it.
        enum class Kind { Missing, Ok, Damaged, Newer } kind = Kind::Missing;
        Values values;
        std::string reason;                    // why Damaged
        long long format = 0;                  // the file's format number when Newer
        std::vector<std::string> skipped;      // entries of the wrong type, when Ok
        std::vector<std::string> skipped_keys; // their keys, in the same order
    };
    static Contents parse(std::string_view bytes);
    // The file's bytes for `values`; parse() reads them back as they are, except that
    // text which is not UTF-8 comes back with U+FFFD in place of the bad bytes.
    static std::string serialize(const Values& values);

    struct Options {
        // Loads but never writes, moves or removes a file: for a second copy of
        // the game on the same folder.
        bool read_only = false;
        // The calls every file operation goes through; the machine's by default.
        FileSystem* files = nullptr;
    };

    explicit FileStore(std::filesystem::path file);
    FileStore(std::filesystem::path file, Options options);

    // Writes the values if they changed since the last load or flush; failures
    // are logged and the values stay in memory for the next try.
    void flush() override;
    // The same, reporting whether the file now holds the values.
    bool save();

    const std::filesystem::path& file() const { return file_; }
    std::filesystem::path backup_file() const;
    // The name a flush tries first for its temporary file, then the next ones.
    std::filesystem::path temporary_file(int attempt = 0) const {
        return temporary_beside(file_, attempt);
    }
    Origin origin() const { return origin_; }
    // False when the file on disk must not be replaced (read only, newer
    // format, an unreadable file, or a damaged file that could not be kept aside).
    bool writable() const { return writable_; }
    bool has_unsaved_changes() const { return values() != saved_; }
    // Keys of damaged entries that the backup gave back, and those it could not.
    const std::vector<std::string>& restored_keys() const { return restored_; }
    const std::vector<std::string>& lost_keys() const { return lost_; }
    // Where a damaged file was kept, if one was.
    const std::vector<std::filesystem::path>& kept_aside() const { return aside_; }

    // The backup file's value of `key`, read afresh; nothing when the backup
    // is missing, unreadable or lacks the key.
    std::optional<Value> backup_value(std::string_view key) const override;

    // Called after each flush that wrote the file, where the written file
    // must still be handed on to lasting storage (a browser's database).
    void set_written_hook(std::function<void()> hook) { written_hook_ = std::move(hook); }

    // For tests: called before each step of a flush. A hook that throws or
    // ends the process stands in for a crash at that point.
    void set_step_hook(std::function<void(Step)> hook) { step_hook_ = std::move(hook); }

private:
    struct Loaded;

    void load();
    void load_backup(bool file_was_there);
    void mend_from_backup(const Contents& damaged);
    Loaded read(const std::filesystem::path& path);
    bool keep_aside(const std::filesystem::path& path, const std::string& why, bool move);
    void remove_stale_temporaries();
    void refuse_to_save(std::string why);
    void make_backup(std::filesystem::path& backup_temporary);
    void sync_folder();
    void step(Step which);
    std::filesystem::path temporary_beside(const std::filesystem::path& path, int attempt) const;

    std::filesystem::path file_;
    FileSystem* files_;
    bool read_only_;
    Values saved_;
    bool saved_exists_ = false;
    // The file on disk may become the backup: it was read whole or written here.
    bool file_is_whole_ = false;
    Origin origin_ = Origin::Empty;
    bool writable_ = true;
    std::string refusal_;
    bool refusal_logged_ = false;
    bool links_unsupported_logged_ = false;
    std::vector<std::string> restored_;
    std::vector<std::string> lost_;
    std::vector<std::filesystem::path> aside_;
    std::string last_failure_;
    std::function<void(Step)> step_hook_;
    std::function<void()> written_hook_;
};

const char* step_name(FileStore::Step step);

} // namespace engine
