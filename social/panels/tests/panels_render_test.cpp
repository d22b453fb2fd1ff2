// The friends panel and the clan chat drawn off screen with Persian and English names; the
// pictures are kept for a look (CARDTABLE_SHOTS names the folder, else the temporary folder).
#include <gtest/gtest.h>

#include <SDL_image.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "core/services/RizaDuzi.h"
#include "core/util/Utils.h"
#include "platform/engine/Engine.h"
#include "platform/render/Screenshot.h"
#include "platform/ui/UI.h"
#include "social/RizaDuzi.h"
#include "social/panels/ChatManager.h"
#include "social/panels/FriendPanelOperations.h"
#include "social/panels/SocialScene.h"
#include "social/tests/HubFixture.h"

namespace {

using Json = nlohmann::json;

// Uses the folder named in the environment, or a fixed one under the temporary directory. The
// folder is created with its parents when missing; an existing one is fine, and a failure to
// create it throws and so fails the test.
std::filesystem::path ShotDir() {
    const char* env = std::getenv("CARDTABLE_SHOTS");
    auto dir = env ? std::filesystem::path(env) : std::filesystem::temp_directory_path() / "cardtable-social-panels";
    std::filesystem::create_directories(dir);
    return dir;
}

// Runs once per language, with the language as the test parameter. The app is not kept current for
// the whole test: SetUp, TearDown and the test body each open a scope for just the part that needs
// it.
class PanelsRender : public ::testing::TestWithParam<Language> {
protected:
    engine::App app{{.name = "render", .echoLog = false}};
    std::shared_ptr<Localization> words = std::make_shared<Localization>();
    social::RizaDuzi* hub = nullptr;
    hubtest::FakeGateway gateway;  // in a clan
    SocialPanels panels;

    void SetUp() override {
        engine::App::Scope s(app);
        // A group id that is not empty makes the fake gateway report a joined clan, and it matches
        // the "GGG-G1" channel of the chat lines below.
        gateway.groupId = "G1";
        // Set before the hub and the panels are built, so they can find the gateway from the
        // start. It points at a member of this fixture, which is why TearDown clears it.
        PlayFabOperation::instance() = &gateway;
        Utils::AppVersion() = "Shelem-1";
        words->LoadFromFile(Localization::DefaultTablePath());
        // The language is chosen before Build, so the panels are built with the words already set
        // to it.
        words->CurrentLanguage = GetParam();
        Localization::SetDefault(words);
        hub = engine::GameObject::Create("ChatHub")->AddComponent<social::RizaDuzi>();
        panels = SocialScene::Build(engine::GameObject::Create("Lobby"), {.translator = words.get()});
    }
    void TearDown() override {
        engine::App::Scope s(app);
        PlayFabOperation::instance() = nullptr;
    }
    std::int64_t NowMs() const {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // The suffix keeps the two language runs from overwriting each other's picture. A failed
    // capture is recorded but does not stop the test here; the path is returned either way.
    std::string Shoot(const std::string& name) {
        const auto file = ShotDir() / (name + (GetParam() == Language::Farsi ? "-fa.png" : "-en.png"));
        render::ScreenshotOptions o;
        o.frames = 90;
        o.path = file.string();
        EXPECT_TRUE(render::Screenshot::Capture(app, o));
        return file.string();
    }
};

TEST_P(PanelsRender, FriendsAndClanChatWithPersianAndEnglishNames) {
    {
        engine::App::Scope s(app);
        struct F {
            const char* name;
            std::vector<std::string> tags;
            int presence, unread;
        };
        // One row for most kinds the panel tells apart: pinned, unread, received, sent, and
        // several presence values, with Persian and English names mixed.
        const F friends[] = {
            {"سارا رضایی", {"confirmed", "pin"}, 2, 0}, {"Kamran", {"confirmed"}, 2, 2},
            {"آرش", {"receiver"}, 0, 0},             {"Mina Ahmadi", {"confirmed"}, 6, 0},
            {"John", {"confirmed"}, 3, 0},            {"نیلوفر", {"sender"}, 0, 0},
            {"داریوش کبیر", {"confirmed"}, 0, 0},
        };
        std::vector<Json> list;
        for (const auto& f : friends) {
            // The chat lines further down use the same "ID-" plus name as sender, so their writers
            // are also friends in the list.
            const std::string id = std::string("ID-") + f.name;
            list.push_back(Json{{"FriendPlayFabId", id}, {"TitleDisplayName", f.name}, {"Tags", f.tags}});
            hub->FriendStatus[id] = f.presence;
            hub->FriendLastSeen[id] = NowMs();
            if (f.unread) hub->UnreadCount[id] = f.unread;
        }
        // Mina is the only friend here with presence 6, and the only one given a status message.
        hub->FriendMessage["ID-Mina Ahmadi"] = "Shelem-Table";
        panels.friends->OpenCloseFriendPanel();
        panels.friends->FriendListCallback(list);

        app.prefs().SetString(Keys::DisclaimerChat, "Done");
        const char* lines[][3] = {
            {"Kamran", "12", "Salam everyone, who is up for a game?"},
            {"سارا رضایی", "34", "سلام! من آماده‌ام، بیایید یک دست شلم بازی کنیم."},
            {"Mina Ahmadi", "7", "بازی خوبی بود، فردا دوباره!"},
        };
        int k = 0;
        for (const auto& l : lines) {
            chat::ChatMessage m;
            m.Id = "m" + std::to_string(++k);
            m.Sender = "ID-" + std::string(l[0]);
            m.Channel = "GGG-G1";
            // The fields are joined with colons, so the first line becomes "0:Kamran:12:0:Salam
            // everyone, who is up for a game?".
            m.Content = std::string("0:") + l[0] + ":" + l[1] + ":0:" + l[2];
            // k was already raised for the id, so the lines are one, two and three hours old and
            // reach the panel newest first.
            m.SentAt = NowMs() - 3'600'000 * k;
            panels.chat->OnGetMessages(m);
        }
        chat::ChatMessage a;
        a.Id = "m9";
        // This message starts with "4" instead of "0" and carries its names inside the content; it
        // has no sender, channel or time set.
        a.Content = "4:ID-John:21:John:سارا رضایی";
        panels.chat->OnGetMessages(a);
        // The friends panel was opened earlier and is not closed, so both panels are open when the
        // picture is taken.
        panels.chat->OpenCloseChatPanel();
    }
    const std::string file = Shoot("friends-and-clan-chat");
    // Reading the file back proves that a picture which can be decoded was written, beyond Capture
    // returning true. IMG_Load gives null on failure, so the check after it has to stop the test
    // before png is used.
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_NE(png, nullptr) << file;
    // Only the width is checked by the test; what the picture shows is left to the eye. As this
    // check does not end the test, the surface is freed even when the width is wrong.
    EXPECT_EQ(png->w, 1280);
    SDL_FreeSurface(png);
    std::printf("picture: %s\n", file.c_str());
}

// The lambda names the runs, so they appear as Farsi and English in the test names instead of by
// number. Google Test needs these names to be unique and without spaces.
INSTANTIATE_TEST_SUITE_P(Languages, PanelsRender, ::testing::Values(Language::English, Language::Farsi),
                         [](const auto& info) { return info.param == Language::Farsi ? "Farsi" : "English"; });

}  // namespace
