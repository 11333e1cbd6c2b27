/*
 * Checks the loader that turns a JSON screen into objects in a World. A test hands load the text
 * and the components the screen may refer to; the loader builds the canvas and widgets, fills
 * widget fields from "wire" and plain fields from "values", and ties controls to operations by the
 * names that the components register in describe. Tests then read back rectangles, fields and the
 * journal of calls, or the message of the ScreenError thrown for a damaged file. Layout depends on
 * the canvas size, so it is fixed before rectangles are compared.
 */
#include "engine/ui/ScreenLoader.hpp"

#include "engine/animation/AnimationController.hpp"
#include "engine/animation/PanelAnimator.hpp"
#include "engine/core/World.hpp"
#include "engine/ui/BackAction.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/Canvas.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/RectTransform.hpp"
#include "engine/ui/Scrollbar.hpp"
#include "engine/ui/Text.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

using engine::ScreenLoader;
using testing::HasSubstr;

namespace {

// A screen component of the usual shape: widget fields and operations.
class Panelled : public engine::Component {
    ENGINE_COMPONENT(Panelled)
public:
    // Handles that "wire" fills. The handle's type decides what the widget must have: wiring Title
    // to a plain panel is refused because the panel has no Text, while Dialog takes the object
    // itself.
    engine::Handle<engine::Text> Title;
    engine::Handle<engine::Image> Bar;
    engine::Handle<engine::GameObject> Dialog;
    engine::Handle<engine::PanelAnimator> Animator;
    // A vector of handles accepts a list of paths; a single handle such as Dialog refuses one.
    std::vector<engine::Handle<engine::Button>> Items;
    engine::Handle<engine::Text> Optional;
    std::vector<std::string> calls;
    std::vector<int> prices;

    void Go() { calls.push_back("Go"); }
    void Show(bool flag) { calls.push_back(flag ? "Show:true" : "Show:false"); }
    void Pick(int n) { calls.push_back("Pick:" + std::to_string(n)); }
    void Volume(float v) { calls.push_back("Volume:" + std::to_string(v)); }
    void Open(std::string what) { calls.push_back("Open:" + what); }

    // The names a screen can use are registered here. An empty wire field is listed by
    // unbound_wires, an empty wire_optional one is not, and a field one is set through "values",
    // which refuses Title because it is a wire. The "arg" of a call is checked against the
    // method's parameter type.
    static void describe(engine::TypeBuilder<Panelled>& type) {
        type.method("Go", &Panelled::Go)
            .method("Show", &Panelled::Show)
            .method("Pick", &Panelled::Pick)
            .method("Volume", &Panelled::Volume)
            .method("Open", &Panelled::Open)
            .wire("Title", &Panelled::Title)
            .wire("Bar", &Panelled::Bar)
            .wire("Dialog", &Panelled::Dialog)
            .wire("Animator", &Panelled::Animator)
            .wire("Items", &Panelled::Items)
            .wire_optional("Optional", &Panelled::Optional)
            .field("prices", &Panelled::prices)
            .field("calls", &Panelled::calls);
    }
};

// A second component class, so that a call with a "target" has somewhere to go other than
// Panelled.
class Other : public engine::Component {
    ENGINE_COMPONENT(Other)
public:
    int pings = 0;
    void Ping() { ++pings; }
    static void describe(engine::TypeBuilder<Other>& type) { type.method("Ping", &Other::Ping); }
};

const char* const full_screen = R"({
  "canvas": {"name": "Menu", "sort_order": 3, "navigation": true},
  "styles": {"big": {"font_size": 40, "color": "#ff000080"}},
  "back": "Go",
  "widgets": [
    {"name": "Title", "kind": "text", "text": "HELLO", "anchor": "top", "position": [0, -40],
     "size": [400, 60], "font_size": 48, "align": "left"},
    {"name": "Bar", "kind": "image", "color": [0, 1, 0], "fill": 0.25, "anchor": "stretch",
     "margin": [10, 20, 30, 40]},
    {"name": "Row", "kind": "row", "spacing": 20, "size": [1000, 100],
     "repeat": {"count": 3, "item": {"name": "Item {n}", "kind": "button", "style": "big",
                                     "size": [100, 50], "text": "{n}",
                                     "on_click": {"call": "Pick", "arg": 0}}}},
    {"name": "Hold", "kind": "button", "color": "#ffffff", "on_hold": "Show"},
    {"name": "Volume", "kind": "scrollbar", "color": "#00000000", "value": 0.5,
     "on_change": "Volume"},
    {"name": "Dialog", "active": false, "back": [{"call": "Show", "arg": false}, "Go"],
     "children": [
       {"name": "Ok", "kind": "button", "color": "#ffffff", "interactable": false,
        "on_click": [{"call": "Open", "arg": "page"}, {"target": "Other", "call": "Ping"}]}]},
    {"include": "part"}
  ],
  "animator": {"panels": [{"parameter": "DialogPannel", "panel": "Dialog",
                           "transition": "slide-from-top", "duration": 0.5}]},
  "wire": {"Panelled": {"Title": "Title", "Bar": "Bar", "Dialog": "Dialog", "Animator": ".",
                        "Items": ["Row/*", "Hold"]}}
})";

