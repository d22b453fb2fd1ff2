#pragma once
// Forwards a control's click to whatever the scene bound to clickEvent.
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"

class ButtonHelper : public engine::Cloneable<ButtonHelper> {
public:
    engine::Event<> clickEvent;

    void InvokeButton() {
        if (clickEvent) clickEvent.Raise();
    }
};
