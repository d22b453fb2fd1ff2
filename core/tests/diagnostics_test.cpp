/*
 * Drives the log mailer, the traffic statistics, the hand-log parser and viewer, and the picture
 * download against an in-process engine app. Where components are involved, the test makes an app
 * current through a scope, creates the component on a game object and ticks frames by hand.
 * Asynchronous work counts as finished once the app reports no next wake time, so checks on mails
 * and downloads come after that wait. Mail and web requests end in loopback servers held by the
 * fixtures, and log output is read back through a probe or from the handler's own text.
 */
#include <gtest/gtest.h>

#include <regex>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/diagnostics/GameSummery.h"
#include "core/diagnostics/GameSummeryParser.h"
#include "core/diagnostics/LogHandler.h"
#include "core/diagnostics/NetworkStats.h"
#include "core/presentation/ImageManager.h"
#include "core/services/ProfilePictureDownload.h"
#include "testing/DataTestSupport.h"
#include "testing/GatewayFake.h"
#include "core/util/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/net/Client.h"
#include "platform/net/Service.h"
#include "platform/engine/Input.h"
#include "platform/ui/graphics/SpriteRenderer.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/web/Texture.h"
#include "platform/web/tests/LoopbackServers.h"

namespace {

using engine::LogType;

// ---------------------------------------------------------------- rolling log

class LogHandlerTest : public ::testing::Test {
protected:
    // The gateway and mail settings are static references shared by whatever runs in the process,
    // so they are assigned afresh for each test, before the handler exists. The title data is
    // present but empty: recording is on, yet no mail address is named, which leaves each test to
    // choose its own route for mail.
    void SetUp() override {
        gateway.ContentData = PlayFabOperation::TitleData{};
        PlayFabOperation::instance() = &gateway;
        PlayFabOperation::ID() = "0123456789ABCDEF";
        PlayFabOperation::UserName() = "Ali";
        Utils::EmailServer() = sink.server();
        Utils::EmailSender() = "reports@cardtable.test";
        Utils::EmailPassword() = "pw";
        handler = engine::GameObject::Create("LogHandler")->AddComponent<LogHandler>();
        handler->RecepientEmailLog = "errors@cardtable.test";
        handler->RecepientEmailFeedback = "feedback@cardtable.test";
    }
    // Ticks until nothing is scheduled any more, which is when a mail has been delivered or has
    // failed. A failed ASSERT returns from this helper alone; the calling test goes on with its
    // own checks.
    void Drain() { ASSERT_TRUE(webtest::TickUntil(app, [&] { return !app.NextWakeTime().has_value(); })); }
    // Gives the first recipient of each mail in the order the sink holds them. at(0) throws if a
    // mail has no recipient, so such a mail cannot pass unnoticed.
    std::vector<std::string> Recipients() {
        std::vector<std::string> r;
        for (auto& m : sink.mails()) r.push_back(m.to.at(0));
        return r;
    }

