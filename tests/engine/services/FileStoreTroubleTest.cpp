/*
 * Puts a FileStore over progress files that are damaged, unreadable or failing in mid-write, and
 * checks what it loads, logs, writes and leaves on disk. The tests work in a real temporary
 * folder, and FaultyFiles makes a chosen file call fail with a chosen errno. Two tables drive the
 * parameterised suites: one for trouble while loading, one for a failing step of a flush. Results
 * on disk are read back through a second FileStore on the same path or as raw bytes, so a store's
 * memory can't vouch for its own save. The log is shared by the whole process, so the fixture
 * clears it before a test.
 */
#include "FaultyFiles.hpp"
#include "TempFolder.hpp"
#include "engine/core/Log.hpp"
#include "engine/services/FileStore.hpp"

#include <gtest/gtest.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using engine::FileStore;
using engine::Store;
using testing_support::FaultyFiles;
using testing_support::TempFolder;
using Values = FileStore::Values;
using Call = FaultyFiles::Call;
using Origin = FileStore::Origin;

// All three numbers differ from those in good_file (7, 120, 2500), so an expected value shows
// which file it was loaded from.
const Values good_backup = {{"Rank", 6}, {"XP", 40}, {"Cash", 900}};
const std::string good_file =
    R"({"format":1,"values":{"Rank":{"int":7},"XP":{"int":120},"Cash":{"int":2500}}})";
// "Rank" stored as text where its type says int: the rest of the file is good.
const std::string rank_as_text =
    R"({"format":1,"values":{"Rank":{"int":"7"},"XP":{"int":120},"Cash":{"int":2500}}})";

// Matches a part of the name, not a suffix: ".tmp" finds both "progress.json.tmp-1-0" and
// "progress.json.bak.tmp-1-0". Directory order is unspecified, so index the result only after
// checking that it has a single entry.
std::vector<std::filesystem::path> named(const TempFolder& folder, const std::string& part) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().find(part) != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Joins the lines so that a test can search the whole log with one find().
std::string log_text() {
    std::string text;
    for (const auto& line : engine::Log::instance().lines()) {
        text += line.text + "\n";
    }
    return text;
}

class StoreTrouble : public ::testing::Test {
protected:
    void SetUp() override {
        // Echo is switched off because these tests provoke errors on purpose; TearDown switches it
        // back on for other suites in the process.
        engine::Log::instance().set_echo(false);
        // Without this, a message left by an earlier test could satisfy a search in log_text().
        engine::Log::instance().clear();
    }
    void TearDown() override { engine::Log::instance().set_echo(true); }

    std::filesystem::path file() const { return folder / "progress.json"; }
    std::filesystem::path backup() const { return folder / "progress.json.bak"; }
    // Goes through FileStore::serialize, so the backup's exact bytes can be predicted and compared
    // later.
    void write_backup(const Values& values) const {
        TempFolder::write(backup(), FileStore::serialize(values));
    }
    // The store is handed a pointer to the fixture's files, so faults set after opening still
    // reach it. Tests that build FileStore(file()) directly don't go through this object.
    FileStore open_store() { return FileStore(file(), {.read_only = false, .files = &files}); }
    // Every file of the folder with its bytes, to show that nothing moved.
    std::map<std::string, std::string> snapshot() const {
        // Keyed by file name, so comparing two snapshots detects added, removed, renamed and
        // rewritten files alike.
        std::map<std::string, std::string> all;
        for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
            all[entry.path().filename().string()] = TempFolder::read(entry.path());
        }
        return all;
    }

    TempFolder folder;
    FaultyFiles files;
};

// --- the table: what the loader keeps and what it says ----------------------

struct Trouble {
    // Also becomes the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    const char* label;
    std::string file_bytes;
    std::optional<FaultyFiles::Fault> fault;
    Values with_backup;    // what the store holds when the good backup is there
    Values without_backup; // ... and when there is none
    // Stated for the case with a backup; check() turns Backup into Empty when there is none.
    Origin origin;
    bool saves;          // whether the session may write
    bool kept_aside;     // whether a copy of the damaged file is kept
    const char* message; // a part of the log, naming the file
};

// GoogleTest finds this by argument lookup and prints the label in failures instead of the
// struct's raw bytes.
void PrintTo(const Trouble& trouble, std::ostream* out) {
    *out << trouble.label;
}

