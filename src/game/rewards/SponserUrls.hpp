#pragma once

#include "engine/core/World.hpp"
#include "engine/ui/Image.hpp"
#include "engine/ui/Text.hpp"

#include <string>

namespace game {

// The cross-promotion tile, on an image button: shows two sponsored games in
// turn, TIME seconds each and the first one first, each with its own picture
// (a sprite name put on the image of the tile's own object), and a press
// opens the store page of the game shown, when there is a network.
//
// A screen may point the tile at an image and a caption elsewhere (Tile,
// Caption): the picture then goes on that image, and its name in the caption
// while the renderer draws no pictures of its own.
//
// The scene gives the addresses, pictures and TIME; an address left empty or
// a TIME that is not a positive number of seconds is taken from the settings
// when the tile starts.
class SponserUrls : public engine::Component {
    ENGINE_COMPONENT(SponserUrls)
public:
    std::string GameOneURL;
    std::string GameTwoURL;
    std::string GameOneImage;
    std::string GameTwoImage;
    float TIME = 0;
    std::string ChangeURL;
    engine::Handle<engine::Image> Tile;
    engine::Handle<engine::Text> Caption;

    void on_start() override;

    void ChangeOneFunction();
    void ChangeTwoFunction();
    void GameLinkBTnFunction();

    static void describe(engine::TypeBuilder<SponserUrls>& type);

private:
    // The image the pictures go on: the wired tile, else this object's own.
    engine::Image* picture_image() const;
    void check_interval();
    void offer(const std::string& url, const std::string& picture, const char* next);
};

} // namespace game
