/*
 * Checks how colour tags split a string into runs of one colour, and what happens to tags that do
 * not parse. The first two tests feed RichText::parse from tables with white as the base colour
 * for untagged text. The third goes through a Text label, whose own colour takes the place of that
 * base.
 */
#include "engine/ui/RichText.hpp"

#include "engine/core/World.hpp"
#include "engine/ui/Text.hpp"

#include <gtest/gtest.h>

using engine::RichText;
using engine::TextRun;
using Runs = std::vector<TextRun>;

namespace {

const glm::vec4 white{1, 1, 1, 1};
const glm::vec4 cyan{0, 1, 1, 1};
const glm::vec4 red{1, 0, 0, 1};
// The alpha digits 80 are hexadecimal, so they mean 128 of 255.
const glm::vec4 half_red{1, 0, 0, 128.0f / 255.0f};
const glm::vec4 yellow{1, 1, 0, 1};

} // namespace

TEST(RichText, ColourTagsBecomeColouredRuns) {
    struct Case {
        const char* text;
        Runs expected;
    };
    // A closing tag returns to the colour in force before its opening tag, as c going back to red
    // shows. Tag and colour names ignore case.
    const Case cases[] = {
        {"plain", {{"plain", white}}},
        {"Combo <color='cyan'>5</color>", {{"Combo ", white}, {"5", cyan}}},
        {"<color=#ff0000>x</color>y", {{"x", red}, {"y", white}}},
        {"<color=\"#FF000080\">x</color>", {{"x", half_red}}},
        {"<COLOR=Red>a</Color>", {{"a", red}}},
        {"<color=red>a<color=yellow>b</color>c</color>d",
         {{"a", red}, {"b", yellow}, {"c", red}, {"d", white}}},
        // Neighbours of one colour are one run; empty pairs leave nothing.
        {"<color=red>a</color><color=#ff0000>b</color><color=cyan></color>", {{"ab", red}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RichText::parse(c.text, white), c.expected);
    }
}

TEST(RichText, MalformedTagsStayAsText) {
    struct Case {
        const char* text;
        Runs expected;
    };
    // A tag without a partner or with an unreadable colour is kept letter for letter in the base
    // colour, together with its closing tag.
    const Case cases[] = {
        {"<color=red>unclosed", {{"<color=red>unclosed", white}}},
        {"stray</color>", {{"stray</color>", white}}},
        {"<color=notacolour>x</color>", {{"<color=notacolour>x</color>", white}}},
        {"<color=#12345>x</color>", {{"<color=#12345>x</color>", white}}},
        {"<color=#gg0000>x</color>", {{"<color=#gg0000>x</color>", white}}},
        {"<color='red>x</color>", {{"<color='red>x</color>", white}}},
        {"<b>bold</b> 3 < 4", {{"<b>bold</b> 3 < 4", white}}},
        {"<color=red", {{"<color=red", white}}},
        // The inner pair is matched; the outer opening tag has no partner.
        {"<color=red>a<color=cyan>b</color>", {{"<color=red>a", white}, {"b", cyan}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(RichText::parse(c.text, white), c.expected);
    }
}

TEST(RichText, ALabelKeepsItsTagsAndDrawsInItsOwnColour) {
    engine::World world;
    auto& label = world.create_object("combo").add_component<engine::Text>();
    label.color = {0, 1, 0, 1};
    label.set_text("x<color=red>2</color>");
    EXPECT_EQ(label.text, "x<color=red>2</color>");
    // The matched tags are dropped from what is displayed while text keeps them; with rich_text
    // off the raw string becomes one run.
    EXPECT_EQ(label.displayed_text(), "x2");
    EXPECT_EQ(label.runs(), (Runs{{"x", {0, 1, 0, 1}}, {"2", red}}));
    label.rich_text = false;
    EXPECT_EQ(label.runs(), (Runs{{"x<color=red>2</color>", {0, 1, 0, 1}}}));
}