// The world stands first because both components are created in it while the members are being
// built. The loader's lookup reads includes through this, so the loader must not outlive the
// fixture.
class ScreenFiles : public ::testing::Test {
protected:
    engine::World world;
    Panelled& screen = world.create_object("Screen").add_component<Panelled>();
    Other& other = world.create_object("Other").add_component<Other>();
    // "loop" includes itself; loading it has to end in the nesting error instead of running on
    // without end.
    std::map<std::string, std::string> includes = {
        {"part", R"({"widgets": [{"name": "Footer", "kind": "text", "text": "from a part"}]})"},
        {"loop", R"({"widgets": [{"include": "loop"}]})"}};
    ScreenLoader loader{nlohmann::json::object(),
                        [this](std::string_view name) -> std::optional<std::string_view> {
                            // The map compares std::string keys, so the view is copied into a
                            // string for the search.
                            auto found = includes.find(std::string(name));
                            if (found == includes.end()) {
                                return std::nullopt;
                            }
                            // The view points into the map's own string, so it outlasts the lambda
                            // for as long as that entry is neither changed nor erased. A view of a
                            // local copy would dangle on return.
                            return std::string_view(found->second);
                        }};

    engine::GameObject& load(const std::string& text) {
        return loader.load(world, "menu.json", text, {&screen, &other});
    }

    // Gives the message of a refusal. A load that succeeds gives "no error", which contains none
    // of the expected fragments and so fails the match. An exception of another type passes
    // through and fails the test.
    std::string error_of(const std::string& text) {
        try {
            load(text);
        } catch (const engine::ScreenError& error) {
            return error.what();
        }
        return "no error";
    }

    // Looks a widget up by its path from the root. The pointers are used unchecked, so the path
    // must exist in the loaded screen and lead to a widget with a RectTransform.
    static engine::Rect rect_of(engine::GameObject& root, const char* path) {
        return ScreenLoader::find_path(root, path)
            ->get_component<engine::RectTransform>()
            ->screen_rect();
    }
};

} // namespace

