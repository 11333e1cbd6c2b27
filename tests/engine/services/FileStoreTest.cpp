/*
 * Checks that a store of typed values survives reloads, failed writes, interrupted saves and
 * damaged files. Tests often save one set of values and then another, which leaves the newer in
 * the file and the older in the backup, and read the result through a fresh FileStore, because
 * what counts is what reached the disk. A hook called before each step of a save throws or ends a
 * child process to stand in for a crash. Helpers search the folder for leftover temporaries and
 * damaged copies, and the shared log for the expected reports.
 */
#include "engine/services/FileStore.hpp"

#include "TempFolder.hpp"
#include "engine/core/Log.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using engine::FileStore;
using engine::Store;
using testing_support::TempFolder;
using Values = std::map<std::string, Store::Value, std::less<>>;
using Step = FileStore::Step;

// The two sets differ in every key they share, and each has a key the other lacks (Cash and XP),
// so a mixture of them equals neither.
const Values old_values = {{"Rank", 3}, {"Cash", 1200}, {"music", 0.25f}, {"name", "old"}};
const Values new_values = {{"Rank", 4}, {"XP", 10}, {"music", 0.75f}, {"name", "new"}};

// The order of the result is unspecified, so callers check that there is exactly one copy before
// they read copies[0].
std::vector<std::filesystem::path> damaged_copies(const TempFolder& folder) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
        if (entry.path().filename().string().find(".damaged-") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Takes a path instead of the TempFolder because one test looks inside a subfolder. It finds the
// temporaries of both the file and its backup.
std::vector<std::filesystem::path> temporaries(const std::filesystem::path& dir) {
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().filename().string().find(".tmp") != std::string::npos) {
            found.push_back(entry.path());
        }
    }
    return found;
}

// The level has to match as well: the same text logged as a warning does not satisfy a test that
// expects an error.
bool logged(engine::Log::Level level, const std::string& part) {
    for (const auto& line : engine::Log::instance().lines()) {
        if (line.level == level && line.text.find(part) != std::string::npos) {
            return true;
        }
    }
    return false;
}

// GoogleTest builds a new fixture for each test, so the folder starts empty every time. The log is
// shared by the process and has to be cleared, since some tests require it to hold no lines at
// all.
class FileStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().set_echo(false);
        engine::Log::instance().clear();
    }
    void TearDown() override { engine::Log::instance().set_echo(true); }

    std::filesystem::path file() const { return folder / "progress.json"; }
    std::filesystem::path backup() const { return folder / "progress.json.bak"; }

    // Replaces the whole content, so keys missing from values disappear. The file that was there
    // becomes the backup: after saving A and then B, the file holds B and the backup A. A failed
    // ASSERT leaves only this helper, not the calling test.
    void save_values(const Values& values) {
        FileStore store(file());
        store.replace_all(values);
        ASSERT_TRUE(store.save());
    }
    // Loading is not a passive read: it clears leftover temporaries, moves a damaged file aside
    // and may fall back to the backup. Look at the folder first if its state before the load
    // matters.
    Values load_values() const { return FileStore(file()).values(); }

    TempFolder folder;
};

TEST_F(FileStoreTest, AbsentKeysReadZeroAndNothingIsWrittenUnasked) {
    FileStore store(file());
    EXPECT_EQ(store.origin(), FileStore::Origin::Empty);
    EXPECT_FALSE(store.has_key("Rank"));
    EXPECT_EQ(store.get_int("Rank"), 0);
    EXPECT_EQ(store.get_float("music"), 0.0f);
    EXPECT_EQ(store.get_string("name"), "");
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(engine::Log::instance().lines().empty()) << "a first start is not a problem";
}