// Damage and unreadability are treated differently. A damaged file is mended entry by entry: Rank
// comes from the backup as 6, while XP 120 and Cash 2500 stay from the file. A file that can't be
// read yields no values even beside a good backup, and blocks saving, since its contents may be
// intact. An unreadable backup blocks saving as well, but what the damaged file still holds is
// loaded.
const Trouble troubles[] = {
    {"rank_stored_as_text",
     rank_as_text,
     std::nullopt,
     {{"Rank", 6}, {"XP", 120}, {"Cash", 2500}},
     {{"XP", 120}, {"Cash", 2500}},
     Origin::File,
     true,
     true,
     "progress.json: cannot read entry \"Rank\": \"int\" holds string"},
    {"permission_denied_at_open",
     good_file,
     FaultyFiles::Fault{Call::Open, "progress.json", EACCES},
     {},
     {},
     Origin::Unreadable,
     false,
     false,
     "Cannot read the progress file"},
    {"io_error_reading",
     good_file,
     FaultyFiles::Fault{Call::Read, "progress.json", EIO},
     {},
     {},
     Origin::Unreadable,
     false,
     false,
     "Input/output error"},
    {"permission_denied_on_the_backup_of_a_damaged_file",
     rank_as_text,
     FaultyFiles::Fault{Call::Open, "progress.json.bak", EACCES},
     {{"XP", 120}, {"Cash", 2500}},
     {{"XP", 120}, {"Cash", 2500}},
     Origin::File,
     false,
     true,
     "Cannot read the progress backup"},
    {"not_json_at_all",
     "{\"format\":1,\"val",
     std::nullopt,
     good_backup,
     {},
     Origin::Backup,
     true,
     true,
     "is not valid JSON"},
};

// Runs each row of the table twice, once with good_backup on disk and once without.
class DamagedOrFailing : public StoreTrouble, public ::testing::WithParamInterface<Trouble> {
protected:
    void check(bool backup_there) {
        const Trouble& trouble = GetParam();
        SCOPED_TRACE(backup_there ? "with a good backup" : "without a backup");
        TempFolder::write(file(), trouble.file_bytes);
        if (backup_there) {
            write_backup(good_backup);
        }
        // Set before the store is opened, because loading happens in the constructor.
        if (trouble.fault) {
            files.fail(*trouble.fault);
        }
        // Taken before opening, so that changes made by the load itself are caught as well as
        // those made by save().
        const auto before = snapshot();
        FileStore store = open_store();

        const Values& expected = backup_there ? trouble.with_backup : trouble.without_backup;
        // Text that isn't JSON gives no entries at all, so without a backup the store starts Empty
        // rather than from Backup.
        const Origin origin =
            trouble.origin == Origin::Backup && !backup_there ? Origin::Empty : trouble.origin;
        EXPECT_EQ(store.values(), expected);
        EXPECT_EQ(store.origin(), origin);
        EXPECT_EQ(store.writable(), trouble.saves);
        EXPECT_NE(log_text().find(trouble.message), std::string::npos) << log_text();
        EXPECT_NE(log_text().find(folder.path().string()), std::string::npos)
            << "the message names the file";
        EXPECT_FALSE(store.take_notice().empty()) << "the screen is told too";

        auto copies = named(folder, ".damaged-");
        // Has to be an ASSERT: copies[0] below would be out of range if no copy had been made.
        ASSERT_EQ(copies.size(), trouble.kept_aside ? 1u : 0u);
        if (trouble.kept_aside) {
            EXPECT_EQ(TempFolder::read(copies[0]), trouble.file_bytes) << "kept as it was";
        }
        if (!trouble.saves) {
            // Gives the store a change to write, so the refusal isn't just a flush with nothing to
            // do.
            store.set_int("Cash", 1);
            EXPECT_FALSE(store.save());
            auto after = snapshot();
            for (const auto& copy : copies) {
                after.erase(copy.filename().string());
            }
            if (trouble.kept_aside) {
                return; // the damaged file is aside; everything else must be untouched
            }
            EXPECT_EQ(after, before) << "every file is left as it was";
            return;
        }
        // Saving writes a whole file, and never puts the damaged one in the backup.
        files.clear();
        store.set_int("Cash", 3000);
        ASSERT_TRUE(store.save());
        // Only Cash changes: the half-damaged row with a backup gives Rank 6, XP 120, Cash 3000,
        // and the row with no values left gives Cash 3000 alone.
        Values saved = expected;
        saved["Cash"] = 3000;
        EXPECT_EQ(FileStore(file()).values(), saved);
        if (backup_there) {
            // The current file was damaged at load, so this save must not promote it; the backup
            // keeps its bytes, or stays absent if there was none.
            EXPECT_EQ(TempFolder::read(backup()), FileStore::serialize(good_backup));
        } else {
            EXPECT_FALSE(std::filesystem::exists(backup()));
        }
    }
};

