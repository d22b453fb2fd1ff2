// Pictures without an image server: the price, and another player's picture read from that
// player's data into the picture cache.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"
#include "core/presentation/ImageManager.h"
#include "platform/ui/widgets/Image.h"

namespace gatewaytest {
namespace {

// The tests cover what a change of profile picture costs and how one player's picture reaches
// another player's ImageManager. Square builds a plain texture of a given size, and Named signs in
// a player and gives the gateway an ImageManager of its own. On makes a gateway call in the
// player's app scope, closes the scope and then settles, so uploads and downloads have finished
// when the checks run.
ui::TexturePtr Square(int side) {
    auto t = std::make_shared<ui::Texture>();
    t->width = t->height = side;
    t->rgba.assign(static_cast<std::size_t>(side) * side * 4, 200);
    return t;
}

class PicturesTest : public GatewayRig {
protected:
    Player& Named(const std::string& id, long long coins = 0) {
        const std::string pid = Admin().CreateAccount({.customId = id, .displayName = id + " name"});
        if (coins) Admin().AddCoins(pid, coins);
        Player& p = AddApp(id);
        p.app->device().uniqueIdentifier = id;
        MakeGateway(p);
        // The gateway receives a plain pointer, and `images` keeps the ownership.
        images.push_back(std::make_unique<ImageManager>());
        p.gateway->MyImageManager = images.back().get();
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
    // The order follows the calls of Named, so images[1] belongs to the second player of a test.
    // The managers are held by pointer, so their addresses stay valid when the vector grows.
    std::vector<std::unique_ptr<ImageManager>> images;
};

TEST_F(PicturesTest, ThePriceIsFreeOnceThenByMembership) {
    Player& p = Named("ann", 2000);
    EXPECT_EQ(p.gateway->GetPictureCost(), 0);
    // A failed change keeps the free one.
    {
        engine::App::Scope s(*p.app);
        // The forced error meets the first change only; the second one below goes through.
        backend::Client::For(*p.app).ForceNextError("ExecuteFunction", backend::ErrorCode::ServiceUnavailable);
    }
    On(p, [](PlayFabGateway& g) { g.SetProfilePicture(Square(200)); });
    EXPECT_EQ(p.gateway->GetPictureCost(), 0);
    // Starts at -1 so that a listener that never ran cannot be mistaken for a free change.
    int cost = -1;
    // The price is read inside the listener, so the free change may be marked as used only after
    // the listeners have run.
    p.gateway->ProfilePictureCallback.Add([&] { cost = p.gateway->GetPictureCost(); });
    On(p, [](PlayFabGateway& g) { g.SetProfilePicture(Square(200)); });
    EXPECT_EQ(cost, 0);  // the listener charges what this change cost
    EXPECT_EQ(p.gateway->GetPictureCost(), 1000);
    // Membership halves the price from 1000 to 500.
    p.gateway->VipExpiry = p.gateway->Now + std::chrono::hours(24);
    EXPECT_EQ(p.gateway->GetPictureCost(), 500);
}

TEST_F(PicturesTest, AnotherPlayersPictureComesFromItsDataWithoutAnImageServer) {
    Player& a = Named("ann");
    Player& b = Named("bob");
    // This player never sets a picture, which gives the case of an account with nothing to
    // download.
    Player& c = Named("cid");
    On(a, [](PlayFabGateway& g) { g.SetProfilePicture(Square(300)); });
    ui::Image* widget = nullptr;
    {
        engine::App::Scope s(*b.app);
        widget = engine::GameObject::Create("Picture")->AddComponent<ui::Image>();
    }
    On(b, [&](PlayFabGateway& g) {
        g.DownloadProfilePicture(a.gateway->PlayFabID, widget);
        g.DownloadProfilePicture(c.gateway->PlayFabID, widget);
    });
    ImageManager& cache = *images[1];
    // An ASSERT, because the next line dereferences the cached entry.
    ASSERT_TRUE(cache.CachedImages.ContainsKey(a.gateway->PlayFabID));
    EXPECT_EQ(cache.CachedImages[a.gateway->PlayFabID]->width, 200);  // fitted before the upload
    // A player without a picture is remembered separately from the cached images.
    EXPECT_EQ(cache.NoImageCache.count(c.gateway->PlayFabID), 1u);
    // At least one request for each of the two players; the check allows more.
    EXPECT_EQ(b.Sent("GetPlayerInfo") >= 2, true);
}

TEST_F(PicturesTest, APictureThatArrivesAfterItsWidgetIsGoneIsStillCached) {
    Player& a = Named("ann");
    Player& b = Named("bob");
    On(a, [](PlayFabGateway& g) { g.SetProfilePicture(Square(120)); });
    {
        engine::App::Scope s(*b.app);
        auto* go = engine::GameObject::Create("Picture");
        b.gateway->DownloadProfilePicture(a.gateway->PlayFabID, go->AddComponent<ui::Image>());
        // The widget is destroyed before Settle lets the answer arrive, so the download has to
        // finish without touching it.
        engine::GameObject::DestroyImmediate(go);
    }
    Settle();
    ImageManager& cache = *images[1];
    ASSERT_TRUE(cache.CachedImages.ContainsKey(a.gateway->PlayFabID));
    // The 300 picture above was reduced to 200, while one of 120 already fits and keeps its size.
    EXPECT_EQ(cache.CachedImages[a.gateway->PlayFabID]->width, 120);
    // The next display is served from the cache: nothing more is asked of the service.
    const int asked = b.Sent("GetPlayerInfo");
    {
        engine::App::Scope s(*b.app);
        auto* again = engine::GameObject::Create("Again")->AddComponent<ui::Image>();
        cache.UpdateProfilePic(again, a.gateway->PlayFabID);
        // Checked before anything settles: a cached picture is on the widget as soon as
        // UpdateProfilePic returns.
        EXPECT_NE(again->texture, nullptr);
    }
    Settle();
    EXPECT_EQ(b.Sent("GetPlayerInfo"), asked);
}

}  // namespace
}  // namespace gatewaytest