TEST_F(FileStoreTest, TypesAndValuesSurviveAReload) {
    {
        FileStore store(file());
        store.set_int("Rank", 1);
        // The limits show a detour through float, which has 24 bits of precision: 2147483647 would
        // become 2147483648.
        store.set_int("Low", std::numeric_limits<int>::min());
        store.set_int("High", std::numeric_limits<int>::max());
        store.set_float("Whole", 2.0f);
        store.set_float("music", 0.1f);
        store.set_float("Tiny", std::numeric_limits<float>::denorm_min());
        store.set_float("Huge", -std::numeric_limits<float>::max());
        // JSON has no number for NaN or infinity, so these two need a form of their own in the
        // file.
        store.set_float("Nan", std::numeric_limits<float>::quiet_NaN());
        store.set_float("Inf", std::numeric_limits<float>::infinity());
        store.set_string("Text", "quote \" slash \\ newline \n ünïcode");
        store.set_string("Empty", "");
        ASSERT_TRUE(store.save());
    }
    FileStore store(file());
    EXPECT_EQ(store.origin(), FileStore::Origin::File);
    EXPECT_EQ(store.get_int("Rank"), 1);
    EXPECT_EQ(store.get_int("Low"), std::numeric_limits<int>::min());
    EXPECT_EQ(store.get_int("High"), std::numeric_limits<int>::max());
    // A float that happens to be whole must not come back as an int.
    EXPECT_EQ(store.get_float("Whole"), 2.0f);
    // Reading a key as the other type gives the fallback, not a conversion: Whole is the float 2.0
    // and Rank the int 1, yet both calls return -1.
    EXPECT_EQ(store.get_int("Whole", -1), -1);
    EXPECT_EQ(store.get_float("Rank", -1), -1);
    EXPECT_EQ(store.get_float("music"), 0.1f);
    EXPECT_EQ(store.get_float("Tiny"), std::numeric_limits<float>::denorm_min());
    EXPECT_EQ(store.get_float("Huge"), -std::numeric_limits<float>::max());
    // NaN is unequal even to itself, so a comparison with EXPECT_EQ would fail here.
    EXPECT_TRUE(std::isnan(store.get_float("Nan")));
    EXPECT_EQ(store.get_float("Inf"), std::numeric_limits<float>::infinity());
    EXPECT_EQ(store.get_string("Text"), "quote \" slash \\ newline \n ünïcode");
    EXPECT_TRUE(store.has_key("Empty"));
    // One entry for each of the eleven keys set above. A lost key could otherwise hide behind a
    // getter that returns zero for it.
    EXPECT_EQ(store.values().size(), 11u);
    EXPECT_TRUE(engine::Log::instance().lines().empty());
}

TEST_F(FileStoreTest, DeletedKeysStayDeleted) {
    save_values(old_values);
    {
        FileStore store(file());
        store.delete_key("Cash");
        ASSERT_TRUE(store.save());
    }
    FileStore store(file());
    // The backup still holds Cash at this point, so this also shows that a key absent from the
    // file is not filled in from the backup.
    EXPECT_FALSE(store.has_key("Cash"));
    EXPECT_EQ(store.get_int("Rank"), 3);
}

TEST_F(FileStoreTest, FlushKeepsThePreviousFileAsBackup) {
    save_values(old_values);
    EXPECT_FALSE(std::filesystem::exists(backup())) << "nothing to back up on the first flush";
    FileStore store(file());
    store.replace_all(new_values);
    ASSERT_TRUE(store.save());
    EXPECT_EQ(FileStore(backup()).values(), old_values);
    EXPECT_EQ(load_values(), new_values);

    // A flush with nothing new must not replace the backup with a copy of the file.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(FileStore(backup()).values(), old_values);
    EXPECT_FALSE(store.has_unsaved_changes());
}

TEST_F(FileStoreTest, TheBackupsValueOfAKeyIsReadWithoutTouchingTheStore) {
    save_values(old_values);
    {
        FileStore store(file());
        store.replace_all(new_values);
        ASSERT_TRUE(store.save());
    }
    FileStore store(file());
    // The store itself has no Cash and has "new" as its name, so these answers can come only from
    // the backup.
    EXPECT_EQ(store.backup_value("Cash"), Store::Value(1200));
    EXPECT_EQ(store.backup_value("name"), Store::Value(std::string("old")));
    EXPECT_EQ(store.backup_value("XP"), std::nullopt) << "the backup lacks it";
    EXPECT_EQ(store.values(), new_values);

    // The store stays open while its backup goes away, so the answer must follow the disk at the
    // time of the call and not something remembered from loading.
    std::filesystem::remove(backup());
    EXPECT_EQ(store.backup_value("Cash"), std::nullopt) << "no backup";
}

