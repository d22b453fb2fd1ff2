/*
 * Stores, deletes and serves pictures as files named after the player id in one folder. Start
 * checks the settings, makes the folder, binds the port and only then starts the listening thread;
 * Stop ends that thread and joins it. Uploads and deletes first pass Authorize, which wants the
 * server's key and a live session, and then compare the id with the caller. Downloads need
 * neither. The handlers reach their state through a plain pointer to Impl, so Impl has to outlive
 * the listening thread, which the destructor ensures by calling Stop.
 */
#include "server/ImageServer.h"

#include <httplib.h>
#include <openssl/crypto.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <thread>

#include "server/CardTableServer.h"

namespace server {

namespace fs = std::filesystem;

namespace {

// The sizes are compared first because CRYPTO_memcmp reads the same number of bytes from both. Its
// time does not depend on where the bytes differ, so it tells nothing about how much of a guessed
// key was right.
bool SameKey(const std::string& a, const std::string& b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

// Looks at the markers alone, FF D8 FF at the start and FF D9 at the end, and decodes nothing. The
// size test keeps the indexes in range; with four bytes the two ends share the third one, so FF D8
// FF D9 is the shortest input that passes.
bool LooksLikeJpeg(const std::string& bytes) {
    return bytes.size() >= 4 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
           static_cast<unsigned char>(bytes[1]) == 0xD8 && static_cast<unsigned char>(bytes[2]) == 0xFF &&
           static_cast<unsigned char>(bytes[bytes.size() - 2]) == 0xFF &&
           static_cast<unsigned char>(bytes[bytes.size() - 1]) == 0xD9;
}

void Answer(httplib::Response& res, int status, const std::string& text) {
    res.status = status;
    res.set_content(text, "text/plain");
}

}  // namespace

struct ImageServer::Impl {
    ImageServerOptions opt;
    httplib::Server http;
    std::thread thread;
    int port = 0;
    bool running = false;

    fs::path FileOf(const std::string& id) const { return fs::path(opt.directory) / (id + ".jpg"); }

    // The caller of a write, or nothing with the answer already set.
    std::optional<CallerIdentity::Caller> Authorize(const httplib::Request& req, httplib::Response& res) {
        // Has to come before the key check: a missing header reads as an empty string, which would
        // equal an empty configured key.
        if (opt.apiKey.empty() || !opt.identity) {
            Answer(res, 503, "uploads and deletes are not set up on this server");
            return std::nullopt;
        }
        if (!SameKey(req.get_header_value("X-API-KEY"), opt.apiKey)) {
            Answer(res, 401, "wrong or missing API key");
            return std::nullopt;
        }
        auto caller = opt.identity->Identify(req.get_header_value("X-Session-Token"));
        if (!caller) {
            Answer(res, 401, "no live session");
            return std::nullopt;
        }
        return caller;
    }

    void Upload(const httplib::Request& req, httplib::Response& res) {
        auto caller = Authorize(req, res);
        if (!caller) return;
        if (!req.has_file("file")) return Answer(res, 400, "no file field");
        const httplib::MultipartFormData file = req.get_file_value("file");
        const std::string& name = file.filename;
        // "ab12.jpg" gives "ab12". A name without the ending, or ".jpg" alone, gives an empty id,
        // which the next check refuses.
        const std::string id = name.size() > 4 && name.ends_with(".jpg") ? name.substr(0, name.size() - 4) : "";
        // The id becomes part of a path further down, so it is checked before any file is touched.
        if (!WellFormedId(id)) return Answer(res, 400, "the file name is not a player id followed by .jpg");
        if (id != caller->playerId) {
            ServerLog("image server: " + caller->playerId + " tried to upload the picture of " + id);
            return Answer(res, 403, "a player uploads only its own picture");
        }
        // Start's limit is for the whole request and leaves room for the multipart wrapping, so
        // the picture's own size is still to be checked here.
        if (file.content.size() > opt.maxPictureBytes) return Answer(res, 413, "the picture is too large");
        if (!LooksLikeJpeg(file.content)) return Answer(res, 400, "the file is not a JPEG picture");
        // Written beside the old one and renamed over it, so a reader never sees half a file.
        const fs::path target = FileOf(id), temp = target.string() + ".part";
        {
            // The inner block closes the stream before the rename, so the buffered bytes are
            // written out under the temporary name first.
            std::ofstream out(temp, std::ios::binary | std::ios::trunc);
            out.write(file.content.data(), static_cast<std::streamsize>(file.content.size()));
            if (!out) {
                ServerLog("image server: cannot write " + temp.string());
                return Answer(res, 500, "the picture could not be stored");
            }
        }
        std::error_code ec;
        fs::rename(temp, target, ec);
        if (ec) {
            // Leaves no partial file behind; the old picture, if there was one, is still in place
            // after a failed rename.
            fs::remove(temp, ec);
            return Answer(res, 500, "the picture could not be stored");
        }
        Answer(res, 200, "stored " + id + ".jpg");
    }

