// The table widgets: quick-chat panel, table chat, score effect, summary and watcher rows, and
// the waiting-for-host countdown.
#include <gtest/gtest.h>

#include "core/constants/Keys.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/widgets/ChatPanel.h"
#include "core/widgets/MessageManager.h"
#include "core/widgets/ScoreEffect.h"
#include "core/widgets/SpectatorListEntry.h"
#include "core/widgets/SummeryEntry.h"
#include "core/widgets/WaitingForHost.h"
#include "testing/table_test_support.h"

using namespace tabletest;

namespace {

// Counts the two ways of closing apart because the widgets differ: opening the ChatPanel calls
// ClosePanel, while sending through MessageManager calls ShutPanel.
struct ProfileFake : ProfilePanelOperations {
    int closed = 0, shut = 0;
    struct Open {
        int position;
        std::string name, id;
        int level;
    };
    std::vector<Open> opened;
    void ClosePanel() override { ++closed; }
    void ShutPanel() override { ++shut; }
    void OpenPanelGame(int p, const std::string& n, const std::string& id, int level) override {
        opened.push_back({p, n, id, level});
    }
};

// A table that keeps the calls it would send.
class SendingGame : public TestGame {
public:
    struct Sent {
        std::string name;
        std::vector<net::Value> args;
    };
    std::vector<Sent> sent;
    // Reports success without delivering anything, so a sent emoji or phrase does not come back by
    // itself. Tests of the receiving side call OnEmojiReceived and OnChatReceived directly.
    bool SendRpc(const std::string& name, net::RpcTarget, std::vector<net::Value> args) override {
        sent.push_back({name, std::move(args)});
        return true;
    }
};

// Expected texts are read from the localization tables, so a reworded phrase does not break the
// tests. A slot without a phrase makes at() throw.
std::string DefaultPhrase(int slot) { return Localization::Default().GetDefaultMessages().at(slot); }
std::string Text(const char* name) { return Localization::Default().Translate(name); }

// ---------------------------------------------------------------- chat panel

class ChatPanelTest : public ::testing::Test {
protected:
    TableRig rig;
    ChatPanel* panel = nullptr;
    ProfileFake* profile = nullptr;
    std::vector<int> emojis, phrases;

