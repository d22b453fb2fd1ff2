// The friends panel's list on its own (a hub with presence and unread counts set by hand): groups
// and their order, the tabs, the search and the badge.
#include <gtest/gtest.h>

#include <chrono>

#include "core/presentation/Localization.h"
#include "core/services/RizaDuzi.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"
#include "social/RizaDuzi.h"
#include "social/panels/FriendListEntry.h"
#include "social/panels/FriendPanelOperations.h"
#include "social/panels/SocialScene.h"

namespace {

using Json = nlohmann::json;

// Runs the friends panel in a single engine app with the hub beside it and no gateway. Friend()
// collects entries in list and writes presence and unread counts straight into the hub's maps,
// Show() hands the whole list to the panel and lets time pass, and Names() reads a container back
// as plain names to compare. The list only grows within a test, so a second Show() delivers the
// earlier entries again.
class FriendsPanelTest : public ::testing::Test {
protected:
    engine::App app{{.name = "friends", .echoLog = false}};
    // Declared right after app, so the app is already current when the constructor creates game
    // objects, and the scope ends before the app is destroyed.
    engine::App::Scope scope{app};
    std::shared_ptr<Localization> words = std::make_shared<Localization>();
    social::RizaDuzi* hub = nullptr;
    FriendPanelOperations* panel = nullptr;
    std::vector<Json> list;

    // The order matters: the words are loaded and set as default before any object is built, and
    // the dialogs come before the panel because BuildFriends takes them as an argument.
    FriendsPanelTest() {
        words->LoadFromFile(Localization::DefaultTablePath());
        words->CurrentLanguage = Language::English;
        Localization::SetDefault(words);
        hub = engine::GameObject::Create("ChatHub")->AddComponent<social::RizaDuzi>();
        auto* root = engine::GameObject::Create("Lobby");
        SocialSceneOptions o{.translator = words.get()};
        SocialDialogs d = SocialScene::BuildDialogs(root, o);
        panel = SocialScene::BuildFriends(root, d, o, nullptr);
    }

    // An entry of the fetched list; presence and unread messages go to the hub.
    void Friend(const std::string& name, std::vector<std::string> tags, int presence = 0, int unread = 0) {
        // The id joins the two halves of a friend: "Ola" becomes "ID-Ola" in the list entry and is
        // the key of the hub's presence and unread maps.
        const std::string id = "ID-" + name;
        Json e{{"FriendPlayFabId", id}, {"Tags", tags}};
        // An empty name or one starting with '-' gives an entry without a display name, though it
        // still gets an id, tags and presence.
        if (!name.empty() && name[0] != '-') e["TitleDisplayName"] = name;
        list.push_back(e);
        const auto now = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::system_clock::now().time_since_epoch())
                             .count();
        hub->FriendStatus[id] = presence;
        hub->FriendLastSeen[id] = now;
        // A count of 0 adds no key, so a friend without unread messages is missing from the map.
        if (unread) hub->UnreadCount[id] = unread;
    }
    // The search text is written even when it is empty, so a search from an earlier call cannot
    // carry over into this one.
    void Show(const std::string& search = "") {
        panel->TargetFriend->SetText(search);
        panel->FriendListCallback(list);
        // 200 frames of 1/60 s let about 3.3 s of app time pass before the caller reads the rows.
        for (int i = 0; i < 200; ++i) app.tick(1.0f / 60);
    }
    // A child without a FriendListEntry is reported as "---", which is how the separator shows up
    // in the expected lists. Children already marked for destruction are skipped, since rows of an
    // earlier refresh may still hang there.
    std::vector<std::string> Names(engine::GameObject* container) {
        std::vector<std::string> out;
        for (const auto& c : container->children())
            if (!c->IsDestroying()) out.push_back(c->GetComponent<FriendListEntry>() ? c->name : "---");
        return out;
    }
};

