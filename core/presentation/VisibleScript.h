#pragma once
// Raises BecameVisible / BecameInvisible when its object's renderer comes onto or leaves the
// screen (the renderer calls OnBecameVisible / OnBecameInvisible). List rows bind them to load
// their pictures only when shown.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

class VisibleScript : public engine::Cloneable<VisibleScript> {
public:
    engine::Event<> BecameVisible;
    engine::Event<> BecameInvisible;

    void OnBecameVisible() { BecameVisible.Raise(); }
    void OnBecameInvisible() { BecameInvisible.Raise(); }
};