    // Called by each test and not from SetUp, because stored phrases and a VIP gateway must be in
    // place before the panel starts and reads them.
    void Build() {
        profile = engine::GameObject::Create("Profile", rig.root)->AddComponent<ProfileFake>();
        auto* go = engine::GameObject::Create("ChatPanel", rig.root);
        // Kept inactive until all references are set, so that no start-up code of the panel sees
        // them half filled. Activation and one frame at the end then let it start.
        go->SetActive(false);
        panel = go->AddComponent<ChatPanel>();
        panel->ProfilePanel = profile;
        panel->OpenPosition = {0, 0, 0};
        panel->ClosePosition = {0, -20, 0};
        for (int i = 0; i < 7; ++i) {
            auto* b = Widget<ui::Button>(go, "Phrase" + std::to_string(i));
            b->label = Widget<ui::Text>(b->gameObject(), "Label");
            panel->Phrases.push_back(b);
        }
        for (int i = 0; i < 12; ++i) {
            auto* lock = engine::GameObject::Create("Lock" + std::to_string(i), go);
            // Every lock begins hidden, so one that is visible later was switched on by the panel.
            lock->SetActive(false);
            panel->Locks.push_back(lock);
        }
        panel->SendEmojiEvent.Add([this](std::uint8_t e) { emojis.push_back(e); });
        panel->SendChatEvent.Add([this](int s) { phrases.push_back(s); });
        go->SetActive(true);
        rig.Step();
    }
    bool Shown() { return panel->gameObject()->activeSelf(); }
};

TEST_F(ChatPanelTest, PhrasesComeFromTheStoreOrTheLanguageAndVipEmojisAreLocked) {
    rig.app().prefs().SetString("GameChat2", "Well played!");
    rig.app().prefs().SetString("GameChat4", "");
    Build();
    EXPECT_EQ(panel->Phrases[0]->Label()->text, DefaultPhrase(0));
    EXPECT_EQ(panel->Phrases[2]->Label()->text, "Well played!");
    EXPECT_EQ(panel->Phrases[4]->Label()->text, "");  // an own empty text stays empty
    // Emojis 0 to 4 are free, and 5 to 11 need VIP.
    for (int i = 0; i < 12; ++i) EXPECT_EQ(panel->Locks[i]->activeSelf(), i >= 5) << i;
}

TEST_F(ChatPanelTest, AVipSeesNoLocks) {
    RewardGateway gateway;
    gateway.vip = true;
    // Must come before Build, since the locks are set while the panel starts.
    PlayFabOperation::instance() = &gateway;
    Build();
    for (int i = 0; i < 12; ++i) EXPECT_FALSE(panel->Locks[i]->activeSelf());
}

TEST_F(ChatPanelTest, OpeningSlidesInAndClosesTheProfileCard) {
    Build();
    // Build leaves the panel active, so it is hidden first; otherwise the check that opening shows
    // it would prove nothing.
    panel->gameObject()->SetActive(false);
    panel->OpenChatPanel();
    EXPECT_TRUE(Shown());
    EXPECT_EQ(profile->closed, 1);
    EXPECT_EQ(rig.CountSound("Click"), 1);
    // One second is enough for the slide to finish, after which the position has to match the
    // target exactly and not just come close.
    rig.Run(1.0f);
    EXPECT_EQ(panel->transform().position(), panel->OpenPosition);
}

TEST_F(ChatPanelTest, FreeEmojiClosesThePanelAndAVipOneWithoutVipKeepsItOpen) {
    Build();
    // 4 is the highest free number, so together with 5 below it tests both sides of the VIP limit.
    panel->SendEmoji(4);
    rig.Run(0.6f);
    EXPECT_EQ(emojis, std::vector<int>{4});
    EXPECT_FALSE(Shown());
    EXPECT_EQ(panel->transform().position(), panel->ClosePosition);

    panel->OpenChatPanel();
    panel->SendEmoji(5);
    rig.Run(0.6f);
    // The panel raises its event even for an emoji the player may not use, and only stays open.
    // Refusing it is left to the listener, as MessageManager does in OnSendEmojiClicked.
    EXPECT_EQ(emojis, (std::vector<int>{4, 5}));
    EXPECT_TRUE(Shown());

    RewardGateway gateway;
    gateway.vip = true;
    // Set long after the panel started, so this send only closes it if VIP status is asked for
    // again at the time of sending.
    PlayFabOperation::instance() = &gateway;
    panel->SendEmoji(5);
    rig.Run(0.6f);
    EXPECT_FALSE(Shown());
}

TEST_F(ChatPanelTest, SendingAPhraseClosesThePanel) {
    Build();
    panel->SendChat(3);
    EXPECT_EQ(phrases, std::vector<int>{3});
    rig.Run(0.6f);
    EXPECT_FALSE(Shown());
    // The event carries a single byte, and 300 cut to a byte would be 44. The range therefore has
    // to be checked on the full number, before it is narrowed.
    panel->SendEmoji(300);  // no such emoji number
    EXPECT_EQ(emojis.size(), 0u);
}

// ---------------------------------------------------------------- table chat

class TableChatTest : public ::testing::Test {
protected:
    // The app is declared before the scope that refers to it, so it is also destroyed after it.
    engine::App app{Options()};
    engine::App::Scope scope{app};
    SendingGame* game = nullptr;
    MessageManager* chat = nullptr;
    ProfileFake* profile = nullptr;
    ui::NotificationDialog* error = nullptr;
    std::array<engine::GameObject*, 4> emojiParents{};

