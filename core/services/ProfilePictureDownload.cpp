#include "core/services/ProfilePictureDownload.h"

#include <memory>
#include <set>

#include "core/presentation/ImageManager.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/ui/graphics/Texture.h"
#include "platform/ui/widgets/Image.h"
#include "platform/web/Texture.h"
#include "platform/web/WebRequest.h"

namespace {
// Downloads under way: a request lives until its answer has been handed on.
struct PendingDownloads {
    std::set<std::shared_ptr<web::WebRequest>> requests;
};

void LogFailure(const std::string& id, const std::string& error, long code) {
    engine::Debug::LogError("Download image failed for player " + id + ": " + error + " (HTTP " +
                            std::to_string(code) + ")");
}
}  // namespace

void ProfilePictureDownload::Start(const std::string& imageServer, const std::string& id, ui::Image* image,
                                   ImageManager* images) {
    if (!Utils::IsUrlSafePlayerId(id)) {
        LogFailure(id, "not a player id", 0);
        return;
    }
    ImageManager* asset = images ? images : &ImageManager::Default();
    engine::Ref<ui::Image> widget(image);
    auto request = web::WebRequest::Get(imageServer + "/" + id + ".jpg");
    auto& pending = engine::App::Current().Statics<PendingDownloads>();
    pending.requests.insert(request);
    request->SendWebRequest([&pending, asset, widget, id](web::WebRequest& r) {
        auto self = r.shared_from_this();  // keeps r alive while the answer is handed on
        pending.requests.erase(self);
        if (r.result() == web::WebRequest::Result::Success) {
            web::Texture decoded;
            if (!decoded.LoadImage(r.data())) return LogFailure(id, decoded.error(), r.responseCode());
            auto picture = std::make_shared<ui::Texture>();
            picture->name = id;
            picture->width = decoded.width();
            picture->height = decoded.height();
            picture->rgba = std::move(decoded.pixels());
            asset->UpdateTexture(picture, id, widget.get());
        } else if (r.responseCode() == 404) {
            asset->SetDefaultPicture(id, widget.get());
        } else {
            LogFailure(id, r.error(), r.responseCode());
        }
    });
}