TEST_F(FileStoreTest, WriteFailureIsLoggedAndTheValuesWaitForTheNextFlush) {
    // The parent folder does not exist and saving does not create it, which is what makes the
    // first save fail.
    auto missing = folder / "not-yet" / "progress.json";
    FileStore store(missing);
    store.set_int("Cash", 700);
    EXPECT_FALSE(store.save());
    EXPECT_TRUE(logged(engine::Log::Level::Error, "Progress not saved"));
    EXPECT_TRUE(store.has_unsaved_changes());

    std::filesystem::create_directory(folder / "not-yet");
    // No value is set between the two saves, so this one writes only because the failed save left
    // the change marked as unsaved.
    EXPECT_TRUE(store.save());
    EXPECT_EQ(FileStore(missing).get_int("Cash"), 700);
    EXPECT_TRUE(temporaries(folder / "not-yet").empty());
}

// The hook hands a written file on (a browser copies it to its database):
// it must run after every write that landed and after nothing else.
TEST_F(FileStoreTest, TheWrittenHookRunsOnlyAfterAWriteThatLanded) {
    auto missing = folder / "not-yet" / "progress.json";
    FileStore store(missing);
    int written = 0;
    int cash = 700;
    // The hook opens a second store on the same path while the flush is still running. If it ran
    // before the new file was in place, it would read the old value or zero.
    store.set_written_hook([&] {
        ++written;
        EXPECT_EQ(FileStore(missing).get_int("Cash"), cash) << "the file is whole when it runs";
    });
    store.set_int("Cash", cash);
    store.flush();
    EXPECT_EQ(written, 0) << "the folder is missing";

    std::filesystem::create_directory(folder / "not-yet");
    store.flush();
    EXPECT_EQ(written, 1);
    store.flush();
    EXPECT_EQ(written, 1) << "nothing changed since";
    store.set_int("Cash", 700);
    store.flush();
    EXPECT_EQ(written, 1) << "the same value again";
    // The hook compares the file with cash at the moment it runs, so cash has to change before the
    // flush.
    cash = 800;
    store.set_int("Cash", cash);
    store.flush();
    EXPECT_EQ(written, 2);
}

// --- interrupted flushes ---------------------------------------------------

struct Interruption {
    // The step that is about to begin when the save is cut off; it has not been carried out.
    Step step;
    bool expect_new; // the rename over the file is the commit point
};

// At ReplaceFile the new data is still under its temporary name, so a reload gives the old values.
// At SyncFolder the rename is done, so it gives the new ones.
const Interruption every_step[] = {
    {Step::WriteTemporary, false}, {Step::SyncTemporary, false}, {Step::LinkBackup, false},
    {Step::ReplaceBackup, false},  {Step::ReplaceFile, false},   {Step::SyncFolder, true},
};
// A step added to FileStore stops the build until a row is added here. Only the number of rows is
// compared, so a step listed twice would go unnoticed.
static_assert(std::size(every_step) == FileStore::step_count);

// Runs each of its tests once for every row of every_step, with the row available through
// GetParam().
class InterruptedFlush : public FileStoreTest, public ::testing::WithParamInterface<Interruption> {
protected:
    // A crash leaves half-written temporary files; loading must not trust them.
    // (The backup's temporary is a second name of the file, never written.)
    void tear_temporaries() {
        for (const auto& path : temporaries(folder.path())) {
            // The backup's temporary shares its data with the real file, so cutting it in half
            // would damage the file itself and the test would no longer describe a crash.
            if (!path.filename().string().starts_with("progress.json.tmp")) {
                continue;
            }
            auto bytes = TempFolder::read(path);
            TempFolder::write(path, bytes.substr(0, bytes.size() / 2));
        }
    }