    void Delete(const httplib::Request& req, httplib::Response& res) {
        auto caller = Authorize(req, res);
        if (!caller) return;
        const std::string& id = req.body;
        if (!WellFormedId(id)) return Answer(res, 400, "the body is not a player id");
        if (id != caller->playerId && !caller->moderator) {
            ServerLog("image server: " + caller->playerId + " tried to delete the picture of " + id);
            return Answer(res, 403, "a player deletes only its own picture");
        }
        std::error_code ec;
        // remove returns false in two cases: with an error set the file could not be deleted,
        // which answers 500; without one there was no such file, which answers 404.
        if (!fs::remove(FileOf(id), ec)) return Answer(res, ec ? 500 : 404, ec ? "the picture could not be deleted" : "no picture");
        Answer(res, 200, "deleted " + id + ".jpg");
    }

    void Download(const httplib::Request& req, httplib::Response& res) {
        // The route's pattern admits 1 to 32 hex digits, the same rule as WellFormedId, so the id
        // needs no second check. Widening the pattern would need one here.
        const std::string id = req.matches[1];
        std::ifstream in(FileOf(id), std::ios::binary);
        if (!in) return Answer(res, 404, "no picture");
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A new picture replaces the old one under the same URL, so a cache must ask again before
        // it reuses its copy.
        res.set_header("Cache-Control", "no-cache");
        res.set_content(std::move(bytes), "image/jpeg");
    }
};

ImageServer::ImageServer(ImageServerOptions options) : impl_(std::make_unique<Impl>()) { impl_->opt = std::move(options); }

ImageServer::~ImageServer() { Stop(); }

bool ImageServer::WellFormedKey(const std::string& key) {
    if (key.size() != 43) return false;
    for (unsigned char c : key)
        if (!std::isalnum(c) && c != '-' && c != '_') return false;
    return true;
}

// Hex digits alone leave no dot or slash, so an id cannot lead out of the picture folder.
bool ImageServer::WellFormedId(const std::string& id) {
    if (id.empty() || id.size() > 32) return false;
    for (unsigned char c : id)
        if (!std::isxdigit(c)) return false;
    return true;
}

// Calling it again while running changes nothing and succeeds. On a failure the running flag stays
// false, so a later Stop returns at once. An empty key is no error here; the server then runs for
// downloads alone.
bool ImageServer::Start(std::string& error) {
    if (impl_->running) return true;
    auto& o = impl_->opt;
    if (!o.apiKey.empty() && !WellFormedKey(o.apiKey)) {
        error = "the image-server key is not 43 characters of the URL-safe Base64 alphabet";
        return false;
    }
    std::error_code ec;
    fs::create_directories(o.directory, ec);
    if (ec || !fs::is_directory(o.directory)) {
        error = "cannot make the picture folder " + o.directory;
        return false;
    }
    Impl* impl = impl_.get();
    auto& http = impl_->http;
    // The extra 64 KiB are for the multipart headers and boundaries: with the default of 256 KiB a
    // request may have 320 KiB.
    http.set_payload_max_length(o.maxPictureBytes + 64 * 1024);
    http.set_read_timeout(10, 0);
    http.set_write_timeout(10, 0);
    // One request per connection: nothing lingers in a keep-alive wait when the server stops.
    http.set_keep_alive_max_count(1);
    http.Post("/api/upload/", [impl](const httplib::Request& q, httplib::Response& r) { impl->Upload(q, r); });
    http.Post("/api/delete/", [impl](const httplib::Request& q, httplib::Response& r) { impl->Delete(q, r); });
    http.Get(R"(/pictures/([0-9A-Fa-f]{1,32})\.jpg)",
             [impl](const httplib::Request& q, httplib::Response& r) { impl->Download(q, r); });
    // Both ways of binding end in one number: the bound port, or -1 on failure. Binding here
    // rather than on the thread lets the caller get the error and makes Port right as soon as
    // Start returns.
    int port = o.port == 0 ? http.bind_to_any_port(o.address) : (http.bind_to_port(o.address, o.port) ? o.port : -1);
    if (port <= 0) {
        error = "cannot listen on " + o.address + ":" + std::to_string(o.port);
        return false;
    }
    impl_->port = port;
    impl_->running = true;
    impl_->thread = std::thread([impl] { impl->http.listen_after_bind(); });
    // A stop before the loop runs would be lost, and the loop would never end.
    for (int i = 0; i < 5000 && !impl_->http.is_running(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (o.apiKey.empty() || !o.identity)
        ServerLog("image server: no key or no sign-in directory; uploads and deletes are refused");
    return true;
}

// The flag makes a second call harmless, such as the destructor's after an explicit Stop. The join
// waits until the listening loop has ended, so Impl can be destroyed afterwards.
void ImageServer::Stop() {
    if (!impl_->running) return;
    impl_->http.stop();
    if (impl_->thread.joinable()) impl_->thread.join();
    impl_->running = false;
}

std::uint16_t ImageServer::Port() const { return static_cast<std::uint16_t>(impl_->port); }

}  // namespace server
