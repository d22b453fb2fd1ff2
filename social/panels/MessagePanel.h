#pragma once
// A one-message dialog showing a translated phrase (the first-time chat disclaimers).
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class Localization;
namespace ui {
class Text;
}

class MessagePanel : public engine::Cloneable<MessagePanel> {
public:
    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::Text> Message;

    // The phrase named message_id, shown (the dialog is this component's object).
    void ShowMessage(const std::string& message_id);
    void Close();
};
