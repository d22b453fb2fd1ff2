// The lobby's header and footer on the local services: a signed-in player's level, XP, tier and
// coins; the level gates of the VIP and clan buttons; the mute notice; the clan channel following
// a membership change; the league-tier change once per visit; a VIP purchase published to the
// table; the share text; the language switch building the lobby again, drawn in both languages
// with every text of the bars fitting its box.
#include "lobby/tests/LobbyRig.h"

#include <filesystem>

#include "core/presentation/AudioManger.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "core/presentation/Localization.h"
#include "economy/CoinManager.h"
#include "lobby/LobbyBottomPanel.h"
#include "lobby/LobbyTopPanel.h"
#include "platform/render/OffscreenCanvas.h"
#include "platform/render/text/FontLibrary.h"
#include "platform/render/text/TextShaper.h"
#include "social/RizaDuzi.h"

namespace lobbytest {
namespace {

// These tests change a simulated player's state on the service or in the gateway, let the cluster
// run, and then read what the bars show by looking up objects by name. Some parts of the header
// are filled in only when the lobby is built, so tests of those load the lobby again through
// Revisit. The derived picture fixture draws the lobby off screen and checks the layout that the
// last drawing left behind, so its Draw has to come before its layout check.
class HeaderFooter : public LobbyRig {
protected:
    // The pointer belongs to the scene of the moment. After a Revisit it has to be looked up
    // again.
    template <class T>
    T* Find(std::size_t i) {
        return In(i, [] { return engine::GameObject::FindObjectOfType<T>(true); });
    }
    LobbyTopPanel* Top(std::size_t i) { return Find<LobbyTopPanel>(i); }
    LobbyBottomPanel* Bottom(std::size_t i) { return Find<LobbyBottomPanel>(i); }
    // The two markers keep a hidden object and one without a text component apart from a shown,
    // empty text, so a comparison with "" also proves that the object is visible.
    std::string Text(std::size_t i, const std::string& name) {
        engine::GameObject* go = Shown(i, name);
        if (!go) return "<hidden>";
        auto* t = go->GetComponent<ui::Text>();
        return t ? t->text : "<no text>";
    }
    // Empty when there is no lobby, no dialog or a closed dialog, so an empty result means that
    // the player sees no message.
    std::string MessageShown(std::size_t i) {
        LobbyMainPanel* l = Lobby(i);
        if (!l || !l->MessageDialog || !l->MessageDialog->isOn()) return {};
        return l->MessageDialog->descriptionText;
    }
    // The player's progress as the service holds it, read back by the app.
    void Progress(std::size_t i, int level, int xp, int tier, std::int64_t coins) {
        const std::string id = Gateway(i)->PlayFabID;
        // Asked inside the app, because the current game belongs to the player. For Shelem the
        // keys become Shelem_Level, Shelem_XP and TierShelem: the game leads in the first two and
        // ends the third.
        const std::string game = In(i, [] { return Utils::GetCurrentGame(); });
        Admin().SetUserData(id, game + "_Level", std::to_string(level), true);
        Admin().SetUserData(id, game + "_XP", std::to_string(xp), true);
        Admin().SetUserData(id, "Tier" + game, std::to_string(tier), true);
        Fund(i, coins);
    }
    // Searches the whole history, so a sound counts however long ago it played. A check that it
    // has not played yet must therefore come before its moment.
    bool Played(std::size_t i, const std::string& sound) {
        return In(i, [&] {
            for (const ui::PlayedSound& p : ui::AudioClips::History())
                if (p.clip == "Sounds/" + sound) return true;
            return false;
        });
    }
    // The lobby loaded again (what the language change and a return from a table do).
    void Revisit(std::size_t i) {
        // The reference turns false once the old lobby is destroyed. Without it the wait could end
        // at once on the lobby that is about to go.
        engine::Ref<LobbyMainPanel> before(Lobby(i));
        In(i, [] { LevelLoader::ReturnToLobby(); });
        ASSERT_TRUE(RunUntil([&] { return !before && InLobby(i); })) << "the lobby did not come back";
    }
};

TEST_F(HeaderFooter, TheBarsShowTheSignedInPlayersLevelXpTierAndCoins) {
    AddApp("climber");
    ToLobby(0, "Shelem");
    Progress(0, 1, 80, 1, 3500);
    LobbyTopPanel* top = Top(0);
    ASSERT_NE(top, nullptr);
    // The profile refresh reaches the header at once.
    EXPECT_EQ(Text(0, "LevelText"), "1");
    EXPECT_EQ(Text(0, "XPText"), "80/160");
    // 80 of 160 XP is half: 50 on the progress bar's scale and 0.5 as the fill amount of the level
    // badge.
    EXPECT_FLOAT_EQ(top->XpProgressBar->value(), 50);
    EXPECT_FLOAT_EQ(top->LevelFill->fillAmount(), 0.5f);
    EXPECT_EQ(top->RankImage->sprite, "Rank/0");
    ASSERT_TRUE(RunUntil([&] { return Find<CoinManager>(0)->CurrentCoinText->text == "3500"; }, 10));
    // The tier badge is drawn when the header first runs: at the next visit.
    Revisit(0);
    // The lobby was built again, so the pointer from before the visit no longer holds.
    top = Top(0);
    ASSERT_NE(Shown(0, "TierImage"), nullptr);
    EXPECT_EQ(top->TierImage->sprite, "Tier/1");
    EXPECT_EQ(Text(0, "XPText"), "80/160");
    EXPECT_EQ(top->LevelFill->color, engine::Color(73 / 255.0f, 157 / 255.0f, 243 / 255.0f, 1)) << "Shelem's blue";
    EXPECT_EQ(Text(0, "UserName"), P(0).client().NickName());

    // A new name reaches the header and the networking nickname.
    In(0, [&] { Gateway(0)->UpdateNameInGame("DaryaKian", true); });
    // The name takes a round trip through the service, hence the wait instead of a direct check.
    ASSERT_TRUE(RunUntil([&] { return Text(0, "UserName") == "DaryaKian"; }, 5));
    EXPECT_EQ(P(0).client().NickName(), "DaryaKian");
}

TEST_F(HeaderFooter, TheLeaderboardWaitsOutItsMaintenanceWindow) {
    AddApp("ranked");
    ToLobby(0);
    SetLevel(0, 5);
    // The level has just changed, so the menu buttons are worked out again before one of them is
    // pressed.
    In(0, [&] { Lobby(0)->ActivateMainMenuButtons(); });
    using namespace std::chrono_literals;
    // One step on either side of the limit: three hours before the reset the board stays shut with
    // a message, five hours before it opens without one.
    for (const auto& step : {std::pair{3h, false}, std::pair{5h, true}}) {
        const auto untilReset = step.first;
        const bool opens = step.second;
        SCOPED_TRACE(std::to_string(untilReset.count()) + " h before the reset");
        In(0, [&] {
            // Set relative to the gateway's own clock, so the result does not depend on when the
            // test runs.
            Gateway(0)->NextReset = Gateway(0)->Now + untilReset;
            // Closes the message of the step before, which MessageShown would otherwise report
            // again.
            Lobby(0)->MessageDialog->CloseWindow();
        });
        ASSERT_TRUE(Press(0, "LeaderBoardButton"));
        EXPECT_EQ(Shown(0, "LeaderBoard") != nullptr, opens);
        EXPECT_EQ(MessageShown(0).empty(), opens) << MessageShown(0);
        In(0, [&] {
            if (auto* board = Shown(0, "LeaderBoard")) board->SetActive(false);
        });
    }
}

TEST_F(HeaderFooter, VipAndClanButtonsOpenFromTheirLevels) {
    AddApp("young");
    ToLobby(0, "Hokm");
    struct Case {
        int level;
        const char* button;
        const char* panel;
        std::string refusal;  // empty: the panel opens
    };
    // Both gates are tried one level below and exactly at their limit: 1 and 2 for VIP, 4 and 5
    // for the clan.
    const Case cases[] = {
        {1, "VipHeaderButton", "VipPanel", "VIP membership opens at level 2."},
        {2, "VipHeaderButton", "VipPanel", ""},
        {4, "ClanHeaderButton", "ClanPanel", "You can join a clan from level 5."},
        {5, "ClanHeaderButton", "ClanPanel", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " at level " + std::to_string(c.level));
        In(0, [&] {
            // A refusal left open by the case before would be read as the answer to this press.
            Lobby(0)->ErrorDialog->CloseWindow();
            Gateway(0)->Data.ShelemLevel = 0;
            Gateway(0)->Data.HokmLevel = c.level;  // the higher of the two games counts
        });
        ASSERT_TRUE(Press(0, c.button));
        // One field carries both expectations: an empty refusal demands no error and an open
        // panel, any other text demands that error and a closed panel.
        EXPECT_EQ(ErrorShown(0), c.refusal);
        EXPECT_EQ(Shown(0, c.panel) != nullptr, c.refusal.empty());
        In(0, [&] {
            if (auto* go = Shown(0, c.panel)) go->SetActive(false);
        });
    }
}

TEST_F(HeaderFooter, AMutedPlayerSeesTheDaysLeft) {
    AddApp("quiet");
    ToLobby(0);
    EXPECT_EQ(Text(0, "QuietText"), "");
    using namespace std::chrono_literals;
    In(0, [&] {
        PlayFabGateway* gw = Gateway(0);
        gw->Mute = true;
        // 36 hours are a day and a half and show as 2 days, so a started day counts as a whole
        // one.
        gw->MuteExpiration = gw->Now + 36h;
    });
    Revisit(0);
    EXPECT_EQ(Text(0, "QuietText"), "You are muted for 2 more days.");
    // Mute itself stays true. Only the end is unknown, and the notice then stays empty because
    // there are no days to count.
    In(0, [&] { Gateway(0)->MuteExpiration.reset(); });
    Revisit(0);
    EXPECT_EQ(Text(0, "QuietText"), "") << "a mute without a known end";
}

TEST_F(HeaderFooter, TheClanChannelFollowsTheMembership) {
    AllToLobby(2);
    // Level 20 lies well above the clan gate of level 5 for both players.
    for (std::size_t i : {0u, 1u}) Progress(i, 20, 0, 8, 8000);
    PlayFabGateway *leila = Gateway(0), *bob = Gateway(1);
    In(0, [&] { leila->CreateGroup("Shiraz Lions", "From Shiraz", 0, [] {}); });
    ASSERT_TRUE(RunUntil([&] { return leila->HasJoinedClan(); }));
    // MyGroupEntity may be dereferenced here only because the wait above has seen the membership
    // arrive.
    const PlayFabGateway::EntityKey group = *leila->MyGroupEntity;
    const std::string channel = std::string(social::RizaDuzi::GroupChannelPrefix) + "-" + group.Id;
    // Looks at the channel list of that player's own chat hub, so the two players can be told
    // apart.
    auto joined = [&](std::size_t i) {
        return In(i, [&] {
            const auto& list = social::RizaDuzi::Instance()->ChannelsJoined;
            return std::find(list.begin(), list.end(), channel) != list.end();
        });
    };
    ASSERT_TRUE(RunUntil([&] { return joined(0); }, 5)) << "the founder's header joins the new clan's channel";
    In(1, [&] { bob->ApplyToGroup(group); });
    // Gives the application time to reach the service before the founder accepts it.
    RunFor(1);
    In(0, [&] { leila->AcceptGroupApplication({bob->EntityId, bob->PlayFabID, 20, bob->NickName}); });
    // Nothing in the test refreshes Bob's side. His app has to learn of the acceptance itself, and
    // his header then has to act on it.
    ASSERT_TRUE(RunUntil([&] { return bob->HasJoinedClan(); }));
    ASSERT_TRUE(RunUntil([&] { return joined(1); }, 5)) << "the new member's header joins the clan channel";
    EXPECT_EQ(MessageShown(1), "You are now a member of Shiraz Lions.");

    In(0, [&] { leila->KickMember({bob->EntityId, bob->PlayFabID, 20, bob->NickName}); });
    ASSERT_TRUE(RunUntil([&] { return !bob->HasJoinedClan(); }));
    // Membership and channel are waited for separately, so a failure tells whether the news did
    // not arrive or the header did not follow it.
    ASSERT_TRUE(RunUntil([&] { return !joined(1); }, 5)) << "the removed member's header leaves it";
    EXPECT_EQ(ErrorShown(1), "You are no longer a member of Shiraz Lions.");
}

TEST_F(HeaderFooter, ApplicationBadgesShowForLeadersAndOfficersOnly) {
    AddApp("leader");
    ToLobby(0);
    struct Case {
        const char* role;
        std::size_t applications;
        bool notices;
        bool shown;
    };
    // The badges need three things together: a leading role, at least one application and notices
    // switched on. The first two cases meet them, and each of the last three breaks exactly one.
    for (const Case& c : {Case{"admins", 2, true, true}, Case{"officers", 1, true, true}, Case{"admins", 0, true, false},
                          Case{"members", 3, true, false}, Case{"admins", 2, false, false}}) {
        SCOPED_TRACE(std::string(c.role) + " " + std::to_string(c.applications) + (c.notices ? " with" : " without") +
                     " notices");
        In(0, [&] {
            LobbyTopPanel* top = Top(0);
            // Both badges start switched off, so a shown badge must come from this call and not
            // from an earlier case.
            top->ClanNotifications->SetActive(false);
            top->ApplyNotification->SetActive(false);
            Gateway(0)->Role = c.role;
            top->NewGroupApplications(c.applications, c.notices);
        });
        EXPECT_EQ(Shown(0, "ClanNotifications") != nullptr, c.shown);
        EXPECT_EQ(Shown(0, "ApplyNotification") != nullptr, c.shown);
        if (c.shown) {
            EXPECT_EQ(Text(0, "ApplyNumber"), std::to_string(c.applications));
        }
    }
}

TEST_F(HeaderFooter, TheTierChangeShowsOncePerVisit) {
    struct Case {
        std::optional<int> stored;  // the tier the footer last showed
        int now;
        const char* caption;  // empty: no change shown
        const char* sound;
    };
    // A lower number is a higher tier: going from 1 to 2 is a relegation, and from 3 to 0 a
    // promotion.
    const Case cases[] = {
        {std::nullopt, 8, "", ""},                // a first visit only records the tier
        {1, 2, "DowngradeText", "Fail"},          // Ruby to Emerald
        {3, 0, "UpgradeText", "RankUp"},          // Amethyst to Diamond
        {4, 4, "", ""},
    };
    std::size_t i = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE("stored " + (c.stored ? std::to_string(*c.stored) : std::string("none")) + ", now " + std::to_string(c.now));
        // The stored tier is written during the app's setup, so the footer finds it on its first
        // visit. Without a stored value the preference stays unset, which the footer must not take
        // for a change.
        AddApp("tier" + std::to_string(i), [&](engine::App& a) {
            AudioManger::CreateDefault();
            if (c.stored) a.prefs().SetInt("ShelemPrefabKey32", *c.stored);
        });
        ASSERT_TRUE(RunUntil([&] { return Shown(i, "GameChoice") != nullptr; }));
        // The current tier is set while the game choice is still open, before the lobby exists to
        // compare it.
        In(i, [&] { Gateway(i)->TierShelem = static_cast<Tier>(c.now); });
        double joinedAt = -1;
        // Subscribed before the press, so that the join cannot slip by. The time is taken from the
        // app's clock, the one used for the delay below.
        const auto handler = In(i, [&] { return P(i).client().OnJoinedLobby.Add([&] { joinedAt = P(i).app->time().time; }); });
        ASSERT_TRUE(Press(i, "ShelemButton"));
        ASSERT_TRUE(RunUntil([&] { return joinedAt >= 0; }));
        const bool change = *c.caption != 0;
        // The result is ignored on purpose: in the cases without a change this wait simply runs
        // out, one second past the delay, and the next line then checks that no panel came.
        RunUntil([&] { return Shown(i, "TierPanel") != nullptr; }, LobbyBottomPanel::TierCheckDelay + 1);
        EXPECT_EQ(Shown(i, "TierPanel") != nullptr, change);
        if (change) {
            // The wait ended on the panel's first visible frame, so the time since the join is the
            // delay itself, give or take a few frames.
            EXPECT_NEAR(P(i).app->time().time - joinedAt, LobbyBottomPanel::TierCheckDelay, 0.05);
        }
        LobbyBottomPanel* bottom = Bottom(i);
        if (change) {
            EXPECT_NE(Shown(i, c.caption), nullptr);
            EXPECT_EQ(Shown(i, std::string(c.caption) == "UpgradeText" ? "DowngradeText" : "UpgradeText"), nullptr);
            EXPECT_EQ(bottom->NewTier->sprite, "Tier/" + std::to_string(c.now));
            EXPECT_EQ(bottom->OldTier->sprite, "Tier/" + std::to_string(*c.stored));
            // The new badge comes from below on a relegation, from above on a promotion.
            const float side = std::string(c.caption) == "DowngradeText" ? -1.0f : 1.0f;
            // Multiplying by side folds both directions into one check: on a relegation a height
            // of -2 becomes 2, and on a promotion 2 stays 2.
            EXPECT_GT(bottom->NewTier->gameObject()->transform().position().y * side, 1.0f);
            EXPECT_FALSE(Played(i, c.sound)) << "the sound comes 0.7 s after the panel";
            RunFor(0.7);
            EXPECT_TRUE(Played(i, c.sound)) << c.sound;
            RunFor(1.5);
            EXPECT_NEAR(bottom->NewTier->gameObject()->transform().position().y, 0, 1e-3) << "in its place";
            // The old badge leaves on the side opposite to the new one's entry: up to 2 on a
            // relegation, down to -2 on a promotion.
            EXPECT_NEAR(bottom->OldTier->gameObject()->transform().position().y, -2 * side, 1e-3) << "the old badge left";
        }
        // The current tier is stored in every case, also when nothing was shown, so the next visit
        // compares with it. The default of -1 would give away a missing entry.
        EXPECT_EQ(P(i).app->prefs().GetInt("ShelemPrefabKey32", -1), c.now);
        // The handler writes to joinedAt, which ends with this pass of the loop, while the app
        // itself lives on beside the later ones.
        In(i, [&] { P(i).client().OnJoinedLobby.Remove(handler); });
        for (const char* sound : {"Fail", "RankUp"})
            if (sound != std::string(c.sound)) {
                EXPECT_FALSE(Played(i, sound)) << sound;
            }
        // Each case gets an app of its own, and i is the index of that app.
        ++i;
    }
}

TEST_F(HeaderFooter, AVipPurchaseIsPublishedToTheTableAtOnce) {
    AddApp("buyer");
    ToLobby(0, "Shelem", 20000);
    SetLevel(0, 3);
    // Reads the player's networking property, which the others at a table can see, and not the
    // gateway's own status.
    auto vip = [&] { return In(0, [&] { return P(0).client().LocalPlayer().CustomProperties.Get("VIP").AsBool(); }); };
    ASSERT_FALSE(vip());
    // Raised by hand with no purchase behind it, to show that the callback alone does not publish
    // a VIP status for another kind of item.
    In(0, [&] { Gateway(0)->PurchaseItemCallback.Raise("CardBack2", 300); });
    Frames(2);
    EXPECT_FALSE(vip()) << "not a VIP item";
    // The price is asked from the gateway, so the test holds when prices change.
    In(0, [&] { Gateway(0)->PurchaseVIP(0, Gateway(0)->GetVipCost(0)); });
    // The status must arrive in the gateway first. The two seconds below then measure only how
    // soon the header passes it on.
    ASSERT_TRUE(RunUntil([&] { return Gateway(0)->VipStatus(); }, 10));
    EXPECT_TRUE(RunUntil(vip, 2));
}

TEST_F(HeaderFooter, ShareOpensTheSheetWithTheStorePages) {
    AddApp("friendly");
    ToLobby(0, "Hokm");
    std::string subject, text;
    In(0, [&] {
        LobbyTopPanel* top = Top(0);
        top->StorePage = "https://play.example/tavorn";
        top->OtherStorePage = "https://apps.example/tavorn";
        // Stands in for the phone's share sheet and answers at once. It keeps references to
        // subject and text, so it must not be called after this test has ended.
        top->ShareSheet = [&](const std::string& s, const std::string& t, const LobbyTopPanel::ShareDone& done) {
            subject = s;
            text = t;
            done("Completed", "Telegram");
        };
    });
    ASSERT_TRUE(Press(0, "ShareButton"));
    EXPECT_EQ(subject, "Join me in Tavorn\n");
    EXPECT_EQ(text,
              "Join me play Hokm in Tavorn\n\nAndroid:\nhttps://play.example/tavorn\niOS:\nhttps://apps.example/tavorn");
    EXPECT_TRUE(P(0).log->Has("Share result: Completed, selected app: Telegram"));
}

// Drawn off screen: every text of the two bars fits its box on one line, no button of the bars
// covers another widget of them, nothing is left untranslated.
class HeaderFooterPictures : public HeaderFooter {
protected:
    // The size has to agree with the screen rectangle that AreTidy checks against.
    render::OffscreenCanvas canvas{1280, 720};
    // Declared before shaper, because members are built in order of declaration and shaper is made
    // from fonts.
    render::FontLibrary fonts;
    render::TextShaper shaper{fonts};

