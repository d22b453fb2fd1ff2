// The clan chat and private chat panels on the chat hub: the rate limit, the unread badge over a
// stored history, announcements, failed sends, the replay of a conversation and what is read.
#include "social/tests/HubFixture.h"

#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "platform/ui/UI.h"
#include "social/panels/ChatManager.h"
#include "social/panels/MessagePanel.h"
#include "social/panels/MessageEntry.h"
#include "social/panels/PrivateChatPanel.h"
#include "social/panels/SocialScene.h"

using namespace hubtest;

namespace {

// Keeps the order of the children, so index 0 is the topmost entry. Children without a
// MessageEntry, such as separators, are passed over. The list must not be null.
std::vector<MessageEntry*> Lines(engine::GameObject* list) {
    std::vector<MessageEntry*> out;
    for (const auto& c : list->children())
        if (!c->IsDestroying() && c->activeSelf())
            if (auto* e = c->GetComponent<MessageEntry>()) out.push_back(e);
    return out;
}

class ChatPanelsTest : public HubFixture {
protected:
    std::shared_ptr<Localization> words = std::make_shared<Localization>();
    // Indexed by the player's number; an entry is filled only once Lobby has run for that player.
    std::vector<SocialPanels> panels;

    ChatPanelsTest() {
        // Seconds here are frames: the rate window and the badge delay are counted in them.
        cluster.fastForward = false;
        words->LoadFromFile(Localization::DefaultTablePath());
        words->CurrentLanguage = Language::English;
    }
    // The player's lobby with the chat panels (made after the hub, as the lobby scene is).
    void Lobby(std::size_t i) {
        Do(i, [&] {
            Localization::SetDefault(words);
            // The name other players and the player's own lines show, such as P0 for the first
            // player; the tests below compare against it.
            PlayFabOperation::UserName() = "P" + std::to_string(i);
            auto* root = engine::GameObject::Create("Lobby");
            SocialSceneOptions o{.translator = words.get()};
            SocialPanels p;
            // The dialogs come first because both chat panels are given them.
            p.dialogs = SocialScene::BuildDialogs(root, o);
            p.chat = SocialScene::BuildClanChat(root, p.dialogs, o, &p.chatButton);
            p.privateChat = SocialScene::BuildPrivateChat(root, p.dialogs, o);
            // Lobbies may be made in any order: making the one for player 1 first leaves an empty
            // entry for player 0.
            if (panels.size() <= i) panels.resize(i + 1);
            panels[i] = p;
        });
    }
    // at() throws when no entry exists for the index, so Lobby has to come before this and
    // Private.
    ChatManager& Chat(std::size_t i) { return *panels.at(i).chat; }
    PrivateChatPanel& Private(std::size_t i) { return *panels.at(i).privateChat; }
    void Type(std::size_t i, ui::InputField* f, const std::string& t) {
        Do(i, [&] { f->SetText(t); });
    }
    std::vector<std::string> Texts(engine::GameObject* list) {
        std::vector<std::string> out;
        for (auto* e : Lines(list)) out.push_back(e->LTRText->text);
        return out;
    }
    // Builds a stored line without sending it. The sender is always player 0, so at least one
    // player must have been added. Content is the raw text with its fields divided by colons.
    chat::ChatMessage Line(const std::string& group, int k, const std::string& content) {
        chat::ChatMessage m;
        m.Id = Numbered("line-", k);
        m.Channel = "GGG-" + group;
        m.Sender = ids[0];
        m.Content = content;
        // One hour before kEpochMs plus k milliseconds, so a higher k is a later line: k = 20
        // gives kEpochMs - 3599980.
        m.SentAt = kEpochMs - 3600'000 + k;
        return m;
    }
};

// With 60 frames between attempts, the first three fall at about 0, 1 and 2 seconds and fill the
// window; those at 3 and 4 seconds are refused. The loop ends near 5 seconds and six more lead to
// about 11, past the window of 10.
TEST_F(ChatPanelsTest, RateLimitAllowsThreeLinesInTenSecondsAndOpensANewWindowAfter) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    MakeClan("G1", {{a, "admins"}, {b, "members"}});
    for (auto i : {a, b}) Do(i, [&] { Hub(i).JoinChannel("G1"); });
    Settle();
    Lobby(a);
    Lobby(b);
    Chat(a).Rate = 3;
    Chat(a).Duration = 10;