// The friends are added out of order on purpose. Inside a group the expected order is the order of
// adding: Ola, Pla, Dnd, Lfg among the online ones, Off before Inv among the offline ones.
TEST_F(FriendsPanelTest, FriendsAreGroupedPinnedUnreadReceivedOnlineAwaySentOffline) {
    Friend("Ola", {"confirmed"}, 2);
    Friend("Off", {"confirmed"}, 0);
    Friend("Sen", {"sender"});
    // Pinned and unread at once: the pin wins, so Pia stands above the separator and not with Rex
    // and Una.
    Friend("Pia", {"confirmed", "pin"}, 0, 2);
    Friend("Rae", {"receiver"});
    // A received request with an unread message ranks with the unread friends, ahead of Rae, whose
    // request has none.
    Friend("Rex", {"receiver"}, 0, 1);
    Friend("Awa", {"confirmed"}, 3);
    Friend("Una", {"confirmed"}, 2, 1);
    Friend("Pla", {"confirmed"}, 6);
    Friend("Inv", {"confirmed"}, 1);
    Friend("Dnd", {"confirmed"}, 4);
    Friend("Lfg", {"confirmed"}, 5);
    Friend("Bby", {"banned_by"});
    Friend("Ban", {"ban"});
    Friend("-nameless", {"confirmed"}, 2);
    // Pushed directly because Friend() writes a Tags field each time. This entry has no tags and
    // no presence in the hub, and it must not be listed.
    list.push_back(Json{{"FriendPlayFabId", "ID-untagged"}, {"TitleDisplayName", "Untagged"}});
    Show();
    // Busy and looking-for-game friends are connected: listed as online; an invisible one as offline.
    EXPECT_EQ(Names(panel->FriendListTransform),
              (std::vector<std::string>{"Pia", "---", "Rex", "Una", "Rae", "Ola", "Pla", "Dnd", "Lfg", "Awa", "Sen",
                                        "Off", "Inv"}));

    panel->DisplayBans();
    for (int i = 0; i < 60; ++i) app.tick(1.0f / 60);
    // Only the "ban" tag leads to this list; Bby, tagged "banned_by", appears on neither tab.
    EXPECT_EQ(Names(panel->BanListTransform), std::vector<std::string>{"Ban"});
    EXPECT_TRUE(Names(panel->FriendListTransform).empty());
    // The tab stays across a refresh.
    Show();
    EXPECT_EQ(Names(panel->BanListTransform), std::vector<std::string>{"Ban"});
}

TEST_F(FriendsPanelTest, NoSeparatorWithoutPinnedFriendsAndRowsShowWhatTheirTagsAllow) {
    Friend("Rae", {"receiver"});
    Friend("Sen", {"sender"});
    Friend("Ola", {"confirmed"}, 2, 3);
    Show();
    // Added last, Ola still comes first because of her three unread messages. The rows checked
    // below are therefore 0 for Ola, 1 for Rae and 2 for Sen.
    ASSERT_EQ(Names(panel->FriendListTransform), (std::vector<std::string>{"Ola", "Rae", "Sen"}));
    std::vector<FriendListEntry*> rows;
    for (const auto& c : panel->FriendListTransform->children()) rows.push_back(c->GetComponent<FriendListEntry>());
    ASSERT_EQ(rows.size(), 3u);
    // A row may lack a widget altogether; a null one counts as not shown.
    auto shown = [](const auto& w) { return w && w->gameObject()->activeSelf(); };
    EXPECT_TRUE(shown(rows[0]->ChatButton));
    EXPECT_TRUE(rows[0]->LockObject->activeSelf()) << "no VIP and not unlocked";
    EXPECT_EQ(rows[0]->UnreadText->text, "3");
    EXPECT_TRUE(rows[0]->Online->activeSelf());
    EXPECT_FALSE(shown(rows[0]->RemoveButton));
    EXPECT_TRUE(shown(rows[1]->AcceptButton));
    EXPECT_TRUE(shown(rows[1]->RemoveButton));
    EXPECT_TRUE(shown(rows[2]->AwaitingAnswer));
    EXPECT_EQ(rows[2]->AwaitingAnswer->text, words->Translate(TranslateKey::AwaitingAnswer));
    EXPECT_FALSE(shown(rows[2]->RemoveButton));
    EXPECT_FALSE(shown(rows[0]->WatchButton));
}