    // The scope is built from the app and so must be declared after it. Members are destroyed in
    // reverse order, which ends the scope while the app still exists.
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    webtest::SmtpSink sink;
    GatewayFake gateway;
    // Belongs to the game object created in SetUp; the fixture just points at it and must not
    // delete it.
    LogHandler* handler = nullptr;
};

// Two separate conditions hold recording back: title data that has not arrived, and a missing
// gateway. Debug mode is on so that an error would be mailed if it got through, which gives the
// zero mail count its meaning.
TEST_F(LogHandlerTest, NothingIsRecordedBeforeTheTitleDataArrives) {
    gateway.DebugMode = true;
    gateway.ContentData.reset();
    engine::Debug::LogError("too early");
    PlayFabOperation::instance() = nullptr;
    engine::Debug::LogError("no gateway");
    Drain();
    EXPECT_EQ(handler->FullLog, "Time:");
    EXPECT_EQ(sink.count(), 0u);

    PlayFabOperation::instance() = &gateway;
    gateway.ContentData = PlayFabOperation::TitleData{};
    // The same handler starts recording as soon as both conditions are met; it needs no
    // re-creation.
    engine::Debug::LogWarning("now");
    EXPECT_NE(handler->FullLog.find("Warning: now"), std::string::npos);
}

TEST_F(LogHandlerTest, LineFormatPerType) {
    // Checks the shape of a time, not its range: 29:00:00 would match as well. regex_match must
    // cover the whole log, so extra text before or after the entry fails the case.
    const std::string clock = "[0-2][0-9]:[0-5][0-9]:[0-5][0-9]";
    struct Case {
        LogType type;
        std::string stack;
        std::string pattern;
    };
    // An entry is the text, a newline, the stack and another newline, so an empty stack leaves a
    // blank line at the end. An exception has neither the time nor the type label.
    std::vector<Case> cases = {
        {LogType::Log, "", clock + "\nLog: text\n\n"},
        {LogType::Warning, "", clock + "\nWarning: text\n\n"},
        {LogType::Error, "at Table.Play()", clock + "\nError: text\nat Table\\.Play\\(\\)\n"},
        {LogType::Assert, "", clock + "\nAssert: text\n\n"},
        {LogType::Exception, "at X()", "text\nat X\\(\\)\n"},  // no time stamp
    };
    for (auto& c : cases) {
        // Back to the initial text, so that the pattern has to match a single entry.
        handler->FullLog = "Time:";
        handler->HandleLogsForEmail("text", c.stack, c.type);
        EXPECT_TRUE(std::regex_match(handler->FullLog, std::regex("Time:" + c.pattern)))
            << int(c.type) << ": " << handler->FullLog;
    }
}

// The size is tested before the new entry is appended: a log of exactly 3000 bytes stays whole
// although the entry takes it past the limit. Above the limit, a third of MaxLogSize, 1000 bytes,
// goes at a time. 3001 loses 1000, while 5000 loses 2000, since 4000 would still be too long.
TEST_F(LogHandlerTest, TrimDropsAThirdAndNeverHalfACharacter) {
    handler->MaxLogSize = 3000;
    struct Case {
        const char* name;
        std::string log;
        std::size_t dropped;
    };
    // The leading 'a' puts the two-byte characters at odd offsets: 1-2, 3-4, up to 999-1000. A cut
    // at 1000 would keep the second byte of the last of these, so the cut has to move on to 1001.
    std::string persian;  // "ش" is two bytes: 1000 falls inside one
    persian += 'a';
    while (persian.size() < 3001) persian += "ش";
    std::vector<Case> cases = {
        {"at the limit", std::string(3000, 'a'), 0},
        {"one over", std::string(3001, 'a'), 1000},
        {"far over after a long line", std::string(5000, 'a'), 2000},
        {"inside a character", persian, 1001},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        handler->FullLog = c.log;
        handler->HandleLogsForEmail("x", "", LogType::Log);
        const std::string& log = handler->FullLog;
        if (c.dropped == 0) {
            EXPECT_EQ(log.compare(0, c.log.size(), c.log), 0);
        } else {
            // Compares everything that should survive, from the cut to the old end, with the start
            // of the new log. The byte after it must be a newline, which separates the kept text
            // from the new entry.
            EXPECT_EQ(log.compare(0, c.log.size() - c.dropped, c.log, c.dropped, std::string::npos), 0);
            EXPECT_EQ(log[c.log.size() - c.dropped], '\n');
            // In UTF-8 a byte of the form 10xxxxxx continues a character, so a log that begins
            // with one has lost that character's first byte.
            EXPECT_NE(static_cast<unsigned char>(log[0]) & 0xC0, 0x80);
        }
    }
}

TEST_F(LogHandlerTest, LongLinesCannotGrowTheLogPastTheLimit) {
    handler->MaxLogSize = 3000;
    const std::string huge = "مشکل " + std::string(10000, 'z');
    for (int i = 0; i < 30; ++i) {
        engine::Debug::LogWarning(huge);
        // The trim runs before the append, so between calls the log may exceed MaxLogSize by the
        // newest entry. The bound is the limit, one separating newline and 1000 bytes for that
        // entry, which a line of over 10000 bytes meets only if it is shortened itself.
        EXPECT_LE(handler->FullLog.size(), 3000u + 1 + 1000u);
        for (std::size_t k = 0; k < handler->FullLog.size(); ++k) {
            unsigned char c = handler->FullLog[k];
            // A byte from 0xC0 up starts a multi-byte character. The non-ASCII characters in this
            // line take two bytes, so one further byte is enough to show that the character is
            // complete.
            if (c >= 0xC0) {
                ASSERT_LT(k + 1, handler->FullLog.size());  // no character cut at the end
            }
        }
    }
}

TEST_F(LogHandlerTest, IgnoredLinesLeaveNoTrace) {
    gateway.DebugMode = true;
    // An empty filter is contained in any string, so it must be skipped or it would swallow the
    // whole log; the "kept" warning proves that it is. The second filter matches part of a line,
    // not just an entire one.
    handler->IgnoredLogs = {"", "Ping timeout"};
    engine::Debug::LogError("Ping timeout on link 3");
    engine::Debug::LogWarning("kept");
    Drain();
    EXPECT_EQ(handler->FullLog.find("Ping timeout"), std::string::npos);
    EXPECT_NE(handler->FullLog.find("kept"), std::string::npos);
    EXPECT_EQ(sink.count(), 0u);
}

// The address in the title data comes first; without it a debug player's errors go to
// RecepientEmailLog, and otherwise nowhere. Errors and exceptions qualify, warnings and asserts do
// not. A plain log line that begins with the important marker goes to the feedback address even
// with debug mode off and no address named.
TEST_F(LogHandlerTest, WhichLinesAreMailedAndToWhom) {
    const std::string important = std::string(Constants::IMPORTANT_LOG) + " player reported";
    struct Case {
        const char* name;
        LogType type;
        std::string text;
        std::string emailName;
        bool debug;
        std::vector<std::string> to;
    };
    std::vector<Case> cases = {
        {"warning", LogType::Warning, "w", "ops@cardtable.test", true, {}},
        {"error, title names the address", LogType::Error, "e", "ops@cardtable.test", false, {"<ops@cardtable.test>"}},
        {"exception", LogType::Exception, "x", "ops@cardtable.test", false, {"<ops@cardtable.test>"}},
        {"error, debug player", LogType::Error, "e", "", true, {"<errors@cardtable.test>"}},
        {"error, nothing set up", LogType::Error, "e", "", false, {}},
        {"assert", LogType::Assert, "a", "ops@cardtable.test", true, {}},
        {"important log line", LogType::Log, important, "", false, {"<feedback@cardtable.test>"}},
        {"the transport's own failure", LogType::Error, std::string(Utils::MailFailure) + "Login denied",
         "ops@cardtable.test", true, {}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own app and handler, because the handler counts and spaces its mails
        // and one case would otherwise affect the next. The inner scope makes this app the current
        // one in place of the fixture's.
        engine::App a{{.echoLog = false}};
        engine::App::Scope s(a);
        GatewayFake g;
        g.ContentData = PlayFabOperation::TitleData{{"EmailName", c.emailName}};
        g.DebugMode = c.debug;
        PlayFabOperation::instance() = &g;
        Utils::EmailServer() = sink.server();
        Utils::EmailSender() = "reports@cardtable.test";
        auto* h = engine::GameObject::Create("LogHandler")->AddComponent<LogHandler>();
        h->RecepientEmailLog = "errors@cardtable.test";
        h->RecepientEmailFeedback = "feedback@cardtable.test";
        // The sink is shared by the cases, so the count taken here marks where this case's mails
        // begin.
        const std::size_t before = sink.count();
        a.log().Write(c.type, c.text);
        // Drain would tick the fixture's app, not this one, so the wait is written out.
        ASSERT_TRUE(webtest::TickUntil(a, [&] { return !a.NextWakeTime().has_value(); }));
        auto all = Recipients();
        // The sink stores the recipient with its angle brackets, hence the brackets in the table.
        // Comparing whole vectors also catches a second, unwanted mail.
        EXPECT_EQ(std::vector<std::string>(all.begin() + long(before), all.end()), c.to);
    }
}

TEST_F(LogHandlerTest, TheErrorMailCarriesDeviceFactsAndTheLog) {
    gateway.DebugMode = true;
    auto& d = app.device();
    d.appVersion = "2.4";
    d.deviceName = "desk";
    d.model = "PC";
    d.deviceType = "Desktop";
    d.operatingSystem = "Linux";
    d.processorType = "x86_64";
    d.systemMemorySize = 8192;
    d.graphicsDeviceName = "GPU";
    d.graphicsMemorySize = 512;
    d.qualityLevel = "Ultra";
    d.screenWidth = 1280;
    d.screenHeight = 720;
    engine::Debug::LogError("table broke");
    // Copied before any tick, so the attachment is held to the log as it stood when the error was
    // written, not to anything added while the mail was on its way.
    const std::string logAtSend = handler->FullLog;
    Drain();
    ASSERT_EQ(sink.count(), 1u);
    const std::string data = sink.mails()[0].data;
    // The expected subject ends with a space after the user name; the comparison is exact.
    EXPECT_EQ(webtest::MailHeader(data, "Subject"), "Error in Tavorn coming from Ali ");
    auto parts = webtest::MailParts(data);
    ASSERT_EQ(parts.size(), 2u) << data;
    std::string body = parts[0].content;
    // Mail lines end in CRLF while the expected text uses a bare newline. Each pass removes one
    // carriage return, so the loop ends when no pair is left. The attachment below is compared
    // without this step.
    for (auto p = body.find("\r\n"); p != std::string::npos; p = body.find("\r\n")) body.erase(p, 1);
    EXPECT_EQ(body,
              "\nPlayFab ID: 0123456789ABCDEF\nApplicationVersion: 2.4\nDeviceName: desk\nDeviceModel: PC\n"
              "DeviceType: Desktop\nOS: Linux\nProcessor: x86_64\nMemory: 8192\nGraphics Processor: GPU\n"
              "Graphics Memory: 512\nAdditional Info\nQuality Level: Ultra\nResolution: 1280x720");
    EXPECT_NE(parts[1].headers.find("filename=\"Log.txt\""), std::string::npos);
    EXPECT_EQ(parts[1].content, logAtSend);
    EXPECT_NE(logAtSend.find("Error: table broke"), std::string::npos);
}

// Logs one error per frame. With distinct off the text stays the same, which exercises the limit
// on repeats; with distinct on a running number makes each line new, which exercises the cap for
// the run.
struct EveryFrame : engine::Component {
    bool distinct = false;
    int n = 0;
    void Update() override {
        engine::Debug::LogError(distinct ? "failure " + std::to_string(n++) : std::string("same failure"));
    }
};

TEST_F(LogHandlerTest, AnErrorEveryFrameIsNotMailedEveryFrame) {
    gateway.DebugMode = true;
    auto* spammer = engine::GameObject::Create("spammer")->AddComponent<EveryFrame>();
    // 600 frames of 1/60 s are ten seconds of the same error, and the component keeps logging
    // while Drain ticks. A single mail must come of it all.
    for (int i = 0; i < 600; ++i) app.tick(1.0f / 60);
    Drain();
    EXPECT_EQ(sink.count(), 1u);
    EXPECT_EQ(handler->mailsSent(), 1);

    // Once the interval has passed the same line may go again.
    app.tick(float(handler->MailInterval));
    Drain();
    EXPECT_EQ(sink.count(), 2u);

    // Ever new lines: the run's cap holds.
    spammer->distinct = true;
    for (int i = 0; i < 200; ++i) app.tick(1.0f / 60);
    // Silenced before the last wait, so that no new errors arrive while the remaining mails are
    // delivered.
    spammer->SetEnabled(false);
    Drain();
    // The two earlier mails count towards the cap, as both checks compare totals for the whole
    // test and not just the mails from this phase.
    EXPECT_EQ(handler->mailsSent(), handler->MaxMailsPerRun);
    EXPECT_EQ(sink.count(), std::size_t(handler->MaxMailsPerRun));
}

// The failed delivery is itself logged as an error, and in debug mode errors are mailed, so
// without an exception for it one refusal would lead to another mail without end. mailsSent is 1
// while the sink holds nothing: it counts attempts, not deliveries.
TEST_F(LogHandlerTest, AFailingMailDoesNotStartAnotherMail) {
    gateway.DebugMode = true;
    sink.refuseData = true;
    engine::Debug::LogError("first failure");
    Drain();
    EXPECT_EQ(handler->mailsSent(), 1);
    EXPECT_NE(handler->FullLog.find(Utils::MailFailure), std::string::npos);  // recorded, not mailed
    EXPECT_EQ(sink.count(), 0u);
}

TEST_F(LogHandlerTest, OneHandlerPerAppThatOutlivesSceneLoads) {
    app.RegisterScene("A", [](engine::App&) {});
    auto* second = engine::GameObject::Create("LogHandler 2")->AddComponent<LogHandler>();
    // The surplus handler is destroyed during the next tick, after which the raw pointer must not
    // be used. The Ref turns false instead and can still be asked.
    engine::Ref<LogHandler> secondRef(second);
    app.tick(1.0f / 60);
    EXPECT_FALSE(secondRef);
    EXPECT_EQ(LogHandler::instance(), handler);
    app.LoadScene("A");
    app.tick(1.0f / 60);
    ASSERT_EQ(LogHandler::instance(), handler);
    engine::Debug::LogWarning("after load");
    EXPECT_NE(handler->FullLog.find("after load"), std::string::npos);
    // First and last position agree only if the text occurs once. A handler that subscribed again
    // on the scene load would have written it twice.
    EXPECT_EQ(handler->FullLog.find("after load"), handler->FullLog.rfind("after load"));  // heard once
}

// ---------------------------------------------------------------- traffic statistics

TEST(NetworkStatsTest, SwitchesStatisticsOnAndWritesTheSummary) {
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope(app);
    LogProbe log(app);
    auto* stats = engine::GameObject::Create("stats")->AddComponent<NetworkStats>();
    // Adding the component does not switch the statistics on; that happens in its first frame,
    // hence the tick between the two checks.
    EXPECT_FALSE(net::Client::Get().TrafficStatsEnabled());
    app.tick(1.0f / 60);
    EXPECT_TRUE(net::Client::Get().TrafficStatsEnabled());
    stats->LogStats();
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0].type, LogType::Log);
    // Nothing has been counted yet, but the heading says 1sec: the divisor for the averages is
    // kept at one or more, so no division by zero can occur.
    EXPECT_EQ(log.lines[0].text,
              "Out    0 | In    0 | Sum    0\n1sec average:\nOut    0 | In    0 | Sum    0\n"
              "Incoming: \nMessages: 0 | Bytes: 0\nOutgoing: \nMessages: 0 | Bytes: 0\n"
              "ping: 0[+/-0]ms resent:0 \n\nmax ms between\nsend:    0 \ndispatch:    0 \n\n"
              "longest dispatch for: \nev(0):  0ms \nop(0):  0ms");

