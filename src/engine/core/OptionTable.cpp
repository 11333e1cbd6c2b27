/*
 * Keeps command-line options in titled sections and answers questions about them: exact lookup, a
 * spelling hint and the help text. The front end fills the table through section(), whose calls
 * can be chained. A mistyped option goes to unknown(), which strips it to a bare name and asks
 * closest() for the hint.
 */
#include "engine/core/OptionTable.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <numeric>

namespace engine {
namespace {

constexpr std::size_t meaning_column = 30;

// Counts the single-character insertions, deletions and replacements that turn one text into the
// other; "spead" to "speed" is 1. One row is enough: after pass i, row[j] is the distance from the
// first i characters of a to the first j of b.
std::size_t edit_distance(std::string_view a, std::string_view b) {
    std::vector<std::size_t> row(b.size() + 1);
    std::iota(row.begin(), row.end(), std::size_t{0});
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // Kept before row[j] is overwritten, because the next column needs it as its diagonal.
            const std::size_t above = row[j];
            row[j] =
                std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0u : 1u)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

} // namespace

OptionTable& OptionTable::section(std::string title, std::vector<OptionHelp> options) {
    sections_.push_back({std::move(title), std::move(options)});
    return *this;
}

// The name must match exactly and come without dashes. The pointer leads into this table and must
// not outlive it.
const OptionHelp* OptionTable::find(std::string_view name) const {
    for (const auto& section : sections_) {
        for (const auto& option : section.options) {
            if (option.name == name) {
                return &option;
            }
        }
    }
    return nullptr;
}

std::vector<OptionHelp> OptionTable::all() const {
    std::vector<OptionHelp> options;
    for (const auto& section : sections_) {
        options.insert(options.end(), section.options.begin(), section.options.end());
    }
    return options;
}

std::string OptionTable::closest(std::string_view name) const {
    std::string best;
    std::size_t best_distance = 0;
    for (const auto& section : sections_) {
        for (const auto& option : section.options) {
            // A typed prefix ("--full") is as good as a near miss.
            const std::size_t distance = option.name.starts_with(name) && !name.empty()
                                             ? 1
                                             : edit_distance(name, option.name);
            // The strict comparison lets the earlier option win a tie.
            if (best.empty() || distance < best_distance) {
                best = option.name;
                best_distance = distance;
            }
        }
    }
    return best;
}

std::string OptionTable::unknown(std::string_view option) const {
    std::string_view name = option;
    while (name.starts_with('-')) {
        name.remove_prefix(1);
    }
    // "--spead=3" is looked up as "spead", while the message still quotes it as typed.
    name = name.substr(0, name.find('='));
    const std::string nearest = closest(name);
    if (nearest.empty()) {
        return fmt::format("unknown option {}", option);
    }
    return fmt::format("unknown option {}; did you mean --{}?", option, nearest);
}

std::string OptionTable::help() const {
    std::string text;
    for (const auto& section : sections_) {
        text += section.title + "\n";
        for (const auto& option : section.options) {
            std::string head = "  --" + option.name;
            if (!option.values.empty()) {
                head += " " + option.values;
            }
            // A head of up to 28 characters shares the line and keeps at least two spaces before
            // column 30; a longer one puts its meaning on the next line.
            if (head.size() + 2 > meaning_column) {
                text += head + "\n" + std::string(meaning_column, ' ');
            } else {
                text += head + std::string(meaning_column - head.size(), ' ');
            }
            text += option.meaning + "\n";
        }
    }
    return text;
}

} // namespace engine
