// The wallet on the local service: purchases, a bundle, a coin pack, VIP bought and cancelled
// with the balance read back each time, the coin delta, and the VIP prices and refund.
#include <gtest/gtest.h>

#include "backend/tests/GatewayRig.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "platform/backend/CatalogItem.h"
#include "platform/backend/Client.h"

namespace gatewaytest {
namespace {

class WalletTest : public GatewayRig {
protected:
    static std::string Delta(Player& p) {
        engine::App::Scope s(*p.app);
        if (!p.app->prefs().HasKey(Keys::Coin)) return "<none>";
        return AES::DecryptString(p.app->prefs().GetString(Keys::Coin));
    }
    long long Balance(Player& p) { return Admin().Balance(p.gateway->PlayFabID); }
    // Sign-in, then a known balance on the service and in the gateway.
    Player& Funded(const std::string& name, std::int64_t coins) {
        Player& p = SignedIn(name, name + "-id");
        Admin().AddCoins(p.gateway->PlayFabID, coins - Admin().Balance(p.gateway->PlayFabID));
        engine::App::Scope s(*p.app);
        p.gateway->GetPlayerInfo(p.gateway->PlayFabID);
        Settle();
        return p;
    }
};

TEST_F(WalletTest, PurchasesBundleCoinPackAndVip) {
    backend::CatalogItem bundle;
    bundle.itemId = "Bundle1";
    bundle.itemClass = "Bundle";
    bundle.displayName = "Bundle1";
    bundle.price = 9000;
    bundle.bundle = {"CardBack2", "BackGround3"};
    Admin().PutCatalogItem(bundle);
    Player& p = Funded("buyer", 200000);
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    std::vector<std::pair<std::string, int>> bought;
    g.PurchaseItemCallback.Add([&](const std::string& item, int price) { bought.emplace_back(item, price); });

    const std::size_t items = g.Items.size();
    g.PurchaseItemWithCoin("CardBack7", 5000, "ShopItems");
    Settle();
    ASSERT_EQ(bought.size(), 1u);
    EXPECT_EQ(Balance(p), 195000);
    EXPECT_EQ(g.Data.Coin, 195000);
    EXPECT_EQ(g.Items.size(), items + 1);

    std::vector<std::string> parts;
    int bundlePrice = 0;
    int calls = 0;
    auto record = [&](const std::vector<std::string>& ids, int price) {
        parts = ids;
        bundlePrice = price;
        ++calls;
    };
    g.GetBundleItems("Bundle1", record, "ShopItems");
    g.GetBundleItems("CardBack7", record, "ShopItems");  // not a bundle
    g.GetBundleItems("Nothing", record, "ShopItems");
    Settle();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(parts, (std::vector<std::string>{"CardBack2", "BackGround3"}));
    g.PurchaseItemWithCoin("Bundle1", bundlePrice, "ShopItems");
    Settle();
    EXPECT_EQ(Balance(p), 186000);
    EXPECT_EQ(g.Items.size(), items + 3);

    g.PurchaseItemWithCoin("CardBack3", 1, "ShopItems");  // not the catalogue's price
    Settle();
    EXPECT_EQ(bought.size(), 2u);
    EXPECT_EQ(Balance(p), 186000);

    const std::string pack = Admin().GrantItem(g.PlayFabID, "CoinPack2");
    std::vector<int> packs;
    g.ConsumeCoinpackCallback.Add([&](int coins) { packs.push_back(coins); });
    g.ConsumeCoinpack(pack, 999999);  // the service pays the pack's own coins
    Settle();
    EXPECT_EQ(packs, std::vector<int>{15000});
    EXPECT_EQ(Balance(p), 201000);
    EXPECT_EQ(g.Data.Coin, 201000);

    const int price = g.GetVipCost(1);
    g.PurchaseVIP(1, price);
    Settle();
    EXPECT_TRUE(g.VipStatus());
    EXPECT_EQ(g.VipIndex, 1);
    EXPECT_EQ(Balance(p), 201000 - price);
    EXPECT_EQ(g.Data.Coin, 201000 - price);
    EXPECT_EQ(bought.back(), std::make_pair(std::string("VIP1"), price));
    EXPECT_EQ(g.TimeLeft(), 29);

    const int refund = g.VipRefundCoin();
    g.RevokeVIP(refund);
    Settle();
    EXPECT_FALSE(g.VipStatus());
    // The service computes the refund on its own clock; the one shown is within a rounding step.
    EXPECT_NEAR(static_cast<double>(Balance(p)), 201000.0 - price + refund, 10.0);
    EXPECT_GT(Balance(p), 201000 - price);
    EXPECT_EQ(g.Data.Coin, Balance(p));
}

// The coin delta holds only refused spends; a spend the service refuses for good is dropped.
TEST_F(WalletTest, CoinDeltaWithTheRefusalForced) {
    Player& p = Funded("spender", 1000);
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    auto& client = backend::Client::For(*p.app);

    g.AddCoin(0);
    Settle();
    EXPECT_EQ(p.Sent("SubtractUserVirtualCurrency"), 0) << "nothing to send";

    client.ForceNextError("SubtractUserVirtualCurrency", Code::ServiceUnavailable);
    g.AddCoin(-40);
    Settle();
    EXPECT_EQ(Delta(p), "-40");
    EXPECT_EQ(g.Data.Coin, 960);
    EXPECT_EQ(Balance(p), 1000);
    g.AddCoin(-60);  // sends the stored spend with its own
    Settle();
    EXPECT_EQ(Delta(p), "<none>");
    EXPECT_EQ(Balance(p), 900);
    EXPECT_EQ(g.Data.Coin, 900);

    client.ForceNextError("SubtractUserVirtualCurrency", Code::ServiceUnavailable);
    g.AddCoin(-40);
    Settle();
    g.AddCoin(40);  // cancels the stored spend without a request
    Settle();
    EXPECT_EQ(Delta(p), "<none>");
    EXPECT_EQ(p.Sent("AddUserVirtualCurrency"), 0);

    client.ForceNextError("SubtractUserVirtualCurrency", Code::ServiceUnavailable);
    g.AddCoin(-50);
    Settle();
    g.AddCoin(0);  // the stored spend alone
    Settle();
    EXPECT_EQ(Delta(p), "<none>");
    EXPECT_EQ(Balance(p), 850);

    g.AddCoin(-5000);  // more than the player has: refused for good, not kept
    Settle();
    EXPECT_EQ(Delta(p), "<none>");
    EXPECT_EQ(g.Data.Coin, 850);
    EXPECT_TRUE(p.Logged("is dropped"));
    g.AddCoin(-10);
    Settle();
    EXPECT_EQ(Balance(p), 840);

    p.app->prefs().SetString(Keys::Coin, "not a cipher");
    const int sent = p.Sent("SubtractUserVirtualCurrency");
    g.AddCoin(0);
    Settle();
    EXPECT_EQ(Delta(p), "<none>");
    EXPECT_EQ(p.Sent("SubtractUserVirtualCurrency"), sent);
}

TEST_F(WalletTest, VipPricesRefundAndLocation) {
    Player& p = SignedIn("prices", "prices-id");
    PlayFabGateway& g = *p.gateway;
    engine::App::Scope s(*p.app);
    g.NewVipBuyer = true;
    g.ContentData.emplace();
    (*g.ContentData)["SaleRoyalFirstTime"] = "3000,9000,30000,60000";
    EXPECT_EQ(g.GetVipCost(1), 9000);
    g.NewVipBuyer = false;
    EXPECT_EQ(g.GetVipCost(1), g.VipCost[1]);
    // Lists that are too short fall back to the built-in prices.
    (*g.ContentData)["SaleRoyal"] = "100,200";
    g.VipCost = {1, 2};
    EXPECT_EQ(g.GetVipCost(3), 120000);
    EXPECT_EQ(g.GetVipCost(7), 0);

    g.ContentData->clear();
    g.VipCost = {5000, 18000, 60000, 120000};
    struct Case {
        double daysLeft;
        int refund;
    } cases[] = {{15, 4510}, {40, 9000}};
    g.VipIndex = 1;
    for (const auto& c : cases) {
        g.VipExpiry = g.Now + std::chrono::duration_cast<PlayFabGateway::Clock::duration>(
                                  std::chrono::duration<double, std::ratio<86400>>(c.daysLeft));
        EXPECT_EQ(g.VipRefundCoin(), c.refund) << c.daysLeft;
    }
    g.VipIndex = 9;
    EXPECT_GT(g.VipRefundCoin(), 0) << "a level out of range uses a known price";
    g.VipExpiry = g.Now + std::chrono::hours(71);
    EXPECT_EQ(g.TimeLeft(), 2);

    Json profile{{"InfoResultPayload", {{"UserData", {{"VipExpiry", {{"Value", "2020-01-01T00:00:00Z"}}}}}}}};
    EXPECT_FALSE(g.IsPlayerVIP(profile));
    g.Locations = {{"DE"}, {"IR"}};
    EXPECT_TRUE(g.IsLoginFromIR());
    g.Locations = {{"DE"}};
    EXPECT_FALSE(g.IsLoginFromIR());
}

}  // namespace
}  // namespace gatewaytest