TEST_F(ScreenFiles, BuildLayOutAndWireAScreen) {
    auto& root = load(full_screen);
    auto* canvas = root.get_component<engine::Canvas>();
    ASSERT_NE(canvas, nullptr);
    EXPECT_EQ(root.name(), "Menu");
    EXPECT_EQ(canvas->sort_order, 3);
    EXPECT_TRUE(canvas->keyboard_navigation);
    // At 1280x720 one unit is one pixel. Title is placed by its centre, so the offset of -40 from
    // the top puts the centre at 720 - 40 = 680, and its height of 60 spans 650..710.
    canvas->set_screen_size({1280, 720});

    // Anchored to the top centre, 40 px down; stretched with its margins.
    EXPECT_EQ(rect_of(root, "Title"), (engine::Rect{{440, 650}, {840, 710}}));
    // The margins are left, bottom, right and top: 1280 - 30 = 1250 and 720 - 40 = 680.
    EXPECT_EQ(rect_of(root, "Bar"), (engine::Rect{{10, 20}, {1250, 680}}));
    EXPECT_EQ(screen.Title->alignment, engine::TextAlignment::MiddleLeft);
    EXPECT_EQ(screen.Title->font_size, 48);
    EXPECT_FLOAT_EQ(screen.Bar->fill_amount(), 0.25f);

    // A row centres its items with the spacing between them.
    EXPECT_EQ(rect_of(root, "Row/Item 1"), (engine::Rect{{470, 335}, {570, 385}}));
    // Three items of 100 and two gaps of 20 make 340, centred on 640, so the row starts at 470 and
    // its third item at 470 + 2 * 120 = 710.
    EXPECT_EQ(rect_of(root, "Row/Item 3"), (engine::Rect{{710, 335}, {810, 385}}));
    // A button's "text" becomes a child object named after the button with " Caption" added. {n}
    // is replaced in the text as it is in the name, and the font size of the style reaches the
    // caption.
    auto* caption = ScreenLoader::find_path(root, "Row/Item 2/Item 2 Caption");
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->get_component<engine::Text>()->text, "2");
    EXPECT_EQ(caption->get_component<engine::Text>()->font_size, 40);
    // The last two digits of "#ff000080" are the alpha in hexadecimal: 80 is 128 of 255.
    EXPECT_FLOAT_EQ(
        ScreenLoader::find_path(root, "Row/Item 1")->get_component<engine::Image>()->color.a,
        128.0f / 255.0f);

    // Lists take every child of a path, then the paths that follow, in order.
    ASSERT_EQ(screen.Items.size(), 4u);
    // The three children of Row fill places 0 to 2, so Hold comes fourth. The captions lie one
    // level deeper and are not taken.
    EXPECT_EQ(screen.Items[3]->game_object().name(), "Hold");
    EXPECT_EQ(screen.Animator.get(), root.get_component<engine::PanelAnimator>());
    EXPECT_EQ(ScreenLoader::unbound_wires(screen), std::vector<std::string>{});
    EXPECT_FALSE(screen.Dialog->active_self());
    // The widgets of an included part join the list that includes them, so Footer is found
    // directly below the root.
    EXPECT_EQ(ScreenLoader::find_path(root, "Footer")->get_component<engine::Text>()->text,
              "from a part");

    const auto& binding = screen.Animator->bindings().front();
    EXPECT_EQ(binding.parameter, "DialogPannel");
    EXPECT_EQ(binding.transition, engine::PanelTransition::SlideFromTop);
    EXPECT_FLOAT_EQ(binding.duration, 0.5f);
}

TEST_F(ScreenFiles, ControlsCallTheirOperationsWithTheirArguments) {
    auto& root = load(full_screen);
    auto* item = ScreenLoader::find_path(root, "Row/Item 1")->get_component<engine::Button>();
    // The "arg" is passed as the file gives it and has nothing to do with the item's number, so
    // Item 1 picks 0.
    item->click();
    auto* hold = ScreenLoader::find_path(root, "Hold")->get_component<engine::Button>();
    // "on_hold" also makes the button slide; "on_click" does not.
    EXPECT_TRUE(hold->slides);
    EXPECT_FALSE(item->slides);
    hold->pointer_down({0, {0, 0}});
    hold->pointer_up({0, {0, 0}}, false);
    // The control starts at 0.5, so 0.75 is a change and gets reported. std::to_string writes it
    // with six decimals.
    ScreenLoader::find_path(root, "Volume")->get_component<engine::Scrollbar>()->set_value(0.75f);
    root.get_component<engine::BackAction>()->fire();
    screen.Dialog->set_active(true);
    // A list of calls runs in the order of the file: Show with false, then Go.
    screen.Dialog->get_component<engine::BackAction>()->fire();
    auto* ok = ScreenLoader::find_path(root, "Dialog/Ok")->get_component<engine::Button>();
    EXPECT_FALSE(ok->interactable);
    // The file made this button non-interactable, so it is enabled before the click. Its two calls
    // go to different components: Open to Panelled and Ping, through "target", to Other.
    ok->interactable = true;
    ok->click();

    EXPECT_EQ(screen.calls,
              (std::vector<std::string>{"Pick:0", "Show:true", "Show:false", "Volume:0.750000",
                                        "Go", "Show:false", "Go", "Open:page"}));
    EXPECT_EQ(other.pings, 1);
}