    // With traffic: the averages are the totals over the whole seconds counted.
    net::Service service;
    service.Attach(app);
    net::Client::Get().ConnectUsingSettings({"Shelem1.0", "eu"});
    // 150 frames of 1/60 s are 2.5 seconds, which sits well between two whole seconds. The integer
    // division below gives 2, and small timing differences do not change it.
    for (int i = 0; i < 150; ++i) app.tick(1.0f / 60);
    const auto& t = net::Client::Get().Traffic();
    ASSERT_GT(t.Outgoing.Messages + t.Incoming.Messages, 0);
    const long long secs = net::Client::Get().TrafficStatsElapsedMs() / 1000;
    ASSERT_EQ(secs, 2);
    auto text = NetworkStats::StatsText();
    // Right-aligns to four places, so 7 becomes three spaces and a 7. A number of more than four
    // digits is left whole; the size test also keeps the unsigned subtraction from wrapping.
    auto pad = [](long long v) {
        std::string s = std::to_string(v);
        return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ') + s;
    };
    long long o = t.Outgoing.Messages, i = t.Incoming.Messages;
    // The average of the sum is taken from the sum itself, not from the two rounded averages: 3
    // and 5 messages give 1 and 2, but 8 / 2 gives 4. Searching backwards from position 0 tests
    // for a prefix, so the text after these lines is not compared.
    EXPECT_EQ(text.rfind("Out " + pad(o) + " | In " + pad(i) + " | Sum " + pad(o + i) + "\n2sec average:\nOut " +
                             pad(o / 2) + " | In " + pad(i / 2) + " | Sum " + pad((o + i) / 2) + "\n",
                         0),
              0u)
        << text;
}

