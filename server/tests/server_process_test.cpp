// The settings of cardtable-server, and the executable itself: it serves on a free port and
// shuts down cleanly on SIGTERM, telling its clients.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/backend/Backend.h"
#include "platform/backend/SocketTransport.h"
#include "platform/engine/Engine.h"
#include "platform/net/Net.h"
#include "platform/net/SocketTransport.h"
#include "server/ServerSettings.h"

using server::ServerSettings;

namespace {

// Parse gets the same shape as main's arguments, so the program name is put in at index 0. The
// vector is taken by value, which leaves the caller's list as it was.
ServerSettings ParseArgs(std::vector<const char*> args, const char* (*env)(const char*) = nullptr) {
    args.insert(args.begin(), "cardtable-server");
    return ServerSettings::Parse(static_cast<int>(args.size()), args.data(), env);
}

TEST(ServerSettingsTest, CommandLineOverFileOverDefaults) {
    const std::string path = ::testing::TempDir() + "/server-settings-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(path);
        f << "# a comment\nport = 9000\nimage_port=9001\ndatabase=/tmp/x.sqlite # trailing\n"
             "image_server_key=abc\nsmtp_user=mail@example.org\n";
    }
    // The file says port 9000 and the command line says 0, so 0 must win. image_port is given only
    // in the file and stays 9001. The file also mixes "port = 9000" with "image_port=9001", so
    // spaces around the equals sign must not matter.
    auto s = ParseArgs({"--settings", path.c_str(), "--port", "0"});
    ASSERT_EQ(s.error, "");
    EXPECT_EQ(s.port, 0);  // the command line wins
    EXPECT_EQ(s.imagePort, 9001);
    // The text from the # onwards is cut off, together with the space before it.
    EXPECT_EQ(s.database, "/tmp/x.sqlite");
    EXPECT_EQ(s.imageServerKey, "abc");
    EXPECT_EQ(s.smtpUser, "mail@example.org");
    // Neither the file nor the command line sets this one, so it shows the default.
    EXPECT_EQ(s.listen, "127.0.0.1");
    std::remove(path.c_str());
}

TEST(ServerSettingsTest, SecretsComeFromTheFileOrTheEnvironmentOnly) {
    // The lambda captures nothing, which lets it convert to the plain function pointer that
    // ParseArgs takes. For other names it returns null, as getenv does for an unset variable.
    auto env = [](const char* name) -> const char* {
        return std::string(name) == "CARDTABLE_IMAGE_SERVER_KEY" ? "fromenv" : nullptr;
    };
    EXPECT_EQ(ParseArgs({}, env).imageServerKey, "fromenv");
    // The key has no command line option: giving it as one is an error, not a value that is
    // quietly used.
    EXPECT_NE(ParseArgs({"--image-server-key", "x"}).error, "");
}

TEST(ServerSettingsTest, RefusesWhatItDoesNotUnderstand) {
    const std::string bad = ::testing::TempDir() + "/server-bad-" + std::to_string(getpid()) + ".txt";
    {
        std::ofstream f(bad);
        f << "colour=blue\n";
    }
    struct Case {
        std::vector<const char*> args;
        const char* what;
    };
    // Each case holds a single mistake, so a non-empty error can only come from that one. 65536 is
    // one above the highest port, 65535. The cases keep bare pointers, so bad has to outlive the
    // loop.
    for (const Case& c : {Case{{"--port", "65536"}, "port out of range"}, Case{{"--port"}, "missing value"},
                          Case{{"--frobnicate", "1"}, "unknown option"}, Case{{"--max-connections", "-1"}, "negative"},
                          Case{{"--settings", "/nonexistent/file"}, "missing file"},
                          Case{{"--settings", bad.c_str()}, "unknown key"}, Case{{"--listen", ""}, "empty address"},
                          Case{{"--io-threads", "65"}, "too many io threads"}})
        EXPECT_NE(ParseArgs(c.args).error, "") << c.what;
    std::remove(bad.c_str());
}

