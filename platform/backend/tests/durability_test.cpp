// A service reopened on its file keeps what it stored.
#include <unistd.h>

#include <filesystem>

#include "platform/backend/SqliteStore.h"
#include "platform/backend/tests/BackendFixture.h"

namespace backendtest {
namespace {

// Runs the service on a real database file, replaces it with a new service on the same path, and
// checks that the state is still there. The client apps live through the change and keep their
// session tickets, so later requests also test the stored sessions. The schema test at the end
// needs no file and works on an in-memory store.
class DurabilityTest : public BackendFixture {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's files.
        dir = std::filesystem::temp_directory_path() / ("backend-durability-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        path = (dir / "backend.db").string();
        service = std::make_unique<backend::Service>(TestOptions(path));
    }
    void TearDown() override {
        // The apps go before the service they are attached to, and the service closes its file
        // before the directory is removed.
        apps.clear();
        service.reset();
        std::filesystem::remove_all(dir);
    }
    void Reopen() {
        // Without this reset the new service would be built while the old one still had the file
        // open, since assignment destroys the old object last.
        service.reset();
        service = std::make_unique<backend::Service>(TestOptions(path));
        // The new service knows none of the running apps until they are attached again.
        for (auto& a : apps) service->Attach(*a);
    }
    std::filesystem::path dir;
    std::string path;
};

TEST_F(DurabilityTest, AccountsBalancesTagsAndSessionsSurviveAReopen) {
    auto ids = Players(2);
    std::string token = C(0).SessionTicket();
    Ok(0, "ExecuteFunction", {{"FunctionName", "ClaimWelcomeBonus"}});
    Ok(0, "ExecuteFunction", {{"FunctionName", "SendFriendRequest"}, {"FunctionParameter", {{"FriendPlayFabId", ids[1]}}}});
    Ok(1, "ExecuteFunction", {{"FunctionName", "AcceptFriendRequest"}, {"FunctionParameter", {{"FriendPlayFabId", ids[0]}}}});
    Ok(0, "SetFriendTags", {{"FriendPlayFabId", ids[1]}, {"Tags", {"confirmed", "pin"}}});
    Ok(1, "UpdateUserData", {{"Data", {{"Biography", "hello"}}}, {"Permission", "Public"}});
    Admin().CreateAccount({.email = "mail@x.org", .password = "secret1"});
    service->AdvanceClock(3600);

    Reopen();
    EXPECT_EQ(service->Now(), kStart + 3600);  // the moved clock too
    EXPECT_EQ(C(0).SessionTicket(), token);
    EXPECT_EQ(Coins(0), 2000);  // the old session still works
    // The same guest id leads back to the same account and does not create a second one.
    EXPECT_EQ(Guest(1, "g1"), ids[1]);
    Json friends = Ok(0, "GetFriendsList")["Friends"];
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]["Tags"], (Json{"confirmed", "pin"}));
    EXPECT_EQ(friends[0]["TitleDisplayName"], "Player1");
    EXPECT_EQ(UserData(0, ids[1])["Biography"]["Value"], "hello");
    Ok(1, "LoginWithEmail", {{"Email", "mail@x.org"}, {"Password", "secret1"}});
    // The claim itself is remembered: a second one succeeds but grants nothing.
    EXPECT_EQ(Ok(0, "ExecuteFunction", {{"FunctionName", "ClaimWelcomeBonus"}})["FunctionResult"]["Granted"], false);

    int version = 0;
    service->Locked([&](backend::ServiceCore& core) { version = core.SchemaVersion(); });
    EXPECT_EQ(version, backend::ServiceCore::kSchemaVersion);
    EXPECT_EQ(service->store().QueryText("PRAGMA journal_mode").value_or(""), "wal");
}

TEST_F(DurabilityTest, AnInterruptedPurchaseLeavesNeitherChargeNorGrantAfterAReopen) {
    auto ids = Players(1);
    Admin().PutCatalogItem({.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 2000});
    Admin().AddCoins(ids[0], 3000);
    // The failure is set for the inventory insert, so the purchase breaks at the grant.
    dynamic_cast<backend::SqliteStore&>(service->store()).FailNextStatementContaining("INSERT INTO inventory");
    Fail(0, "PurchaseItem", {{"ItemId", "CardBack3"}, {"Price", 2000}, {"VirtualCurrency", "CN"}}, Code::InternalError);
    Reopen();
    // A charge that outlived the failed grant would show here as 3000 - 2000 = 1000.
    EXPECT_EQ(Coins(0), 3000);
    EXPECT_TRUE(Ok(0, "GetUserInventory")["Inventory"].empty());
}

TEST(SchemaTest, ANewerDatabaseIsRefused) {
    backend::SqliteStore store(":memory:");
    backend::ServiceCore core(store);
    // The first core has already created the schema, so there is a version row to raise. The
    // second core must share this store, because an in-memory database ends with its connection.
    store.Execute("UPDATE schema_version SET version = 99");
    EXPECT_THROW(backend::ServiceCore again(store), backend::StoreError);
}

}  // namespace
}  // namespace backendtest