// ---------------------------------------------------------------- hand-log viewer: parsing

TEST(GameSummeryParserTest, ReadsKeyValueLines) {
    GameSummeryParser::Info info{{"player3Bid", "18"}};
    // Mixes both line endings, a heading without '=', a repeated key, a value that contains '='
    // and a last line with no newline.
    auto lines = GameSummeryParser::ReadLines("Backend server Logs\r\npoolOfCards=1 2 3\r\nCurrentTrump=Hearts\nx=a=b\n"
                                              "poolOfCards=4 5",
                                              info);
    // The heading counts as a line although it adds no key, and so does the repeated pool.
    EXPECT_EQ(lines.size(), 5u);
    EXPECT_EQ(info["poolOfCards"], "4 5");  // the later line wins
    EXPECT_EQ(info["CurrentTrump"], "Hearts");
    // A second '=' ends the value; what follows it is dropped.
    EXPECT_EQ(info["x"], "a");
    EXPECT_EQ(info["player3Bid"], "18");  // kept from an earlier log
    EXPECT_EQ(info.count("Backend server Logs"), 0u);
}

TEST(GameSummeryParserTest, TrumpModePoolBidsAndWidow) {
    using P = GameSummeryParser;
    EXPECT_EQ(P::TrumpOf("Diamonds"), Suits::Diamonds);
    EXPECT_EQ(P::TrumpOf("NoSuits"), Suits::NoSuits);
    EXPECT_EQ(P::TrumpOf("SpadesHearts"), Suits::Spades);  // tested in order Diamonds, Spades, Clubs, Hearts
    EXPECT_EQ(P::TrumpOf("4"), std::nullopt);
    // The longer name contains "Naras", so the two must not be confused. Numbers, as in the "2"
    // below, are not accepted as modes.
    EXPECT_EQ(P::ModeOf("AceNaras"), GameMode::AceNaras);
    EXPECT_EQ(P::ModeOf("Naras"), GameMode::Naras);
    EXPECT_EQ(P::ModeOf("Saras"), GameMode::Saras);
    EXPECT_EQ(P::ModeOf("Normal"), GameMode::Normal);
    EXPECT_EQ(P::ModeOf("2"), std::nullopt);

    std::string error;
    // Repeated and trailing blanks are allowed, and both ends of the byte range are valid entries.
    EXPECT_EQ(P::ParsePool("12 0  255 53 ", error), (std::vector<std::uint8_t>{12, 0, 255, 53}));
    // 256 no longer fits in a byte. "0001" is refused for its length although its value would fit.
    // One bad entry makes the whole pool fail, and the error text has to be filled.
    for (std::string bad : {"12 x", "256", "-1", "1.5", "0001"}) {
        EXPECT_EQ(P::ParsePool(bad, error), std::nullopt) << bad;
        EXPECT_FALSE(error.empty());
    }

    struct Bids {
        std::vector<std::string> bids;
        std::optional<int> leader;
    };
    // A bid of 100 or more is a contract and the highest one names the leader: with 105 at seat 1
    // and 110 at seat 3 it is seat 3. With no such bid, as when 95 is the highest, seat 0 leads. A
    // bid that is not a number gives no leader at all.
    std::vector<Bids> bidCases = {
        {{"18", "18", "18", "18"}, 0},   {{"18", "18", "120", "24"}, 2}, {{"18", "105", "18", "110"}, 3},
        {{"18", "100", "18", "18"}, 1},  {{"18", "18", "abc", "18"}, std::nullopt}, {{"18", "18", "18", "95"}, 0},
    };
    for (auto& c : bidCases) {
        P::Info info;
        for (int i = 0; i < 4; ++i) info["player" + std::to_string(i) + "Bid"] = c.bids[std::size_t(i)];
        EXPECT_EQ(P::FirstLeader(info, error), c.leader) << c.bids[1] << " " << c.bids[2];
    }
    // Seat 0 already holds a contract here, yet the missing fourth bid is still an error, and the
    // message has to name the key.
    P::Info missing{{"player0Bid", "120"}, {"player1Bid", "18"}, {"player2Bid", "18"}};
    EXPECT_EQ(P::FirstLeader(missing, error), std::nullopt);
    EXPECT_NE(error.find("player3Bid"), std::string::npos);

    // A Hokm hand opens with the hakem the dump names; anything that is not a seat leaves seat 0.
    for (auto [value, leader] : std::vector<std::pair<const char*, int>>{
             {"2", 2}, {"3", 3}, {"0", 0}, {"4", 0}, {"", 0}, {"-1", 0}, {"12", 0}, {"x", 0}})
        EXPECT_EQ(P::HokmFirstLeader(P::Info{{"CurrentLeader", value}}), leader) << value;
    EXPECT_EQ(P::HokmFirstLeader(P::Info{}), 0);

    // In these cases the widow is 4 or 6, whichever leaves whole tricks of four: 52 - 4 and 54 - 6
    // both leave 48, and 6 - 6 leaves none. 53 fits neither, and 0 and 2 are too few, so the
    // answer is 0.
    for (auto [n, widow] : std::vector<std::pair<std::size_t, int>>{{52, 4}, {54, 6}, {53, 0}, {48, 4}, {6, 6}, {0, 0}, {2, 0}})
        EXPECT_EQ(P::WidowSize(n), widow) << n;
}

