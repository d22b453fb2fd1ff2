#pragma once
// The image-server path of the gateway's DownloadProfilePicture: a GET of
// base + "/" + id + ".jpg" in the background. The picture goes to the image asset's
// UpdateTexture, a 404 to SetDefaultPicture (the player has none); any other failure is only
// logged, so the widget keeps what it shows and a later display asks again. Ids outside the
// backend id alphabet never reach a URL.
#include <string>

class ImageManager;
namespace ui {
class Image;
}

struct ProfilePictureDownload {
    // images: null for the app's image asset; it must outlive the download.
    static void Start(const std::string& imageServer, const std::string& id, ui::Image* image,
                      ImageManager* images = nullptr);
};