TEST_P(DamagedOrFailing, WithAGoodBackup) {
    check(true);
}

TEST_P(DamagedOrFailing, WithoutABackup) {
    check(false);
}

INSTANTIATE_TEST_SUITE_P(Saves, DamagedOrFailing, ::testing::ValuesIn(troubles),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoreTrouble, AMendedFileBecomesTheBackupOnlyOnceTheStoreHasWrittenItWhole) {
    TempFolder::write(file(), rank_as_text);
    write_backup(good_backup);
    FileStore store = open_store();
    // A key counts as restored when the backup supplied it, and as lost when neither file could.
    EXPECT_EQ(store.restored_keys(), std::vector<std::string>{"Rank"});
    EXPECT_TRUE(store.lost_keys().empty());
    // The game finds a rank, so it seeds nothing; a first flush writes the mended state.
    EXPECT_EQ(store.get_int("Rank"), 6);
    ASSERT_TRUE(store.save());
    // The first save replaces a damaged file, so the backup still holds the old XP 40 and Cash
    // 900.
    EXPECT_EQ(FileStore(backup()).values(), good_backup);
    store.set_int("XP", 130);
    ASSERT_TRUE(store.save());
    // The second save replaces a file the store wrote itself, so that one becomes the backup. It
    // shows XP 120, the state before this save, not 130.
    EXPECT_EQ(FileStore(backup()).values(), (Values{{"Rank", 6}, {"XP", 120}, {"Cash", 2500}}));
}

TEST_F(StoreTrouble, ADamagedBackupOfAFileDamagedInPartIsKeptAsideToo) {
    TempFolder::write(file(), rank_as_text);
    TempFolder::write(backup(), "{not json");
    FileStore store = open_store();
    EXPECT_EQ(store.lost_keys(), std::vector<std::string>{"Rank"});
    // Two copies are expected, the backup's being at index 1; the size is asserted first because
    // that index is used below.
    ASSERT_EQ(store.kept_aside().size(), 2u);
    EXPECT_EQ(TempFolder::read(store.kept_aside()[1]), "{not json");
    store.set_int("XP", 1);
    // One save only replaces the damaged file. It takes the second to put a whole file in the
    // backup's place.
    ASSERT_TRUE(store.save());
    store.set_int("XP", 2);
    ASSERT_TRUE(store.save()); // the backup is replaced now; its bytes live on aside
    EXPECT_EQ(TempFolder::read(store.kept_aside()[1]), "{not json");
}

TEST_F(StoreTrouble, ARealPermissionErrorLeavesTheFileInPlace) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "running as root, where a file's mode denies nothing";
    }
    TempFolder::write(file(), good_file);
    write_backup(good_backup);
    // Uses the real file system instead of an injected fault, to show that an actual refusal is
    // handled the same way.
    std::filesystem::permissions(file(), std::filesystem::perms::none);
    FileStore store(file());
    // Permissions come back right after loading, since the test itself has to read the file below.
    std::filesystem::permissions(file(), std::filesystem::perms::owner_read |
                                             std::filesystem::perms::owner_write);
    EXPECT_EQ(store.origin(), Origin::Unreadable);
    EXPECT_FALSE(store.writable());
    EXPECT_TRUE(named(folder, ".damaged-").empty());
    EXPECT_EQ(TempFolder::read(file()), good_file);
    EXPECT_NE(log_text().find("Permission denied"), std::string::npos);
}

// --- flushing --------------------------------------------------------------

