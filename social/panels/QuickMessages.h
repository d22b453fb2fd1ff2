#pragma once
// The editor of the player's seven quick lines of the table chat: kept in the stored preferences
// (what the table shows) and in the player's data.
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class Localization;
namespace ui {
class InputField;
class NotificationDialog;
}  // namespace ui

class QuickMessages : public engine::Cloneable<QuickMessages> {
public:
    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    std::vector<engine::Ref<ui::InputField>> Messages;  // one per quick line, in order

    // Loads the lines each time the editor opens.
    void OnEnable() override;
    void SaveMessages();
};