TEST_F(ScreenFiles, UnboundWiresAreNamedAndOptionalOnesSkipped) {
    load(R"({"canvas": {"name": "C"}, "widgets": [{"name": "T", "kind": "text"}],
             "wire": {"Panelled": {"Title": "T"}}})");
    // Missing wires do not refuse the load; they are listed afterwards, in the order in which
    // describe registers them. Items shows that an empty list counts as unbound, and Optional is
    // left out.
    EXPECT_EQ(ScreenLoader::unbound_wires(screen),
              (std::vector<std::string>{"Bar", "Dialog", "Animator", "Items"}));
}

TEST_F(ScreenFiles, AScreenSetsPlainFieldsOfItsComponents) {
    load(R"({"canvas": {"name": "C"}, "widgets": [],
             "values": {"Panelled": {"prices": [0, 1500, 4000]}}})");
    EXPECT_EQ(screen.prices, (std::vector<int>{0, 1500, 4000}));
}

TEST_F(ScreenFiles, AScreenLoadsUnderAParentWithoutACanvas) {
    auto& canvas = world.create_object("Existing");
    canvas.add_component<engine::Canvas>();
    auto& root =
        loader.load(world, "part.json", R"({"widgets": [{"name": "Extra"}]})", {}, &canvas);
    // With a parent given, "canvas" may be missing and the parent itself comes back as the root.
    // Without a parent the same omission is refused.
    EXPECT_EQ(&root, &canvas);
    EXPECT_NE(canvas.find_child("Extra"), nullptr);
}