// Ends the child server however the test ends.
struct ChildGuard {
    pid_t pid = -1;
    ~ChildGuard() {
        // The check matters: kill with -1 would signal every process this user may signal, and 0
        // would signal the test's own process group.
        if (pid > 0) {
            kill(pid, SIGKILL);
            // Collects the killed child, so that no zombie stays behind.
            waitpid(pid, nullptr, 0);
        }
    }
};

TEST(ServerProcessTest, ServesOnAFreePortAndStopsCleanlyOnSigterm) {
    const std::string pictures = ::testing::TempDir() + "/server-pictures-" + std::to_string(getpid());
    const std::string database = ::testing::TempDir() + "/server-db-" + std::to_string(getpid()) + ".sqlite";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // The child's standard output becomes the pipe's write end, where the parent reads the
        // ports.
        dup2(out[1], 1);
        close(out[0]);
        // execl reads its arguments up to a null pointer, and in a variable argument list that
        // null needs the cast to char*.
        execl(CARDTABLE_SERVER_BIN, "cardtable-server", "--port", "0", "--image-port", "0", "--pictures", pictures.c_str(),
              "--database", database.c_str(), static_cast<char*>(nullptr));
        // Reached only when execl failed. _exit skips the exit handlers and stream buffers that
        // the child inherited from the test process.
        _exit(127);
    }
    ChildGuard guard{pid};
    // While the parent held a write end too, fscanf would never see the end of the pipe if the
    // server died before printing, and would block.
    close(out[1]);
    FILE* f = fdopen(out[0], "r");
    unsigned port = 0, imagePort = 0;
    ASSERT_EQ(std::fscanf(f, "listening %u %u", &port, &imagePort), 2);
    EXPECT_NE(imagePort, 0u);

    engine::App app({.name = "client", .echoLog = false});
    engine::Cluster cluster({&app});
    net::SocketLinkOptions o;
    o.address = {"127.0.0.1", static_cast<std::uint16_t>(port)};
    // Up to 5000 steps with a 1 ms sleep each, so at least 5 seconds before giving up. The last
    // call to pred decides the result.
    auto runUntil = [&](const std::function<bool()>& pred) {
        for (int i = 0; i < 5000 && !pred(); ++i) {
            cluster.Step();
            usleep(1000);
        }
        return pred();
    };
    // The rooms take only a signed-in player: a backend session first, over the same port.
    backend::Client& b = backend::Client::For(app);
    b.SetTransport(std::make_unique<backend::SocketTransport>(o));
    net::Client& c = net::Client::For(app);
    // The ticket is handed over as a function because no session exists yet; the sign-in comes
    // further down.
    c.SetTransport(std::make_unique<net::SocketTransport>(o, [&b] { return b.SessionTicket(); }));
    std::string player;
    {
        engine::App::Scope s(app);
        b.Call("LoginWithCustomId", {{"CustomId", "process-test"}, {"CreateAccount", true}},
               [&](const backend::Json& r) { player = r.value("PlayFabId", std::string()); });
    }
    ASSERT_TRUE(runUntil([&] { return !player.empty(); }));
    {
        engine::App::Scope s(app);
        ASSERT_TRUE(c.ConnectUsingSettings({"Hokm1.0", "eu"}));
    }
    ASSERT_TRUE(runUntil([&] { return c.State() == net::ClientState::ConnectedToMasterServer; }));
    EXPECT_EQ(c.UserId(), player);
    // The client is still connected here, so the shutdown has to reach it as a ServerDisconnect.
    kill(pid, SIGTERM);
    ASSERT_TRUE(runUntil([&] { return c.State() == net::ClientState::Disconnected; }));
    EXPECT_EQ(c.LastDisconnectCause(), net::DisconnectCause::ServerDisconnect);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    // The child has been collected and its id may be given to another process, so the guard must
    // not signal it any more.
    guard.pid = -1;
    // Tells a normal exit from a death by signal; the exit code on the next line means something
    // only in the first case.
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::fclose(f);
    EXPECT_TRUE(std::filesystem::exists(database));
    std::filesystem::remove_all(pictures);
    std::filesystem::remove(database);
}

}  // namespace
