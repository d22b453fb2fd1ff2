#pragma once
// The image server: players' pictures over HTTP, one JPEG file per player id.
//   POST /api/upload/   "X-API-KEY", "X-Session-Token"; multipart field "file" named "<id>.jpg"
//   POST /api/delete/   "X-API-KEY", "X-Session-Token"; the body is the player id
//   GET  /pictures/<id>.jpg
// So the title data's "ImageServerApi" is http://HOST:PORT/api and "ImageServerDownload"
// http://HOST:PORT/pictures. A caller uploads only its own picture and deletes only its own,
// unless it is a moderator; ids outside the backend id alphabet never reach a file name.
#include <cstdint>
#include <memory>
#include <string>

#include "server/CallerIdentity.h"

namespace server {

struct ImageServerOptions {
    std::string address = "127.0.0.1";
    std::uint16_t port = 0;  // 0: an ephemeral port
    std::string apiKey;      // empty: uploads and deletes are refused
    std::string directory;   // where the files live; made when missing
    std::size_t maxPictureBytes = 256 * 1024;
    CallerIdentity* identity = nullptr;  // null: uploads and deletes are refused
};

class ImageServer {
public:
    explicit ImageServer(ImageServerOptions options);
    ~ImageServer();
    ImageServer(const ImageServer&) = delete;
    ImageServer& operator=(const ImageServer&) = delete;

    bool Start(std::string& error);
    void Stop();
    std::uint16_t Port() const;

    // A key of the provisioned form: 43 characters of the URL-safe Base64 alphabet.
    static bool WellFormedKey(const std::string& key);
    static bool WellFormedId(const std::string& id);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
