#pragma once
// How a queued card move goes: its turn, speed and start delay, whether the queue waits for it,
// what the card shows and is tagged when it lands, its sound and the callbacks around it.
#include <optional>
#include <string>

#include "core/constants/Callbacks.h"
#include "core/constants/Constants.h"
#include "platform/engine/Math.h"

enum class CardFace { Keep, Up, Down };

struct CardMove {
    std::optional<engine::Quat> rotation;  // none: upright
    float speed = Constants::CARD_SPEED_FAST;
    float delay = 0;
    bool smooth = true;     // off: the card jumps
    bool waits = false;     // the next move starts when this one has landed
    bool scaleDown = false;
    bool endsStep = false;  // the all-finished event is raised when the queue drains after it
    CardFace face = CardFace::Keep;  // turned when the card lands, before `after`
    std::string sound;
    std::string tag;  // set on the card when it lands, before `after`; empty keeps its tag
    AnimationFunc before, after;
};
