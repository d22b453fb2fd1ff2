// The admin command on a database file, checked through the service it leaves behind.
#include <unistd.h>

#include <filesystem>
#include <sstream>

#include <gtest/gtest.h>

#include "platform/backend/Admin.h"
#include "platform/backend/Service.h"
#include "platform/backend/ServiceCore.h"
#include "platform/backend/Store.h"
#include "tools/backend-admin/src/AdminCommand.h"

namespace {

// Each Run opens the database anew, so one command sees the effects of another only through what
// was stored in the file.
class AdminCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time apart; tests within one
        // process reuse the name after TearDown has removed the directory.
        dir = std::filesystem::temp_directory_path() / ("backend-admin-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        // The "sub" directory is deliberately not created here, so the first command has to make
        // it.
        db = (dir / "sub" / "backend.db").string();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    // Puts --db in front of the arguments and empties both streams, so that out and err hold just
    // the latest command's text.
    int Run(std::vector<std::string> args, const std::string& input = {}) {
        args.insert(args.begin(), {"--db", db});
        std::istringstream in(input);
        out.str("");
        err.str("");
        return backendadmin::AdminCommand::Run(args, in, out, err);
    }
    // The first line of the output without its line end; if there is none, find returns npos and
    // substr gives the whole text.
    std::string Line() {
        std::string s = out.str();
        return s.substr(0, s.find('\n'));
    }
    // Opens a service of its own on the same file, so the checks read what was stored and not what
    // a command held in memory.
    template <class F>
    void WithCore(F&& fn) {
        backend::ServiceOptions o;
        o.path = db;
        backend::Service service(o);
        service.Locked(fn);
    }
    std::filesystem::path dir;
    std::string db;
    std::ostringstream out, err;
};

TEST_F(AdminCommandTest, OperatorActionsReachTheStore) {
    ASSERT_EQ(Run({"create-account", "--email", "op@x.org", "--password-stdin", "--name", "Operator"}, "secret1\n"), 0) << err.str();
    std::string id = Line();
    EXPECT_EQ(id.size(), 16u);
    ASSERT_EQ(Run({"ban", "Operator", "--reason", "Spam", "--until", "2030-01-01T00:00:00"}), 0) << err.str();
    ASSERT_EQ(Run({"moderator", "op@x.org"}), 0);
    ASSERT_EQ(Run({"coins", id, "750"}), 0);
    EXPECT_EQ(Line(), "750");
    ASSERT_EQ(Run({"catalog-item", "Mute1", "--class", "Mute", "--name", "Mute", "--days", "3"}), 0) << err.str();
    // This takes the catalogue route, with the item defined one line earlier; the next grant has
    // --class and needs no catalogue entry.
    ASSERT_EQ(Run({"grant", id, "Mute1"}), 0) << err.str();
    ASSERT_EQ(Run({"grant", id, "Award7", "--class", "Award", "--name", "700"}), 0) << err.str();
    ASSERT_EQ(Run({"impose-name", id, "Renamed"}), 0);
    ASSERT_EQ(Run({"set-title", "Region", "eu"}), 0);
    // Title data refuses this key with exit 1 and an error that mentions settings; set-setting
    // below stores a password.
    EXPECT_EQ(Run({"set-title", "EmailPassword", "x"}), 1);
    EXPECT_NE(err.str().find("setting"), std::string::npos);
    ASSERT_EQ(Run({"set-setting", "smtp_password", "x"}), 0);
    ASSERT_EQ(Run({"clock", "--advance", "3600"}), 0);
    ASSERT_EQ(Run({"run-season"}), 0) << err.str();
    ASSERT_EQ(Run({"delete", id}), 0);

    WithCore([&](backend::ServiceCore& core) {
        // Deleting only marks the account, so it can still be found and its other fields checked.
        auto a = core.context().FindAccount(id);
        ASSERT_TRUE(a.has_value());
        EXPECT_EQ(a->banReason, "Spam");
        EXPECT_TRUE(a->moderator);
        EXPECT_TRUE(a->deleted);
        EXPECT_EQ(core.admin().Balance(id), 750);
        EXPECT_EQ(core.context().UserValue(id, "NewName").value_or(""), "Renamed");
        EXPECT_EQ(core.context().TitleValue("Region").value_or(""), "eu");
        EXPECT_EQ(core.admin().Setting("smtp_password").value_or(""), "x");
        // The offset outlives the command that set it; the bound just under 3600 leaves room for
        // rounding.
        EXPECT_GT(core.clock().Offset(), 3599.0);
        EXPECT_TRUE(core.directory().IsChatMuted(id));
        EXPECT_TRUE(core.store().QueryOne("SELECT 1 FROM inventory WHERE item_class = 'Award' AND display_name = '700'").has_value());
        EXPECT_TRUE(core.store().QueryOne("SELECT 1 FROM jobs WHERE name LIKE 'season-forced:%'").has_value());
    });
}

TEST_F(AdminCommandTest, BadUsageAndUnknownPlayers) {
    EXPECT_EQ(Run({}), 2);
    EXPECT_EQ(Run({"frobnicate"}), 2);
    EXPECT_EQ(Run({"create-account", "--email", "a@x.org"}), 2);  // no password
    EXPECT_EQ(Run({"ban", "nobody", "--reason", "x", "--hours", "2"}), 1);
    EXPECT_NE(err.str().find("no player"), std::string::npos);
    // The amount is bad too, but the player is looked up first, so the result is 1 and not 2.
    EXPECT_EQ(Run({"coins", "nobody", "ten"}), 1);
    EXPECT_EQ(Run({"send-mail"}), 1);  // no mail account
}

}  // namespace
