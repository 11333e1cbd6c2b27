# The browser build of the game: the desktop front end and the page's own
# glue, linked into build/web/index.html with its wasm and data. Tests,
# benchmarks and installing are the machine build's.
file(GLOB_RECURSE DESKTOP_SOURCES CONFIGURE_DEPENDS src/platform/desktop/*.cpp)
file(GLOB_RECURSE WEB_SOURCES CONFIGURE_DEPENDS src/platform/web/*.cpp)

# Debian's stb library holds the implementations for the machine; the browser compiles its own.
set(STB_SOURCE ${CMAKE_BINARY_DIR}/generated/StbImplementations.cpp)
file(WRITE ${STB_SOURCE}.in "#define STB_TRUETYPE_IMPLEMENTATION\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n"
                            "#include <stb_truetype.h>\n#include <stb_image_write.h>\n")
configure_file(${STB_SOURCE}.in ${STB_SOURCE} COPYONLY)
set_source_files_properties(${STB_SOURCE} PROPERTIES COMPILE_OPTIONS "-w" SKIP_PRECOMPILE_HEADERS ON)

add_library(platform_web STATIC ${DESKTOP_SOURCES} ${WEB_SOURCES} ${STB_SOURCE})
target_link_libraries(platform_web PUBLIC engine SDL2::SDL2)
lanerush_precompile(platform_web)
target_include_directories(platform_web SYSTEM PRIVATE ${web_headers})
# The font is packed into the page's data at /data/fonts, beside the binary at /.
set_property(SOURCE src/platform/desktop/DesktopPlatform.cpp APPEND
             PROPERTY COMPILE_DEFINITIONS LANERUSH_DATA_FROM_BIN="data")

set(web_shell ${CMAKE_SOURCE_DIR}/src/platform/web/index.html)
set(web_library ${CMAKE_SOURCE_DIR}/src/platform/web/library.js)
set(web_storage ${CMAKE_SOURCE_DIR}/src/platform/web/storage.js)
# Not linked in, but drawn into the page's offline files after each link.
set(web_offline ${CMAKE_SOURCE_DIR}/src/platform/web/service-worker.js
                ${CMAKE_SOURCE_DIR}/src/platform/web/manifest.webmanifest
                ${CMAKE_SOURCE_DIR}/cmake/WebOffline.cmake)
list(JOIN web_offline ";" web_offline_list)
set(web_font /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
add_executable(lanerush src/app/web_main.cpp)
set_target_properties(lanerush PROPERTIES OUTPUT_NAME index SUFFIX .html
                                          LINK_DEPENDS "${web_shell};${web_library};${web_storage};${web_font};${web_offline_list}")
target_link_libraries(lanerush PRIVATE platform_web game)
target_link_options(lanerush PRIVATE
  # The page is small and kept readable (the toolchain's minifier fails here).
  -sENVIRONMENT=web -sMINIFY_HTML=0 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2 -sALLOW_MEMORY_GROWTH=1
  -sEXPORTED_FUNCTIONS=_main,_lanerush_frames,_lanerush_first_frame_seconds,_lanerush_stored_int,_lanerush_stored_float,_lanerush_tilt,_lanerush_tagged_position,_lanerush_save,_lanerush_hand_over,_lanerush_store_add_int
  -sEXPORTED_RUNTIME_METHODS=ccall,UTF8ToString
  --pre-js ${web_storage} --js-library ${web_library} --shell-file ${web_shell}
  --preload-file ${web_font}@/data/fonts/DejaVuSans-Bold.ttf)

# Installable and kept offline: see cmake/WebOffline.cmake.
find_program(RSVG_CONVERT rsvg-convert REQUIRED)
add_custom_command(TARGET lanerush POST_BUILD
  COMMAND ${CMAKE_COMMAND} -DOUT=$<TARGET_FILE_DIR:lanerush> -DSOURCE=${CMAKE_SOURCE_DIR}/src/platform/web
          -DICON=${CMAKE_SOURCE_DIR}/data/desktop/io.github.lanerush.LaneRush.svg -DRSVG=${RSVG_CONVERT}
          -P ${CMAKE_SOURCE_DIR}/cmake/WebOffline.cmake
  COMMENT "Adding the manifest, icons and service worker")