// ---------------------------------------------------------------- hand-log viewer: the screen

constexpr std::uint8_t C(Ranks r, Suits s) { return std::uint8_t(int(r) * 4 + int(s)); }

// Builds a complete viewer by hand: input fields, dialog, markers, six widow places and 52 cells.
// Tests feed it a text dump and read the result from the sprites, colours and markers.
class GameSummeryTest : public ::testing::Test {
protected:
    void SetUp() override {
        images = ImageManager::WithDefaultContent();
        auto* root = engine::GameObject::Create("viewer");
        viewer = root->AddComponent<GameSummery>();
        viewer->MyImageManager = &images;
        viewer->CardFrontIndex = 1;
        viewer->CardBackIndex = 2;
        viewer->ErrorDialog = engine::GameObject::Create("dialog", root)->AddComponent<ui::NotificationDialog>();
        viewer->SummeryShelem = engine::GameObject::Create("shelem", root)->AddComponent<ui::InputField>();
        viewer->SummeryHokm = engine::GameObject::Create("hokm", root)->AddComponent<ui::InputField>();
        // Cells start with the sprite "blank", which tests use later as proof that the viewer has
        // not touched a cell.
        auto card = [&](const std::string& name) {
            auto* go = engine::GameObject::Create(name, root);
            go->AddComponent<ui::SpriteRenderer>("blank");
            return engine::Ref<Card>(go->AddComponent<Card>());
        };
        // Six places hold the larger widow. The 52 cells hold thirteen tricks of four, with cell
        // trick * 4 + seat.
        for (int i = 0; i < 6; ++i) viewer->WidowCards.push_back(card("widow" + std::to_string(i)));
        for (int i = 0; i < 52; ++i) viewer->Cards.push_back(card("cell" + std::to_string(i)));
        // The list holds addresses of the viewer's fields, so the assignment in the loop body sets
        // the fields themselves and not copies.
        for (auto* m : {&viewer->Diamond, &viewer->Hearts, &viewer->Spades, &viewer->Clubs, &viewer->Naras,
                        &viewer->AceNaras, &viewer->Saras})
            *m = engine::GameObject::Create("marker", root);
        app.tick(1.0f / 60);  // first frame: the rank tables
    }
    std::string Sprite(const engine::Ref<Card>& c) { return c->gameObject()->GetComponent<ui::SpriteRenderer>()->sprite; }
    // The 1 must agree with the CardFrontIndex chosen in SetUp.
    std::string Face(std::uint8_t card) { return ImageManager::CardFaceSprite(1, card); }
    static std::string Log(const std::vector<std::uint8_t>& pool, std::vector<int> bids, const std::string& trump,
                           const std::string& mode) {
        // Writes a dump in the form the parser reads. A list of fewer than four bids leaves out
        // the keys of the remaining seats, which is how tests get a missing bid or a hand without
        // bids.
        std::string text = "Backend server Logs\npoolOfCards=";
        for (auto c : pool) text += std::to_string(c) + " ";
        text += "\nCurrentTrump=" + trump + "\nCurrentGameMode=" + mode + "\n";
        for (std::size_t i = 0; i < bids.size(); ++i) text += "player" + std::to_string(i) + "Bid=" + std::to_string(bids[i]) + "\n";
        return text;
    }
    // Two tricks worked out by hand, then filler cards of ever lower worth.
    static std::vector<std::uint8_t> Pool(std::size_t widow) {
        // The widow comes first, then the tricks in order of play, beginning with whoever leads.
        // The total is widow + 48 cards, so Pool(0) needs four more cards for a 52-card hand.
        std::vector<std::uint8_t> pool;
        for (std::size_t i = 0; i < widow; ++i) pool.push_back(C(Ranks::Two, Suits::Clubs));
        // Led by seat 2: the Three of trump (Hearts) played by seat 0 takes it.
        for (auto c : {C(Ranks::Two, Suits::Spades), C(Ranks::King, Suits::Spades), C(Ranks::Three, Suits::Hearts),
                       C(Ranks::Ace, Suits::Spades)})
            pool.push_back(c);
        // Led by seat 0 with Diamonds: seat 1's Nine wins; seat 2's Ace of Clubs does not follow.
        for (auto c : {C(Ranks::Five, Suits::Diamonds), C(Ranks::Nine, Suits::Diamonds), C(Ranks::Ace, Suits::Clubs),
                       C(Ranks::Four, Suits::Diamonds)})
            pool.push_back(c);
        while (pool.size() < widow + 48) pool.push_back(C(Ranks::Two, Suits::Spades));
        return pool;
    }

    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    ImageManager images;
    GameSummery* viewer = nullptr;
};