// Each damaged file names itself, the place in it and what is wrong there.
TEST_F(ScreenFiles, DamagedFilesAreRefusedWithTheirPlace) {
    // Pairs of a damaged text and a fragment of the message it must give. The place is a path of
    // keys and positions counted from 0: /widgets/0/children/0/on_click is the first child of the
    // first widget. A key missing at the top level has the place "/", and text that is not JSON
    // has none. The match is on a substring, so some fragments leave out the file name.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"canvas": {"name": "C"}, "widgets": [)", "menu.json: not valid JSON"},
        {R"({"canvas": {"name": "C"}})", "menu.json: /: needs \"widgets\""},
        {R"({"widgets": []})", "menu.json: /: needs \"canvas\""},
        {R"({"canvas": {"name": "C"}, "widget": []})", "menu.json: /widget: unknown key"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "colour": "#fff"}]})",
         "menu.json: /widgets/0/colour: unknown key"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"kind": "text"}]})",
         "menu.json: /widgets/0: needs \"name\""},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "kind": "knob"}]})",
         "menu.json: /widgets/0/kind: unknown kind \"knob\""},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "color": "red"}]})",
         "menu.json: /widgets/0/color: must be a colour"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "children": [
            {"name": "B", "kind": "button", "color": "#ffffff", "on_click": "Goo"}]}]})",
         "menu.json: /widgets/0/children/0/on_click: Panelled has no operation \"Goo\""},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "B", "kind": "button", "color": "#ffffff", "on_click": "Show"}]})",
         "/widgets/0/on_click: Panelled.Show takes a bool arg"},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "B", "kind": "button", "color": "#ffffff", "on_click": {"call": "Go", "arg": 1}}]})",
         "/widgets/0/on_click: Panelled.Go takes no arg"},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "B", "kind": "button", "color": "#ffffff", "on_click": {"call": "Pick", "arg": "x"}}]})",
         "/widgets/0/on_click: Panelled.Pick takes a int arg"},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "B", "kind": "scrollbar", "color": "#ffffff", "on_change": "Go"}]})",
         "/widgets/0/on_change: Panelled.Go must take a float from the control"},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "B", "kind": "button", "color": "#ffffff", "on_click": {"target": "Nobody", "call": "Go"}}]})",
         "/widgets/0/on_click: no component of class Nobody"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "on_click": "Go"}]})",
         "/widgets/0/on_click: a panel is not a control"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A"}],
             "wire": {"Panelled": {"Title": "A"}}})",
         "menu.json: /wire/Panelled/Title: Title needs a Text: the widget has no Text"},
        {R"({"canvas": {"name": "C"}, "widgets": [], "wire": {"Panelled": {"Title": "Nowhere"}}})",
         "/wire/Panelled/Title: no widget at \"Nowhere\""},
        {R"({"canvas": {"name": "C"}, "widgets": [], "wire": {"Panelled": {"Score": "A"}}})",
         "/wire/Panelled/Score: Panelled has no widget field \"Score\""},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A"}], "wire": {"Panelled": {"Dialog": ["A"]}}})",
         "/wire/Panelled/Dialog: takes one widget path, not a list"},
        {R"({"canvas": {"name": "C"}, "widgets": [], "animator": {"panels": [{"parameter": "P", "panel": "X"}]}})",
         "/animator/panels/0/panel: no widget at \"X\""},
        {R"({"canvas": {"name": "C"}, "widgets": [], "values": {"Panelled": {"Title": 3}}})",
         "/values/Panelled/Title: Panelled has no field \"Title\" a screen can set"},
        {R"({"canvas": {"name": "C"}, "widgets": [], "values": {"Panelled": {"prices": ["a"]}}})",
         "/values/Panelled/prices: Panelled.prices cannot take [\"a\"]"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"include": "missing"}]})",
         "/widgets/0/include: there is no screen file named \"missing\""},
        {R"({"canvas": {"name": "C"}, "widgets": [{"include": "loop"}]})",
         "includes nest deeper than 8 files"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "G", "kind": "grid", "columns": 0,
             "children": [{"name": "A"}]}]})",
         "/widgets/0/columns: must be 1 or more"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "color": "#ffffff", "backing": "dark"}]})",
         "/widgets/0/backing: must be a colour"},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "A", "color": "#ffffff", "outline": "#000000", "outline_width": 20}]})",
         "/widgets/0/outline_width: must be from 0 to 12 pixels"},
        {R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "keys": ["Escape"]}]})",
         "/widgets/0/keys: a panel takes no keys; only a button does"},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "B", "kind": "button", "color": "#ffffff", "keys": ["Escape", "Enter"]}]})",
         "/widgets/0/keys/1: there is no key \"Enter\""},
        {R"({"canvas": {"name": "C"}, "widgets": [
            {"name": "B", "kind": "button", "color": "#ffffff", "keys": "Escape"}]})",
         "/widgets/0/keys: must be a list of key names"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_THAT(error_of(text), HasSubstr(expected)) << text;
    }
}

TEST_F(ScreenFiles, AControlCanHaveAPlateUnderItsColourAndARimOverItsEdge) {
    auto& root = load(R"({"canvas": {"name": "C"}, "styles": {"pad": {"backing": "#000000b8",
                          "outline": "#ffffff"}},
        "widgets": [{"name": "Pad", "kind": "button", "style": "pad", "color": "#ff000040"},
                    {"name": "Thick", "kind": "button", "style": "pad", "color": "#00ff0040",
                     "outline_width": 4},
                    {"name": "Plain", "kind": "button", "color": "#0000ff"}]})");
    auto image = [&root](const char* path) {
        return ScreenLoader::find_path(root, path)->get_component<engine::Image>();
    };
    // Eight digits include the alpha: b8 is 184 of 255. Six digits leave it at 1, so the white
    // outline is 1 in all four parts.
    EXPECT_EQ(image("Pad")->backing, glm::vec4(0, 0, 0, 184.0f / 255.0f));
    EXPECT_EQ(image("Pad")->outline, glm::vec4(1.0f));
    // The style gives the rim a colour but no width, which makes it 2 px; Thick sets its own width
    // beside the same style.
    EXPECT_FLOAT_EQ(image("Pad")->outline_width, 2.0f);
    EXPECT_FLOAT_EQ(image("Thick")->outline_width, 4.0f);
    // Without the style both colours have alpha 0, which leaves nothing of the plate or the rim to
    // see.
    EXPECT_EQ(image("Plain")->backing.a, 0.0f);
    EXPECT_EQ(image("Plain")->outline.a, 0.0f);
}

