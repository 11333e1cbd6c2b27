/*
 * Checks how Settings is read from a JSON file, written back and documented. Most tests put text
 * into a temporary settings.json, load it and look at three results: the Settings value, the list
 * of problems and the log. The rule behind them is that loading does not fail as a whole: a bad
 * field keeps its default and adds one problem naming the file, while the good fields beside it
 * still apply. The later tests hold the written example and the README to the same list of fields,
 * which they take from to_json.
 */
#include "engine/services/Settings.hpp"

#include "FaultyFiles.hpp"
#include "TempFolder.hpp"
#include "engine/core/Log.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using engine::Device;
using engine::Settings;
using testing_support::TempFolder;

class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::instance().set_echo(false);
        // The log is one shared instance, so lines left by an earlier test would upset the checks
        // that count them.
        engine::Log::instance().clear();
    }
    void TearDown() override { engine::Log::instance().set_echo(true); }

    // Replaces the file and loads it. Problems are added to the fixture's list, which is why tests
    // that load more than once clear it in between.
    Settings load_text(const std::string& text) {
        TempFolder::write(file, text);
        return Settings::load(file, &problems);
    }

    TempFolder folder;
    std::filesystem::path file = folder / "settings.json";
    std::vector<std::string> problems;
};

TEST_F(SettingsTest, AMissingFileMeansTheDefaultsQuietly) {
    EXPECT_EQ(Settings::load(file, &problems), Settings());
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(engine::Log::instance().lines().empty());
}

TEST_F(SettingsTest, AFailingReadOrOpenNamesTheFileAndKeepsTheDefaults) {
    using Call = testing_support::FaultyFiles::Call;
    // The file holds a valid value other than the default, so getting the defaults back proves
    // that its content was not used.
    TempFolder::write(file, "{\"network\": \"offline\"}");
    const struct {
        Call call;
        int error;
        const char* said;
    } cases[] = {{Call::Read, EIO, "Input/output error"},
                 {Call::Open, EACCES, "Permission denied"}};
    for (const auto& c : cases) {
        // Made anew for each case, so the fault planned for reading is not still in place when
        // opening is tried.
        testing_support::FaultyFiles files;
        files.fail({c.call, "settings.json", c.error});
        problems.clear();
        // Declared outside the macro so that the value assigned inside it can still be checked
        // afterwards.
        Settings loaded;
        EXPECT_NO_THROW(loaded = Settings::load(file, &problems, files)) << c.said;
        EXPECT_EQ(loaded, Settings());
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(file.string()), std::string::npos) << problems[0];
        EXPECT_NE(problems[0].find(c.said), std::string::npos) << problems[0];
    }
}

TEST_F(SettingsTest, TheDefaultsAreAllValidAndRoundTrip) {
    Settings defaults;
    EXPECT_EQ(load_text(defaults.to_json()), defaults);
    // The streamed part is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
}

TEST_F(SettingsTest, EveryFieldCanBeOverridden) {
    Settings changed;
    for (auto* address :
         {&changed.rating_page, &changed.privacy_policy, &changed.more_games_page,
          &changed.run_sponsor_game_one, &changed.run_sponsor_game_two, &changed.social_page,
          &changed.video_channel, &changed.sponsor_tile_game_one, &changed.sponsor_tile_game_two}) {
        *address += "?changed=1";
    }
    // 12.5 has an exact binary form, so the trip through JSON text cannot round it and plain
    // equality holds.
    changed.sponsor_tile_interval = 12.5f;
    // This text and the next need care in JSON: one has a character outside ASCII, the other has
    // quotes that must be escaped.
    changed.share_subject = "Subject ✓";
    changed.share_text = "Text with \"quotes\"";
    changed.rewarded_unit_id = "unit-2";
    changed.rewarded_test_mode = true;
    changed.analytics_enabled = false;
    changed.network = Device::Network::Offline;
    changed.network_probe = "203.0.113.5:443";
    Settings loaded = load_text(changed.to_json());
    EXPECT_TRUE(problems.empty());
    EXPECT_EQ(loaded, changed);
    // Guards the comparison above: if equality overlooked the changed fields, it would pass
    // without proving anything.
    EXPECT_NE(loaded, Settings());
}