    void SetUp() override {
        app.log().echo = false;
        Utils::AppVersion() = "Shelem_1.0";
        AudioManger::CreateDefault();
        // The history is shared by the whole process. Without clearing it, Sounds would also count
        // clips played by earlier tests.
        ui::AudioClips::ClearHistory();
        auto* root = engine::GameObject::Create("Scene");
        auto* t = engine::GameObject::Create("Table", root);
        t->SetActive(false);
        game = t->AddComponent<SendingGame>();
        t->SetActive(true);
        // Gives screen indexes 0, 1, 2 and 3 the seats 1, 2, 3 and 0. Index 0 is the local player,
        // and the tests below rely on seat and index being different numbers.
        for (int i = 0; i < 4; ++i) game->GamePlayers[i]->PlayerId = (1 + i) % 4;  // own seat 1
        game->GamePlayers[2]->PlayFabID = "P3";

        profile = root->AddComponent<ProfileFake>();
        error = Widget<ui::NotificationDialog>(root, "Error");
        auto* m = engine::GameObject::Create("Chat", root);
        // Inactive while the references are filled in; activating it and stepping one frame in the
        // last lines lets it start with everything wired.
        m->SetActive(false);
        chat = m->AddComponent<MessageManager>();
        chat->MultiGame = game;
        chat->ProfilePanelOpr = profile;
        chat->ErrorDialog = error;
        chat->MessageButton = engine::GameObject::Create("MessageButton", root);
        chat->ChatOn = Widget<ui::Button>(root, "ChatOn");
        chat->ChatOff = Widget<ui::Button>(root, "ChatOff");
        for (int i = 0; i < 4; ++i) {
            chat->EmojiHolders[i] = Widget<ui::Animator>(root, "EmojiHolder" + std::to_string(i));
            emojiParents[i] = engine::GameObject::Create("Emojis" + std::to_string(i), root);
            // All start hidden, so a visible one was shown by the code under test. Emoji() finds
            // them by child position, so they must be created in number order.
            for (int n = 0; n < 12; ++n) engine::GameObject::Create("Emoji" + std::to_string(n), emojiParents[i])->SetActive(false);
            chat->Emojis[i] = emojiParents[i];
            chat->ChatMessage[i] = Widget<ui::Text>(root, "Message" + std::to_string(i));
            chat->ChatMessageAnimator[i] = Widget<ui::Animator>(root, "MessageAnimator" + std::to_string(i));
        }
        m->SetActive(true);
        Step();
    }
    // Tests point the instance at a gateway on their own stack. It is gone by now, so the pointer
    // is cleared before the app and its objects are destroyed.
    ~TableChatTest() override { PlayFabOperation::instance() = nullptr; }

    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) app.tick(kFrame);
    }
    // Rounds up and adds a frame, so at least the requested time has passed despite rounding.
    void Run(float s) { Step(static_cast<int>(std::ceil(s / kFrame)) + 1); }
    int Sounds(const std::string& name) {
        const auto& h = ui::AudioClips::History();
        return static_cast<int>(std::count_if(h.begin(), h.end(), [&](auto& p) { return p.clip == "Sounds/" + name; }));
    }
    engine::GameObject* Emoji(int index, int n) { return emojiParents[index]->children()[n].get(); }
};

TEST_F(TableChatTest, AnEmojiGoesToEveryoneWithTheOwnSeat) {
    chat->OnSendEmojiClicked(4);
    ASSERT_EQ(game->sent.size(), 1u);
    EXPECT_EQ(game->sent[0].name, "OnEmojiReceived");
    // The emoji number goes first as one byte, then the sender's seat as a 32-bit integer.
    // OnEmojiReceived takes them in this same order.
    EXPECT_EQ(game->sent[0].args[0], net::Value(std::uint8_t{4}));
    EXPECT_EQ(game->sent[0].args[1], net::Value(std::int32_t{1}));
    EXPECT_EQ(profile->shut, 1);
    EXPECT_FALSE(chat->MessageButton->activeSelf());
    // Sending hides the button for 3.5 s: after 3.4 s it is still away, and 0.2 s later it must be
    // back.
    Run(3.4f);
    EXPECT_FALSE(chat->MessageButton->activeSelf());
    Run(0.2f);
    EXPECT_TRUE(chat->MessageButton->activeSelf());
}

TEST_F(TableChatTest, AVipEmojiWithoutVipIsRefused) {
    // A refusal must not cost the player the pause: the button stays visible, and nothing reaches
    // the network.
    chat->OnSendEmojiClicked(5);
    EXPECT_TRUE(game->sent.empty());
    EXPECT_TRUE(error->isOn());
    EXPECT_EQ(error->descriptionText, Text("EmojiVipRequired"));
    EXPECT_TRUE(chat->MessageButton->activeSelf());

    RewardGateway gateway;
    gateway.vip = true;
    PlayFabOperation::instance() = &gateway;
    chat->OnSendEmojiClicked(5);
    EXPECT_EQ(game->sent.size(), 1u);
}