TEST_F(StoreTrouble, TheBackupIsTheOldFileItselfNeitherReadNorCopied) {
    TempFolder::write(file(), good_file);
    // The inode number identifies the file itself, so it can tell a link from a copy with equal
    // bytes.
    struct stat old_file {};
    ASSERT_EQ(::stat(file().c_str(), &old_file), 0);
    FileStore store = open_store();
    // Loading may read any number of times; only reads beyond this count would belong to the
    // flush.
    const int reads_at_load = files.count(Call::Read, "progress.json");
    // Reads of the current file fail from now on: a flush must not need one.
    files.fail({Call::Read, "progress.json", EIO});
    store.set_int("Cash", 1);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(files.count(Call::Read, "progress.json"), reads_at_load);
    struct stat backup_file {};
    ASSERT_EQ(::stat(backup().c_str(), &backup_file), 0);
    // Equal inodes mean the old file got a second name before the new one was renamed over the
    // first.
    EXPECT_EQ(backup_file.st_ino, old_file.st_ino);
    EXPECT_EQ(TempFolder::read(backup()), good_file);
    EXPECT_TRUE(named(folder, ".tmp").empty());
}

TEST_F(StoreTrouble, WhereHardLinksAreRefusedTheOlderBackupStaysAndTheSaveGoesOn) {
    TempFolder::write(backup(), FileStore::serialize({{"Rank", 1}}));
    TempFolder::write(file(), good_file);
    FileStore store = open_store();
    // EPERM from link is tolerated and the save goes on without renewing the backup; EMLINK, in
    // the table below, fails the save.
    files.fail({Call::Link, "progress.json", EPERM});
    store.set_int("Cash", 1);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(FileStore(file()).get_int("Cash"), 1);
    EXPECT_EQ(FileStore(backup()).values(), (Values{{"Rank", 1}}));
    EXPECT_NE(log_text().find("takes no hard links"), std::string::npos) << log_text();
}

// The two flags say how far the flush got, and so which contents each file must show afterwards.
struct FailingCall {
    const char* label;
    FaultyFiles::Fault fault;
    bool backup_renewed; // the old file is already the backup
    bool file_replaced;  // the failure comes after the commit point
};

void PrintTo(const FailingCall& failing, std::ostream* out) {
    *out << failing.label;
}

// Rows follow the order of a flush: write, sync and close the temporary, link the old file, rename
// it over the backup, rename the temporary over the file, then sync the folder. The "*" in the
// last two rows matches the temporary as well, yet they expect the file replaced, so the fault has
// to land on the later call for the folder.
const FailingCall failing_calls[] = {
    {"create_temporary", {Call::Open, "progress.json.tmp-*", ENOSPC}, false, false},
    {"write_temporary", {Call::Write, "progress.json.tmp-*", ENOSPC}, false, false},
    {"sync_temporary", {Call::Fsync, "progress.json.tmp-*", EIO}, false, false},
    {"close_temporary", {Call::Close, "progress.json.tmp-*", EIO}, false, false},
    {"link_backup", {Call::Link, "progress.json", EMLINK}, false, false},
    {"replace_backup", {Call::Rename, "progress.json.bak.tmp-*", EIO}, false, false},
    {"replace_file", {Call::Rename, "progress.json.tmp-*", EIO}, true, false},
    {"open_folder", {Call::Open, "*", EMFILE, 1}, true, true},
    {"sync_folder", {Call::Fsync, "*", EIO, 1}, true, true},
};

class FailingFlush : public StoreTrouble, public ::testing::WithParamInterface<FailingCall> {};

TEST_P(FailingFlush, IsReportedAndLeavesNoTemporaries) {
    const Values old_values = {{"Rank", 2}};
    TempFolder::write(backup(), FileStore::serialize({{"Rank", 1}}));
    TempFolder::write(file(), FileStore::serialize(old_values));
    FileStore store = open_store();
    store.set_int("Rank", 3);
    // Set after loading, so that opening the store doesn't meet the fault.
    files.fail(GetParam().fault);
    EXPECT_FALSE(store.save()) << "a failed step is never a success";
    EXPECT_NE(log_text().find("Progress not saved"), std::string::npos);
    EXPECT_NE(store.take_notice().find("Progress not saved"), std::string::npos);
    // Holds even for the two folder rows: the new file is in place, but its rename was not
    // confirmed by a sync, so the change still counts as unsaved.
    EXPECT_TRUE(store.has_unsaved_changes());
    EXPECT_TRUE(named(folder, ".tmp").empty());
    const Values on_disk = FileStore(file()).values();
    // Before the commit point the file shows Rank 2, after it Rank 3; it is never half-written.
    EXPECT_EQ(on_disk, GetParam().file_replaced ? store.values() : old_values);
    const Values first_backup = {{"Rank", 1}};
    // From replace_file onwards the backup is the old file with Rank 2; in earlier rows it is
    // still Rank 1.
    EXPECT_EQ(FileStore(backup()).values(), GetParam().backup_renewed ? old_values : first_backup);

    files.clear();
    EXPECT_TRUE(store.save()) << "the values waited in memory for the next flush";
    EXPECT_EQ(FileStore(file()).values(), store.values());
}

