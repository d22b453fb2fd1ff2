/*
 * Checks the Utils helpers for mail, text, time, pictures and coroutines against a loopback mail
 * sink, the app's own preferences and log, and hand-stepped frames. Mail is sent in the
 * background, so a mail test first supplies an account or leaves SendEmail to look for one, then
 * sends, calls Drain, and only afterwards reads the sink or the log. Coroutine helpers are started
 * on a component and advance with app ticks of 1/60 second, which turns a duration into a frame
 * count.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "core/constants/Keys.h"
#include "testing/DataTestSupport.h"
#include "testing/GatewayFake.h"
#include "core/util/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/ui/graphics/CameraShake.h"
#include "platform/ui/graphics/Texture.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/web/Base64.h"
#include "platform/web/Texture.h"
#include "platform/web/tests/LoopbackServers.h"

namespace {

using namespace std::chrono;

class UtilsWebTest : public ::testing::Test {
protected:
    // Variables set on the machine running the tests, or left behind by the account test below,
    // would otherwise be found by the account lookup in SendEmail.
    void SetUp() override {
        ::unsetenv("CARDTABLE_SMTP_SERVER");
        ::unsetenv("CARDTABLE_SMTP_USER");
        ::unsetenv("CARDTABLE_SMTP_PASSWORD");
        ::unsetenv("CARDTABLE_SETTINGS");
    }
    // The accessors return references, so these assignments put the account in place directly and
    // SendEmail has no need to look one up.
    void UseSink() {
        Utils::EmailServer() = sink.server();
        Utils::EmailSender() = "reports@cardtable.test";
        Utils::EmailPassword() = "pw-1";
    }
    // Steps frames until every mail started has been answered.
    void Drain() {
        // An app without a next wake time has no mail work left. The ASSERT leaves only this
        // helper when it fails, so the calling test still runs on to its own checks.
        ASSERT_TRUE(webtest::TickUntil(app, [&] { return !app.NextWakeTime().has_value(); }));
    }
    // Members are destroyed in reverse order, so the app has to come first: the scope and the log
    // probe both refer to it.
    engine::App app{{.echoLog = false}};
    engine::App::Scope scope{app};
    LogProbe log{app};
    webtest::SmtpSink sink;
};

TEST_F(UtilsWebTest, SendEmailAttachesTextOnlyWhenThereIsSome) {
    UseSink();
    Utils::SendEmail("dev@cardtable.test", "with log", "body one", "Time:\nline", "Log.txt");
    Utils::SendEmail("dev@cardtable.test", "no log", "body two", "", "Log.txt");
    Utils::EmailImage("dev@cardtable.test", "picture", "please approve", {0xFF, 0xD8, 0x01}, "ABCD.jpg");
    Drain();
    ASSERT_EQ(sink.count(), 3u);
    // Keyed by subject, so the checks do not depend on the order in which the mails arrived.
    std::map<std::string, webtest::SmtpSink::Mail> bySubject;
    for (auto& m : sink.mails()) bySubject[webtest::MailHeader(m.data, "Subject").value_or("")] = m;

    auto withLog = webtest::MailParts(bySubject["with log"].data);
    // Part 0 is the body and part 1 the attachment. ASSERT is needed here because reading part 1
    // of a shorter list would be out of range.
    ASSERT_EQ(withLog.size(), 2u);
    EXPECT_NE(withLog[1].headers.find("filename=\"Log.txt\""), std::string::npos);
    EXPECT_NE(withLog[1].headers.find("text/plain"), std::string::npos);
    EXPECT_EQ(withLog[1].content, "Time:\nline");
    EXPECT_EQ(bySubject["with log"].from, "<reports@cardtable.test>");
    EXPECT_EQ(bySubject["with log"].password, "pw-1");

    // The file name was passed here too; it is the empty text that leaves the mail with its body
    // alone.
    EXPECT_EQ(webtest::MailParts(bySubject["no log"].data).size(), 1u);

    auto picture = webtest::MailParts(bySubject["picture"].data);
    ASSERT_EQ(picture.size(), 2u);
    EXPECT_NE(picture[1].headers.find("image/jpeg"), std::string::npos);
    EXPECT_NE(picture[1].headers.find("filename=\"ABCD.jpg\""), std::string::npos);
    // The bytes must come back exactly as given, although two of them are not ASCII and would be
    // damaged by any text conversion.
    EXPECT_EQ(picture[1].content, std::string("\xFF\xD8\x01", 3));
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(UtilsWebTest, AccountComesFromLocalSettingsOnceAndNeverFromTitleData) {
    // Title data naming an account is not enough: nothing is mailed, and that is said once.
    GatewayFake gateway;
    PlayFabOperation::instance() = &gateway;
    gateway.ContentData = PlayFabOperation::TitleData{
        {"EmailServer", sink.server()}, {"EmailName", "title@cardtable.test"}, {"EmailPassword", "title-pw"}};
    Utils::SendEmail("dev@cardtable.test", "s", "b", "", "");
    Utils::SendEmail("dev@cardtable.test", "s", "b", "", "");
    Drain();
    EXPECT_EQ(sink.count(), 0u);
    // The title data must not be copied into the account either, or a later send would use it.
    EXPECT_TRUE(Utils::EmailServer().empty());
    EXPECT_EQ(log.Count(engine::LogType::Log, "No mail account"), 1);

    // With nothing set the next send looks again; once found, the account stays for the run.
    ::setenv("CARDTABLE_SMTP_SERVER", sink.server().c_str(), 1);
    ::setenv("CARDTABLE_SMTP_USER", "local@cardtable.test", 1);
    ::setenv("CARDTABLE_SMTP_PASSWORD", "local-pw", 1);
    Utils::SendEmail("dev@cardtable.test", "first", "b", "", "");
    ::setenv("CARDTABLE_SMTP_USER", "changed@cardtable.test", 1);
    Utils::SendEmail("dev@cardtable.test", "second", "b", "", "");
    Drain();
    ASSERT_EQ(sink.count(), 2u);
    for (auto& m : sink.mails()) {
        EXPECT_EQ(m.user, "local@cardtable.test");
        EXPECT_EQ(m.password, "local-pw");
    }
    EXPECT_EQ(Utils::EmailServer(), sink.server());
    // Goes through the lines of every level, since an ordinary log line could give away the
    // password or server just as an error could.
    for (auto& l : log.lines) {
        EXPECT_EQ(l.text.find("local-pw"), std::string::npos);
        EXPECT_EQ(l.text.find(sink.server()), std::string::npos);
    }
}

TEST_F(UtilsWebTest, FailedSendEndsAsAnErrorLineWithoutTheAccount) {
    UseSink();
    // Two different failures follow: the sink turns down the first mail, and the second has a
    // recipient that is no address. Neither call throws; both show up only as error lines.
    sink.refuseData = true;
    Utils::SendEmail("dev@cardtable.test", "s", "b", "", "");
    Utils::SendEmail("not an address", "s", "b", "", "");
    Drain();
    EXPECT_EQ(log.Errors(Utils::MailFailure), 2);
    for (auto& l : log.lines) {
        EXPECT_EQ(l.text.find("pw-1"), std::string::npos);
        EXPECT_EQ(l.text.find("127.0.0.1"), std::string::npos);
    }
}

TEST_F(UtilsWebTest, RandomNamesStayInTheirRange) {
    struct Case {
        int limit, lo, hi;
    };
    // The limit itself is excluded, so 5000 gives at most 4999. Limits of 1000 or less leave no
    // number from 1000 up, and the range 1000 to 9999 is expected instead.
    for (auto c : std::vector<Case>{{10000, 1000, 9999}, {500, 1000, 9999}, {1000, 1000, 9999}, {5000, 1000, 4999}}) {
        int lo = 1 << 30, hi = 0;
        for (int i = 0; i < 3000; ++i) {
            std::string name = Utils::GetRandomName(c.limit);
            // rfind with position 0 tests for a prefix only. The prefix has seven characters, so
            // the number starts at index 7.
            ASSERT_EQ(name.rfind("Player ", 0), 0u);
            int n = std::stoi(name.substr(7));
            lo = std::min(lo, n);
            hi = std::max(hi, n);
        }
        EXPECT_GE(lo, c.lo) << c.limit;
        EXPECT_LE(hi, c.hi) << c.limit;
        // Fifty of at most 9000 numbers lie within each margin. If the draws are even, 3000 of
        // them miss such a group with a chance below one in ten million, so the check does not
        // fail at random.
        EXPECT_LT(lo, c.lo + 50) << c.limit;  // the whole range is used
        EXPECT_GT(hi, c.hi - 50) << c.limit;
    }
}

TEST_F(UtilsWebTest, TextChecks) {
    // Only a bare address passes. A display name or surrounding spaces make the text invalid;
    // nothing is trimmed or extracted first.
    for (auto [text, ok] : std::vector<std::pair<std::string, bool>>{
             {"ali@example.com", true}, {"Ali <ali@example.com>", false}, {" ali@example.com ", false}, {"", false}})
        EXPECT_EQ(Utils::IsValidEmail(text), ok) << text;

    struct Lang {
        const char* name;
        std::function<void()> store;
        bool valid;
    };
    auto& prefs = app.prefs();
    // All rows write the same key, each replacing the one before. Only the integers 1 and 2 are
    // valid; the last row stores "1" as a string, so the stored type counts as well as the value.
    std::vector<Lang> langs = {
        {"missing", [&] { prefs.DeleteKey(Keys::Language); }, false},
        {"0", [&] { prefs.SetInt(Keys::Language, 0); }, false},
        {"3", [&] { prefs.SetInt(Keys::Language, 3); }, false},
        {"English", [&] { prefs.SetInt(Keys::Language, 1); }, true},
        {"Farsi", [&] { prefs.SetInt(Keys::Language, 2); }, true},
        {"text", [&] { prefs.SetString(Keys::Language, "1"); }, false},
    };
    for (auto& l : langs) {
        l.store();
        EXPECT_EQ(Utils::HaveValidLanguage(), l.valid) << l.name;
    }

    // Hex digits pass in either case. Characters with a meaning in a path or query are refused,
    // and so is a text of 33 otherwise valid letters, because of its length.
    for (auto [id, ok] : std::vector<std::pair<std::string, bool>>{{"0123456789ABCDEF", true},
                                                                   {"abcdef01", true},
                                                                   {"", false},
                                                                   {"../../etc/passwd", false},
                                                                   {"ABC?x=1", false},
                                                                   {"ABC DEF", false},
                                                                   {std::string(33, 'A'), false}})
        EXPECT_EQ(Utils::IsUrlSafePlayerId(id), ok) << id;
}

TEST_F(UtilsWebTest, ToUtcReadsZonesOffsetsAndLocalTime) {
    const char* oldTz = std::getenv("TZ");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable.
    std::string saved = oldTz ? oldTz : "";
    ::setenv("TZ", "XST-3:30", 1);  // local time is UTC+3:30, without daylight saving
    ::tzset();
    const auto base = sys_days{year{2024} / 3 / 5} + hours{10} + minutes{20} + seconds{30};
    struct Case {
        std::string text;
        sys_time<milliseconds> utc;
    };
    // Each text is traced back to base, 10:20:30 UTC: 13:50:30 less 3:30, or 05:20:30 plus 5:00. A
    // date alone means local midnight, which is 20:30 UTC on the day before.
    std::vector<Case> cases = {
        {"2024-03-05T10:20:30Z", base},
        {"2024-03-05T10:20:30.250Z", base + milliseconds{250}},
        {"2024-03-05T13:50:30+03:30", base},
        {"2024-03-05T05:20:30-0500", base},
        {"2024-03-05 13:50:30", base},  // local
        {"03/05/2024 13:50:30", base},  // invariant culture, local
        {"3/5/2024 1:50:30 PM", base},
        {"2024-03-05", sys_days{year{2024} / 3 / 4} + hours{20} + minutes{30}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Cut to milliseconds so that both sides compare at the precision of the table.
        EXPECT_EQ(time_point_cast<milliseconds>(Utils::ToUtc(c.text)), c.utc);
    }
    // Covers a month 13, 29 February outside a leap year, hour 25, day 40, text after the zone,
    // and a time without a date.
    for (std::string bad : {"", "hello", "2024-13-01", "2023-02-29", "2024-03-05T25:00", "13/40/2024", "2024-03-05Zx",
                            "0:00 PM"})
        EXPECT_THROW(Utils::ToUtc(bad), std::invalid_argument) << bad;
    // Real dates beyond the clock's range are refused, not wrapped around.
    for (std::string far : {"9999-12-31T23:59:59Z", "2263-01-01T00:00:00Z", "0001-01-01T00:00:00Z", "1600-06-01",
                            "12/31/9999 11:59:59 PM"})
        EXPECT_THROW(Utils::ToUtc(far), std::invalid_argument) << far;
    // A 64-bit count of nanoseconds since 1970 ends in 2262, so the last day of 2261 must still
    // convert while 2263 above is refused.
    EXPECT_EQ(time_point_cast<seconds>(Utils::ToUtc("2261-12-31T00:00:00Z")),
              sys_days{year{2261} / 12 / 31} + seconds{0});
    // Unset and empty are different states for TZ, so a variable that was missing is removed again
    // instead of being set to an empty text.
    if (oldTz) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST_F(UtilsWebTest, DeviceLineAndPictureText) {
    // Fixed values replace those of the real machine, so the line below is the same wherever the
    // test runs.
    auto& d = app.device();
    d.model = "PC";
    d.deviceName = "desk";
    d.operatingSystem = "Linux 6.1";
    d.graphicsDeviceID = 7;
    d.graphicsDeviceType = "OpenGLCore";
    d.graphicsDeviceName = "GPU";
    d.graphicsMemorySize = 512;
    d.processorType = "x86_64";
    d.systemMemorySize = 8192;
    EXPECT_EQ(Utils::GetSystemInfo(),
              "DeviceModel: PC|DeviceName: desk|OS: Linux 6.1|Graphics ID: 7|Graphics API: OpenGLCore|"
              "Graphics Processor: GPU|Graphics Memory: 512|Processor: x86_64|Memory: 8192");

    ui::Texture t;
    t.width = 4;
    t.height = 2;
    // 4 x 2 pixels with four bytes each make 32.
    t.rgba.assign(32, 255);
    // The text is decoded and loaded as an image again, which shows that it holds an encoded
    // picture with its size and not just raw pixels.
    auto bytes = web::Base64::Decode(Utils::TextureToBase64String(t));
    ASSERT_TRUE(bytes);
    web::Texture back;
    ASSERT_TRUE(back.LoadImage(*bytes));
    EXPECT_EQ(back.width(), 4);
    EXPECT_EQ(back.height(), 2);
    EXPECT_EQ(Utils::TextureToBase64String(ui::Texture{}), "");
}

// Adds nothing of its own; a coroutine needs some component to run on, and destroying that
// component's object ends it.
struct Runner : engine::Component {};

TEST_F(UtilsWebTest, FadeInRisesInFiftyStepsAndStopsWithItsTarget) {
    auto* runner = engine::GameObject::Create("runner")->AddComponent<Runner>();
    auto* kept = engine::GameObject::Create("kept")->AddComponent<ui::CanvasGroup>();
    auto* gone = engine::GameObject::Create("gone")->AddComponent<ui::CanvasGroup>();
    kept->alpha = gone->alpha = 0;
    runner->StartCoroutine(Utils::FadeInMessage(kept));
    runner->StartCoroutine(Utils::FadeInMessage(gone));
    EXPECT_FLOAT_EQ(kept->alpha, 0.02f);  // the first step runs at once
    // One step came at the start and 20 follow, so 21 x 0.02 = 0.42.
    for (int i = 0; i < 20; ++i) app.tick(1.0f / 60);
    const float halfway = gone->alpha;
    EXPECT_NEAR(halfway, 0.42f, 1e-4);
    // The coroutine belongs to the runner and lives on, so it has to notice by itself that its
    // target has gone. A failure would show in the error count at the end.
    engine::GameObject::Destroy(gone->gameObject());
    // 28 more steps make 49, or 0.98. The fiftieth must land on exactly 1, and the extra tick
    // after it must not go beyond.
    for (int i = 0; i < 28; ++i) app.tick(1.0f / 60);
    EXPECT_NEAR(kept->alpha, 0.98f, 1e-4);
    EXPECT_LT(kept->alpha, 1.0f);
    for (int i = 0; i < 2; ++i) app.tick(1.0f / 60);
    EXPECT_EQ(kept->alpha, 1.0f);
    EXPECT_EQ(log.Errors(), 0);
}

TEST_F(UtilsWebTest, DisableForSomeTimeLocksTheButton) {
    auto* runner = engine::GameObject::Create("runner")->AddComponent<Runner>();
    auto* button = engine::GameObject::Create("tab")->AddComponent<ui::Button>();
    runner->StartCoroutine(Utils::DisableForSomeTime(button, 2));
    EXPECT_FALSE(button->interactable);
    // 110 frames are about 1.83 s, still inside the 2 s lock; the 15 after them bring the total to
    // about 2.08 s.
    for (int i = 0; i < 110; ++i) app.tick(1.0f / 60);
    EXPECT_FALSE(button->interactable);
    for (int i = 0; i < 15; ++i) app.tick(1.0f / 60);
    EXPECT_TRUE(button->interactable);

    // Its runner goes: the button stays locked.
    runner->StartCoroutine(Utils::DisableForSomeTime(button, 1));
    // The unlocking is the last part of the coroutine and is lost with the runner. 120 frames are
    // 2 s, twice the time asked for, so the button would have been free by then.
    engine::GameObject::Destroy(runner->gameObject());
    for (int i = 0; i < 120; ++i) app.tick(1.0f / 60);
    EXPECT_FALSE(button->interactable);
}

TEST_F(UtilsWebTest, ShakeReachesActiveReceiversOnly) {
    auto* on = engine::GameObject::Create("camera")->AddComponent<ui::CameraShake>();
    auto* off = engine::GameObject::Create("other camera")->AddComponent<ui::CameraShake>();
    off->gameObject()->SetActive(false);
    // Shake is given no target and has to reach the receivers itself, so an inactive object is the
    // case to rule out.
    Utils::Shake();
    EXPECT_TRUE(on->shaking());
    EXPECT_FALSE(off->shaking());
}

}  // namespace