TEST_F(ScreenFiles, ARefusedScreenLeavesNothingBehind) {
    // The wire is refused for what widget A lacks, so A exists by then and has to be removed
    // again. Checking for an error first makes sure that the load was refused at all.
    EXPECT_NE(error_of(R"({"canvas": {"name": "Broken"}, "widgets": [{"name": "A"}],
                           "wire": {"Panelled": {"Title": "A"}}})"),
              "no error");
    // Runs a frame before the search, so that objects the refused load destroyed are not still
    // found by name.
    world.step(1.0 / 60.0);
    EXPECT_EQ(world.find("Broken"), nullptr);
    EXPECT_EQ(world.find("A"), nullptr);
}

// Two columns of 100 with 10 between take 210 px around 640, so they start at 535 and 645. The
// third cell stays in the left column instead of being centred in its short row. The cells name no
// size and take the one in "cell"; {i} counts from 0, where {n} counts from 1.
TEST(ScreenGrid, FillsRowsLeftToRightFromTheTop) {
    engine::World world;
    ScreenLoader loader;
    auto& root = loader.load(world, "grid.json", R"({"canvas": {"name": "C"}, "widgets": [
        {"name": "G", "kind": "grid", "columns": 2, "cell": [100, 40], "spacing": [10, 20],
         "repeat": {"count": 3, "item": {"name": "Cell {i}"}}}]})",
                             {});
    root.get_component<engine::Canvas>()->set_screen_size({1280, 720});
    auto rect = [&](const char* path) {
        return ScreenLoader::find_path(root, path)
            ->get_component<engine::RectTransform>()
            ->screen_rect();
    };
    // Two rows of 40 with 20 between: the grid spans y 310..410 around the centre 360.
    EXPECT_EQ(rect("G/Cell 0"), (engine::Rect{{535, 370}, {635, 410}}));
    EXPECT_EQ(rect("G/Cell 1"), (engine::Rect{{645, 370}, {745, 410}}));
    EXPECT_EQ(rect("G/Cell 2"), (engine::Rect{{535, 310}, {635, 350}}));
}

// A track acts on the widget that holds the animation unless "target" names one below it, as the
// blink does with Shine. The keys of the first track and the range of the last are written in
// descending order, and both are stored ascending.
TEST_F(ScreenFiles, AnimationStatesCarryTheirTracks) {
    auto& root = load(R"({"canvas": {"name": "C"}, "widgets": [
        {"name": "Pop", "kind": "text", "text": "+100", "children": [{"name": "Shine"}],
         "animation": {"states": [
           {"name": "Idle", "length": 0},
           {"name": "PopUp", "length": 1.2, "tracks": [
             {"property": "position", "mode": "offset", "easing": "smooth", "axes": "y",
              "keys": [[1.2, [0, 70]], [0, [0, 0]]]},
             {"property": "scale", "keys": [[0, 0.6], [0.25, 1]]},
             {"target": "Shine", "property": "visible", "blink": 4, "duty": 0.25},
             {"property": "position", "mode": "settle", "axes": "x", "range": [5, -5],
              "keys": [[0, 0], [1, 1]]}]}]}}]})");
    auto* controller =
        ScreenLoader::find_path(root, "Pop")->get_component<engine::AnimationController>();
    ASSERT_NE(controller, nullptr);
    const auto& clip = controller->states().at(1).clip;
    ASSERT_EQ(clip.tracks.size(), 4u);
    const auto& rise = clip.tracks[0];
    EXPECT_EQ(rise.mode, engine::TrackMode::Offset);
    EXPECT_EQ(rise.easing, engine::Easing::Smooth);
    EXPECT_EQ(rise.axes, engine::axis::y);
    EXPECT_EQ(rise.keys.front().time, 0.0f) << "keys are put in time order";
    EXPECT_EQ(rise.keys.back().value, glm::vec4(0, 70, 0, 0)) << "a move's missing parts are 0";
    EXPECT_EQ(clip.tracks[1].keys.front().value, glm::vec4(0.6f)) << "a number is every part";
    EXPECT_EQ(clip.tracks[2].path, "Shine");
    EXPECT_FLOAT_EQ(clip.tracks[2].blink_rate, 4.0f);
    EXPECT_FLOAT_EQ(clip.tracks[2].blink_duty, 0.25f);
    EXPECT_EQ(clip.tracks[3].range, glm::vec2(-5.0f, 5.0f));
    EXPECT_TRUE(controller->states().at(0).clip.empty());
}

