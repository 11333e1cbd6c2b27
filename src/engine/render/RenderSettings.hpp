#pragma once

#include <glm/vec3.hpp>
#include <string>

namespace engine {

enum class FogMode { Linear, Exponential };

// Scene-wide look: the sky and the fog. The sky is a material name the
// renderer resolves ("SB_Day", "SB_Night"); an unknown or empty name gives
// the plain background colour.
class RenderSettings {
public:
    std::string skybox;
    glm::vec3 background_color{0.2f, 0.3f, 0.45f};
    glm::vec3 ambient_color{0.4f};

    bool fog = false;
    FogMode fog_mode = FogMode::Linear;
    glm::vec3 fog_color{0.6f, 0.65f, 0.7f};
    float fog_density = 0.01f; // exponential fog
    float fog_start = 50.0f;   // linear fog, metres
    float fog_end = 300.0f;

    // 0 (clear) to 1 (fog only) at this distance from the camera.
    float fog_amount(float distance) const;
};

} // namespace engine
