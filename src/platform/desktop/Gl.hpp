#pragma once

// The GL calls: OpenGL 3.3 core through libepoxy on the desktop, OpenGL ES
// 3.0 (WebGL 2) in the browser, which has every call the renderer makes.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif
