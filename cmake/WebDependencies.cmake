# The libraries of the browser build. Debian's header-only libraries are used
# from the machine's include folder through a folder of links, so that the
# browser's own C library headers are never mixed with the machine's. SDL2
# and Bullet are the ones scripts/web built from Debian's sources.
set(LANERUSH_WEB_PREFIX "" CACHE PATH "Where scripts/web installed SDL2 and Bullet for the browser")
if(NOT EXISTS "${LANERUSH_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "No SDL2 for the browser under LANERUSH_WEB_PREFIX=\"${LANERUSH_WEB_PREFIX}\": "
                      "build with scripts/web, which makes it first")
endif()

set(web_headers ${CMAKE_BINARY_DIR}/machine-headers)
file(MAKE_DIRECTORY ${web_headers})
foreach(folder glm nlohmann fmt)
  if(NOT EXISTS /usr/include/${folder})
    message(FATAL_ERROR "/usr/include/${folder} is missing: run scripts/setup")
  endif()
  file(CREATE_LINK /usr/include/${folder} ${web_headers}/${folder} SYMBOLIC)
endforeach()
foreach(header stb_truetype.h stb_image_write.h stb_rect_pack.h)
  file(CREATE_LINK /usr/include/stb/${header} ${web_headers}/${header} SYMBOLIC)
endforeach()

add_library(glm::glm INTERFACE IMPORTED)
target_include_directories(glm::glm SYSTEM INTERFACE ${web_headers})
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${web_headers})
# Debian's fmt is a shared library for the machine; the browser takes it whole from its headers.
add_library(fmt::fmt INTERFACE IMPORTED)
target_include_directories(fmt::fmt SYSTEM INTERFACE ${web_headers})
target_compile_definitions(fmt::fmt INTERFACE FMT_HEADER_ONLY)
add_library(Threads::Threads INTERFACE IMPORTED)

set(BULLET_INCLUDE_DIRS ${LANERUSH_WEB_PREFIX}/include/bullet)
set(BULLET_LIBRARIES ${LANERUSH_WEB_PREFIX}/lib/libBulletDynamics.a
                     ${LANERUSH_WEB_PREFIX}/lib/libBulletCollision.a
                     ${LANERUSH_WEB_PREFIX}/lib/libLinearMath.a)

add_library(SDL2::SDL2 STATIC IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES IMPORTED_LOCATION ${LANERUSH_WEB_PREFIX}/lib/libSDL2.a)
target_include_directories(SDL2::SDL2 SYSTEM INTERFACE ${LANERUSH_WEB_PREFIX}/include/SDL2)

# Errors are reported by exceptions throughout, so the browser must catch them.
add_compile_options(-fexceptions)
# What the toolchain's C++ library lacks of C++20 (see the headers there).
include_directories(BEFORE SYSTEM ${CMAKE_SOURCE_DIR}/cmake/web-include)
add_compile_options(-Wno-deprecated-experimental-coroutine)
add_link_options(-fexceptions)