TEST_F(GameSummeryTest, ShelemLayoutOfWidowTricksAndWinners) {
    for (std::size_t widow : {4u, 6u}) {
        SCOPED_TRACE(widow);
        log.Clear();
        auto pool = Pool(widow);
        viewer->SummeryShelem->SetText(Log(pool, {18, 18, 120, 24}, "Hearts", "Normal"));
        viewer->UpdateCardsShelem();

        // Places beyond the widow must show the back chosen in SetUp: with four cards, places 4
        // and 5.
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_EQ(Sprite(viewer->WidowCards[i]), i < widow ? Face(pool[i]) : "CardBack/2") << i;
        // Trick 0 led by seat 2 (the contract holder), its cell tinted red.
        EXPECT_EQ(Sprite(viewer->Cards[2]), Face(C(Ranks::Two, Suits::Spades)));
        EXPECT_EQ(Sprite(viewer->Cards[3]), Face(C(Ranks::King, Suits::Spades)));
        EXPECT_EQ(Sprite(viewer->Cards[0]), Face(C(Ranks::Three, Suits::Hearts)));
        EXPECT_EQ(Sprite(viewer->Cards[1]), Face(C(Ranks::Ace, Suits::Spades)));
        EXPECT_EQ(viewer->Cards[2]->gameObject()->GetComponent<ui::SpriteRenderer>()->color, engine::Color(1, 0, 0, 1));
        // Trick 1 led by seat 0, the winner of trick 0.
        EXPECT_EQ(Sprite(viewer->Cards[4]), Face(C(Ranks::Five, Suits::Diamonds)));
        EXPECT_EQ(Sprite(viewer->Cards[6]), Face(C(Ranks::Ace, Suits::Clubs)));
        EXPECT_EQ(Sprite(viewer->Cards[47]), Face(C(Ranks::Two, Suits::Spades)));  // all 12 tricks laid out
        // The "Winner is " line names the seat that leads the coming trick, so twelve tricks give
        // twelve lines and the first is the contract holder. substr(10) skips that prefix.
        std::vector<std::string> leaders;
        for (auto& l : log.lines)
            if (l.type == LogType::Warning && l.text.rfind("Winner is ", 0) == 0) leaders.push_back(l.text.substr(10));
        ASSERT_EQ(leaders.size(), 12u);
        EXPECT_EQ(leaders[0], "2");
        EXPECT_EQ(leaders[1], "0");
        EXPECT_EQ(leaders[2], "1");
        EXPECT_TRUE(viewer->Hearts->activeSelf());
        EXPECT_FALSE(viewer->Spades->activeSelf());
        EXPECT_EQ(log.Warnings("Trump is Hearts"), 1);
    }
}

