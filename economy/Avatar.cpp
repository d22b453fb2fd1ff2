/*
 * Runs the profile-picture panel, from choosing a file to handing a square to the gateway.
 * PickImage checks coins and permission, the gallery answers into OnImagePicked, which scales the
 * file and opens the cropper through CropImage. The square then waits in cropped_ until
 * OnCropConfirmed uploads it or OnCropCancelled drops it. A set cropped_ is what allows an upload,
 * so the closing paths and OnEnable clear it.
 */
#include "economy/Avatar.h"

#include <variant>

#include "backend/PlayFabGateway.h"
#include "core/constants/Constants.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "economy/PictureScaler.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

using engine::Debug;

namespace {
void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}
}  // namespace

Localization& Avatar::Words() const { return Translator ? *Translator : Localization::Default(); }

// Rebuilds the panel from the gateway's state on each showing. The delete button needs a stored
// picture, where monostate means none, and the price shows only while a gateway exists and the
// change isn't free.
void Avatar::OnEnable() {
    PlayFabGateway* g = PlayFabGateway::Get();
    SetShown(DeleteButton, g && !std::holds_alternative<std::monostate>(g->ProfilePicture));
    if (g && !g->FreeChangePicture) {
        if (ChangeCostText) ChangeCostText->text = std::to_string(g->GetPictureCost());
        SetShown(ChangeCost, true);
    } else {
        SetShown(ChangeCost, false);
    }
    // Warnings and a cropper left open by an earlier showing are put away, and the old square goes
    // too so it can't be confirmed later.
    SetShown(GalleryAccessRequired, false);
    SetShown(PhoneSettingButton, false);
    SetShown(CropPanel, false);
    cropped_.reset();
}

void Avatar::PickImage() {
    PlayFabGateway* g = PlayFabGateway::Get();
    // The price is only compared here, nothing is deducted. Having exactly the price is enough; a
    // missing gateway ends in the same coin dialog.
    if (!g || g->Data.Coin < g->GetPictureCost()) {
        SetShown(GoToCoinConfirmation, true);
        return;
    }
    const bool granted = !Picker.HasPermission || Picker.HasPermission();
    Debug::Log(std::string("Permission result: ") + (granted ? "Granted" : "Denied"));
    if (!granted) {
        SetShown(PhoneSettingButton, true);
        SetShown(GalleryAccessRequired, true);
        return;
    }
    if (!Picker.Pick) {
        Debug::LogError("No picture gallery on this device");
        return;
    }
    // The gallery answers through a callback, so it holds a Ref and tests it before touching the
    // panel.
    engine::Ref<Avatar> self(this);
    Picker.Pick("Select an image", "image/*", [self](const std::string& path) {
        if (self) self->OnImagePicked(path);
    });
}

void Avatar::OnImagePicked(const std::string& path) {
    Debug::Log("Image path: " + path);
    if (path.empty()) {
        if (ErrorDialog) ErrorDialog->Show("", Words().Translate("GenericError"));
        return;
    }
    std::string why;
    // One null test below covers both the load and the scaling. With the default limit of 1024, a
    // 4000 by 3000 picture comes out at 1024 by 768.
    auto loaded = PictureScaler::FitWithin(PictureScaler::LoadFile(path, why), CustomImageMaxPixel);
    if (!loaded) {
        Debug::Log("Couldn't load texture from " + path + (why.empty() ? "" : " (" + why + ")"));
        return;
    }
    CropImage(loaded);
    SetShown(SettingPanel, false);
}

void Avatar::CropImage(const ui::TexturePtr& texture) {
    // Assigned before the test, so a failed cut also discards the square of an earlier pick.
    cropped_ = PictureScaler::CropSquare(texture, Constants::MAX_TEXTURE_SIZE);
    if (!cropped_) return;
    if (CropPreview) CropPreview->SetTexture(cropped_);
    SetShown(CropPanel, true);
}

void Avatar::OnCropConfirmed() {
    // A second press finds cropped_ already empty and uploads nothing.
    if (!cropped_) return;
    if (PlayFabGateway* g = PlayFabGateway::Get()) g->UploadProfilePicture(cropped_);
    // The new picture shows once a moderator accepted it.
    if (ProfileImage) ImageManager::Default().SetDefaultPicture(ProfileImage.get());
    cropped_.reset();
    SetShown(CropPanel, false);
    ClosePanel();
}

void Avatar::OnCropCancelled() {
    cropped_.reset();
    SetShown(CropPanel, false);
    // OnImagePicked hid the settings when the cropper opened, so cancelling has to bring them
    // back.
    SetShown(SettingPanel, true);
}

void Avatar::ClosePanel() {
    gameObject()->SetActive(false);
    // Set after the panel itself is off, so the next showing starts on the settings and not on an
    // empty page.
    SetShown(SettingPanel, true);
}

void Avatar::DeletePicture() {
    if (PlayFabGateway* g = PlayFabGateway::Get()) g->DeleteProfilePicture();
    if (ProfileImage) ImageManager::Default().SetDefaultPicture(ProfileImage.get());
    SetShown(DeleteButton, false);
}

void Avatar::OpenStorageSettings() {
    if (Picker.OpenSettings) Picker.OpenSettings();
    else Debug::Log("No system settings page to open");
}

// Puts the picked file straight on ProfileImage, with no permission check, price, scaling,
// cropping or upload. A cancelled pick is ignored silently, where OnImagePicked shows an error.
void Avatar::PickImageWithNoCrop() {
    if (!Picker.Pick) return;
    engine::Ref<Avatar> self(this);
    Picker.Pick("", "image/*", [self](const std::string& path) {
        if (!self || path.empty()) return;
        std::string why;
        auto loaded = PictureScaler::LoadFile(path, why);
        if (!loaded) {
            Debug::Log("Couldn't load texture from " + path);
            return;
        }
        if (self->ProfileImage) self->ProfileImage->SetTexture(loaded);
    });
}
