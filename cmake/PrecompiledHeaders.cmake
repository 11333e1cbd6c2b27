# Most files include the same standard and library headers, nlohmann/json
# above all (every component's field table needs it); parsing them once per
# target instead of once per file halves a clean build.
option(LANERUSH_PCH "Precompile the headers most files include" ON)
set(LANERUSH_COMMON_HEADERS
    <algorithm> <array> <cmath> <cstdint> <filesystem> <functional> <map> <memory>
    <optional> <string> <string_view> <utility> <vector>
    <glm/vec2.hpp> <glm/vec3.hpp> <glm/vec4.hpp> <glm/geometric.hpp> <glm/gtc/quaternion.hpp>
    <nlohmann/json.hpp> <fmt/format.h>)

# lanerush_precompile(TARGET [HEADER ...]): the common headers and any given.
function(lanerush_precompile target)
  if(LANERUSH_PCH)
    target_precompile_headers(${target} PRIVATE ${LANERUSH_COMMON_HEADERS} ${ARGN})
  endif()
endfunction()