INSTANTIATE_TEST_SUITE_P(EveryCall, FailingFlush, ::testing::ValuesIn(failing_calls),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(StoreTrouble, ALinkAtTheTemporaryNameIsNeverWrittenThrough) {
    const auto outside = folder / "elsewhere";
    std::filesystem::create_directory(outside);
    TempFolder::write(outside / "victim", "keep me");
    TempFolder::write(file(), good_file);
    // Opened before the links are planted, because opening a store clears leftover temporaries.
    FileStore store(file());
    // Occupies the first names the store would try, so the save succeeds only if it moves on to a
    // free one.
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::filesystem::create_symlink(outside / "victim", store.temporary_file(attempt));
    }
    // A dangling link needs its own check: an open that follows it would create the target, and
    // nothing would be overwritten to give that away.
    std::filesystem::create_symlink(outside / "nothing-yet", store.temporary_file(3));
    store.set_int("Cash", 5);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(TempFolder::read(outside / "victim"), "keep me");
    EXPECT_FALSE(std::filesystem::exists(outside / "nothing-yet"));
    // Checked before the next line opens another store, which would count as a next start.
    EXPECT_TRUE(std::filesystem::is_symlink(store.temporary_file(0))) << "left for the next start";
    EXPECT_EQ(FileStore(file()).get_int("Cash"), 5);
}

TEST_F(StoreTrouble, LeftoverTemporariesAreRemovedAtStartAndNothingElse) {
    TempFolder::write(file(), good_file);
    // Covers names with and without the numbered ending, for both the file and its backup.
    const char* leftovers[] = {"progress.json.tmp", "progress.json.bak.tmp",
                               "progress.json.tmp-4242-0", "progress.json.bak.tmp-17-3"};
    for (const char* name : leftovers) {
        TempFolder::write(folder / name, "half");
    }
    TempFolder::write(folder / "progress.json.damaged-20260101T000000Z", "old damage");
    // Ends in ".tmp" but belongs to another file, so a clean-up that went by the ending alone
    // would fail here.
    TempFolder::write(folder / "settings.json.tmp", "not ours");
    FileStore store(file());
    for (const char* name : leftovers) {
        EXPECT_FALSE(std::filesystem::exists(folder / name)) << name;
    }
    EXPECT_TRUE(std::filesystem::exists(folder / "progress.json.damaged-20260101T000000Z"));
    EXPECT_TRUE(std::filesystem::exists(folder / "settings.json.tmp"));
    EXPECT_EQ(store.get_int("Rank"), 7);
}

TEST_F(StoreTrouble, AReadOnlyStoreLoadsButNeverTouchesAFile) {
    TempFolder::write(file(), "{broken");
    write_backup(good_backup);
    // A writable store would remove this at start and set the broken file aside; the snapshot
    // comparison shows that neither happens here.
    TempFolder::write(folder / "progress.json.tmp-1-0", "another copy's");
    const auto before = snapshot();
    FileStore store(file(), {.read_only = true});
    EXPECT_EQ(store.values(), good_backup) << "the player still sees the progress";
    store.set_int("Cash", 1);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(snapshot(), before);
}

TEST_F(StoreTrouble, TwoStoresOnOneFileSaveInTurnWithoutTrippingOverEachOther) {
    TempFolder::write(file(), good_file);
    FileStore first(file());
    // Both stores load before either saves, so neither sees the other's change.
    FileStore second(file());
    first.set_int("Cash", 1);
    second.set_int("Cash", 2);
    bool second_saved = false;
    // The second flush runs entirely while the first has its temporary file open.
    first.set_step_hook([&](FileStore::Step step) {
        if (step == FileStore::Step::SyncTemporary) {
            second_saved = second.save();
        }
    });
    EXPECT_TRUE(first.save());
    EXPECT_TRUE(second_saved);
    // The last rename wins: the second store put Cash 2 in place, then the first finished and
    // replaced it with 1.
    EXPECT_EQ(FileStore(file()).get_int("Cash"), 1);
    EXPECT_TRUE(named(folder, ".tmp").empty());
}

} // namespace