    // Each attempt one second after the last.
    struct Case {
        const char* text;
        bool sent;
    };
    const Case cases[] = {{"one", true}, {"two", true}, {"three", true}, {"four", false}, {"five", false}};
    for (const auto& c : cases) {
        // The typed text carries blanks and a line break around the word, yet player b is expected
        // to receive just "one", so this also covers the trimming.
        Type(a, Chat(a).ChatInput, std::string("  ") + c.text + "\n ");
        Do(a, [&] { Chat(a).SendPublicMessage(); });
        // An accepted line empties the input, a refused one leaves the text in place.
        EXPECT_EQ(Chat(a).ChatInput->text().empty(), c.sent) << c.text;
        EXPECT_EQ(panels[a].dialogs.error->isOn(), !c.sent) << c.text;
        // Without closing it, the dialog opened by "four" would still be on and satisfy the check
        // for "five" by itself.
        Do(a, [&] { panels[a].dialogs.error->CloseWindow(); });
        Step(60);
    }
    // Ten seconds after the window's start a new one opens.
    Step(6 * 60);
    // Replaces the refused "five", which is still in the input.
    Type(a, Chat(a).ChatInput, "six");
    Do(a, [&] { Chat(a).SendPublicMessage(); });
    EXPECT_TRUE(Chat(a).ChatInput->text().empty());
    // The counter starts over with the window: "six" is its first line, not the fourth or sixth.
    EXPECT_EQ(Chat(a).NumberOfMessages, 1);

    // Four lines are the three of the first window and "six"; the exact comparison after it shows
    // that the refused ones never went out.
    ASSERT_TRUE(RunUntil([&] { return Lines(Chat(b).MessagesParent).size() == 4; }));
    EXPECT_EQ(Texts(Chat(b).MessagesParent), (std::vector<std::string>{"one", "two", "three", "six"}));
    EXPECT_EQ(Lines(Chat(b).MessagesParent)[0]->UserName->text, "P0");
    EXPECT_EQ(Lines(Chat(b).MessagesParent)[0]->PlayFabID, ids[a]) << "the line's id is the service's sender";
    EXPECT_EQ(Texts(Chat(a).MessagesParent), Texts(Chat(b).MessagesParent)) << "the sender sees its own lines";
}

TEST_F(ChatPanelsTest, UnreadCountRunsThroughTheStoredHistoryFromTheLastLineSeen) {
    auto a = AddPlayer("A000000000000001");
    MakeClan("G1", {{a, "admins"}});
    Do(a, [&] {
        // History and mark are in place before Lobby, since the panel works out its count from
        // them when it is made.
        for (int k = 1; k <= 30; ++k) Hub(a).GroupMessagesHistory.push_back(Line("G1", k, "0:Ann:12:0:line"));
        App(a).prefs().SetString(Keys::LastMsgPrefKey, Numbered("line-", 20));
    });
    Lobby(a);
    EXPECT_EQ(Chat(a).NumberOfUnreads, 10);
    EXPECT_EQ(Chat(a).UnreadText->text, "10");
    EXPECT_FALSE(Chat(a).UnreadObject->activeSelf()) << "the badge waits 2 s after the last line";
    // 130 frames are a little over the 2 seconds, which are 120 frames.
    Step(130);
    EXPECT_TRUE(Chat(a).UnreadObject->activeSelf());

    // Opening the panel while it follows the newest line reads everything.
    Do(a, [&] { Chat(a).OpenCloseChatPanel(); });
    EXPECT_EQ(Chat(a).NumberOfUnreads, 0);
    EXPECT_FALSE(Chat(a).UnreadObject->activeSelf());
    Do(a, [&] { EXPECT_EQ(App(a).prefs().GetString(Keys::LastMsgPrefKey), Numbered("line-", 30)); });
    EXPECT_EQ(panels[a].dialogs.disclaimer->gameObject()->activeSelf(), true) << "the first opening shows the disclaimer";
}

