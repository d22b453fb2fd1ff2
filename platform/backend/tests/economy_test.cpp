// Coins, catalogue, purchases and the inventory.
#include "platform/backend/DefaultCatalog.h"
#include "platform/backend/SqliteStore.h"
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

// Checks that coins and items change together or not at all. SetUp gives player 0 a balance of
// 5000 and leaves player 1 with none, then adds two priced items, a bundle of both and a message
// with no price. The tests spend, buy and consume through client requests, with grants made
// through Admin, and after refusals they read balance and inventory again to show that nothing
// moved.
class EconomyTest : public BackendFixture {
protected:
    void SetUp() override {
        ids = Players(2);
        Admin().PutCatalogItem({.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 2000});
        Admin().PutCatalogItem({.itemId = "BackGround2", .itemClass = "BackGround", .displayName = "Green", .price = 4000});
        // The bundle has its own price, 3000, which is not the sum of its contents, 2000 + 4000.
        Admin().PutCatalogItem({.itemId = "Sale1", .itemClass = "Bundle", .displayName = "Sale", .price = 3000,
                                .bundle = {"CardBack3", "BackGround2"}});
        // No price is set, so this item can be granted but not bought. It carries two uses.
        Admin().PutCatalogItem({.itemId = "Message1", .itemClass = "Message", .displayName = "Hello", .uses = 2});
        Admin().AddCoins(ids[0], 5000);
    }
    Json Inventory(std::size_t i) { return Ok(i, "GetUserInventory")["Inventory"]; }
    // Only builds the request body. The price is what the client claims, which lets a test send a
    // wrong one.
    Json Buy(const std::string& item, long long price) {
        return Json{{"ItemId", item}, {"Price", price}, {"VirtualCurrency", "CN"}, {"CatalogVersion", "ShopItems"}};
    }
    std::vector<std::string> ids;
};

TEST_F(EconomyTest, AClientSpendsItsOwnCoinsButNeverAddsAny) {
    EXPECT_EQ(Ok(0, "SubtractUserVirtualCurrency", {{"VirtualCurrency", "CN"}, {"Amount", 40}})["Balance"], 4960);
    // One coin more than the 4960 left is refused in full.
    Fail(0, "SubtractUserVirtualCurrency", {{"VirtualCurrency", "CN"}, {"Amount", 4961}}, Code::InsufficientFunds);
    // A negative amount would turn the subtraction into a gain.
    Fail(0, "SubtractUserVirtualCurrency", {{"VirtualCurrency", "CN"}, {"Amount", -100}}, Code::InvalidParams);
    Fail(0, "AddUserVirtualCurrency", {{"VirtualCurrency", "CN"}, {"Amount", 100}}, Code::NotAllowed);
    EXPECT_EQ(Coins(0), 4960);
    EXPECT_EQ(Coins(1), 0);
}