    // Besides writing the picture, this leaves the layout in the canvas, and AreTidy reads it from
    // there.
    void Draw(std::size_t i, const std::string& file) {
        In(i, [&] { canvas.Draw(*P(i).app); });
        const auto path = std::filesystem::path(::testing::TempDir()) / file;
        EXPECT_TRUE(canvas.SavePng(path.string())) << path;
    }
    // The object itself counts too, so a root is part of its own bar.
    static bool Under(engine::GameObject* go, const std::string& root) {
        for (auto* o = go; o; o = o->parent())
            if (o->name == root) return true;
        return false;
    }
    // Half a pixel of overlap is forgiven, so neighbours that share an edge pass after rounding.
    // With one box ending at 100, another starting at 99.6 is clear of it and one starting at 99
    // overlaps.
    static bool Overlap(const ui::Rect& a, const ui::Rect& b) {
        return a.x < b.x + b.width - 0.5f && b.x < a.x + a.width - 0.5f && a.y < b.y + b.height - 0.5f &&
               b.y < a.y + a.height - 0.5f;
    }
    // The same half pixel, here allowing the inner box to stick out a little.
    static bool Inside(const ui::Rect& inner, const ui::Rect& outer) {
        return inner.x >= outer.x - 0.5f && inner.y >= outer.y - 0.5f && inner.x + inner.width <= outer.x + outer.width + 0.5f &&
               inner.y + inner.height <= outer.y + outer.height + 0.5f;
    }
    bool Contains(engine::GameObject* outer, engine::GameObject* inner) {
        for (auto* o = inner; o; o = o->parent())
            if (o == outer) return true;
        return false;
    }
    // Every shown widget under the roots: on screen, its text on one line inside its box, and a
    // button covering none of the others.
    void AreTidy(std::size_t i, const std::vector<std::string>& roots) {
        // This is the layout of the last Draw and points at live objects, so the scene must not be
        // rebuilt between the two calls.
        const auto* layout = canvas.layout();
        std::vector<engine::GameObject*> shown;
        for (const render::DrawItem& item : layout->items()) {
            if (!item.object || !item.object->activeInHierarchy() || item.object->name == "Backdrop") continue;
            for (const auto& root : roots)
                if (Under(item.object, root)) {
                    shown.push_back(item.object);
                    // An object below two of the roots is taken once for this item.
                    break;
                }
        }
        // A misspelt root would leave the list empty and let the checks below pass without looking
        // at anything.
        ASSERT_FALSE(shown.empty());
        In(i, [&] {
            for (auto* go : shown) {
                const ui::Rect r = layout->RectOf(go);
                EXPECT_TRUE(Inside(r, {0, 0, 1280, 720})) << go->name;
                if (auto* t = go->GetComponent<ui::Text>(); t && !t->text.empty()) {
                    render::TextStyle style;
                    // The font size is scaled and rounded to whole pixels, so the text is measured
                    // at the size it has on screen and not at its design size.
                    style.pixelSize = static_cast<int>(std::lround(t->fontSize * layout->ItemOf(go)->uiScale));
                    style.bold = t->bold;
                    const auto lines = shaper.WrapLines(t->text, style, static_cast<int>(r.width));
                    EXPECT_EQ(lines.size(), 1u) << go->name << " wraps: " << t->text;
                    // Wrapping alone misses a single long word: it stays on one line and still
                    // runs out of the box.
                    EXPECT_LE(shaper.MeasureLine(t->text, style), r.width + 0.5f) << go->name << " is clipped: " << t->text;
                }
                if (!go->GetComponent<ui::Button>()) continue;
                for (auto* other : shown) {
                    // A button naturally overlaps its own label and the panel it lies in, so
                    // parents and children are left out.
                    if (other == go || Contains(go, other) || Contains(other, go)) continue;
                    EXPECT_FALSE(Overlap(r, layout->RectOf(other))) << go->name << " covers " << other->name;
                }
            }
        });
    }
    void TextsAreTranslated(std::size_t i, Language language) {
        In(i, [&] {
            const Localization& words = Localization::Default();
            EXPECT_EQ(words.CurrentLanguage, language);
            for (auto* t : engine::GameObject::FindObjectsOfType<ui::Text>())
                for (const auto* list : {&words.Words, &words.Phrases})
                    for (const word& w : *list) {
                        // An entry without a name of its own goes by the name of its key.
                        const std::string name = w.Name.empty() ? std::string(TranslateKeyName(w.key)) : w.Name;
                        // A text equal to its key means that the lookup failed, unless the English
                        // wording happens to be the same as the key.
                        if (!name.empty() && t->text == name && w.English != name)
                            ADD_FAILURE() << t->gameObject()->name << " shows the key " << name;
                        // Words that are alike in both languages, and hidden texts, do not count
                        // as left in English.
                        if (language == Language::Farsi && t->text == w.English && w.Farsi != w.English &&
                            t->gameObject()->activeInHierarchy() && !w.English.empty())
                            ADD_FAILURE() << t->gameObject()->name << " is still in English: " << w.English;
                    }
        });
    }
};

TEST_F(HeaderFooterPictures, TheLanguageSwitchBuildsTheLobbyAgainInPersian) {
    AddApp("bilingual");
    ToLobby(0, "Shelem");
    Progress(0, 7, 300, 2, 12345);
    // The longest name a player may take.
    In(0, [&] { Gateway(0)->UpdateNameInGame("ShahrzadFarahmandpur", true); });
    ASSERT_TRUE(RunUntil([&] { return Text(0, "UserName") == "ShahrzadFarahmandpur"; }, 5));
    using namespace std::chrono_literals;
    In(0, [&] {
        Gateway(0)->Mute = true;
        Gateway(0)->MuteExpiration = Gateway(0)->Now + 100h;
    });
    // The footer last showed Hematite.
    RunFor(LobbyBottomPanel::TierCheckDelay + 1);
    In(0, [&] { P(0).app->prefs().SetInt(LobbyBottomPanel::TierKey(), static_cast<int>(Tier::Hematite)); });
    Revisit(0);
    // A new guest's welcome bonus comes first.
    if (Shown(0, "WelcomeReward")) {
        ASSERT_TRUE(Press(0, "Claim"));
        ASSERT_TRUE(RunUntil([&] { return !Shown(0, "WelcomeReward"); }, 5));
    }
    // This visit shows the climb to Emerald.
    ASSERT_TRUE(RunUntil([&] { return Shown(0, "TierPanel") != nullptr; }, LobbyBottomPanel::TierCheckDelay + 1));
    // By now the badges have stopped moving, so the picture and the layout show their final
    // places.
    RunFor(2.5);
    Draw(0, "lobby-tier-change.png");
    AreTidy(0, {"TierBox"});
    EXPECT_NE(Shown(0, "UpgradeText"), nullptr);
    // The panel has to close before the bars are drawn and checked.
    ASSERT_TRUE(Press(0, "TierOkButton"));
    EXPECT_EQ(Shown(0, "TierPanel"), nullptr);
    ASSERT_NE(Shown(0, "LeaderBoardButton"), nullptr) << "level 7 sees the league";
    // Read from the service instead of expecting 12345, because a claimed welcome bonus changes
    // the balance.
    const std::string coins = std::to_string(Admin().Balance(Gateway(0)->PlayFabID));
    ASSERT_TRUE(RunUntil([&] { return Find<CoinManager>(0)->CurrentCoinText->text == coins; }, 10));
    RunFor(1);
    Draw(0, "lobby-header-footer-english.png");
    AreTidy(0, {"TopPanel", "BottomPanel"});
    TextsAreTranslated(0, Language::English);
    // 100 hours are four days and four hours, shown as 5.
    EXPECT_EQ(Text(0, "QuietText"), "You are muted for 5 more days.");
    EXPECT_EQ(Text(0, "XPText"), "300/820");

    ASSERT_TRUE(Press(0, "LanguageButton"));
    ASSERT_NE(Shown(0, "LanguageChoice"), nullptr);
    // Taken before the press, since choosing a language destroys this lobby.
    engine::Ref<LobbyMainPanel> before(Lobby(0));
    ASSERT_TRUE(Press(0, "FarsiButton"));
    ASSERT_TRUE(RunUntil([&] { return !before && InLobby(0); })) << "the lobby is built again";
    EXPECT_EQ(P(0).app->prefs().GetInt(Keys::Language), 2);
    RunFor(2);
    Draw(0, "lobby-header-footer-persian.png");
    AreTidy(0, {"TopPanel", "BottomPanel"});
    TextsAreTranslated(0, Language::Farsi);
    const std::string pro = In(0, [] { return Localization::Default().Translate("ProTable"); });
    // Makes sure that the button below is compared with a real translation and not with the
    // English text on both sides.
    EXPECT_NE(pro, "Pro table");
    EXPECT_EQ(Shown(0, "ProTableButton")->GetComponent<ui::Button>()->buttonText, pro);
    EXPECT_EQ(Text(0, "QuietText"), "تا 5 روز دیگر بی‌صدا هستید.");
    EXPECT_EQ(Shown(0, "StoreHeaderButton")->GetComponent<ui::Button>()->Label()->text, "فروشگاه");
}

}  // namespace
}  // namespace lobbytest
