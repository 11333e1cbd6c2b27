#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class World;
class GameObject;
class Component;

// A screen file that cannot be built. The message names the file and the
// place inside it as a JSON pointer: "main_menu.json: /widgets/2/on_click: ...".
class ScreenError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Builds a screen from its data file: a canvas (or a subtree under a given
// parent) of widgets, the panel animator that shows and hides its panels,
// the widget fields of its components pointed at widgets by path, and every
// control bound to a registered operation of a component by name. The whole
// format is described in data/screens/README.md.
//
// Components are named by class; the first one given is the default target
// of bindings. Nothing is bound to an operation that does not exist or whose
// parameter does not fit: such a file is refused with a ScreenError, and the
// widgets it had built so far are destroyed with the frame.
class ScreenLoader {
public:
    // The text of another file by name, for {"include": NAME} widgets.
    using Includes = std::function<std::optional<std::string_view>(std::string_view name)>;

    // Named styles shared by every screen, so the game has one look: a
    // widget's own keys win over its styles', a screen's styles over these.
    explicit ScreenLoader(nlohmann::json styles = nlohmann::json::object(), Includes includes = {});

    GameObject& load(World& world, std::string_view file_name, std::string_view text,
                     const std::vector<Component*>& targets, GameObject* parent = nullptr) const;

    // The wires of a component's class that a scene must bind and did not.
    static std::vector<std::string> unbound_wires(const Component& component);

    // The object at a path of child names below `root` ("Header/Cash"; "."
    // is the root itself); null when there is none.
    static GameObject* find_path(GameObject& root, std::string_view path);

private:
    nlohmann::json styles_;
    Includes includes_;
};

} // namespace engine
