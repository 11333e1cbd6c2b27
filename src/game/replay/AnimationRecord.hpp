#pragma once

#include "engine/animation/Animator.hpp"

#include <cstdint>
#include <string>
#include <utility>

namespace game {

// The value of one animation parameter at one moment; `type` tells which of
// the three values means something, the other two stay zero or false.
class AnimationRecord {
public:
    AnimationRecord(std::string parameter, float value, engine::ParameterType kind)
        : name(std::move(parameter)), Deger_float(value), type(kind) {}
    AnimationRecord(std::string parameter, std::int32_t value, engine::ParameterType kind)
        : name(std::move(parameter)), Deger_int(value), type(kind) {}
    AnimationRecord(std::string parameter, bool value, engine::ParameterType kind)
        : name(std::move(parameter)), bool_deger(value), type(kind) {}

    const std::string& Name() const { return name; }
    float Float_() const { return Deger_float; }
    std::int32_t Int_() const { return Deger_int; }
    bool Bool_() const { return bool_deger; }
    engine::ParameterType Type() const { return type; }

private:
    std::string name;
    float Deger_float = 0.0f;
    std::int32_t Deger_int = 0;
    bool bool_deger = false;
    engine::ParameterType type;
};

} // namespace game
