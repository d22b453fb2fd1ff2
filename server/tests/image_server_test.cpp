// The image server over real HTTP on loopback, driven by the app's own web client.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>
#include <unistd.h>

#include "platform/engine/Engine.h"
#include "platform/web/WebRequest.h"
#include "server/ImageServer.h"

namespace {

constexpr const char* kKey = "k3y-of_the-image-server-0123456789abcdefghi";
constexpr const char* kAlice = "a11ce";
constexpr const char* kBob = "b0b";

// Sessions by token.
struct Sessions : server::CallerIdentity {
    std::map<std::string, Caller> live = {{"alice-token", {kAlice, false}},
                                          {"bob-token", {kBob, false}},
                                          {"mod-token", {"0d", true}}};
    std::optional<Caller> Identify(const std::string& token) override {
        auto it = live.find(token);
        if (it == live.end()) return std::nullopt;
        return it->second;
    }
};

std::vector<std::uint8_t> Jpeg(std::uint8_t fill, std::size_t size = 64) {
    std::vector<std::uint8_t> b(size, fill);
    b[0] = 0xFF, b[1] = 0xD8, b[2] = 0xFF, b[size - 2] = 0xFF, b[size - 1] = 0xD9;
    return b;
}

class ImageServerTest : public ::testing::Test {
protected:
    std::string dir = ::testing::TempDir() + "/image-server-" + std::to_string(getpid());
    Sessions sessions;
    std::unique_ptr<server::ImageServer> images;
    engine::App app{{.name = "pictures", .echoLog = false}};
    engine::App::Scope scope{app};

    void SetUp() override {
        ASSERT_TRUE(server::ImageServer::WellFormedKey(kKey));
        images = std::make_unique<server::ImageServer>(
            server::ImageServerOptions{.apiKey = kKey, .directory = dir, .maxPictureBytes = 4096, .identity = &sessions});
        std::string error;
        ASSERT_TRUE(images->Start(error)) << error;
    }
    void TearDown() override {
        images->Stop();
        std::filesystem::remove_all(dir);
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(images->Port()); }

    // Sends and steps the app until the answer is in; the HTTP status.
    long Fetch(const std::shared_ptr<web::WebRequest>& r) {
        r->timeout = 5;
        r->SendWebRequest();
        for (int i = 0; i < 5000 && !r->isDone(); ++i) {
            app.tick(1.0f / 60);
            if (!r->isDone()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_TRUE(r->isDone());
        return r->responseCode();
    }
    long Upload(const std::string& fileName, std::vector<std::uint8_t> bytes, const std::string& token,
                const std::string& key = kKey) {
        web::MultipartForm form;
        form.AddBinaryData("file", std::move(bytes), fileName, "image/jpeg");
        auto r = web::WebRequest::Post(Base() + "/api/upload/", form);
        if (!key.empty()) r->SetRequestHeader("X-API-KEY", key);
        if (!token.empty()) r->SetRequestHeader("X-Session-Token", token);
        return Fetch(r);
    }
    long Delete(const std::string& id, const std::string& token, const std::string& key = kKey) {
        auto r = web::WebRequest::Post(Base() + "/api/delete/", std::vector<std::uint8_t>(id.begin(), id.end()));
        r->SetRequestHeader("Content-Type", "text/plain");
        if (!key.empty()) r->SetRequestHeader("X-API-KEY", key);
        if (!token.empty()) r->SetRequestHeader("X-Session-Token", token);
        return Fetch(r);
    }
    std::pair<long, std::vector<std::uint8_t>> Download(const std::string& id) {
        auto r = web::WebRequest::Get(Base() + "/pictures/" + id + ".jpg");
        long code = Fetch(r);
        return {code, r->data()};
    }
};

TEST_F(ImageServerTest, AnUploadedPictureIsServedToOthersUntilItsOwnerDeletesIt) {
    EXPECT_EQ(Download(kAlice).first, 404);
    EXPECT_EQ(Upload(std::string(kAlice) + ".jpg", Jpeg(1), "alice-token"), 200);
    auto [code, bytes] = Download(kAlice);
    EXPECT_EQ(code, 200);
    EXPECT_EQ(bytes, Jpeg(1));
    // A new upload replaces the file.
    EXPECT_EQ(Upload(std::string(kAlice) + ".jpg", Jpeg(2), "alice-token"), 200);
    EXPECT_EQ(Download(kAlice).second, Jpeg(2));
    EXPECT_EQ(Delete(kAlice, "alice-token"), 200);
    EXPECT_EQ(Download(kAlice).first, 404);
    EXPECT_EQ(Delete(kAlice, "alice-token"), 404);
}

TEST_F(ImageServerTest, RefusesWritesForAnotherPlayerOrWithoutKeyAndSession) {
    ASSERT_EQ(Upload(std::string(kBob) + ".jpg", Jpeg(7), "bob-token"), 200);
    const std::string bob = std::string(kBob) + ".jpg";
    struct Case {
        const char* what;
        std::function<long()> call;
        long status;
    };
    const std::vector<Case> cases = {
        {"upload without the key", [&] { return Upload(bob, Jpeg(3), "bob-token", ""); }, 401},
        {"upload with a wrong key", [&] { return Upload(bob, Jpeg(3), "bob-token", std::string(kKey).replace(0, 1, "x")); }, 401},
        {"upload without a session", [&] { return Upload(bob, Jpeg(3), ""); }, 401},
        {"upload with a dead session", [&] { return Upload(bob, Jpeg(3), "old-token"); }, 401},
        {"upload over another player's picture", [&] { return Upload(bob, Jpeg(3), "alice-token"); }, 403},
        {"a moderator uploading for another", [&] { return Upload(bob, Jpeg(3), "mod-token"); }, 403},
        {"a file name that is no id", [&] { return Upload("../b0b.jpg", Jpeg(3), "bob-token"); }, 400},
        {"a file that is no picture", [&] { return Upload(bob, std::vector<std::uint8_t>(64, 'x'), "bob-token"); }, 400},
        {"a picture over the bound", [&] { return Upload(bob, Jpeg(3, 5000), "bob-token"); }, 413},
        {"delete of another player's picture", [&] { return Delete(kBob, "alice-token"); }, 403},
        {"delete without the key", [&] { return Delete(kBob, "bob-token", ""); }, 401},
        {"delete of a path", [&] { return Delete("../b0b", "bob-token"); }, 400},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(), c.status) << c.what;
    EXPECT_EQ(Download(kBob).second, Jpeg(7)) << "a refused write changed the stored picture";
    // A moderator removes a rejected picture.
    EXPECT_EQ(Delete(kBob, "mod-token"), 200);
    EXPECT_EQ(Download(kBob).first, 404);
    // Only id-shaped names are ever looked up.
    EXPECT_EQ(Download("..%2F..%2Fetc%2Fpasswd").first, 404);
}

TEST_F(ImageServerTest, WithoutAKeyOrSessionsNothingCanBeWritten) {
    images->Stop();
    images = std::make_unique<server::ImageServer>(server::ImageServerOptions{.directory = dir, .identity = &sessions});
    std::string error;
    ASSERT_TRUE(images->Start(error)) << error;
    EXPECT_EQ(Upload(std::string(kAlice) + ".jpg", Jpeg(1), "alice-token"), 503);
    EXPECT_FALSE(server::ImageServer(server::ImageServerOptions{.apiKey = "short", .directory = dir}).Start(error));
}

}  // namespace