TEST_F(GameSummeryTest, BadShelemLogsStopWhereTheyFail) {
    struct Case {
        const char* name;
        std::string text;
        std::string dialog;   // expected dialog text, empty for none
        std::string error;    // part of the error logged, empty for none
    };
    // 52 cards and one more, a count that no widow size fits.
    auto pool53 = Pool(4);
    pool53.push_back(C(Ranks::Ace, Suits::Hearts));
    std::vector<Case> cases = {
        {"53 cards", Log(pool53, {18, 18, 18, 18}, "Hearts", "Normal"), "Invalid number of cards 53", ""},
        {"empty pool", Log({}, {18, 18, 18, 18}, "Hearts", "Normal"), "Invalid number of cards 0", ""},
        {"missing bid", Log(Pool(4), {18, 18, 18}, "Hearts", "Normal"), "", "player3Bid"},
        {"bad card", Log(Pool(4), {18, 18, 18, 18}, "Hearts", "Normal") + "poolOfCards=1 2 x\n", "", "\"x\""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        viewer->ErrorDialog->CloseWindow();
        viewer->ErrorDialog->descriptionText.clear();
        log.Clear();
        // Parsed keys are kept from one log to the next. Without this the third case would still
        // find the player3Bid of an earlier one and would not fail.
        viewer->info.clear();
        viewer->SummeryShelem->SetText(c.text);
        viewer->UpdateCardsShelem();
        // A wrong card count is shown in the dialog, while a missing bid or an unreadable card is
        // just logged.
        EXPECT_EQ(viewer->ErrorDialog->isOn(), !c.dialog.empty());
        EXPECT_EQ(viewer->ErrorDialog->descriptionText, c.dialog);
        if (!c.error.empty()) {
            EXPECT_EQ(log.Errors(c.error), 1);
        }
        EXPECT_EQ(Sprite(viewer->WidowCards[0]), "blank");  // nothing laid out
        EXPECT_EQ(Sprite(viewer->Cards[0]), "blank");
    }
    EXPECT_EQ(viewer->ErrorDialog->titleText, "");
}

// 100 is the plain deck's lowest contract, and its holder leads the first trick like any other.
TEST_F(GameSummeryTest, ContractAtExactlyHundredIsLedByItsHolder) {
    viewer->SummeryShelem->SetText(Log(Pool(4), {18, 18, 100, 18}, "Hearts", "Normal"));
    viewer->UpdateCardsShelem();
    // If 100 did not count as a contract, seat 0 would lead and this card would be in cell 0.
    EXPECT_EQ(Sprite(viewer->Cards[2]), Face(C(Ranks::Two, Suits::Spades)));
    EXPECT_EQ(Sprite(viewer->Cards[0]), Face(C(Ranks::Three, Suits::Hearts)));
    EXPECT_EQ(viewer->Cards[2]->gameObject()->GetComponent<ui::SpriteRenderer>()->color, engine::Color(1, 0, 0, 1));
    EXPECT_NE(viewer->Cards[0]->gameObject()->GetComponent<ui::SpriteRenderer>()->color, engine::Color(1, 0, 0, 1));
}

TEST_F(GameSummeryTest, HokmLayoutAndModeMarkers) {
    auto pool = Pool(0);
    pool.push_back(C(Ranks::Ace, Suits::Hearts));
    pool.push_back(C(Ranks::King, Suits::Hearts));
    pool.push_back(C(Ranks::Queen, Suits::Hearts));
    pool.push_back(C(Ranks::Jack, Suits::Hearts));
    // The dump names no leader, so seat 0 opens. With 48 + 4 cards and no widow there are thirteen
    // tricks.
    viewer->SummeryHokm->SetText(Log(pool, {}, "NoSuits", "Naras"));
    viewer->UpdateCardsHokm();
    EXPECT_EQ(viewer->GetGameMode(), GameMode::Naras);
    EXPECT_TRUE(viewer->Naras->activeSelf());
    EXPECT_FALSE(viewer->Hearts->activeSelf());
    EXPECT_EQ(Sprite(viewer->Cards[0]), Face(C(Ranks::Two, Suits::Spades)));  // seat 0 leads
    // Naras: the Two of Spades keeps trick 0 for seat 0, the Four of Diamonds takes trick 1 for
    // seat 3, who then leads to the end.
    EXPECT_EQ(Sprite(viewer->Cards[7]), Face(C(Ranks::Four, Suits::Diamonds)));
    // The filler cards are equal, so the leader has to keep a tied trick for seat 3 to reach the
    // last one. There its first card goes to cell 51 and the next, from seat 0, to cell 48.
    EXPECT_EQ(Sprite(viewer->Cards[51]), Face(C(Ranks::Ace, Suits::Hearts)));
    EXPECT_EQ(Sprite(viewer->Cards[48]), Face(C(Ranks::King, Suits::Hearts)));

    // A log without a mode keeps the last one; a wrong count opens the dialog.
    viewer->SummeryHokm->SetText("poolOfCards=1 2 3\nCurrentTrump=Spades");
    viewer->UpdateCardsHokm();
    EXPECT_EQ(viewer->GetGameMode(), GameMode::Naras);
    // The trump is taken over although the three-card pool is then refused.
    EXPECT_EQ(viewer->Trump, Suits::Spades);
    EXPECT_EQ(viewer->ErrorDialog->descriptionText, "Invalid number of cards 3");
}

TEST_F(GameSummeryTest, CardValuesPerModeTrumpAndLedSuit) {
    struct Case {
        GameMode mode;
        Suits trump;
        std::uint8_t card;
        Suits led;
        int value;
    };
    const auto aceS = C(Ranks::Ace, Suits::Spades), twoS = C(Ranks::Two, Suits::Spades);
    const auto kingH = C(Ranks::King, Suits::Hearts);
    // A value is the rank plus 50 for following the led suit or plus 100 for trump: the ace is 14,
    // 64 when followed, and the king of trumps 13 + 100. With no led suit a card counts as
    // following. Naras turns the ranks round, from 13 for the Two down to 1 for the Ace; AceNaras
    // puts the Ace at 13, the Two at 12 and the King at 1.
    std::vector<Case> cases = {
        {GameMode::Normal, Suits::Hearts, aceS, Suits::Spades, 64},
        {GameMode::Normal, Suits::Hearts, aceS, Suits::Diamonds, 14},
        {GameMode::Normal, Suits::Hearts, aceS, Suits::NoSuits, 64},
        {GameMode::Normal, Suits::Hearts, kingH, Suits::Spades, 113},
        {GameMode::Normal, Suits::Hearts, Card::JokerValueR, Suits::Spades, 116},  // a joker is trump
        {GameMode::Saras, Suits::NoSuits, Card::JokerValueB, Suits::Spades, 115},
        {GameMode::Naras, Suits::NoSuits, twoS, Suits::Spades, 63},
        {GameMode::Naras, Suits::NoSuits, aceS, Suits::Spades, 51},
        {GameMode::AceNaras, Suits::NoSuits, aceS, Suits::Spades, 63},
        {GameMode::AceNaras, Suits::NoSuits, twoS, Suits::Spades, 62},
        {GameMode::AceNaras, Suits::NoSuits, C(Ranks::King, Suits::Spades), Suits::Spades, 51},
    };
    for (auto& c : cases) {
        viewer->Mode = c.mode;
        viewer->Trump = c.trump;
        EXPECT_EQ(viewer->GetCardValue(c.card, c.led), c.value) << int(c.mode) << " card " << int(c.card);
    }
    EXPECT_EQ(log.Errors(), 0);
    viewer->Mode = GameMode::Naras;
    // A joker has no value in this mode and 255 is no card. Both give -1, and between them the
    // message is logged once.
    EXPECT_EQ(viewer->GetCardValue(Card::JokerValueB, Suits::Spades), -1);
    EXPECT_EQ(viewer->GetCardValue(255, Suits::Spades), -1);
    EXPECT_EQ(log.Errors("has not played card yet"), 1);

    viewer->SetFaceUp(viewer->Cards[5].get(), 255);
    EXPECT_EQ(log.Errors("Invalid SetFaceUp 255 is out of index"), 1);
    EXPECT_EQ(Sprite(viewer->Cards[5]), "blank");
}

TEST_F(GameSummeryTest, DraggingPansHorizontally) {
    auto& input = engine::Input::Current();
    viewer->panSpeed = 10;
    viewer->transform().SetPosition({1, 2, 3});
    input.pointerPosition = {640, 100};
    input.pointerDown = true;
    // The first frame with the pointer down fixes where the drag starts; the movement is measured
    // from there in the next frame.
    app.tick(1.0f / 60);
    input.pointerPosition = {768, 300};  // a tenth of the width to the right
    app.tick(1.0f / 60);
    auto p = viewer->transform().position();
    // A tenth of the width times a panSpeed of 10 moves x by 1, from 1 to 2. The pointer also
    // moved 200 up or down the screen, which must leave y alone.
    EXPECT_NEAR(p.x, 2.0f, 1e-4);
    EXPECT_FLOAT_EQ(p.y, 2);
    EXPECT_FLOAT_EQ(p.z, 3);
    input.pointerDown = false;
    app.tick(1.0f / 60);
    EXPECT_FALSE(viewer->isDragging);
}

// ---------------------------------------------------------------- profile pictures

class PictureDownloadTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The width of 6 is what the test later looks for, to know that this picture was decoded
        // and shown.
        web::Texture t(6, 4);
        auto jpeg = t.EncodeToJPG();
        server.Route("/0123456789ABCDEF.jpg", {200, "OK", "image/jpeg", std::string(jpeg.begin(), jpeg.end())});
        server.Route("/00000000000000EE.jpg", {500, "Internal Server Error", "text/plain", "boom"});
        server.Route("/00000000000000BB.jpg", {200, "OK", "image/jpeg", "not a picture"});
        // The last field makes the server hold its answer until Release is called, so a test can
        // act while the request is under way.
        server.Route("/00000000000000AA.jpg", {200, "OK", "image/jpeg", std::string(jpeg.begin(), jpeg.end()), true});
        images = ImageManager::WithDefaultContent();
        image = engine::GameObject::Create("picture")->AddComponent<ui::Image>("Picture/Loading");
    }
    void Run(const std::string& base, const std::string& id) {
        ProfilePictureDownload::Start(base, id, image, &images);
        ASSERT_TRUE(webtest::TickUntil(app, [&] { return !app.NextWakeTime().has_value(); }));
    }
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    webtest::HttpServer server;
    ImageManager images;
    ui::Image* image = nullptr;
};