    // The order matters: temporaries are torn first so that the load meets them half-written, and
    // the folder is searched only after the load, which is expected to have removed them.
    void expect_old_or_new_on_disk() {
        tear_temporaries();
        Values loaded = load_values();
        EXPECT_TRUE(temporaries(folder.path()).empty()) << "a start clears what a crash left";
        EXPECT_TRUE(loaded == old_values || loaded == new_values);
        // The check above states the promise to the player, one whole set or the other. This one
        // pins down which of the two belongs to the step.
        EXPECT_EQ(loaded, GetParam().expect_new ? new_values : old_values)
            << "interrupted before " << engine::step_name(GetParam().step);
        EXPECT_TRUE(damaged_copies(folder).empty()) << "a crash must not look like damage";
    }
};

TEST_P(InterruptedFlush, AThrowAtAnyStepLeavesOldOrNewAndTheNextFlushSucceeds) {
    save_values({{"Rank", 2}}); // becomes the backup of the old file
    // Three distinct sets are now in play: {"Rank", 2} in the backup, old_values in the file and
    // new_values about to be saved. A load that wrongly fell back to the backup would match
    // neither accepted set.
    save_values(old_values);
    FileStore store(file());
    store.replace_all(new_values);
    bool reached = false;
    store.set_step_hook([&](Step step) {
        if (step == GetParam().step) {
            reached = true;
            throw std::runtime_error("power cut");
        }
    });
    EXPECT_THROW(store.save(), std::runtime_error);
    // Without this check a step that is skipped would pass for one that was interrupted.
    ASSERT_TRUE(reached) << engine::step_name(GetParam().step) << " never ran";
    expect_old_or_new_on_disk();

    // An empty hook removes the throwing one. The same store is used again, so it must still hold
    // new_values after the exception.
    store.set_step_hook({});
    ASSERT_TRUE(store.save());
    EXPECT_EQ(load_values(), new_values);
    Values backup_values = FileStore(backup()).values();
    // After an interruption at SyncFolder the file already holds new_values, so the retry may back
    // those up. In either case {"Rank", 2} must be gone.
    EXPECT_TRUE(backup_values == old_values || backup_values == new_values);
}

TEST_P(InterruptedFlush, AProcessKilledAtAnyStepLeavesOldOrNew) {
    save_values({{"Rank", 2}});
    save_values(old_values);
    const Step crash = GetParam().step;
    // The child shares the folder on disk but has its own copy of memory. It leaves through _exit,
    // because returning from the test would make it a second test runner working through the
    // remaining tests.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        FileStore store(file());
        store.replace_all(new_values);
        store.set_step_hook([crash](Step step) {
            if (step == crash) {
                _exit(0); // no unwinding, no destructors: as abrupt as a crash gets
            }
        });
        store.save();
        // Reached only if the save returned without meeting the step. Status 3 tells this apart
        // from the 0 that the hook exits with.
        _exit(3);
    }
    int status = 0;
    // Waiting for the child to end ensures that nothing is still writing when the folder is
    // examined.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << engine::step_name(crash) << " never ran";
    expect_old_or_new_on_disk();
}

INSTANTIATE_TEST_SUITE_P(EveryStep, InterruptedFlush, ::testing::ValuesIn(every_step),
                         [](const auto& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, so the spaces in a step's name have to go.
                             std::string name = engine::step_name(info.param.step);
                             std::erase(name, ' ');
                             return name;
                         });

