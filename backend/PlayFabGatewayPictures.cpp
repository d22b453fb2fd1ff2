// Profile pictures: the price, the upload (the service takes the price with the change and keeps
// the review flag), the delete, other players' pictures from their player data, the moderators'
// decisions, and the image server's upload and delete, which carry the image server's key and
// the player's session so the server knows whose picture it is.
#include <algorithm>
#include <memory>
#include <set>

#include "backend/PlayFabGateway.h"
#include "core/constants/Constants.h"
#include "core/constants/Costs.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/backend/ErrorCode.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Image.h"
#include "platform/web/Base64.h"
#include "platform/web/LocalSettings.h"
#include "platform/web/Texture.h"
#include "platform/web/WebRequest.h"

namespace {

using engine::Debug;
using Json = nlohmann::json;

// A square of at most MAX_TEXTURE_SIZE a side: the centre of a larger picture, scaled down by
// averaging; a picture within the size is kept as it is.
web::Texture Fitted(const ui::Texture& picture) {
    const int limit = Constants::MAX_TEXTURE_SIZE;
    // Both sides must be within the limit for the early return, so a small picture may stay
    // oblong. One side over it is enough to go on to the square crop.
    if (picture.width <= limit && picture.height <= limit) {
        web::Texture t(picture.width, picture.height);
        t.pixels() = picture.rgba;
        return t;
    }
    const int side = std::min(picture.width, picture.height);
    // Half of the surplus is cut on each side. A 500 by 300 picture has a side of 300 and starts
    // at x0 = 100, y0 = 0.
    const int x0 = (picture.width - side) / 2, y0 = (picture.height - side) / 2;
    // The result is not enlarged: when the short side is already within the limit, the picture is
    // cropped and keeps its scale.
    const int out = std::min(side, limit);
    web::Texture t(out, out);
    auto& px = t.pixels();
    for (int y = 0; y < out; ++y)
        for (int x = 0; x < out; ++x) {
            // Each output pixel covers the source pixels from sx0 up to but not including sx1, and
            // the next one starts where this one ends, so none is skipped or counted twice. With
            // side 300 and out 200, x = 0 covers column 0 and x = 1 covers columns 1 and 2. The
            // max keeps at least one column in the span, so the division by n below has a divisor.
            const int sx0 = x0 + x * side / out, sx1 = std::max(sx0 + 1, x0 + (x + 1) * side / out);
            const int sy0 = y0 + y * side / out, sy1 = std::max(sy0 + 1, y0 + (y + 1) * side / out);
            unsigned sum[4] = {0, 0, 0, 0};
            unsigned n = 0;
            for (int sy = sy0; sy < sy1; ++sy)
                for (int sx = sx0; sx < sx1; ++sx, ++n)
                    for (int c = 0; c < 4; ++c)
                        sum[c] += picture.rgba[(static_cast<std::size_t>(sy) * picture.width + sx) * 4 + c];
            // The mean is cut to a whole number, so a channel sum of 43 over 4 pixels gives 10.
            // Alpha is averaged like the colours.
            for (int c = 0; c < 4; ++c)
                px[(static_cast<std::size_t>(y) * out + x) * 4 + c] = static_cast<std::uint8_t>(sum[c] / n);
        }
    return t;
}

// Image-server requests under way: each lives until its answer was handled.
struct PendingTransfers {
    std::set<std::shared_ptr<web::WebRequest>> requests;
};

}  // namespace

// The free change comes before the VIP half price, and an odd price is halved downwards.
// SetProfilePicture does not send this figure. It clears FreeChangePicture on success, after which
// the normal price shows again.
int PlayFabGateway::GetPictureCost() const {
    if (FreeChangePicture) return 0;
    return VipStatus() ? Costs::ProfilePicture / 2 : Costs::ProfilePicture;
}

// A key held in the member wins over the local setting. SendToImageServer asks for it on each
// request.
std::string PlayFabGateway::ImageServerKey() const {
    if (!api_key.empty()) return api_key;
    return web::LocalSettings::Get("CARDTABLE_IMAGE_SERVER_KEY", "image_server_key").value_or("");
}