TEST_F(ScreenFiles, BadTracksAreRefusedWithTheirPlace) {
    // Wraps one track in a complete screen, so its place is
    // /widgets/0/animation/states/0/tracks/0. The closing brackets must match those left open in
    // the raw text. The first piece is made a std::string because two C strings cannot be joined
    // with +.
    const auto with_track = [](const char* track) {
        return std::string(R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "animation":
            {"states": [{"name": "S", "tracks": [)") +
               track + "]}]}}]}";
    };
    // Blinking takes the place of keys: a track with "blink" refuses them, while one without needs
    // at least one. An empty "keys" gets the same message as a value that is no list. A duty of 1
    // is already out of range.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"property": "glow", "keys": [[0, 1]]})",
         "/widgets/0/animation/states/0/tracks/0/property: unknown property \"glow\""},
        {R"({"property": "alpha"})", "/tracks/0: needs \"keys\""},
        {R"({"property": "alpha", "keys": []})", "/tracks/0/keys: must be a list"},
        {R"({"property": "alpha", "keys": [[0]]})",
         "/tracks/0/keys/0: must be a key [time, value]"},
        {R"({"property": "alpha", "keys": [[0, "x"]]})", "/tracks/0/keys/0/1: must be a number"},
        {R"({"property": "alpha", "keys": [[0, [1, 2, 3, 4, 5]]]})",
         "/keys/0/1: must be a number or a list of 1 to 4 numbers"},
        {R"({"target": "Nowhere", "property": "alpha", "keys": [[0, 1]]})",
         "/tracks/0/target: no widget at \"Nowhere\" below A"},
        {R"({"property": "visible", "blink": 0})", "/tracks/0/blink: must be more than 0"},
        {R"({"property": "visible", "blink": 2, "keys": [[0, 1]]})", "a blink has no keys"},
        {R"({"property": "visible", "blink": 2, "duty": 1})", "/tracks/0/duty: must lie between 0"},
        {R"({"property": "position", "axes": "xw", "keys": [[0, 1]]})",
         "/tracks/0/axes: must name axes with x, y and z"},
        {R"({"property": "position", "mode": "settle", "keys": [[0, 1]]})",
         "a settling track needs a \"range\""},
        {R"({"property": "alpha", "keys": [[0, 1]], "speed": 2})",
         "/tracks/0/speed: unknown key; a track has"},
    };
    for (const auto& [track, expected] : cases) {
        EXPECT_THAT(error_of(with_track(track)), HasSubstr(expected)) << track;
    }
    // The same check one level up, on a key of the state itself. The fragment stops at "has", so
    // what the message lists after it is not pinned here.
    EXPECT_THAT(error_of(R"({"canvas": {"name": "C"}, "widgets": [{"name": "A", "animation":
            {"states": [{"name": "S", "lenght": 2}]}}]})"),
                HasSubstr("/states/0/lenght: unknown key; a state has"));
}
