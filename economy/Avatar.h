#pragma once
// The picture panel of the settings page: a JPEG or PNG picked from the device's pictures, scaled
// down on loading, cut to a square of the profile-picture size in the cropper and sent to the
// gateway; the delete button and the price of a change. The service charges the price with the
// change it takes.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/graphics/Texture.h"

class Localization;
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class NotificationDialog;
class Text;
}  // namespace ui

class Avatar : public engine::Cloneable<Avatar> {
public:
    // What the device's picture gallery offers; the panel's own file chooser stands in for it
    // where the device has none.
    struct Gallery {
        // Read permission for pictures; empty: granted.
        std::function<bool()> HasPermission;
        // Asks for a picture (a title, a file type) and answers with its path, "" when cancelled.
        std::function<void(const std::string& title, const std::string& type, std::function<void(const std::string&)>)> Pick;
        // The system's settings page of the app.
        std::function<void()> OpenSettings;
    };

    Localization* Translator = nullptr;
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    engine::Ref<engine::GameObject> SettingPanel;
    engine::Ref<engine::GameObject> GoToCoinConfirmation;
    engine::Ref<engine::GameObject> ChangeCost;
    engine::Ref<ui::Text> ChangeCostText;
    engine::Ref<engine::GameObject> DeleteButton;
    engine::Ref<engine::GameObject> GalleryAccessRequired;
    engine::Ref<engine::GameObject> PhoneSettingButton;
    engine::Ref<ui::Image> ProfileImage;
    // The cropper: its panel, the square it will send, shown before the player confirms.
    engine::Ref<engine::GameObject> CropPanel;
    engine::Ref<ui::Image> CropPreview;
    // Longest side, in pixels, a picked picture is scaled down to when loaded.
    int CustomImageMaxPixel = 1024;
    Gallery Picker;

    void PickImage();
    void CropImage(const ui::TexturePtr& texture);
    void DeletePicture();
    void OpenStorageSettings();
    void PickImageWithNoCrop();
    // The gallery's answer to PickImage.
    void OnImagePicked(const std::string& path);
    // The cropper's buttons.
    void OnCropConfirmed();
    void OnCropCancelled();
    // Back to the settings page.
    void ClosePanel();

    void OnEnable() override;

    // The square the cropper holds, null when it is closed.
    const ui::TexturePtr& Cropped() const { return cropped_; }

private:
    Localization& Words() const;
    ui::TexturePtr cropped_;
};