TEST_F(PictureDownloadTest, OutcomesReachTheImageAsset) {
    const std::string base = server.url("");
    Run(base, "0123456789ABCDEF");
    ASSERT_TRUE(image->texture);
    EXPECT_EQ(image->texture->width, 6);
    EXPECT_TRUE(images.CachedImages.ContainsKey("0123456789ABCDEF"));

    Run(base, "00000000000000DD");  // nothing there: 404
    // A 404 is a definite answer: the id is remembered as having no picture and the default is
    // shown. The failures below leave no entry in either cache.
    EXPECT_TRUE(images.NoImageCache.count("00000000000000DD"));
    EXPECT_EQ(image->sprite, images.DefaultPicture);

    struct Failure {
        std::string base, id, line;
    };
    const std::string refused = "http://127.0.0.1:" + std::to_string(webtest::RefusedPort());
    std::vector<Failure> failures = {
        {base, "00000000000000EE",
         "Download image failed for player 00000000000000EE: HTTP/1.1 500 Internal Server Error (HTTP 500)"},
        {base, "00000000000000BB", "Download image failed for player 00000000000000BB: "},
        {refused, "00000000000000CC", "(HTTP 0)"},
        {base, "../secret", "Download image failed for player ../secret: not a player id (HTTP 0)"},
    };
    for (auto& f : failures) {
        SCOPED_TRACE(f.id);
        // The 404 run left the default picture in the widget. Starting from the loading sprite
        // again lets the check below show that a failure changes nothing.
        image->SetSprite("Picture/Loading");
        log.Clear();
        Run(f.base, f.id);
        EXPECT_EQ(log.Errors(f.line), 1);
        EXPECT_EQ(image->sprite, "Picture/Loading");  // the widget keeps what it shows
        EXPECT_FALSE(images.CachedImages.ContainsKey(f.id));
        EXPECT_FALSE(images.NoImageCache.count(f.id));
    }
    // The malformed id has to be refused before a request goes out, so no path seen by the server
    // may contain it.
    for (auto& r : server.requests()) EXPECT_EQ(r.path.find(".."), std::string::npos);
}

TEST_F(PictureDownloadTest, WidgetGoneBeforeTheAnswer) {
    ProfilePictureDownload::Start(server.url(""), "00000000000000AA", image, &images);
    // Waits until the server holds the request. Destroying the widget earlier would not test an
    // answer that arrives after it has gone.
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return server.held() == 1; }));
    engine::GameObject::Destroy(image->gameObject());
    // Lets the destruction take effect before the answer is released. From here on the fixture's
    // image pointer must not be used.
    app.tick(1.0f / 60);
    server.Release();
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return !app.NextWakeTime().has_value(); }));
    // The download still fills the cache, so the next display of that player needs none.
    EXPECT_TRUE(images.CachedImages.ContainsKey("00000000000000AA"));
    EXPECT_EQ(log.Errors(), 0);
}

}  // namespace