TEST_F(ChatPanelsTest, TheBadgeReadsPlus100FromTheHundredthUnreadLine) {
    auto a = AddPlayer("A000000000000001");
    MakeClan("G1", {{a, "admins"}});
    Lobby(a);
    Do(a, [&] {
        // Lines are handed straight to the panel, past the hub and the service, so the count
        // depends on this loop alone.
        for (int k = 1; k <= 99; ++k) Chat(a).OnGetMessages(Line("G1", k, "0:Ann:12:0:x"));
    });
    EXPECT_EQ(Chat(a).UnreadText->text, "99");
    Do(a, [&] { Chat(a).OnGetMessages(Line("G1", 100, "0:Ann:12:0:x")); });
    EXPECT_EQ(Chat(a).UnreadText->text, "+100");
}

TEST_F(ChatPanelsTest, AnnouncementsUnfillableLinesAndAKickOfThePlayer) {
    auto a = AddPlayer("A000000000000001");
    MakeClan("G1", {{a, "members"}});
    Lobby(a);
    Do(a, [&] { Chat(a).OpenCloseChatPanel(); });
    ASSERT_TRUE(Chat(a).IsPanelOpen);
    Do(a, [&] {
        // The first field selects the kind of line. Here 4 gives a promotion: Ann becomes the name
        // shown, and Bob goes into the sentence "promoted Bob to officer."
        Chat(a).OnGetMessages(Line("G1", 1, "4:" + ids[a] + ":15:Ann:Bob"));
        // Has enough fields, but its level is not a number; the next line has a numeric level and
        // lacks the text. Neither may leave an entry behind.
        Chat(a).OnGetMessages(Line("G1", 2, "0:Ann:twelve:0:bad level"));
        Chat(a).OnGetMessages(Line("G1", 3, "0:Ann:12"));
        // Comes last because this kick carries the player's own id and closes the panel.
        Chat(a).OnGetMessages(Line("G1", 4, "2:" + ids[a] + ":15:Ann:Bob"));
    });
    auto lines = Lines(Chat(a).MessagesParent);
    ASSERT_EQ(lines.size(), 2u) << "the unfillable lines are gone with their separators";
    // Two entries with one separator each; a separator left by a failed line would make it five or
    // more.
    EXPECT_EQ(Chat(a).MessagesParent->children().size(), 4u);
    EXPECT_EQ(lines[0]->LTRText->text, "promoted Bob to officer.");
    EXPECT_EQ(lines[0]->UserName->text, "Ann");
    EXPECT_EQ(lines[0]->LTRText->color, Chat(a).PositiveColor);
    EXPECT_EQ(lines[1]->LTRText->color, Chat(a).NegativeColor);
    EXPECT_FALSE(Chat(a).IsPanelOpen) << "a kick of the player closes the panel";
    EXPECT_EQ(Chat(a).NumberOfUnreads, 1) << "lines after the close count, the failed ones too while open";
}

// Covers two ways to fail. Player a has no clan, so the send is turned down on the spot and the
// text never leaves the input. Player b's send is accepted locally, and the refusal comes back
// later.
TEST_F(ChatPanelsTest, AFailedSendKeepsTheTextAndSaysSo) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    Lobby(a);
    // No clan: the hub takes nothing.
    Type(a, Chat(a).ChatInput, "hello?");
    Do(a, [&] { Chat(a).SendPublicMessage(); });
    EXPECT_EQ(Chat(a).ChatInput->text(), "hello?");
    EXPECT_TRUE(panels[a].dialogs.error->isOn());
    EXPECT_EQ(panels[a].dialogs.error->descriptionText, words->Translate("ChatSendFailed"));

    // A clan the service does not know the player in: the line goes out and is refused.
    Do(a, [&] { panels[a].dialogs.error->CloseWindow(); });
    // Set only in b's gateway, with no MakeClan for it, so the client believes in a membership the
    // service does not have.
    Gw(b).groupId = "G9";
    Lobby(b);
    Type(b, Chat(b).ChatInput, "salam");
    Do(b, [&] { Chat(b).SendPublicMessage(); });
    // The input is emptied as the line goes out; the wait that follows is for the refusal to put
    // the text back.
    EXPECT_EQ(Chat(b).ChatInput->text(), "");
    ASSERT_TRUE(RunUntil([&] { return Chat(b).ChatInput->text() == "salam"; }));
    EXPECT_TRUE(panels[b].dialogs.error->isOn());
}