TEST_F(SettingsTest, GoodFieldsApplyWhileBadOnesKeepTheirDefaults) {
    Settings settings = load_text(R"json({
        "rating_page": "https://ratings.example.net/lanerush",
        "privacy_policy": "javascript:alert(1)",
        "sponsor_tile_interval": "soon",
        "network": "offline",
        "analytics": "no",
        "colour": "red"
    })json");
    Settings defaults;
    EXPECT_EQ(settings.rating_page, "https://ratings.example.net/lanerush");
    EXPECT_EQ(settings.network, Device::Network::Offline);
    EXPECT_EQ(settings.privacy_policy, defaults.privacy_policy);
    EXPECT_EQ(settings.sponsor_tile_interval, defaults.sponsor_tile_interval);
    EXPECT_EQ(settings.analytics_enabled, defaults.analytics_enabled);
    // Three fields have unusable values and the fourth problem is the unknown colour; the two good
    // fields add none.
    ASSERT_EQ(problems.size(), 4u);
    for (const auto& problem : problems) {
        EXPECT_NE(problem.find(file.string()), std::string::npos) << problem;
    }
    EXPECT_EQ(engine::Log::instance().lines().size(), 4u) << "each problem is logged";
}

// One row of the table of bad values: the field, the raw JSON text put in its place and a part of
// the reason expected in the problem.
struct BadField {
    const char* field;
    const char* value; // JSON
    const char* why;   // part of the message
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the parameter readably,
// so it has to stay in the namespace of BadField.
void PrintTo(const BadField& bad, std::ostream* out) {
    *out << bad.field << " = " << bad.value;
}

// Values are pasted into the document unquoted, so a JSON string has to bring its own quotes: 42
// arrives as a number, and "off" with quotes as a string.
const BadField bad_fields[] = {
    {"rating_page", R"("file:///etc/passwd")", "only http:// and https://"},
    {"more_games_page", R"("https://games.example.com/a b")", "contains a space"},
    {"social_page", R"("-https://social.example.org")", "only http:// and https://"},
    {"video_channel", "42", "expected an http or https address, found number"},
    {"run_sponsor_game_one", R"("http:/games.example.com")", "only http:// and https://"},
    {"sponsor_tile_game_two", "null", "found null"},
    {"sponsor_tile_interval", "0", "not between 0 and"},
    {"sponsor_tile_interval", "-3", "not between 0 and"},
    {"sponsor_tile_interval", "1e9", "not between 0 and"},
    {"sponsor_tile_interval", "true", "expected a number of seconds, found boolean"},
    {"share_text", R"(["a"])", "expected a string, found array"},
    {"rewarded_unit_id", R"("")", "identifier is empty"},
    {"rewarded_unit_id", R"("unit id")", "white space"},
    {"rewarded_test_mode", "1", "expected true or false, found number"},
    {"analytics", R"("off")", "expected true or false, found string"},
    {"network", R"("sometimes")", "\"sometimes\" is not \"auto\", \"online\" or \"offline\""},
    {"network_probe", R"("1.2.3.4: 80")", "white space"},
};

// Joins the fixture's file and problem list with a parameter, so each row runs as a test of its
// own.
class SettingsBadField : public SettingsTest, public ::testing::WithParamInterface<BadField> {};

TEST_P(SettingsBadField, IsNamedWithTheReasonAndKeepsTheDefault) {
    const auto& bad = GetParam();
    // Doubled braces are how fmt writes a literal one. The seventh row gives
    // {"sponsor_tile_interval": 0, "share_subject": "Kept"}. The second field is valid, which
    // shows that one bad field does not stop the rest from loading.
    Settings settings =
        load_text(fmt::format(R"({{"{}": {}, "share_subject": "Kept"}})", bad.field, bad.value));
    ASSERT_EQ(problems.size(), 1u);
    const std::string& message = problems[0];
    EXPECT_NE(message.find(file.string()), std::string::npos) << message;
    EXPECT_NE(message.find(fmt::format("field \"{}\"", bad.field)), std::string::npos) << message;
    EXPECT_NE(message.find(bad.why), std::string::npos) << message;
    // Whole objects are compared, so a bad value that leaked into another field would be caught as
    // well.
    Settings expected;
    expected.share_subject = "Kept";
    EXPECT_EQ(settings, expected);
}

INSTANTIATE_TEST_SUITE_P(Fields, SettingsBadField, ::testing::ValuesIn(bad_fields),
                         [](const auto& info) {
                             // Test names must be unique, and several fields have more than one
                             // row. The index tells them apart: the four interval rows become
                             // sponsor_tile_interval_6 to sponsor_tile_interval_9.
                             return fmt::format("{}_{}", info.param.field, info.index);
                         });

TEST_F(SettingsTest, UnknownFieldsAreNamedAndIgnored) {
    Settings settings =
        load_text(R"({"rateing_page": "https://x.example.com", "analytics": false})");
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("unknown field \"rateing_page\""), std::string::npos);
    // The default is true, so false shows that the field after the unknown one was still read.
    EXPECT_FALSE(settings.analytics_enabled);
    EXPECT_EQ(settings.rating_page, Settings().rating_page);
}

TEST_F(SettingsTest, AnUnusableFileKeepsEveryDefault) {
    struct Case {
        const char* label;
        std::string text;
        const char* why;
    } cases[] = {
        {"not json", R"({"rating_page": "https://x.example.com",)", "not valid JSON"},
        {"empty", "", "not valid JSON"},
        {"array", R"(["rating_page"])", "expected a JSON object of fields, found array"},
        {"string", R"("hello")", "expected a JSON object of fields, found string"},
    };
    for (const auto& c : cases) {
        problems.clear();
        EXPECT_EQ(load_text(c.text), Settings()) << c.label;
        ASSERT_EQ(problems.size(), 1u) << c.label;
        EXPECT_NE(problems[0].find(file.string()), std::string::npos) << c.label;
        EXPECT_NE(problems[0].find(c.why), std::string::npos) << problems[0];
    }
    // The file left by the last case has to go first, because a directory cannot be created where
    // a file of that name stands.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    problems.clear();
    EXPECT_EQ(Settings::load(file, &problems), Settings());
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("not a regular file"), std::string::npos);
}

} // namespace

namespace {

TEST_F(SettingsTest, TheWrittenExampleLoadsAsTheDefaultsAndExplainsEveryField) {
    // The result holds a message when writing was refused or failed, so an empty one means
    // success.
    ASSERT_FALSE(Settings::write_example(file));
    EXPECT_EQ(Settings::load(file, &problems), Settings());
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_TRUE(engine::Log::instance().lines().empty()) << "the _help object is no unknown field";

    const auto example = nlohmann::json::parse(TempFolder::read(file));
    const auto fields = nlohmann::json::parse(Settings().to_json());
    ASSERT_TRUE(example.contains("_help"));
    for (const auto& [name, value] : fields.items()) {
        // A field missing from the example comes back as null here and so differs from the real
        // value.
        EXPECT_EQ(example.value(name, nlohmann::json()), value) << name;
        EXPECT_FALSE(example["_help"].value(name, std::string()).empty()) << name;
    }
    // The one extra entry is _help, so the example can hold no field that to_json does not write.
    EXPECT_EQ(example.size(), fields.size() + 1);
}

TEST_F(SettingsTest, WritingTheExampleNeverReplacesAFile) {
    TempFolder::write(file, "{\"network\": \"offline\"}");
    const auto refusal = Settings::write_example(file);
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find(file.string()), std::string::npos) << *refusal;
    EXPECT_NE(refusal->find("already exists"), std::string::npos) << *refusal;
    // The refusal alone is not enough; the content must also be as it was.
    EXPECT_EQ(TempFolder::read(file), "{\"network\": \"offline\"}");

    // The parent folder does not exist, so this attempt fails on writing and not because a file is
    // in the way.
    const auto nowhere = Settings::write_example(folder / "missing" / "settings.json");
    ASSERT_TRUE(nowhere);
    EXPECT_NE(nowhere->find("cannot write"), std::string::npos) << *nowhere;
}

// The README's settings table is what a player reads; a new field must be in it.
TEST_F(SettingsTest, TheReadmeDocumentsEveryField) {
    const std::string readme =
        TempFolder::read(std::filesystem::path(LANERUSH_SOURCE_DIR) / "README.md");
    // TempFolder::read gives an empty string for a file it cannot open, so a wrong source path
    // stops the test here.
    ASSERT_FALSE(readme.empty());
    const auto fields = nlohmann::json::parse(Settings().to_json());
    for (const auto& [name, value] : fields.items()) {
        // Looks for the name as a whole table cell in backticks, so a mention in running text does
        // not count.
        EXPECT_NE(readme.find("| `" + name + "` |"), std::string::npos) << name;
    }
}

} // namespace
