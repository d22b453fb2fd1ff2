// Players on the local services run a clan through the panels: founded, found by its code,
// applied to and accepted, a chat line seen by every member, a member promoted and another
// kicked through the member card; the card follows the service's roles, the service refuses what
// a role may not do, leaving reads the service's count, and a clan's detail view never mixes with
// the own clan's list.
#include "social/panels/tests/PanelsRig.h"

#include "platform/ui/widgets/Slider.h"
#include "social/MessageType.h"
#include "social/panels/ChatManager.h"
#include "social/panels/ClanApplicationEntry.h"
#include "social/panels/ClanDetail.h"
#include "social/panels/ClanMemberEntry.h"
#include "social/panels/ClanOperations.h"
#include "social/panels/ClanProfile.h"
#include "social/panels/MessageEntry.h"

namespace panelstest {
namespace {

class ClanFlow : public PanelsRig {
protected:
    // What the lobby does with a membership change: the clan channel follows it (the header on a
    // joined or removed notice, the lobby's own look at the channel after a creation).
    Player& Member(const std::string& id, const std::string& name, int coins = 0) {
        Player& p = AddPlayer(id, name, {.level = 20, .coins = coins});
        engine::App::Scope s(*p.app);
        p.gateway->MyMembershipCallback.Add([&p](const std::string& old, const std::string& now, const std::string& group) {
            if (old.empty() && !now.empty()) p.hub->JoinChannel(group);
            if (!old.empty() && now.empty()) p.hub->LeaveChannel(group);
        });
        p.gateway->ClanCreationCallback.Add([&p](int, bool) { p.hub->JoinGroupChannelIfNecessary(); });
        return p;
    }
    void OpenClan(Player& p) {
        On(p, [&] {
            p.panels.clan->gameObject()->SetActive(false);
            p.panels.clan->gameObject()->SetActive(true);
        });
        Step(90);
    }
    template <class Row>
    std::vector<Row*> ClanRows(Player& p) {
        return Rows<Row>(p.panels.clan->ClanMemberContent);
    }
    ClanMemberEntry* MemberNamed(Player& p, const std::string& name) {
        for (auto* r : ClanRows<ClanMemberEntry>(p)) if (r->gameObject()->name == name) return r;
        return nullptr;
    }
    std::vector<std::string> ChatTexts(Player& p) {
        std::vector<std::string> out;
        for (auto* m : Rows<MessageEntry>(p.panels.chat->MessagesParent)) out.push_back(m->LTRText->text);
        return out;
    }
    bool Visible(const engine::Ref<ui::Button>& b) { return b && b->gameObject()->activeSelf(); }
    // Opens the card of a member row of the own clan panel and waits for the service's answers.
    ClanProfile& Card(Player& viewer, const std::string& name) {
        ClanMemberEntry* row = MemberNamed(viewer, name);
        EXPECT_NE(row, nullptr) << name;
        if (row) On(viewer, [&] { row->OnProfileClicked(); });
        Settle();
        return *viewer.panels.memberCard;
    }
    void Apply(Player& p, const std::string& code) {
        OpenClan(p);
        On(p, [&] {
            p.panels.clan->ClanID->SetText(code);
            p.panels.clan->ApplyToClan();
        });
    }
    void AcceptAll(Player& leader, std::size_t count) {
        OpenClan(leader);
        On(leader, [&] { leader.panels.clan->SetTabFocus(1); });
        ASSERT_TRUE(RunUntil([&] { return ClanRows<ClanApplicationEntry>(leader).size() == count; }));
        Step(60);
        for (auto* row : ClanRows<ClanApplicationEntry>(leader)) {
            EXPECT_TRUE(Visible(row->AcceptButton));
            On(leader, [&] { row->AcceptApplication(); });
        }
        Settle();
    }
};

TEST_F(ClanFlow, FoundedFoundAcceptedChattedPromotedAndKicked) {
    Player& leila = Member("leila", "لیلا", 6000);
    Player& bob = Member("bob", "Bob");
    Player& cyrus = Member("cyrus", "کوروش");

    // Leila founds the clan; a short name is refused first.
    OpenClan(leila);
    EXPECT_TRUE(leila.panels.clan->NoClanPanel->activeSelf());
    On(leila, [&] {
        leila.panels.clan->InputName->SetText("  Lions ");
        leila.panels.clan->CreateClan();
    });
    EXPECT_TRUE(leila.panels.dialogs.error->isOn());
    EXPECT_EQ(leila.panels.dialogs.error->descriptionText,
              PanelSupport::Format(words->Translate(TranslateKey::ErrorMinimumNameLength), "6"));
    On(leila, [&] {
        leila.panels.clan->InputName->SetText("شیرهای شیراز");
        leila.panels.clan->InputDescription->SetText("A friendly clan from Shiraz");
        leila.panels.clan->CreateClan();
    });
    ASSERT_TRUE(RunUntil([&] { return leila.gateway->HasJoinedClan(); }));
    EXPECT_FALSE(leila.panels.clan->gameObject()->activeSelf()) << "a creation closes the panel";
    Settle();

    // The clan's code as the panel shows it is what the others apply with.
    OpenClan(leila);
    EXPECT_TRUE(leila.panels.clan->ExistingClanPanel->activeSelf());
    const std::string code = leila.panels.clan->CurrentClanID->text;
    ASSERT_FALSE(code.empty());
    ASSERT_TRUE(RunUntil([&] { return leila.panels.clan->Description->text == "A friendly clan from Shiraz"; }));
    Apply(bob, "  " + code + " ");
    Apply(cyrus, code);
    AcceptAll(leila, 2);
    ASSERT_TRUE(RunUntil([&] { return bob.gateway->HasJoinedClan() && cyrus.gateway->HasJoinedClan(); }));
    Settle();

    // A line in the clan chat reaches every member.
    On(bob, [&] {
        bob.panels.chat->ChatInput->SetText("سلام به همه!");
        bob.panels.chat->SendPublicMessage();
    });
    for (Player* p : {&leila, &bob, &cyrus})
        ASSERT_TRUE(RunUntil([&] {
            auto t = ChatTexts(*p);
            return std::find(t.begin(), t.end(), "سلام به همه!") != t.end();
        })) << p->id << " " << (p == &leila) << (p == &bob) << " joined " << p->hub->ChannelsJoined.size()
            << " lines " << ChatTexts(*p).size() << " history " << p->hub->GroupMessagesHistory.size();

    // The member list: leader first, then the members; the count reads 3.
    OpenClan(leila);
    ASSERT_TRUE(RunUntil([&] { return ClanRows<ClanMemberEntry>(leila).size() == 3; }));
    Step(60);
    EXPECT_EQ(ClanRows<ClanMemberEntry>(leila)[0]->MyRole, "admins");
    EXPECT_EQ(leila.panels.clan->NumberOfMembersText->text, "3/1000 " + words->Translate("People"));

    // Leila promotes Bob through his card.
    ClanProfile& card = Card(leila, "Bob");
    ASSERT_TRUE(Visible(card.Promote));
    EXPECT_TRUE(Visible(card.KickButtonClan));
    EXPECT_FALSE(Visible(card.Demote));
    On(leila, [&] { card.Promote->Click(); });
    ASSERT_TRUE(RunUntil([&] { return bob.gateway->Role == "officers"; }));

    // The rows still say "members"; the card asks the service and offers what an officer allows.
    ClanMemberEntry* stale = MemberNamed(leila, "Bob");
    ASSERT_NE(stale, nullptr);
    stale->MyRole = "members";
    Card(leila, "Bob");
    EXPECT_TRUE(Visible(card.Demote));
    EXPECT_FALSE(Visible(card.Promote));
    EXPECT_TRUE(Visible(card.TransferLeadership)) << "opened from the own member list";
    On(leila, [&] { card.ShutPanel(); });

    // An officer's card of the leader offers nothing, and the service refuses a forged kick.
    OpenClan(bob);
    ASSERT_TRUE(RunUntil([&] { return ClanRows<ClanMemberEntry>(bob).size() == 3; }));
    Step(60);
    ClanProfile& bobsCard = Card(bob, "لیلا");
    EXPECT_FALSE(Visible(bobsCard.KickButtonClan));
    EXPECT_FALSE(Visible(bobsCard.Promote));
    On(bob, [&] { bobsCard.ShutPanel(); });
    On(bob, [&] {
        bob.gateway->KickMember({leila.gateway->EntityId, leila.id, 20, "لیلا"});
    });
    Settle();
    EXPECT_TRUE(leila.gateway->HasJoinedClan());
    EXPECT_FALSE(bob.messages.empty());

    // Bob, now an officer, kicks Cyrus through the card; Cyrus's chat closes on the line naming him.
    On(cyrus, [&] { cyrus.panels.chat->OpenCloseChatPanel(); });
    ASSERT_TRUE(cyrus.panels.chat->IsPanelOpen);
    ClanProfile& kick = Card(bob, "کوروش");
    ASSERT_TRUE(Visible(kick.KickButtonClan));
    On(bob, [&] { kick.KickButtonClan->Click(); });
    ASSERT_TRUE(RunUntil([&] { return !cyrus.gateway->HasJoinedClan(); }));
    EXPECT_FALSE(cyrus.panels.chat->IsPanelOpen);
}

TEST_F(ClanFlow, LeavingReadsTheCountFromTheServiceAndTheDetailViewKeepsToItsClan) {
    Player& leila = Member("leila", "Leila", 6000);
    Player& bob = Member("bob", "Bob", 6000);
    OpenClan(leila);
    On(leila, [&] {
        leila.panels.clan->InputName->SetText("Shiraz Lions");
        leila.panels.clan->CreateClan();
    });
    ASSERT_TRUE(RunUntil([&] { return leila.gateway->HasJoinedClan(); }));
    OpenClan(leila);
    const std::string code = leila.panels.clan->CurrentClanID->text;
    Apply(bob, code);
    AcceptAll(leila, 1);
    ASSERT_TRUE(RunUntil([&] { return bob.gateway->HasJoinedClan(); }));

    // A count from an earlier list says Leila is alone; the service says two: she may not leave,
    // and the clan is not deleted under Bob.
    OpenClan(leila);
    On(leila, [&] { leila.panels.clan->SetTabFocus(1); });
    leila.panels.clan->NumberOfMembers = 1;
    On(leila, [&] { leila.panels.clan->CheckLeaveClan(); });
    EXPECT_FALSE(leila.panels.clan->LeaveConfirmation->activeSelf());
    EXPECT_EQ(leila.panels.dialogs.error->descriptionText, words->Translate("LeaderCantLeave"));
    leila.panels.clan->NumberOfMembers = 1;
    On(leila, [&] { leila.panels.clan->LeaveClan(); });
    Settle();
    EXPECT_TRUE(leila.gateway->HasJoinedClan());
    EXPECT_TRUE(bob.gateway->HasJoinedClan());

    // Bob, a plain member, leaves; then Leila alone deletes the clan by leaving.
    OpenClan(bob);
    On(bob, [&] { bob.panels.clan->CheckLeaveClan(); });
    ASSERT_TRUE(bob.panels.clan->LeaveConfirmation->activeSelf());
    On(bob, [&] { bob.panels.clan->LeaveClan(); });
    ASSERT_TRUE(RunUntil([&] { return !bob.gateway->HasJoinedClan(); }));

    // Bob founds his own clan; Leila looks at it while her own panel lists her clan.
    OpenClan(bob);
    On(bob, [&] {
        bob.panels.clan->InputName->SetText("Tabriz Tigers");
        bob.panels.clan->CreateClan();
    });
    ASSERT_TRUE(RunUntil([&] { return bob.gateway->HasJoinedClan(); }));
    OpenClan(leila);
    ASSERT_TRUE(RunUntil([&] { return ClanRows<ClanMemberEntry>(leila).size() == 1; }));
    On(leila, [&] {
        leila.panels.clanDetail->SetGroup(*bob.gateway->MyGroupEntity, "Tabriz Tigers");
        leila.panels.clanDetail->gameObject()->SetActive(true);
    });
    ASSERT_TRUE(RunUntil([&] { return Rows<ClanMemberEntry>(leila.panels.clanDetail->MembersParent).size() == 1; }));
    // A refresh of Leila's own list (a member notice) does not land in the detail view.
    On(leila, [&] { leila.gateway->ListMyGroupMembers(); });
    Step(60);
    auto detailRows = Rows<ClanMemberEntry>(leila.panels.clanDetail->MembersParent);
    ASSERT_EQ(detailRows.size(), 1u);
    EXPECT_EQ(detailRows[0]->MyPlayFabId, bob.id);
    EXPECT_FALSE(detailRows[0]->MyClan);
    EXPECT_EQ(leila.panels.clanDetail->NumberOfMembers->text, "") << "one member shows no count";
    ASSERT_EQ(ClanRows<ClanMemberEntry>(leila).size(), 1u);
    EXPECT_EQ(ClanRows<ClanMemberEntry>(leila)[0]->MyPlayFabId, leila.id);
    EXPECT_EQ(leila.panels.clan->Description->text, "") << "the other clan's description stays in its view";

    // Applying from the detail: Leila is in a clan.
    On(leila, [&] { leila.panels.clanDetail->ApplyToClan(); });
    EXPECT_EQ(leila.panels.dialogs.error->descriptionText, words->Translate("CantJoinStillMember"));
    EXPECT_FALSE(leila.panels.clanDetail->gameObject()->activeSelf());

    On(leila, [&] { leila.panels.clan->CheckLeaveClan(); });
    ASSERT_TRUE(leila.panels.clan->LeaveConfirmation->activeSelf());
    On(leila, [&] { leila.panels.clan->LeaveClan(); });
    ASSERT_TRUE(RunUntil([&] { return !leila.gateway->HasJoinedClan(); }));
}

}  // namespace
}  // namespace panelstest