TEST_F(FileStoreTest, AnInterruptedFirstFlushLeavesNoFileOrTheNewOne) {
    // LinkBackup and ReplaceBackup are left out: with no file yet there is nothing to back up, so
    // a hook waiting for them would not throw.
    for (Step crash :
         {Step::WriteTemporary, Step::SyncTemporary, Step::ReplaceFile, Step::SyncFolder}) {
        SCOPED_TRACE(engine::step_name(crash));
        // Each round has to start without a file, whatever the one before left. Removing a file
        // that is not there is no error.
        std::filesystem::remove(file());
        FileStore store(file());
        store.replace_all(new_values);
        store.set_step_hook([&](Step step) {
            EXPECT_NE(step, Step::LinkBackup) << "no file yet, so nothing to back up";
            if (step == crash) {
                throw std::runtime_error("power cut");
            }
        });
        EXPECT_THROW(store.save(), std::runtime_error);
        FileStore reloaded(file());
        // An interruption before the rename leaves no file at all, so the reload is empty. At
        // SyncFolder the new file is already in place.
        EXPECT_EQ(reloaded.values(), crash == Step::SyncFolder ? new_values : Values{});
        EXPECT_TRUE(damaged_copies(folder).empty());
    }
}

// --- damaged files ---------------------------------------------------------

struct Damage {
    // Becomes part of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* label;
    // A std::string and not a C string, because the content may include zero bytes.
    std::string bytes;
    // A part of the warning text, not the whole line.
    const char* logged_reason;
};

// The binary row passes its length, 3 bytes plus the 7 of "garbage", because its leading zero byte
// would otherwise end the string at length 0.
const Damage damaged_files[] = {
    {"empty", "", "not valid JSON"},
    {"truncated", R"({"format":1,"values":{"Rank":{"int":)", "not valid JSON"},
    {"binary", std::string("\x00\xff\x13garbage", 10), "not valid JSON"},
    {"array", "[1,2,3]", "does not hold a JSON object"},
    {"no_format", R"({"values":{}})", "no format number"},
    {"format_as_text", R"({"format":"1","values":{}})", "no format number"},
    {"format_zero", R"({"format":0,"values":{}})", "unknown format number 0"},
    {"no_values", R"({"format":1})", "no \"values\" object"},
    {"values_array", R"({"format":1,"values":[]})", "no \"values\" object"},
};

// GoogleTest finds this through the argument's type, so it has to stay in the same namespace as
// Damage. It makes failures show the label instead of the struct's raw bytes.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.label;
}
void PrintTo(const Interruption& interruption, std::ostream* out) {
    *out << engine::step_name(interruption.step);
}

// Runs each of its tests once for every row of damaged_files, on top of the folder and log
// handling of FileStoreTest.
class DamagedFile : public FileStoreTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, IsMovedAsideIntactAndTheBackupIsUsed) {
    save_values(old_values);
    save_values(new_values); // backup now holds old_values
    TempFolder::write(file(), GetParam().bytes);

