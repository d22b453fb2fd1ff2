// The store choice, requests that collide on a shared database, and several service processes
// (here: several cores, each with its own session) on one database: a PostgreSQL database, or
// on the embedded store one SQLite file.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <thread>

#include <unistd.h>

#include "platform/backend/Admin.h"
#include "platform/backend/OpenStore.h"
#include "platform/backend/PostgresStore.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/SqliteStore.h"
#include "platform/backend/tests/BackendFixture.h"
#include "platform/backend/tests/TestDatabase.h"

namespace backendtest {
namespace {

using backend::ServiceCore;
using backend::Store;
using backend::StoreError;

TEST(OpenStoreTest, TheSettingChoosesTheStore) {
    EXPECT_NE(dynamic_cast<backend::SqliteStore*>(backend::OpenStore(":memory:").get()), nullptr);
    for (const char* setting : {"backend.db", "/tmp/x/postgresql.db", "postgresql.db"})
        EXPECT_FALSE(backend::IsPostgresSetting(setting)) << setting;
    for (const char* setting : {"postgresql://host/db", "postgres:///db?host=/run/x"})
        EXPECT_TRUE(backend::IsPostgresSetting(setting)) << setting;
    // A database that cannot be reached is a clear error, not a SQLite file named like a URI.
    EXPECT_THROW(backend::OpenStore("postgresql:///nodb?host=/nonexistent/folder"), StoreError);
    EXPECT_FALSE(std::filesystem::exists("postgresql:"));
}

TEST(OpenStoreTest, PasswordsAreFoundAndKeptOutOfWhatIsShown) {
    struct Case {
        const char* setting;
        bool holdsPassword;
        const char* shown;
    } cases[] = {
        {"postgresql://cardtable:s3cr%40t@db.local:5432/cards", true, "postgresql://cardtable:***@db.local:5432/cards"},
        {"postgres://u:p@h/d?sslmode=require&password=q", true, "postgres://u:***@h/d?sslmode=require&password=***"},
        {"postgresql:///cards?host=/run/postgresql&password=x&user=u", true,
         "postgresql:///cards?host=/run/postgresql&password=***&user=u"},
        {"postgresql://cardtable@db.local/cards", false, "postgresql://cardtable@db.local/cards"},
        {"postgresql://db.local:5432/cards?user=a:b", false, "postgresql://db.local:5432/cards?user=a:b"},
        {"/var/lib/cardtable/backend:1@x.db", false, "/var/lib/cardtable/backend:1@x.db"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(backend::SettingHoldsPassword(c.setting), c.holdsPassword) << c.setting;
        EXPECT_EQ(backend::RedactedSetting(c.setting), c.shown);
    }
}

TEST(OpenStoreTest, TheContractTestsRunOnTheStoreTheirRunChose) {
    auto service = std::make_unique<backend::Service>(TestOptions());
    const bool onPostgres = dynamic_cast<backend::PostgresStore*>(&service->store()) != nullptr;
    EXPECT_EQ(onPostgres, OnPostgres());
}

// Gives every Commit a conflict until `conflicts` ran out, as a shared database does to the
// later of two colliding transactions (after undoing its work).
class CollidingStore final : public Store {
public:
    CollidingStore(std::unique_ptr<Store> inner, int conflicts) : inner_(std::move(inner)), conflicts_(conflicts) {}
    std::vector<backend::StoreRow> Query(const char* sql, const std::vector<backend::StoreValue>& p) override {
        return inner_->Query(sql, p);
    }
    std::int64_t Execute(const char* sql, const std::vector<backend::StoreValue>& p) override {
        return inner_->Execute(sql, p);
    }
    void Begin() override { inner_->Begin(); }
    void Commit() override {
        if (armed && conflicts_ > 0) {
            --conflicts_;
            ++collided;
            inner_->Rollback();
            throw backend::StoreConflict("could not serialize access (forced)");
        }
        inner_->Commit();
    }
    void Rollback() override { inner_->Rollback(); }
    bool InTransaction() const override { return inner_->InTransaction(); }
    bool armed = false;
    int collided = 0;

private:
    std::unique_ptr<Store> inner_;
    int conflicts_;
};

Json Request(ServiceCore& core, const std::string& op, Json body, const std::string& token = {}) {
    return core.Handle({{"Id", 1}, {"Op", op}, {"Token", token}, {"Body", std::move(body)}});
}

TEST(ConflictTest, ARequestThatCollidedRunsAgainAndIsStoredOnce) {
    for (int conflicts : {1, 5}) {
        SCOPED_TRACE(conflicts);
        CollidingStore store(backend::OpenStore(TestDatabase()), conflicts);
        ServiceCore core(store, TestOptions());
        store.armed = true;
        Json reply = Request(core, "LoginWithCustomId", {{"CustomId", "dev"}, {"CreateAccount", true}});
        ASSERT_TRUE(reply.contains("Result")) << reply.dump();
        EXPECT_TRUE(reply["Result"]["NewlyCreated"].get<bool>());
        EXPECT_EQ(store.collided, conflicts);
        EXPECT_EQ(store.QueryInt("SELECT COUNT(*) FROM accounts"), 1);
    }
}

TEST(ConflictTest, ARequestThatKeepsCollidingFailsAndStoresNothing) {
    CollidingStore store(backend::OpenStore(TestDatabase()), 1000);
    ServiceCore core(store, TestOptions());
    store.armed = true;
    Json reply = Request(core, "LoginWithCustomId", {{"CustomId", "dev"}, {"CreateAccount", true}});
    ASSERT_TRUE(reply.contains("Error")) << reply.dump();
    EXPECT_EQ(reply["Error"]["Code"], Code::InternalError);
    EXPECT_LT(store.collided, 1000) << "gives up after a bounded number of runs";
    EXPECT_EQ(store.QueryInt("SELECT COUNT(*) FROM accounts"), 0);
}

// An operator's changes collide like requests do: each runs again and is stored once; one that
// keeps colliding fails with nothing stored.
TEST(ConflictTest, AnOperatorsChangeThatCollidedRunsAgainAndIsStoredOnce) {
    struct Case {
        const char* name;
        std::function<void(backend::Admin&, const std::string& player)> change;
        const char* count;  // rows the change leaves, counted for the player where it takes '?'
        std::int64_t stored;
    } cases[] = {
        {"coins", [](backend::Admin& a, const std::string& p) { a.AddCoins(p, 250); },
         "SELECT COALESCE(SUM(balance), 0) FROM currency WHERE player = ?", 250},
        {"ban", [](backend::Admin& a, const std::string& p) { a.Ban(p, "cheating", 1e12); },
         "SELECT COUNT(*) FROM accounts WHERE id = ? AND banned_until IS NOT NULL", 1},
        {"item", [](backend::Admin& a, const std::string& p) { a.GrantItem(p, "CardBack3"); },
         "SELECT COUNT(*) FROM inventory WHERE player = ?", 1},
        {"title data", [](backend::Admin& a, const std::string&) { a.SetTitleData("Region", "eu"); },
         "SELECT COUNT(*) FROM title_data WHERE key = 'Region'", 1},
        {"account", [](backend::Admin& a, const std::string&) { a.CreateAccount({.customId = "made-by-hand"}); },
         "SELECT COUNT(*) FROM accounts WHERE custom_id = 'made-by-hand'", 1},
    };
    for (const auto& c : cases) {
        for (int conflicts : {1, 5, 1000}) {
            SCOPED_TRACE(std::string(c.name) + ", conflicts " + std::to_string(conflicts));
            CollidingStore store(backend::OpenStore(TestDatabase()), conflicts);
            ServiceCore core(store, TestOptions());
            core.admin().PutCatalogItem({.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 10});
            const std::string player = core.admin().CreateAccount({.customId = "dev"});
            std::vector<backend::StoreValue> params;
            if (std::string_view(c.count).find('?') != std::string_view::npos) params.push_back(player);
            store.armed = true;
            if (conflicts < 1000) {
                EXPECT_NO_THROW(c.change(core.admin(), player));
                EXPECT_EQ(store.collided, conflicts);
                EXPECT_EQ(store.QueryInt(c.count, params), c.stored);
            } else {
                EXPECT_THROW(c.change(core.admin(), player), backend::StoreConflict);
                EXPECT_LT(store.collided, 1000) << "gives up after a bounded number of runs";
                EXPECT_EQ(store.QueryInt(c.count, params), 0);
            }
        }
    }
}

// Each "process" is a core on its own store session, all on one database.
class SharedDatabaseTest : public ::testing::Test {
protected:
    struct Process {
        std::unique_ptr<Store> store;
        std::unique_ptr<ServiceCore> core;
    };
    void SetUp() override {
        // On the embedded store the processes share one database file.
        if (OnPostgres()) {
            database = TestDatabase();
        } else {
            folder = std::filesystem::temp_directory_path() /
                     ("shared-db-" + std::to_string(getpid()) + "-" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::remove_all(folder);
            std::filesystem::create_directories(folder);
            database = (folder / "backend.db").string();
        }
    }
    void TearDown() override {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    Process Start() {
        Process p;
        p.store = backend::OpenStore(database);
        p.core = std::make_unique<ServiceCore>(*p.store, TestOptions(database));
        return p;
    }
    static std::string SignIn(ServiceCore& core, const std::string& customId) {
        Json r = Request(core, "LoginWithCustomId", {{"CustomId", customId}, {"CreateAccount", true}});
        return r["Result"].value("SessionTicket", std::string());
    }
    std::string database;
    std::filesystem::path folder;
};

TEST_F(SharedDatabaseTest, ProcessesStartingTogetherMigrateOnce) {
    constexpr int kProcesses = 4;
    std::vector<Process> processes(kProcesses);
    std::vector<std::string> errors(kProcesses);
    std::vector<std::thread> threads;
    for (int i = 0; i < kProcesses; ++i)
        threads.emplace_back([&, i] {
            try {
                processes[i] = Start();
            } catch (const std::exception& e) {
                errors[i] = e.what();
            }
        });
    for (auto& t : threads) t.join();
    for (int i = 0; i < kProcesses; ++i) {
        EXPECT_EQ(errors[i], "") << i;
        if (processes[i].core) {
            EXPECT_EQ(processes[i].core->SchemaVersion(), ServiceCore::kSchemaVersion);
        }
    }
    EXPECT_EQ(processes[0].store->QueryInt("SELECT COUNT(*) FROM schema_version"), 1);
}

TEST_F(SharedDatabaseTest, WhatOneProcessStoresTheOtherReads) {
    Process a = Start(), b = Start();
    const std::string onA = SignIn(*a.core, "dev-1");
    const std::string onB = SignIn(*b.core, "dev-1");
    ASSERT_FALSE(onA.empty());
    ASSERT_FALSE(onB.empty());
    const std::string id = a.core->admin().FindPlayer("dev-1");
    a.core->admin().AddCoins(id, 250);
    Json info = Request(*b.core, "GetPlayerInfo", {{"InfoRequest", {{"Currency", true}}}}, onB);
    EXPECT_EQ(info["Result"]["InfoResultPayload"]["UserVirtualCurrency"]["CN"], 250) << info.dump();

    Request(*b.core, "UpdateUserData", {{"Data", {{"Shelem_XP", "40"}}}}, onB);
    Json data = Request(*a.core, "GetUserData", Json::object(), onA);
    EXPECT_EQ(data["Result"]["Data"]["Shelem_XP"]["Value"], "40") << data.dump();
    // A session made by one process is honoured by the other.
    EXPECT_TRUE(Request(*a.core, "GetUserData", Json::object(), onB).contains("Result"));
}

// Runs both requests at the same moment, one on each process.
std::pair<Json, Json> Together(const std::function<Json()>& a, const std::function<Json()>& b) {
    Json ra, rb;
    std::atomic<int> ready = 0;
    auto run = [&](const std::function<Json()>& f, Json& out) {
        ++ready;
        while (ready < 2) std::this_thread::yield();
        out = f();
    };
    std::thread ta(run, std::cref(a), std::ref(ra));
    std::thread tb(run, std::cref(b), std::ref(rb));
    ta.join();
    tb.join();
    return {ra, rb};
}

TEST_F(SharedDatabaseTest, TwoPurchasesRacingOnTwoProcessesNeverOverdraw) {
    Process a = Start(), b = Start();
    a.core->admin().PutCatalogItem({.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 2000});
    const std::string onA = SignIn(*a.core, "buyer"), onB = SignIn(*b.core, "buyer");
    const std::string id = a.core->admin().FindPlayer("buyer");
    const Json buy = {{"ItemId", "CardBack3"}, {"Price", 2000}, {"VirtualCurrency", "CN"}, {"CatalogVersion", "ShopItems"}};
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        a.core->admin().AddCoins(id, 3000 - a.core->admin().Balance(id));
        auto [ra, rb] = Together([&] { return Request(*a.core, "PurchaseItem", buy, onA); },
                                 [&] { return Request(*b.core, "PurchaseItem", buy, onB); });
        EXPECT_EQ(int(ra.contains("Result")) + int(rb.contains("Result")), 1) << ra.dump() << "\n" << rb.dump();
        const Json& refused = ra.contains("Result") ? rb : ra;
        EXPECT_EQ(refused["Error"].value("Code", 0), Code::InsufficientFunds) << refused.dump();
        EXPECT_EQ(b.core->admin().Balance(id), 1000);
    }
    Json inventory = Request(*b.core, "GetUserInventory", Json::object(), onB);
    EXPECT_EQ(inventory["Result"]["Inventory"].size(), 5u);
}

// An operator adding coins through one process while the player buys through the other: both
// happen, whichever the database made wait.
TEST_F(SharedDatabaseTest, AnOperatorsGrantRacingAPurchaseOnTheOtherProcessBothHold) {
    Process a = Start(), b = Start();
    a.core->admin().PutCatalogItem({.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 2000});
    const std::string onB = SignIn(*b.core, "buyer");
    const std::string id = a.core->admin().FindPlayer("buyer");
    const Json buy = {{"ItemId", "CardBack3"}, {"Price", 2000}, {"VirtualCurrency", "CN"}, {"CatalogVersion", "ShopItems"}};
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        a.core->admin().AddCoins(id, 2000 - a.core->admin().Balance(id));
        std::string granted;
        auto [ra, rb] = Together(
            [&] {
                try {
                    a.core->admin().AddCoins(id, 1000);
                    granted = "yes";
                } catch (const std::exception& e) {
                    granted = e.what();
                }
                return Json();
            },
            [&] { return Request(*b.core, "PurchaseItem", buy, onB); });
        EXPECT_EQ(granted, "yes");
        EXPECT_TRUE(rb.contains("Result")) << rb.dump();
        EXPECT_EQ(b.core->admin().Balance(id), 1000);
    }
}

// Both processes check that the name is free and take it at the same moment: exactly one may.
TEST_F(SharedDatabaseTest, TwoProcessesTakingOneNameLeaveOneWinner) {
    Process a = Start(), b = Start();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        const std::string tokenA = SignIn(*a.core, "a" + std::to_string(round));
        const std::string tokenB = SignIn(*b.core, "b" + std::to_string(round));
        const std::string name = "Same" + std::to_string(round);
        auto [ra, rb] = Together([&] { return Request(*a.core, "UpdateDisplayName", {{"DisplayName", name}}, tokenA); },
                                 [&] { return Request(*b.core, "UpdateDisplayName", {{"DisplayName", name}}, tokenB); });
        const int won = int(ra.contains("Result")) + int(rb.contains("Result"));
        EXPECT_EQ(won, 1) << ra.dump() << "\n" << rb.dump();
        const Json& lost = ra.contains("Result") ? rb : ra;
        EXPECT_EQ(lost["Error"].value("Code", 0), Code::NameNotAvailable) << lost.dump();
        EXPECT_EQ(a.store->QueryInt("SELECT COUNT(*) FROM accounts WHERE display_name = ?", {name}), 1);
    }
}

}  // namespace
}  // namespace backendtest