TEST_F(EconomyTest, PurchasesAreAtTheCataloguePriceOnly) {
    // The claimed price must match exactly: one that is too low and one that is a single coin too
    // high both fail.
    Fail(0, "PurchaseItem", Buy("CardBack3", 1), Code::WrongPrice);
    Fail(0, "PurchaseItem", Buy("CardBack3", 2001), Code::WrongPrice);
    // An item without a price answers like one that does not exist, even when the client offers 0.
    Fail(0, "PurchaseItem", Buy("Message1", 0), Code::ItemNotFound);
    Fail(0, "PurchaseItem", Buy("CardBack99", 10), Code::ItemNotFound);
    Fail(1, "PurchaseItem", Buy("CardBack3", 2000), Code::InsufficientFunds);
    EXPECT_EQ(Coins(0), 5000);
    EXPECT_TRUE(Inventory(0).empty());
    EXPECT_TRUE(Inventory(1).empty());

    Json bought = Ok(0, "PurchaseItem", Buy("CardBack3", 2000));
    ASSERT_EQ(bought["Items"].size(), 1u);
    EXPECT_EQ(bought["Items"][0]["ItemId"], "CardBack3");
    EXPECT_EQ(bought["Items"][0]["ItemClass"], "CardBack");
    EXPECT_EQ(bought["Balance"], 3000);
    // The 3000 coins left pay for the bundle exactly, and the answer lists its two contents in
    // bundle order.
    Json bundle = Ok(0, "PurchaseItem", Buy("Sale1", 3000));
    ASSERT_EQ(bundle["Items"].size(), 2u);
    EXPECT_EQ(bundle["Items"][1]["ItemId"], "BackGround2");
    EXPECT_EQ(Coins(0), 0);
    // One item from the first purchase and two from the bundle make three, so owning CardBack3
    // already does not block or merge a second copy.
    EXPECT_EQ(Inventory(0).size(), 3u);

    Json catalog = Ok(1, "GetCatalogItems", {{"CatalogVersion", "ShopItems"}})["Catalog"];
    // The store's catalogue a new service starts with, and the items added here.
    ASSERT_EQ(catalog.size(), backend::DefaultCatalog::Items().size() + 2);
    // The checks in the loop run only for items that are found, so this flag makes a missing Sale1
    // fail the test.
    bool sawBundle = false;
    for (const auto& i : catalog) {
        if (i["ItemId"] == "CardFront11") {
            EXPECT_EQ(i["VirtualCurrencyPrices"]["CN"], 60000);
        }
        if (i["ItemId"] == "CoinPack2") {
            EXPECT_EQ(i["Coins"], 15000);
        }
        if (i["ItemId"] == "VIP1") {
            // An item that is not sold for coins has an empty price list, not a price of 0.
            EXPECT_TRUE(i["VirtualCurrencyPrices"].empty());
        }
        if (i["ItemId"] == "Sale1") {
            sawBundle = true;
            EXPECT_EQ(i["Bundle"]["BundledItems"], (Json{"CardBack3", "BackGround2"}));
            EXPECT_EQ(i["VirtualCurrencyPrices"]["CN"], 3000);
        }
    }
    EXPECT_TRUE(sawBundle);
}

TEST_F(EconomyTest, AFailureBetweenChargeAndGrantLeavesNeither) {
    // The failure hits the first inventory insert of the bundle, and the charge must be undone
    // with it.
    FailNextStatementContaining(service->store(), "INSERT INTO inventory");
    Fail(0, "PurchaseItem", Buy("Sale1", 3000), Code::InternalError);
    EXPECT_EQ(Coins(0), 5000);
    EXPECT_TRUE(Inventory(0).empty());
    // The same purchase goes through afterwards, once.
    Ok(0, "PurchaseItem", Buy("Sale1", 3000));
    EXPECT_EQ(Coins(0), 2000);
    EXPECT_EQ(Inventory(0).size(), 2u);
}

TEST_F(EconomyTest, ConsumingUsesUpAnItemOfTheOwnInventoryOnly) {
    // GrantItem returns the id of this one copy, which is what ConsumeItem expects in place of the
    // catalogue id.
    std::string item = Admin().GrantItem(ids[0], "Message1");
    // Another player's item is reported as not found.
    Fail(1, "ConsumeItem", {{"ItemInstanceId", item}, {"ConsumeCount", 1}}, Code::ItemNotFound);
    EXPECT_EQ(Ok(0, "ConsumeItem", {{"ItemInstanceId", item}, {"ConsumeCount", 1}})["RemainingUses"], 1);
    // One use is left, so asking for two is refused and takes none; the next call can still use
    // the last one.
    Fail(0, "ConsumeItem", {{"ItemInstanceId", item}, {"ConsumeCount", 2}}, Code::InvalidParams);
    // At zero uses the item leaves the inventory, and its id is then unknown.
    EXPECT_EQ(Ok(0, "ConsumeItem", {{"ItemInstanceId", item}, {"ConsumeCount", 1}})["RemainingUses"], 0);
    EXPECT_TRUE(Inventory(0).empty());
    Fail(0, "ConsumeItem", {{"ItemInstanceId", item}, {"ConsumeCount", 1}}, Code::ItemNotFound);
    std::string back = Admin().GrantItem(ids[0], "CardBack3");
    // CardBack3 was added without a use count, so there is nothing to consume.
    Fail(0, "ConsumeItem", {{"ItemInstanceId", back}, {"ConsumeCount", 1}}, Code::InvalidParams);
}

}  // namespace
}  // namespace backendtest