// Starts two separate requests: the submission to the service and, when the title data names an
// image server, the upload there. The second does not wait for the answer to the first.
void PlayFabGateway::UploadProfilePicture(const ui::TexturePtr& texture) {
    if (!texture || !texture->valid()) {
        Debug::LogError("No texture to upload.");
        return;
    }
    SetProfilePicture(texture);
    if (TitleValue("ImageServerApi")) UploadToCDN(texture);
}

void PlayFabGateway::SetProfilePicture(const ui::TexturePtr& texture) {
    if (!texture || !texture->valid()) {
        Debug::LogError("No texture to upload.");
        return;
    }
    // The JPEG bytes become Base64 because the picture travels as text inside JSON.
    // GetProfilePictureFromData hands the same kind of text to the image manager when it shows a
    // picture from player data.
    const std::string picture = web::Base64::Encode(Fitted(*texture).EncodeToJPG(75));
    // The service charges the price with the change and sets the review flag; nothing is taken
    // when the change is refused.
    ExecuteFunction(
        "SubmitProfilePicture", Json{{"Picture", picture}}, true, false,
        [this](const Json& answer) {
            // A call that reached the service can still carry a failed function, which ends here
            // with a message to the player. Failed calls themselves go to OnOperationFailed.
            if (!LogFunctionResult(answer)) {
                ShowMessage.Raise(Text(TranslateKey::ErrorGeneric), false);
                return;
            }
            // The default object is used only when the key is missing. A null or text result comes
            // through as it is, and calling value on it would throw, so is_object is checked
            // before each use.
            const Json r = answer.value("FunctionResult", Json::object());
            // The held coins change only when the answer carries a whole-number balance. Otherwise
            // they keep their last figure.
            if (r.is_object())
                if (auto b = r.find("Balance"); b != r.end() && b->is_number_integer()) Data.Coin = b->get<int>();
            Debug::Log("Profile Picture updated successfully: " +
                       (r.is_object() ? r.value("DataVersion", Json(0)).dump() : std::string("0")));
            ShowMessage.Raise(Words().Translate("ProfilePictureRequest"), true);
            ProfilePictureCallback.Raise();
            // The held picture is emptied after the callback has run, so listeners called above
            // still find the old one.
            ProfilePicture = std::monostate{};
            Debug::Log("Updated profile picture leaderboard successfully");
            // The free change is used up only here, after success. A refused or failed submission
            // leaves it for the next try.
            FreeChangePicture = false;
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::DeleteProfilePicture() {
    if (TitleValue("ImageServerApi")) DeleteFromCDN(PlayFabID);
    ExecuteFunction(
        "DeleteProfilePicture", Json::object(), true, false,
        [this](const Json& answer) {
            // When the function fails, the held picture stays as it was.
            if (!LogFunctionResult(answer)) return;
            const Json r = answer.value("FunctionResult", Json::object());
            Debug::Log("Profile Picture deleted successfully: " +
                       (r.is_object() ? r.value("DataVersion", Json(0)).dump() : std::string("0")));
            ProfilePicture = std::monostate{};
        },
        [this](const backend::Error& e) { OnOperationFailed(e); });
}

void PlayFabGateway::GetProfilePictureFromData(const std::string& playfab_id, ui::Image* tex) {
    // The callbacks keep a reference to this manager, so it must outlive the request.
    ImageManager& images = MyImageManager ? *MyImageManager : ImageManager::Default();
    // The answer comes later, so the callbacks hold the widget through a Ref and ask for it with
    // get() at that time instead of using the raw pointer.
    engine::Ref<ui::Image> widget(tex);
    Send(
        "GetPlayerInfo",
        Json{{"PlayFabId", playfab_id},
             {"InfoRequest", {{"Profile", true}, {"AccountInfo", true}, {"UserData", true}, {"Inventory", true}}}},
        [&images, playfab_id, widget](const Json& r) {
            const Json payload = r.value("InfoResultPayload", Json::object());
            const Json data = payload.is_object() ? payload.value("UserData", Json::object()) : Json::object();
            // Both pointers look into data and are valid only inside this callback. They stay null
            // when the entry is missing or is not an object.
            const Json* accepted = nullptr;
            const Json* picture = nullptr;
            if (data.is_object()) {
                if (auto a = data.find("ProfilePictureAccepted"); a != data.end() && a->is_object()) accepted = &*a;
                if (auto p = data.find("ProfilePicture"); p != data.end() && p->is_object()) picture = &*p;
            }
            // A picture shows only when its acceptance entry is exactly "Y" and the picture entry
            // exists. A missing or different decision gives the default picture.
            if (accepted && accepted->value("Value", std::string()) == "Y" && picture)
                images.UpdateTextureFromBase64(picture->value("Value", std::string()), playfab_id, widget.get());
            else
                images.SetDefaultPicture(playfab_id, widget.get());
        },
        [this, &images, playfab_id, widget](const backend::Error& e) {
            // A ban is handled first, but the report and the default picture still follow, so the
            // widget is not left without an answer.
            if (e.code == backend::ErrorCode::AccountBanned) AccountBanProcess(e);
            GenerateErrorReport(e, "Unable to get player data " + playfab_id);
            images.SetDefaultPicture(playfab_id, widget.get());
        });
}

void PlayFabGateway::DecideProfilePicture(const std::string& playfab_id, const std::string& decision) {
    if (playfab_id.empty()) return;
    Debug::Log("Deciding profile picture to " + playfab_id + " decision:" + decision);
    ExecuteFunction(
        ServerFunctions::DecideProfilePicture{playfab_id, decision}, [](const Json& answer) { LogFunctionResult(answer); },
        [this](const backend::Error& e) { OnOperationFailed(e); });
    // Only the decision "R" also removes the picture from the image server. That request is
    // started without waiting for the answer to the decision.
    if (decision == "R" && TitleValue("ImageServerApi")) DeleteFromCDN(playfab_id);
}

// ---- the image server ----

void PlayFabGateway::SendToImageServer(const std::shared_ptr<web::WebRequest>& request, const std::string& what) {
    // Headers have to be set before SendWebRequest starts the request.
    request->SetRequestHeader("X-API-KEY", ImageServerKey());
    request->SetRequestHeader("X-Session-Token", SessionTicket);
    auto& pending = engine::App::Current().Statics<PendingTransfers>();
    // The request is stored before it is sent, so its entry is already there when the callback
    // comes to erase it. The callers can then let go of their own pointer.
    pending.requests.insert(request);
    request->SendWebRequest([&pending, what](web::WebRequest& r) {
        // Erasing the entry may drop the last stored reference while r is still read below, so
        // this local pointer keeps the request alive to the end of the callback.
        auto self = r.shared_from_this();
        pending.requests.erase(self);
        // The HTTP code is added to the error only when it is not zero, for example " (HTTP 404)".
        if (r.result() == web::WebRequest::Result::Success) Debug::Log(what + " successful: " + r.text());
        else
            Debug::LogError(what + " failed: " + r.error() + (r.responseCode() ? " (HTTP " + std::to_string(r.responseCode()) + ")" : ""));
    });
}

void PlayFabGateway::UploadToCDN(const ui::TexturePtr& texture) {
    if (!texture || !texture->valid()) {
        Debug::LogError("No texture to upload.");
        return;
    }
    auto base = TitleValue("ImageServerApi");
    // The player id becomes the file name in the form, so an id that does not pass the check sends
    // nothing.
    if (!base || !Utils::IsUrlSafePlayerId(PlayFabID)) return;
    web::MultipartForm form;
    // The picture is fitted and encoded as for the service, but it goes as raw JPEG bytes in a
    // form field instead of Base64 text.
    form.AddBinaryData("file", Fitted(*texture).EncodeToJPG(75), PlayFabID + ".jpg", "image/jpeg");
    SendToImageServer(web::WebRequest::Post(*base + "/upload/", form), "Upload");
}

void PlayFabGateway::DeleteFromCDN(const std::string& playfab_id) {
    auto base = TitleValue("ImageServerApi");
    if (!base) return;
    // The id may be another player's, as when a moderator's decision leads here, so it is checked
    // before it becomes the request body.
    if (!Utils::IsUrlSafePlayerId(playfab_id)) {
        Debug::LogError("Delete failed: not a player id");
        return;
    }
    // The body is the bare id as plain text, without a form or JSON around it.
    auto request = web::WebRequest::Post(*base + "/delete/", std::vector<std::uint8_t>(playfab_id.begin(), playfab_id.end()),
                                         "text/plain");
    SendToImageServer(request, "Delete");
}
