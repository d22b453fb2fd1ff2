// Two cardtable-server processes on one PostgreSQL database, an app on each: what one player does
// through one process (a purchase, a friend request, a clan) is read back through the other, and
// two purchases racing through both against one balance end with one refused.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "platform/backend/Admin.h"
#include "platform/backend/Backend.h"
#include "platform/backend/PostgresStore.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/SocketTransport.h"
#include "platform/engine/Engine.h"
#include "platform/pgsql/TestCluster.h"
#include "server/ServerSettings.h"

namespace {

using backend::Json;
namespace Code = backend::ErrorCode;

// One cardtable-server child on free ports; stopped with SIGTERM when the object goes, and told
// to stop should this test process die first.
class ServerProcess {
public:
    ServerProcess(const std::string& database, const std::filesystem::path& pictures) {
        int out[2];
        if (pipe(out) != 0) return;
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(126);
            dup2(out[1], 1);
            close(out[0]);
            execl(CARDTABLE_SERVER_BIN, "cardtable-server", "--db", database.c_str(), "--port", "0", "--image-port", "0",
                  "--pictures", pictures.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        // The server prints "listening PORT" once its services are up.
        std::string line;
        pollfd p{out[0], POLLIN, 0};
        while (line.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
            char buffer[128];
            const ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<std::size_t>(n));
        }
        close(out[0]);
        if (line.starts_with("listening ")) port_ = static_cast<std::uint16_t>(std::stoi(line.substr(10)));
    }
    ~ServerProcess() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        for (int i = 0; i < 1000; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::uint16_t port() const { return port_; }

private:
    pid_t pid_ = -1;
    std::uint16_t port_ = 0;
};

TEST(ServerDatabaseSettingTest, APasswordIsRefusedOnTheCommandLineOnly) {
    auto parse = [](std::vector<const char*> args) {
        args.insert(args.begin(), "cardtable-server");
        return server::ServerSettings::Parse(static_cast<int>(args.size()), args.data());
    };
    const auto plain = parse({"--db", "postgresql://cardtable@db.local/cards"});
    EXPECT_EQ(plain.error, "");
    EXPECT_EQ(plain.database, "postgresql://cardtable@db.local/cards");
    EXPECT_NE(parse({"--db", "postgresql://cardtable:secret@db.local/cards"}).error, "");
    EXPECT_NE(parse({"--database", "postgresql:///cards?password=secret"}).error, "");

    const std::string path = ::testing::TempDir() + "/pg-settings-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(path);
        f << "database=postgresql://cardtable:secret@db.local/cards\n";
    }
    const auto fromFile = parse({"--settings", path.c_str()});
    EXPECT_EQ(fromFile.error, "");
    EXPECT_EQ(fromFile.database, "postgresql://cardtable:secret@db.local/cards");
    std::remove(path.c_str());
}

struct Answer {
    std::optional<Json> result;
    std::optional<backend::Error> error;
    bool done = false;
};

class PostgresServersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A database of its own per test: a run of the whole binary shares one cluster.
        static int made = 0;
        database = pgsql::TestCluster::Shared().CreateDatabase("servers_" + std::to_string(++made));
        pictures = std::filesystem::temp_directory_path() / ("pg-servers-pictures-" + std::to_string(getpid()));
        std::filesystem::create_directories(pictures);
        // The operator's catalogue, written straight to the shared database.
        {
            backend::PostgresStore store(database);
            backend::ServiceCore core(store);
            core.admin().PutCatalogItem(
                {.itemId = "CardBack3", .itemClass = "CardBack", .displayName = "Back 3", .price = 1500});
        }
        for (int i = 0; i < 2; ++i) {
            servers.push_back(std::make_unique<ServerProcess>(database, pictures / std::to_string(i)));
            ASSERT_NE(servers.back()->port(), 0) << "server " << i << " did not start";
            apps.push_back(std::make_unique<engine::App>(engine::AppOptions{.name = "app" + std::to_string(i), .echoLog = false}));
            net::SocketLinkOptions o;
            o.address = {"127.0.0.1", servers.back()->port()};
            backend::Client::For(*apps.back()).SetTransport(std::make_unique<backend::SocketTransport>(o));
        }
    }
    void TearDown() override {
        apps.clear();
        servers.clear();
        std::filesystem::remove_all(pictures);
    }

    // Sends one request from app i; the answer lands in the returned record.
    std::shared_ptr<Answer> Send(std::size_t i, const std::string& op, Json body = Json::object()) {
        auto answer = std::make_shared<Answer>();
        engine::App::Scope s(*apps.at(i));
        backend::Client::For(*apps[i]).Call(
            op, std::move(body),
            [answer](const Json& r) {
                answer->result = r;
                answer->done = true;
            },
            [answer](const backend::Error& e) {
                answer->error = e;
                answer->done = true;
            });
        return answer;
    }
    // Steps both apps until every answer came; real sockets, so real (bounded) time passes.
    void Await(std::initializer_list<std::shared_ptr<Answer>> answers) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        auto all = [&] {
            for (auto& a : answers)
                if (!a->done) return false;
            return true;
        };
        while (!all() && std::chrono::steady_clock::now() < end) {
            for (auto& app : apps) {
                engine::App::Scope s(*app);
                app->tick(1.0f / 60);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_TRUE(all()) << "an answer never came";
    }
    Json Ok(std::size_t i, const std::string& op, Json body = Json::object()) {
        auto a = Send(i, op, std::move(body));
        Await({a});
        EXPECT_TRUE(a->result) << op << " failed: " << (a->error ? a->error->ErrorReport() : "no answer");
        return a->result.value_or(Json::object());
    }
    std::string SignIn(std::size_t i, const std::string& customId) {
        return Ok(i, "LoginWithCustomId", {{"CustomId", customId}, {"CreateAccount", true}}).value("PlayFabId", "");
    }
    Json Function(std::size_t i, const std::string& name, Json parameters = Json::object()) {
        return Ok(i, "ExecuteFunction", {{"FunctionName", name}, {"FunctionParameter", std::move(parameters)}});
    }
    long long Coins(std::size_t i) {
        return Ok(i, "GetPlayerInfo", {{"InfoRequest", {{"Currency", true}}}})["InfoResultPayload"]["UserVirtualCurrency"]
            .value("CN", -1LL);
    }
    static Json Buy() {
        return {{"ItemId", "CardBack3"}, {"Price", 1500}, {"VirtualCurrency", "CN"}, {"CatalogVersion", "ShopItems"}};
    }

    std::string database;
    std::filesystem::path pictures;
    std::vector<std::unique_ptr<ServerProcess>> servers;
    std::vector<std::unique_ptr<engine::App>> apps;
};

