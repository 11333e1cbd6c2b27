#pragma once

#include "engine/ui/Graphic.hpp"
#include "engine/ui/RichText.hpp"
#include "engine/ui/TextAlignment.hpp"

#include <string>
#include <vector>

namespace engine {

// A text label. Its colour tags stay in `text` (the game writes and reads
// them as part of the string); runs() turns them into coloured pieces for
// drawing. Labels do not take touches unless told to.
class Text : public Graphic {
    ENGINE_COMPONENT(Text)
public:
    std::string text;
    // In reference pixels; the canvas scales it with the screen like sizes.
    int font_size = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool rich_text = true;

    Text() { touch_target = false; }
    explicit Text(std::string initial) : Text() { text = std::move(initial); }

    void set_text(std::string value) { text = std::move(value); }
    // What to draw: one run of the label colour without rich text.
    std::vector<TextRun> runs() const;
    // The text as the player reads it.
    std::string displayed_text() const;

    static void describe(TypeBuilder<Text>& type);
};

} // namespace engine
