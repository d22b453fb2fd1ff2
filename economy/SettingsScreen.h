#pragma once
// Builds the settings page (the player's own profile page), its name panel and coin prompt, the
// sound switch, and the picture panel with its cropper and file chooser, hidden under a canvas.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/InputField.h"

class Avatar;
class Settings;
class SettingOperations;

namespace SettingsScreen {

struct Options {
    // Opens another screen by its lobby name ("Store", "Referral", "Feedback", "RecoveryFeedback",
    // "PictureReview"); none: nothing opens.
    std::function<void(const std::string&)> OpenPanel;
    std::function<void(const std::string&)> OpenURL;
    // Where the button that opens the page goes (none: no button), and its place there.
    engine::GameObject* buttonParent = nullptr;
    engine::Vec2 buttonAnchor{1, 0.5f};
    engine::Vec2 buttonPos{-110, 0};
    engine::Vec2 buttonSize{150, 48};
    // The characters a new name may take (none: any).
    ui::InputField::Validator nameValidator;
};

struct Page {
    engine::GameObject* root = nullptr;  // hidden until opened
    Settings* settings = nullptr;
    Avatar* avatar = nullptr;
    SettingOperations* sound = nullptr;
    // Shows the page.
    std::function<void()> open;
};

Page Build(engine::GameObject* canvas, const Options& options = {});

}  // namespace SettingsScreen
