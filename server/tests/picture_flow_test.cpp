// Profile pictures end to end: apps with a gateway each on one backend service and the image
// server over real HTTP on loopback. An upload charged by the service, another player's download
// into its picture cache, a moderator's rejection removing the file, and the image server refusing
// an upload for another player's id.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "backend/tests/GatewayRig.h"
#include "core/presentation/ImageManager.h"
#include "platform/ui/widgets/Image.h"
#include "server/BackendCallerIdentity.h"
#include "server/ImageServer.h"

namespace {

using gatewaytest::Player;
constexpr const char* kKey = "k3y-of_the-image-server-0123456789abcdefghi";

// A 300x240 picture of two halves, so the fitted square is told apart from a copy.
ui::TexturePtr Picture() {
    auto t = std::make_shared<ui::Texture>();
    t->width = 300;
    t->height = 240;
    t->rgba.resize(300 * 240 * 4);
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 300; ++x) {
            std::uint8_t* p = &t->rgba[(static_cast<std::size_t>(y) * 300 + x) * 4];
            p[0] = x < 150 ? 220 : 20, p[1] = 80, p[2] = x < 150 ? 20 : 220, p[3] = 255;
        }
    return t;
}

class PictureFlowTest : public gatewaytest::GatewayRig {
protected:
    std::string dir = ::testing::TempDir() + "/picture-flow-" + std::to_string(getpid());
    std::unique_ptr<server::BackendCallerIdentity> identity;
    std::unique_ptr<server::ImageServer> images;
    std::vector<std::unique_ptr<ImageManager>> caches;

    void SetUp() override {
        identity = std::make_unique<server::BackendCallerIdentity>(service->directory());
        images = std::make_unique<server::ImageServer>(
            server::ImageServerOptions{.apiKey = kKey, .directory = dir, .identity = identity.get()});
        std::string error;
        ASSERT_TRUE(images->Start(error)) << error;
        const std::string base = "http://127.0.0.1:" + std::to_string(images->Port());
        Admin().SetTitleData("ImageServerApi", base + "/api");
        Admin().SetTitleData("ImageServerDownload", base + "/pictures");
    }
    void TearDown() override {
        players.clear();
        images->Stop();
        std::filesystem::remove_all(dir);
    }
    Player& Named(const std::string& id, long long coins = 0) {
        const std::string pid = Admin().CreateAccount({.customId = id, .displayName = id + " name"});
        if (coins) Admin().AddCoins(pid, coins);
        Player& p = AddApp(id);
        p.app->device().uniqueIdentifier = id;
        MakeGateway(p);
        caches.push_back(std::make_unique<ImageManager>());
        p.gateway->MyImageManager = caches.back().get();
        p.gateway->api_key = kKey;
        EXPECT_TRUE(RunUntil([&] { return p.gateway->Ready; })) << id;
        Settle();
        return p;
    }
    template <class F>
    void On(Player& p, F f) {
        {
            engine::App::Scope s(*p.app);
            f(*p.gateway);
        }
        Settle();
    }
    // Steps the apps while real HTTP transfers run; bounded.
    bool Until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    bool FileOf(Player& p) { return std::filesystem::exists(dir + "/" + p.gateway->PlayFabID + ".jpg"); }
    long long Statistic(Player& p) {
        return service->store()
            .QueryInt("SELECT value FROM statistics WHERE player = ? AND name = ?",
                      {p.gateway->PlayFabID, std::string("ProfilePictureRequest")})
            .value_or(-1);
    }
};