TEST_F(ChatPanelsTest, APrivateConversationReplaysNewestLowestAndReadsWhatThePlayerWatches) {
    auto a = AddPlayer("A000000000000001");
    auto b = AddPlayer("B000000000000002");
    MakeFriends(a, b);
    Lobby(a);
    Lobby(b);
    // Sent while b has no conversation open, so all three count as unread.
    for (const char* t : {"one", "two", "three"}) Do(a, [&] { Hub(a).SendPrivateChat(ids[b], t); });
    Settle();
    EXPECT_EQ(Hub(b).GetPrivateUnreadCount(ids[a]), 3);

    Do(b, [&] { Private(b).OpenChatPanel("Ann", ids[a]); });
    ASSERT_TRUE(RunUntil([&] { return Lines(Private(b).MessagesParent).size() == 3; }));
    EXPECT_EQ(Texts(Private(b).MessagesParent), (std::vector<std::string>{"one", "two", "three"}));
    EXPECT_EQ(Lines(Private(b).MessagesParent)[0]->UserName->text, "Ann");
    EXPECT_EQ(Hub(b).GetPrivateUnreadCount(ids[a]), 0) << "opening reads the newest partner message";
    // The history's last element is the newest message; its id is saved under a key made of the
    // prefix and the partner's id.
    const std::string three = Hub(b).DirectMessagesHistory[ids[a]].back().Id;
    Do(b, [&] { EXPECT_EQ(App(b).prefs().GetString(std::string(Keys::Unread) + ids[a]), three); });

    // The own copy of an answer shows the own name and is never taken as read.
    Type(b, Private(b).ChatInput, "hi Ann");
    Do(b, [&] { Private(b).SendPrivateMessage(); });
    ASSERT_TRUE(RunUntil([&] { return Lines(Private(b).MessagesParent).size() == 4; }));
    EXPECT_EQ(Lines(Private(b).MessagesParent)[3]->UserName->text, "P1");
    // Still the partner's third message, although b's own answer is newer.
    EXPECT_EQ(Private(b).LastMessageId, three);

    // Scrolled up, new messages stay unread; back at the bottom the next one is read.
    Do(b, [&] { Private(b).OnBeginDrag(); });
    Do(a, [&] { Hub(a).SendPrivateChat(ids[b], "four"); });
    ASSERT_TRUE(RunUntil([&] { return Lines(Private(b).MessagesParent).size() == 5; }));
    EXPECT_EQ(Hub(b).GetPrivateUnreadCount(ids[a]), 1);
    Do(b, [&] { Private(b).ActivateAutoScroll(); });
    Do(a, [&] { Hub(a).SendPrivateChat(ids[b], "five"); });
    ASSERT_TRUE(RunUntil([&] { return Lines(Private(b).MessagesParent).size() == 6; }));
    // The count covers "four" as well: after following again and receiving "five", neither is left
    // over.
    EXPECT_EQ(Hub(b).GetPrivateUnreadCount(ids[a]), 0);

    // Closed, the panel shows nothing and forgets what it read.
    Do(b, [&] { Private(b).CloseChatPanel(); });
    Step(2);
    EXPECT_TRUE(Lines(Private(b).MessagesParent).empty());
    EXPECT_TRUE(Private(b).Recipient.empty());
}

TEST(MessageEntryAge, ShownInTheLargestWholeUnit) {
    using std::chrono::milliseconds;
    using namespace std::chrono_literals;
    // Ages are cut down, not rounded: 61 seconds give "1m", and 2 hours 5 minutes give "2h". Below
    // a minute there is no value at all, while a very old line gives an empty text; the optional
    // keeps the two apart. 1000 days still show as "1000d", 1500 days no longer do.
    const std::pair<milliseconds, std::optional<std::string>> cases[] = {
        {30s, std::nullopt}, {61s, "1m"}, {2h + 5min, "2h"}, {72h, "3d"}, {1500 * 24h, ""}, {1000 * 24h, "1000d"},
    };
    for (const auto& [age, shown] : cases) EXPECT_EQ(MessageEntry::AgeText(age), shown) << age.count();
}

}  // namespace