TEST_F(PostgresServersTest, APurchaseAFriendRequestAndAClanMadeOnOneAreReadOnTheOther) {
    // The same player on both processes: a purchase on the first shows on the second.
    const std::string buyer = SignIn(0, "buyer");
    ASSERT_EQ(SignIn(1, "buyer"), buyer);
    Function(0, "ClaimWelcomeBonus");
    Ok(0, "PurchaseItem", Buy());
    EXPECT_EQ(Coins(1), 500);
    Json inventory = Ok(1, "GetUserInventory")["Inventory"];
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0]["ItemId"], "CardBack3");

    // A friend request from a player on the first reaches a player on the second.
    const std::string other = SignIn(1, "other");
    Ok(1, "UpdateDisplayName", {{"DisplayName", "Other"}});
    SignIn(0, "buyer");
    Ok(0, "UpdateDisplayName", {{"DisplayName", "Buyer"}});
    Function(0, "SendFriendRequest", {{"FriendPlayFabId", other}, {"Name", "Buyer"}, {"Language", "English"}});
    Json friends = Ok(1, "GetFriendsList")["Friends"];
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]["FriendPlayFabId"], buyer);
    EXPECT_EQ(friends[0]["Tags"], Json{"receiver"});
    Function(1, "AcceptFriendRequest", {{"FriendPlayFabId", buyer}});
    friends = Ok(0, "GetFriendsList")["Friends"];
    ASSERT_EQ(friends.size(), 1u);
    EXPECT_EQ(friends[0]["Tags"], Json{"confirmed"});

    // A clan made on the first is the buyer's clan on the second (its price granted by the operator).
    {
        backend::PostgresStore store(database);
        backend::ServiceCore core(store);
        core.admin().AddCoins(buyer, 5000);
    }
    Json group = Ok(0, "CreateGroup", {{"GroupName", "Shared Clan"}});
    SignIn(1, "buyer");
    Json groups = Ok(1, "ListMembership")["Groups"];
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0]["GroupName"], "Shared Clan");
    EXPECT_EQ(groups[0]["Group"]["Id"], group["Group"]["Id"]);
}

TEST_F(PostgresServersTest, TwoPurchasesRacingThroughBothAgainstOneBalanceEndWithOneRefused) {
    SignIn(0, "racer");
    SignIn(1, "racer");
    Function(0, "ClaimWelcomeBonus");  // 2000: room for one purchase at 1500
    auto first = Send(0, "PurchaseItem", Buy());
    auto second = Send(1, "PurchaseItem", Buy());
    Await({first, second});
    ASSERT_TRUE(first->done && second->done);
    EXPECT_EQ(int(first->result.has_value()) + int(second->result.has_value()), 1);
    const auto& refused = first->result ? second : first;
    ASSERT_TRUE(refused->error);
    EXPECT_EQ(refused->error->code, Code::InsufficientFunds) << refused->error->ErrorReport();
    EXPECT_EQ(Coins(0), 500);
    EXPECT_EQ(Coins(1), 500);
    EXPECT_EQ(Ok(1, "GetUserInventory")["Inventory"].size(), 1u);
}

}  // namespace