// The nameless friend is missing from every expected list, even the one for the empty search.
TEST_F(FriendsPanelTest, SearchMatchesAnyPartOfTheNameInAnyCase) {
    for (const char* n : {"Sara", "ARASH", "Kamran", "سارا"}) Friend(n, {"confirmed"}, 2);
    Friend("-nameless", {"confirmed"}, 2);
    // "ar" finds Sara and ARASH but not Kamran, which holds only "ra"; "RA" finds all three.
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"", {"Sara", "ARASH", "Kamran", "سارا"}},
        {"ar", {"Sara", "ARASH"}},
        {"RA", {"Sara", "ARASH", "Kamran"}},
        {"سا", {"سارا"}},
        {"zz", {}},
    };
    for (const auto& [search, names] : cases) {
        Show(search);
        EXPECT_EQ(Names(panel->FriendListTransform), names) << search;
    }
    // The last search, "zz", left no rows. Cancelling has to bring the four named friends back
    // without a new FriendListCallback from the test.
    panel->CancelSearchPeople();
    for (int i = 0; i < 200; ++i) app.tick(1.0f / 60);
    EXPECT_EQ(Names(panel->FriendListTransform).size(), 4u);
}

TEST_F(FriendsPanelTest, TheBadgeCountsRequestsAndUnreadMessagesAndEmptiesWhenOpened) {
    // No list fetched yet and no gateway: only the unread messages count.
    hub->UnreadCount["x"] = 120;
    // The counts are summed over the senders: 120 + 30 = 150. The label stops at "+100" while
    // new_requests keeps the real sum.
    hub->UnreadCount["y"] = 30;
    panel->ShowNewRequest();
    EXPECT_EQ(panel->new_requests, 150);
    EXPECT_EQ(panel->NewRequestCounter->text, "+100");
    EXPECT_TRUE(panel->NewRequest->activeSelf());

    hub->UnreadCount.clear();
    panel->ShowNewRequest();
    EXPECT_EQ(panel->NewRequestCounter->text, "") << "a count of 0 leaves no number behind";
    EXPECT_FALSE(panel->NewRequest->activeSelf());

    // Starting from the 0 just recounted, one notification and one private message each add one,
    // which gives "2".
    panel->NewNotification();
    panel->NewPrivateMessage("ID-x");
    EXPECT_EQ(panel->NewRequestCounter->text, "2");
    EXPECT_TRUE(hub->GetUnlockStatus("ID-x")) << "a friend who wrote may be answered";
    panel->OpenCloseFriendPanel();
    EXPECT_EQ(panel->new_requests, 0);
    EXPECT_FALSE(panel->NewRequest->activeSelf());
    panel->NewPrivateMessage("ID-x");
    EXPECT_EQ(panel->new_requests, 0) << "nothing counts while the panel is open";
}

TEST_F(FriendsPanelTest, AnInvitationWithNoCardToShowItOnIsKept) {
    // No InvitationPrefab is set at this point, so the invitation goes to the hub's InviteBuffer.
    hub->InviteFriends.Raise("Ann", "ID-Ann", "Shelem-Ann", 0, 665, 1, 0);
    ASSERT_EQ(hub->InviteBuffer.size(), 1u);
    EXPECT_EQ(hub->InviteBuffer[0].room_name, "Shelem-Ann");
    std::vector<std::string> shown;
    panel->InvitationPrefab = [&](engine::GameObject*, const FriendPanelOperations::Invitation& i) {
        shown.push_back(i.room_name);
    };
    // With a handler in place, checking the buffer delivers the kept invitation once and takes it
    // out.
    hub->CheckInviteBuffer();
    EXPECT_EQ(shown, std::vector<std::string>{"Shelem-Ann"});
    EXPECT_TRUE(hub->InviteBuffer.empty());
}

}  // namespace
