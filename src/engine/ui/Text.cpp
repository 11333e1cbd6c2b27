/*
 * Gives a label's string as coloured runs or as plain text, parsing tags only when rich_text is
 * set.
 */
#include "engine/ui/Text.hpp"

namespace engine {

std::vector<TextRun> Text::runs() const {
    if (!rich_text) {
        // An empty plain label yields no runs, rather than one run with nothing in it.
        if (text.empty()) {
            return {};
        }
        return {TextRun{text, color}};
    }
    return RichText::parse(text, color);
}

std::string Text::displayed_text() const {
    return rich_text ? RichText::plain(text) : text;
}

void Text::describe(TypeBuilder<Text>& type) {
    type.field("text", &Text::text)
        .field("font_size", &Text::font_size)
        .field("alignment", &Text::alignment)
        .field("rich_text", &Text::rich_text);
}

} // namespace engine