TEST_F(TableChatTest, NothingIsSentWhileChatIsOff) {
    // Switching chat off hides the message button as well and leaves ChatOff as the visible one of
    // the two switches.
    chat->SetChatStatusCallback(false);
    EXPECT_FALSE(chat->ChatOn->gameObject()->activeSelf());
    EXPECT_TRUE(chat->ChatOff->gameObject()->activeSelf());
    chat->OnSendEmojiClicked(1);
    // Phrases and emojis take separate paths to the network, so both have to check the switch.
    chat->OnSendChatClicked(0);
    EXPECT_TRUE(game->sent.empty());
    EXPECT_EQ(error->descriptionText, Text("ChatDisabled"));
    EXPECT_FALSE(chat->MessageButton->activeSelf());
}

TEST_F(TableChatTest, APhraseIsTheStoredTextOrTheDefaultAndAnEmptyOneSendsNothing) {
    chat->OnSendChatClicked(0);
    ASSERT_EQ(game->sent.size(), 1u);
    EXPECT_EQ(game->sent[0].name, "OnChatReceived");
    // The text itself is sent, not the slot number, so the others see the sender's own wording
    // whatever phrases they have stored.
    EXPECT_EQ(game->sent[0].args[0].AsString(), DefaultPhrase(0));

    app.prefs().SetString("GameChat6", "");
    chat->OnSendChatClicked(6);
    EXPECT_EQ(game->sent.size(), 1u);
    EXPECT_FALSE(chat->MessageButton->activeSelf());  // still paused for 3.5 s
    // The count is 2, so the profile card is shut for the empty phrase too, although that one
    // sends nothing.
    EXPECT_EQ(profile->shut, 2);
}

TEST_F(TableChatTest, AReceivedEmojiShowsBesideTheSendersSeatAndGoesAway) {
    chat->OnEmojiReceived(3, 3);  // seat 3 sits at screen index 2
    engine::GameObject* e = Emoji(2, 3);
    EXPECT_TRUE(e->activeSelf());
    EXPECT_EQ(Sounds("Emoji3"), 1);
    EXPECT_EQ(chat->EmojiHolders[2]->triggerHistory, std::vector<std::string>{"Show"});
    // The emoji grows while it appears; half a second later it must have its full size.
    Run(0.5f);
    EXPECT_EQ(e->transform().localScale(), engine::Vec3(1, 1, 1));
    // Brings the total to a little over 4 s, by which time the emoji must have hidden itself.
    Run(3.6f);
    EXPECT_FALSE(e->activeSelf());
}

