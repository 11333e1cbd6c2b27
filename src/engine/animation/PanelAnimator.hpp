#pragma once

#include "engine/animation/Animator.hpp"
#include "engine/core/Handle.hpp"

#include <string>
#include <vector>

namespace engine {

// How the renderer brings a panel in and out while its visibility runs.
enum class PanelTransition {
    Fade,
    SlideFromTop,
    SlideFromBottom,
    SlideFromLeft,
    SlideFromRight,
    Scale
};

struct PanelBinding {
    std::string parameter;
    Handle<GameObject> panel;
    float duration = 0.25f; // seconds of real time
    PanelTransition transition = PanelTransition::Fade;
    // 0 hidden .. 1 shown; at rest, whether the panel was active when the
    // animator last looked (its last frame).
    float visibility = 0.0f;
    bool showing = false;
    bool moving = false;
};

// A screen's panel switcher: bool parameters show and hide the panels bound
// to them. Writing true activates the panel at once (its controls work from
// that moment) and fades it in; writing false fades it out and deactivates it
// at the end. Transitions run on real time, so they finish while the game is
// paused at time scale 0. Writing a value again retargets: a panel shown
// behind the animator's back is still hidden by a false, and one switched on
// by the game in the frame it writes true still grows in (the game's pause
// does both).
//
// While the animator itself is inactive or disabled, writes take effect at
// once, without a transition.
class PanelAnimator : public Animator {
    ENGINE_COMPONENT(PanelAnimator)
public:
    static constexpr float default_duration = 0.25f;

    // Declares the bool parameter (false) when it is not declared yet.
    void bind_panel(std::string parameter, GameObject& panel, float duration = default_duration,
                    PanelTransition transition = PanelTransition::Fade);
    const std::vector<PanelBinding>& bindings() const { return bindings_; }
    const PanelBinding* binding_of(const GameObject& panel) const;
    bool transitioning() const;

    // What the renderer multiplies a panel's look by: 0..1 while a transition
    // runs, otherwise 1 for a panel active in the scene and 0 for one that is
    // not.
    static float visibility_of(const World& world, const GameObject& panel);

    void advance(float real_seconds);
    void on_update() override;

    static void describe(TypeBuilder<PanelAnimator>& type);

protected:
    void bool_written(const AnimatorParameter& parameter) override;

private:
    void retarget(std::size_t index, bool show);
    void finish(PanelBinding& binding);

    std::vector<PanelBinding> bindings_;
};

} // namespace engine