TEST_F(PictureFlowTest, UploadedChargedDownloadedByAnotherModeratedAndGone) {
    Player& a = Named("a11ce", 1200);
    Player& b = Named("b0b");
    Player& m = Named("m0d");
    Admin().SetModerator(m.gateway->PlayFabID);
    int callbacks = 0;
    a.gateway->ProfilePictureCallback.Add([&] { ++callbacks; });

    ASSERT_EQ(a.gateway->GetPictureCost(), 0);
    On(a, [](PlayFabGateway& g) { g.UploadProfilePicture(Picture()); });
    ASSERT_TRUE(Until([&] { return FileOf(a) && a.Logged("Upload successful"); }));
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(a.gateway->GetPictureCost(), 1000);
    EXPECT_EQ(Admin().Balance(a.gateway->PlayFabID), 1200);
    EXPECT_EQ(Statistic(a), 1);
    EXPECT_EQ(a.messages.back(), std::make_pair(words.Translate("ProfilePictureRequest"), true));

    // The second change is charged by the service; then the coins are short and nothing changes.
    On(a, [](PlayFabGateway& g) { g.SetProfilePicture(Picture()); });
    EXPECT_EQ(Admin().Balance(a.gateway->PlayFabID), 200);
    EXPECT_EQ(a.gateway->Data.Coin, 200);
    On(a, [](PlayFabGateway& g) { g.SetProfilePicture(Picture()); });
    EXPECT_FALSE(a.messages.back().second);
    EXPECT_EQ(callbacks, 2);
    EXPECT_EQ(Admin().Balance(a.gateway->PlayFabID), 200);

    // Another player's client fetches the file into its cache: a fitted 200 x 200 JPEG.
    ImageManager& bCache = *caches[1];
    ui::Image* widget = nullptr;
    {
        engine::App::Scope s(*b.app);
        widget = engine::GameObject::Create("Picture")->AddComponent<ui::Image>();
    }
    On(b, [&](PlayFabGateway& g) { g.DownloadProfilePicture(a.gateway->PlayFabID, widget); });
    ASSERT_TRUE(Until([&] { return bCache.CachedImages.ContainsKey(a.gateway->PlayFabID); }));
    const ui::TexturePtr got = bCache.CachedImages[a.gateway->PlayFabID];
    ASSERT_TRUE(got && got->valid());
    EXPECT_EQ(got->width, 200);
    EXPECT_EQ(got->height, 200);
    EXPECT_GT(got->rgba[0], 150);                   // left half red
    EXPECT_GT(got->rgba[(199) * 4 + 2], 150);       // right half blue

    // Only a moderator decides; a rejection removes the file, and the next display shows none.
    On(b, [&](PlayFabGateway& g) { g.DecideProfilePicture(a.gateway->PlayFabID, "R"); });
    ASSERT_TRUE(Until([&] { return b.Logged("Delete failed"); }));
    EXPECT_TRUE(FileOf(a));
    EXPECT_EQ(Statistic(a), 1);
    On(m, [&](PlayFabGateway& g) { g.DecideProfilePicture(a.gateway->PlayFabID, "R"); });
    ASSERT_TRUE(Until([&] { return !FileOf(a) && m.Logged("Delete successful"); }));
    EXPECT_EQ(Statistic(a), 2);
    bCache.CachedImages.Clear();
    On(b, [&](PlayFabGateway& g) { g.DownloadProfilePicture(a.gateway->PlayFabID, widget); });
    ASSERT_TRUE(Until([&] { return bCache.NoImageCache.count(a.gateway->PlayFabID) == 1; }));

    // Deciding for nobody sends nothing.
    const int calls = m.Sent("ExecuteFunction");
    On(m, [](PlayFabGateway& g) { g.DecideProfilePicture("", "Y"); });
    EXPECT_EQ(m.Sent("ExecuteFunction"), calls);
}

TEST_F(PictureFlowTest, TheImageServerRefusesAnotherPlayersIdAndAWrongKey) {
    Player& a = Named("a11ce");
    Player& b = Named("b0b");
    // A client posing as b: its session says a, so the server refuses and b has no file.
    On(a, [&](PlayFabGateway& g) {
        const std::string own = g.PlayFabID;
        g.PlayFabID = b.gateway->PlayFabID;
        g.UploadToCDN(Picture());
        g.DeleteFromCDN(b.gateway->PlayFabID);
        g.PlayFabID = own;
    });
    ASSERT_TRUE(Until([&] { return a.Count("Upload failed", engine::LogType::Error) == 1 && a.Count("Delete failed", engine::LogType::Error) == 1; }));
    EXPECT_FALSE(FileOf(b));
    // The own upload with a wrong key is refused too.
    On(a, [](PlayFabGateway& g) {
        g.api_key = "x";
        g.UploadToCDN(Picture());
    });
    ASSERT_TRUE(Until([&] { return a.Count("Upload failed", engine::LogType::Error) == 2; }));
    EXPECT_FALSE(FileOf(a));
    // A picture-less upload sends nothing.
    On(a, [](PlayFabGateway& g) { g.UploadProfilePicture(nullptr); });
    EXPECT_TRUE(a.Logged("No texture to upload."));
}

}  // namespace
