#pragma once
// Plays one named sound through the sound service each time its object becomes enabled.
#include <string>

#include "platform/engine/Component.h"

class AnimationAudioPlayer : public engine::Cloneable<AnimationAudioPlayer> {
public:
    std::string AudioName;

    void OnEnable() override;
};
