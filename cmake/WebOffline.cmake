# Run after the browser build is linked (cmake -P): adds what installs the page
# and keeps it offline beside index.html: the manifest, the icons drawn from
# the game's own, the service worker naming this build by the digest of its
# files, and build.json (that name and the files' sizes, for the loading bar).
#   -DOUT=build/web -DSOURCE=src/platform/web -DICON=...svg -DRSVG=rsvg-convert
foreach(size 192 512)
  execute_process(COMMAND ${RSVG} -w ${size} -h ${size} -o ${OUT}/icon-${size}.png ${ICON}
                  RESULT_VARIABLE drawn)
  if(NOT drawn EQUAL 0)
    message(FATAL_ERROR "cannot draw the ${size} px icon from ${ICON}")
  endif()
endforeach()
configure_file(${ICON} ${OUT}/icon.svg COPYONLY)
configure_file(${SOURCE}/manifest.webmanifest ${OUT}/manifest.webmanifest COPYONLY)

set(kept index.html index.js index.wasm index.data manifest.webmanifest icon.svg icon-192.png icon-512.png)
set(digests "")
set(sizes "")
set(names "'./'")
foreach(file ${kept})
  file(SHA256 ${OUT}/${file} digest)
  file(SIZE ${OUT}/${file} size)
  string(APPEND digests "${digest}")
  string(APPEND sizes ", \"${file}\": ${size}")
  string(APPEND names ", '${file}'")
endforeach()
string(SHA256 build "${digests}")
string(SUBSTRING ${build} 0 16 LANERUSH_BUILD)
string(SUBSTRING "${sizes}" 2 -1 sizes)
file(WRITE ${OUT}/build.json "{\"build\": \"${LANERUSH_BUILD}\", \"sizes\": {${sizes}}}\n")
set(LANERUSH_FILES "${names}, 'build.json'")
configure_file(${SOURCE}/service-worker.js ${OUT}/service-worker.js @ONLY)