    FileStore store(file());
    EXPECT_EQ(store.origin(), FileStore::Origin::Backup);
    EXPECT_EQ(store.values(), old_values);
    auto copies = damaged_copies(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(TempFolder::read(copies[0]), GetParam().bytes) << "the damaged bytes are kept";
    // The damaged file is moved, not copied, so its name stays free until the next save.
    EXPECT_FALSE(std::filesystem::exists(file()));
    EXPECT_TRUE(logged(engine::Log::Level::Warning, GetParam().logged_reason));
    EXPECT_TRUE(logged(engine::Log::Level::Warning, copies[0].filename().string()));

    // Saving again brings the file back and leaves the good backup alone.
    store.set_int("Cash", 5);
    // With the damaged file out of the way there is no previous file to turn into a backup, so
    // old_values stay there. The new file holds them too, with Cash changed from 1200 to 5.
    ASSERT_TRUE(store.save());
    EXPECT_EQ(load_values().at("Cash"), Store::Value(5));
    EXPECT_EQ(FileStore(backup()).values(), old_values);
}

TEST_P(DamagedFile, WithoutABackupTheStoreStartsEmpty) {
    TempFolder::write(file(), GetParam().bytes);
    FileStore store(file());
    EXPECT_EQ(store.origin(), FileStore::Origin::Empty);
    EXPECT_TRUE(store.values().empty());
    // The damaged bytes are kept even when there is nothing to fall back on.
    EXPECT_EQ(damaged_copies(folder).size(), 1u);
    EXPECT_TRUE(logged(engine::Log::Level::Warning, "no usable file or backup"));
}

INSTANTIATE_TEST_SUITE_P(Kinds, DamagedFile, ::testing::ValuesIn(damaged_files),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(FileStoreTest, DamagedFileAndDamagedBackupAreBothKeptAside) {
    TempFolder::write(file(), "{broken");
    TempFolder::write(backup(), "also broken");
    FileStore store(file());
    EXPECT_EQ(store.origin(), FileStore::Origin::Empty);
    // Both are set aside during one load, so their new names must differ; if one copy replaced the
    // other, the count would be 1.
    EXPECT_EQ(damaged_copies(folder).size(), 2u);
    store.set_int("Rank", 1);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(load_values(), (Values{{"Rank", 1}}));
}

TEST_F(FileStoreTest, AFolderWhereTheFileShouldBeIsMovedAside) {
    // A file cannot be renamed over a folder, so the save below works only if the folder has been
    // moved away.
    std::filesystem::create_directory(file());
    FileStore store(file());
    EXPECT_TRUE(logged(engine::Log::Level::Warning, "is not a regular file"));
    store.set_int("Rank", 1);
    EXPECT_TRUE(store.save());
    EXPECT_EQ(load_values(), (Values{{"Rank", 1}}));
}

TEST_F(FileStoreTest, EntriesOfTheWrongTypeAreSkippedByNameAndTheFileIsKept) {
    // A valid entry is an object with exactly one type name and a value that fits it, which here
    // leaves Rank and music. Big exceeds the int maximum of 2147483647, Wide exceeds the float
    // maximum of about 3.4e38, XP is not whole and Both names two types.
    const std::string text = R"({"format":1,"values":{
        "Rank": {"int": 7},
        "music": {"float": 0.5},
        "Cash": {"int": "200"},
        "XP": {"int": 1.5},
        "Big": {"int": 3000000000},
        "sound": {"float": "loud"},
        "Wide": {"float": 1e300},
        "Bare": 5,
        "Both": {"int": 1, "float": 2},
        "Odd": {"bool": true},
        "Name": {"string": 12}
    }})";
    TempFolder::write(file(), text);
    FileStore store(file());
    // Single bad entries do not condemn the file: it still counts as the source, and the good
    // entries are used.
    EXPECT_EQ(store.origin(), FileStore::Origin::File);
    EXPECT_EQ(store.values(), (Values{{"Rank", 7}, {"music", 0.5f}}));
    for (const char* key : {"Cash", "XP", "Big", "sound", "Wide", "Bare", "Both", "Odd", "Name"}) {
        // The quotes and the colon tie the match to the key as the warning prints it, so each
        // skipped entry has to be named.
        EXPECT_TRUE(logged(engine::Log::Level::Warning, fmt::format("\"{}\":", key))) << key;
    }
    auto copies = damaged_copies(folder);
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(TempFolder::read(copies[0]), text);
    ASSERT_TRUE(store.save()) << "the skipped entries are safe in the copy, so saving may go on";
    EXPECT_EQ(load_values(), (Values{{"Rank", 7}, {"music", 0.5f}}));
}

TEST_F(FileStoreTest, AFileFromANewerVersionIsNeverOverwritten) {
    // A format above the known one means sound data from a later build, not damage. That is why
    // the file stays where it is, while format 0 in the table above gets moved aside.
    const std::string text = R"({"format":2,"values":{"Rank":{"int":9}},"extra":[1]})";
    TempFolder::write(file(), text);
    FileStore store(file());
    EXPECT_EQ(store.origin(), FileStore::Origin::NewerFormat);
    EXPECT_FALSE(store.writable());
    EXPECT_TRUE(store.values().empty());
    // The change is accepted in memory, and it is the writing that is refused, through save and
    // flush alike.
    store.set_int("Rank", 1);
    EXPECT_FALSE(store.save());
    store.flush();
    EXPECT_EQ(TempFolder::read(file()), text);
    EXPECT_FALSE(std::filesystem::exists(backup()));
    EXPECT_TRUE(damaged_copies(folder).empty());
    EXPECT_TRUE(logged(engine::Log::Level::Error, "format 2, newer than this build"));
}

} // namespace
