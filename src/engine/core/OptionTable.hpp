#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// One command-line option as the help shows it: --name VALUES, then what it does.
struct OptionHelp {
    std::string name;   // without the leading dashes
    std::string values; // empty for a switch that takes no value
    std::string meaning;
};

// The options a front end accepts, in sections. The help text and the
// spelling hint both come from here, so neither can forget an option.
class OptionTable {
public:
    OptionTable& section(std::string title, std::vector<OptionHelp> options);

    const OptionHelp* find(std::string_view name) const;
    // Every option, in the order the help shows them.
    std::vector<OptionHelp> all() const;
    // The accepted name nearest to `name` by edit distance; empty for an empty table.
    std::string closest(std::string_view name) const;
    // "unknown option --spead; did you mean --speed?" for an option given as typed.
    std::string unknown(std::string_view option) const;
    std::string help() const;

private:
    struct Section {
        std::string title;
        std::vector<OptionHelp> options;
    };
    std::vector<Section> sections_;
};

} // namespace engine
