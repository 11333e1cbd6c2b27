#pragma once

#include "engine/core/World.hpp"

#include <string>

namespace game {

// The share button: hands the subject and the text (a link to the game's
// store page) to the device's text-sharing facility, at the end of the frame
// of the press and only when there is a network. A subject or text the scene
// leaves empty is taken from the settings when the button starts.
class Share : public engine::Component {
    ENGINE_COMPONENT(Share)
public:
    static constexpr const char* type_of_text = "text/plain";
    static constexpr const char* chooser_title = "Share Via";

    std::string subject;
    std::string URL;

    void on_start() override;

    void OnAndroidTextSharingClick();
    engine::Routine ShareAndroidText();

    static void describe(engine::TypeBuilder<Share>& type);
};

} // namespace game
