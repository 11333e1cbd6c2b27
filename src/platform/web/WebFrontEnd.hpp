#pragma once

#include "engine/core/GameHooks.hpp"

namespace platform {

// The game in a browser's page: the desktop front end in a WebGL 2 canvas,
// stepped by the page's frame loop. Progress lives in /save, a folder in
// memory that the page's storage.js fills from the browser's database before
// the game starts and copies back after each write of the progress file,
// while this page owns the progress. A page that is hidden pauses the run and
// saves; the phone's motion sensor steers. A page held upright, or one whose
// WebGL context the browser took away, is covered: the run pauses and the
// game waits, and a context given back has every GPU resource made anew.
// Controls keep inside the page's safe-area insets and take touches a finger
// wide; the 3D view is drawn at pixel ratio 2 at most, lower while frames
// come late.
class WebFrontEnd {
public:
    // The folder the page keeps; the page mounts it before main() runs.
    static constexpr const char* save_folder = "/save";
    // The finest pixel ratio the 3D view is drawn at.
    static constexpr double largest_pixel_ratio = 2.0;

    // Starts the game and hands the frame loop to the browser; returns only
    // when the game cannot start, with its exit status.
    static int run(int argc, char** argv, const engine::GameHooks& game);
};

} // namespace platform