TEST_F(TableChatTest, ReceivedEmojisAreCheckedMutedAndSwitchedOff) {
    struct Case {
        const char* name;
        std::uint8_t emoji;
        int seat;
        bool muteIndex2, chatOn;
        bool shown;
    };
    // Seat 3 sits at index 2, which is why muting index 2 silences it. The holders have 12 emojis,
    // so 11 is the last valid number and 200 must be rejected before it is used as an index.
    const std::vector<Case> cases = {
        {"a number beyond the emojis", 200, 3, false, true, false},
        {"the last emoji", 11, 3, false, true, true},
        {"a seat nobody holds", 1, 9, false, true, false},
        {"a muted seat", 1, 3, true, true, false},
        {"chat switched off", 1, 3, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        chat->MuteStatus = {};
        chat->MuteStatus[2] = c.muteIndex2;
        chat->SetChatStatusCallback(c.chatOn);
        for (auto* p : emojiParents)
            for (auto& ch : p->children()) ch->SetActive(false);
        chat->OnEmojiReceived(c.emoji, c.seat);
        // Searches all four holders, so an emoji shown beside the wrong seat is caught too.
        bool any = false;
        for (auto* p : emojiParents)
            for (auto& ch : p->children()) any = any || ch->activeSelf();
        EXPECT_EQ(any, c.shown);
        // Outlasts the emoji's display time, so that a delayed hide from this case cannot fall
        // into the next one.
        Run(4.5f);
    }
}

TEST_F(TableChatTest, TheOwnEmojiShowsEvenWhenTheOwnIndexIsMuted) {
    chat->MuteStatus[0] = true;
    // Seat 1 is the local seat at index 0. The mute flags apply to the other players, and one's
    // own emoji must show regardless.
    chat->OnEmojiReceived(2, 1);
    EXPECT_TRUE(Emoji(0, 2)->activeSelf());
}

TEST_F(TableChatTest, AReceivedPhraseShowsBesideTheSeatWithItsSide) {
    struct Case {
        int seat, index;
        const char* trigger;
    };
    // The side follows the screen index, not the seat: indexes 0 and 3 use Right, 1 and 2 use
    // Left. Seat 0, for example, is at index 3 and gets Right.
    for (const Case& c : std::vector<Case>{{1, 0, "Right"}, {2, 1, "Left"}, {3, 2, "Left"}, {0, 3, "Right"}}) {
        chat->OnChatReceived("Hi", c.seat);
        EXPECT_EQ(chat->ChatMessage[c.index]->text, "Hi");
        EXPECT_EQ(chat->ChatMessageAnimator[c.index]->triggerHistory.back(), c.trigger);
    }
    EXPECT_EQ(Sounds("Pop"), 4);
}

TEST_F(TableChatTest, AMutedSeatsPhrasePopsButShowsNothing) {
    // Muting holds back only the text; the sound is still played. Switching chat off, tested next
    // with the unmuted seat 2, stops both.
    chat->MuteStatus[2] = true;
    chat->OnChatReceived("Hi", 3);
    EXPECT_EQ(Sounds("Pop"), 1);
    EXPECT_EQ(chat->ChatMessage[2]->text, "");
    chat->SetChatStatusCallback(false);
    chat->OnChatReceived("Hi", 2);
    EXPECT_EQ(Sounds("Pop"), 1);  // nothing at all while chat is off
    EXPECT_EQ(chat->ChatMessage[1]->text, "");
}

TEST_F(TableChatTest, PhrasesFromOtherClientsArePlainTextWithALengthCap) {
    struct Case {
        std::string in, out;
    };
    // Each letter takes two bytes, so the word is four letters but eight bytes long.
    const std::string persian = "\xD8\xB3\xD9\x84\xD8\xA7\xD9\x85";  // four letters
    std::string longPersian;
    for (int i = 0; i < 40; ++i) longPersian += persian;
    std::string capped;
    // 25 repeats are 100 letters in 200 bytes, kept from an input of 160 letters in 320 bytes. The
    // cut must fall between letters, since half a letter would be invalid UTF-8.
    for (int i = 0; i < 25; ++i) capped += persian;
    // Control characters vanish without a space in their place. Broken bytes are dropped one by
    // one while the spaces around them stay, which leaves three spaces after "bad". The NUL case
    // passes its length of 8 because the text would otherwise end at the NUL.
    const std::vector<Case> cases = {
        {"Good game", "Good game"},
        {"line\none\r\ttwo", "lineonetwo"},
        {std::string("nul\0byte", 8), "nulbyte"},
        {"bad \xC3 \xFF utf8 \xE2\x82", "bad   utf8 "},
        {"overlong \xC0\xAF", "overlong "},
        {persian, persian},
        {longPersian, capped},
        {std::string(500, 'x'), std::string(MessageManager::MaxChatLength, 'x')},
    };
    for (const auto& c : cases) EXPECT_EQ(MessageManager::SanitizeChatText(c.in), c.out) << c.in;
    // The cases above call the cleaning function directly; this one shows that a received phrase
    // goes through it before it is displayed.
    chat->OnChatReceived(std::string(300, 'y'), 2);
    EXPECT_EQ(chat->ChatMessage[1]->text.size(), MessageManager::MaxChatLength);
}

TEST_F(TableChatTest, MuteFollowsTheOpenProfileCard) {
    // PlayerToMute is an index into the four mute flags, so a negative value has to be turned away
    // before it is used.
    chat->PlayerToMute = 3;
    chat->MutePlayer();
    EXPECT_TRUE(chat->MuteStatus[3]);
    chat->UnMutePlayer();
    EXPECT_FALSE(chat->MuteStatus[3]);
    chat->PlayerToMute = -1;  // a watcher's card: nothing to mute
    chat->MutePlayer();
    EXPECT_EQ(chat->MuteStatus, (std::array<bool, 4>{}));
}

TEST(TableChatStartTest, ANewPlayersMessageButtonWobbles) {
    // Level 4 is the last that counts as new. Each level gets its own app, so a tween left from
    // the first round cannot affect the second.
    for (int level : {4, 5}) {
        engine::App app(Options());
        engine::App::Scope scope(app);
        RewardGateway gateway;
        gateway.level = level;
        // Set before the chat is activated, because the level is looked at while it starts. This
        // is also why the fixture is not used: its SetUp would have started the chat already.
        PlayFabOperation::instance() = &gateway;
        auto* root = engine::GameObject::Create("Scene");
        auto* m = engine::GameObject::Create("Chat", root);
        m->SetActive(false);
        // Only the message button is wired here, so starting must also work with the other
        // references empty.
        auto* chat = m->AddComponent<MessageManager>();
        chat->MessageButton = engine::GameObject::Create("MessageButton", root);
        m->SetActive(true);
        app.tick(kFrame);
        EXPECT_EQ(ui::Tweener::IsTweening(chat->MessageButton.get()), level == 4) << level;
        // The gateway ends with this round of the loop, so the shared pointer must not outlast it.
        PlayFabOperation::instance() = nullptr;
    }
}

// ---------------------------------------------------------------- score effect

class ScoreEffectTest : public ::testing::Test {
protected:
    TableRig rig;
    ScoreEffect* fx = nullptr;
    void SetUp() override {
        auto* go = engine::GameObject::Create("ScoreEffect", rig.root);
        fx = go->AddComponent<ScoreEffect>();
        fx->AnimationTime = 0.5f;
        for (int i = 0; i < 4; ++i) {
            auto* m = engine::GameObject::Create("Moving" + std::to_string(i), go);
            m->SetActive(false);
            fx->MovingScore[i] = m;
            // Every marker starts away from both boxes, so finding one at a box later proves that
            // it flew there.
            fx->ScoreInitialPosition[i] = {float(i), -5, 0};
        }
        for (int t = 0; t < 2; ++t) {
            auto* box = engine::GameObject::Create("Box" + std::to_string(t), go);
            box->transform().SetPosition({t == 0 ? -8.0f : 8.0f, 8, 0});
            fx->ScoreBox[t] = box;
            fx->ScoreText[t] = Widget<ui::Text>(box, "Text");
            // The effect keeps no total of its own: it counts on from the number it reads in the
            // box.
            fx->ScoreText[t]->text = "100";
        }
    }
    // Every value the team's text shows, in order, until it settles.
    std::vector<std::string> Watch(int team, float seconds) {
        // Begins with the text before the first frame and then records changes only, so a value
        // that stays for many frames appears once.
        std::vector<std::string> seen{fx->ScoreText[team]->text};
        for (int i = 0; i < static_cast<int>(seconds / kFrame); ++i) {
            rig.Step();
            if (fx->ScoreText[team]->text != seen.back()) seen.push_back(fx->ScoreText[team]->text);
        }
        return seen;
    }
};

TEST_F(ScoreEffectTest, CountsUpAndDownInStepsOfFive) {
    // The first argument is the local seat, the second the change for its own team, the third that
    // for the other. From seat 0, team 0 goes from 100 to 135 and team 1 from 100 to 80.
    fx->AnimateScores(0, 35, -20);
    const auto us = Watch(0, 3);
    EXPECT_EQ(us, (std::vector<std::string>{"100", "105", "110", "115", "120", "125", "130", "135"}));
    EXPECT_EQ(fx->ScoreText[1]->text, "80");
    // The clip may be either of the two, so only their sum is fixed: one sound for the call,
    // although both teams change.
    EXPECT_EQ(rig.CountSound("Score1") + rig.CountSound("Score2"), 1);
    EXPECT_EQ(rig.CountSound("XP"), 4);
}

TEST_F(ScoreEffectTest, CountingDownVisitsEveryStep) {
    fx->AnimateScores(1, 0, -20);  // the local seat 1 plays for team 1, so the other team is 0
    EXPECT_EQ(Watch(0, 3), (std::vector<std::string>{"100", "95", "90", "85", "80"}));
    EXPECT_EQ(fx->ScoreText[1]->text, "100");
}

TEST_F(ScoreEffectTest, OnlyTheScoringTeamsMarkersFly) {
    // Markers 1 and 3 belong to team 1, the only one whose score changes here.
    fx->AnimateScores(0, 0, 40);
    EXPECT_FALSE(fx->MovingScore[0]->activeSelf());
    EXPECT_TRUE(fx->MovingScore[1]->activeSelf());
    EXPECT_FALSE(fx->MovingScore[2]->activeSelf());
    EXPECT_TRUE(fx->MovingScore[3]->activeSelf());
    // The flight takes 0.5 s, so the marker has arrived but still exists at the box; the next 0.3
    // s must hide it.
    rig.Run(0.55f);
    EXPECT_EQ(fx->MovingScore[1]->transform().position(), fx->ScoreBox[1]->transform().position());
    rig.Run(0.3f);
    for (auto& m : fx->MovingScore) EXPECT_FALSE(m->activeSelf());
    rig.Run(2);
    EXPECT_EQ(fx->ScoreText[0]->text, "100");
    EXPECT_EQ(fx->ScoreText[1]->text, "140");
}

TEST_F(ScoreEffectTest, AChangeThatIsNoMultipleOfFiveEndsOnTheRealTotal) {
    fx->AnimateScores(0, 7, 0);
    // The last step shrinks to the 2 points that are left, so the count neither stops at 105 nor
    // overshoots to 110.
    EXPECT_EQ(Watch(0, 3), (std::vector<std::string>{"100", "105", "107"}));
}

TEST_F(ScoreEffectTest, ABoxWithoutANumberKeepsItsText) {
    // With no number to start from, the change of 35 cannot be applied, and the text must not be
    // replaced by a count from zero.
    fx->ScoreText[0]->text = "n/a";
    fx->AnimateScores(0, 35, 0);
    rig.Run(3);
    EXPECT_EQ(fx->ScoreText[0]->text, "n/a");
}

// ---------------------------------------------------------------- rows

class RowTest : public ::testing::Test {
protected:
    engine::App app{Options()};
    engine::App::Scope scope{app};
    SummeryEntry* Row() {
        auto* go = engine::GameObject::Create("Row");
        auto* e = go->AddComponent<SummeryEntry>();
        for (auto* r : {&e->Icon, &e->Leader, &e->Bid, &e->Earned, &e->Lost, &e->TotalUs, &e->TotalThem})
            *r = Widget<ui::Text>(go, "T");
        // A leftover text, so that the check for an empty icon shows that Initialize clears it.
        e->Icon->text = "icon";
        return e;
    }
};

TEST_F(RowTest, SummaryRowColoursTheLeaderByTheRoundAndTheTotalsByTheLead) {
    struct Case {
        int team, earned, lost, us, them;
        engine::Color leader;
        const char* earnedCol;
        const char* lostCol;
    };
    const engine::Color magenta{1, 0, 1, 1}, red{1, 0, 0, 1}, green{0, 1, 0, 1}, blue{0, 0, 1, 1};
    // The bid is always 120. A loss of exactly that much colours the leader red, a loss of 200
    // magenta, a gain green and zero blue. In the last row team 1 leads, so its 140 moves to the
    // Lost column and the 25 to Earned.
    const std::vector<Case> cases = {
        {0, -200, 65, 100, 200, magenta, "-200", "65"},
        {0, -120, 65, 100, 200, red, "-120", "65"},
        {0, 120, 45, 300, 200, green, "120", "45"},
        {0, 0, 0, 0, 0, blue, "0", "0"},
        {1, 140, 25, 100, 300, green, "25", "140"},  // the other side's contract: columns change
    };
    for (const auto& c : cases) {
        SummeryEntry* e = Row();
        // Taken before Initialize because a tie must leave the totals in the colour they had; the
        // row with 0 to 0 tests this.
        const engine::Color before = e->TotalUs->color;
        e->Initialize(c.team, "Lead", 120, c.earned, c.lost, static_cast<std::int16_t>(c.us), static_cast<std::int16_t>(c.them));
        EXPECT_EQ(e->Leader->color, c.leader) << c.earned;
        EXPECT_EQ(e->Earned->text, c.earnedCol);
        EXPECT_EQ(e->Lost->text, c.lostCol);
        EXPECT_EQ(e->Bid->text, "120");
        EXPECT_EQ(e->Icon->text, "");
        const engine::Color us = c.us > c.them ? green : c.us < c.them ? red : before;
        const engine::Color them = c.us > c.them ? red : c.us < c.them ? green : before;
        EXPECT_EQ(e->TotalUs->color, us);
        EXPECT_EQ(e->TotalThem->color, them);
    }
}

TEST_F(RowTest, WatcherRowKeepsItsPlayerAndOpensTheCardWithoutASeat) {
    auto* profile = engine::GameObject::Create("Profile")->AddComponent<ProfileFake>();
    auto* templ = engine::GameObject::Create("WatcherTemplate");
    templ->SetActive(false);
    auto* entry = templ->AddComponent<SpectatorListEntry>();
    entry->PlayerNameText = Widget<ui::Text>(templ, "Name");
    entry->ProfileImage = Widget<ui::Image>(templ, "Picture");
    auto* list = engine::GameObject::Create("Watchers");
    auto* row = engine::GameObject::Instantiate(templ, list);
    // The copy is as inactive as its template and has to be switched on.
    row->SetActive(true);
    auto* w = row->GetComponent<SpectatorListEntry>();
    EXPECT_EQ(w->ProfilePanelOpr.get(), profile);  // found in the scene on creation
    w->Initialize("Zed", 3, "", 14);
    // The copy's reference must lead to its own child text. If it still pointed into the template,
    // every row of the list would write to the same text.
    EXPECT_EQ(w->PlayerNameText->text, "Zed");
    EXPECT_EQ(entry->PlayerNameText->text, "");  // the template keeps its own text
    EXPECT_EQ(w->ProfileImage->sprite, ImageManager::Default().BotPicture);
    w->OpenProfilePanel();
    ASSERT_EQ(profile->opened.size(), 1u);
    // -1 stands for no seat. The same value in PlayerToMute makes muting do nothing in the table
    // chat.
    EXPECT_EQ(profile->opened[0].position, -1);
    EXPECT_EQ(profile->opened[0].name, "Zed");
    EXPECT_EQ(profile->opened[0].level, 14);

    w->ProfilePanelOpr = nullptr;  // no card in the scene: nothing happens
    w->OpenProfilePanel();
    EXPECT_EQ(profile->opened.size(), 1u);
}

// ---------------------------------------------------------------- waiting for the host

TEST(WaitingForHostTest, CountsDownTwoMinutesAndReturnsToTheLobbyOnce) {
    engine::App app(Options());
    engine::App::Scope scope(app);
    int lobby = 0;
    app.RegisterScene("Lobby", [&](engine::App&) { ++lobby; });
    auto* keep = engine::GameObject::Create("Panel");
    // Returning to the lobby loads a scene, which would destroy the panel. It has to survive so
    // that its text and state can be checked afterwards.
    engine::GameObject::DontDestroyOnLoad(keep);
    keep->SetActive(false);
    auto* w = keep->AddComponent<WaitingForHost>();
    w->TimeText = Widget<ui::Text>(keep, "Time");
    keep->SetActive(true);
    // No frame has run yet, so activation itself must write the starting time.
    EXPECT_EQ(w->TimeText->text, "02:00");
    for (int i = 0; i < 61 * 60 + 30; ++i) app.tick(kFrame);  // 58.5 s left
    // 58.5 s are shown as 58: the fraction is dropped, not rounded.
    EXPECT_EQ(w->TimeText->text, "00:58");
    // Another 60 s make 121.5 in all, so the wait is over by 1.5 s and the display has to stop at
    // zero instead of going negative.
    for (int i = 0; i < 60 * 60; ++i) app.tick(kFrame);
    EXPECT_EQ(w->TimeText->text, "00:00");
    EXPECT_TRUE(w->MenuLoading);
    EXPECT_EQ(lobby, 1);
    // The panel is still active with its time used up, and two more seconds of frames must not
    // load the lobby again.
    for (int i = 0; i < 120; ++i) app.tick(kFrame);
    EXPECT_EQ(lobby, 1);

    // Shown again: the count starts over.
    keep->SetActive(false);
    keep->SetActive(true);
    // Checked without a frame in between, so the reset belongs to activation and does not wait for
    // the next update.
    EXPECT_EQ(w->timer, WaitingForHost::WaitSeconds);
    EXPECT_EQ(w->TimeText->text, "02:00");
}

}  // namespace
