// The bidding panel on its own: the buttons it builds for a highest bid, the stepper, the bid texts
// and the bid effect (sounds and the icon wobble).
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/presentation/AudioManger.h"
#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "core/util/Utils.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/scenes/ShelemTablePanels.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

namespace {

// Builds a small panel by hand, with templates, a button row, and text, shadow and icon for four
// seats. The tests call the panel directly and read the result from these objects and from the
// sound history, with no table or data manager behind it.
class BiddingPanel : public ::testing::Test {
protected:
    engine::App app{{.name = "bidding", .echoLog = false}};
    // Declared after app, so it is built after it and destroyed before it.
    engine::App::Scope scope{app};
    Bidding* panel = nullptr;
    engine::GameObject* parent = nullptr;

    void SetUp() override {
        app.log().echo = false;
        Utils::AppVersion() = "Shelem_test";
        AudioManger::CreateDefault();
        // The sound history is shared by the whole program, so it is emptied here; otherwise the
        // counts would include sounds of earlier tests.
        ui::AudioClips::ClearHistory();
        Var::Config() = std::make_shared<GameConfigurationNormal>();
        auto* root = engine::GameObject::Create("Panel");
        panel = root->AddComponent<Bidding>();
        // The templates hang under their own inactive object, not under the button row, so
        // Buttons() doesn't count them.
        auto* templates = engine::GameObject::Create("Templates", root);
        templates->SetActive(false);
        // The Text child is what a button's Label() reads, and the interactable flag set here
        // tells an enabled bid from a disabled one.
        auto makeTemplate = [&](const char* name, bool on) {
            auto* go = engine::GameObject::Create(name, templates);
            go->AddComponent<ui::Button>()->interactable = on;
            engine::GameObject::Create("Text", go)->AddComponent<ui::Text>();
            return go;
        };
        panel->ButtonActive = makeTemplate("Active", true);
        panel->ButtonDisable = makeTemplate("Disabled", false);
        panel->ButtonPass = makeTemplate("Pass", true);
        parent = engine::GameObject::Create("Buttons", root);
        panel->ButtonParent = parent;
        auto* tools = engine::GameObject::Create("Tools", root);
        tools->SetActive(false);
        panel->MyBidTools = tools;
        for (int i = 0; i < 4; ++i) {
            panel->BidText[i] = engine::GameObject::Create("BidText", root)->AddComponent<ui::Text>();
            auto* shadow = engine::GameObject::Create("Shadow", root)->AddComponent<ui::Image>();
            // Starts fully transparent, so a shadow that was never faded in still reads an alpha
            // of 0.
            shadow->color = {0, 0, 0, 0};
            panel->BidShadow[i] = shadow;
            panel->PlayerIcon[i] = engine::GameObject::Create("Icon", root);
        }
    }

    struct Shown {
        std::string name;
        bool enabled;
        std::string text;
    };
    // Buttons being replaced stay among the children until the frame ends, so those already marked
    // for destruction are skipped; otherwise old and new buttons would be counted together.
    std::vector<Shown> Buttons() const {
        std::vector<Shown> out;
        for (auto& ch : parent->children()) {
            if (ch->IsDestroying()) continue;
            auto* b = ch->GetComponent<ui::Button>();
            out.push_back({ch->name, b->interactable, b->Label()->text});
        }
        return out;
    }
    // Compares the whole clip name, so asking for one sound does not count others that merely
    // begin the same way.
    int Sounds(const std::string& name) const {
        int n = 0;
        for (const auto& s : ui::AudioClips::History())
            if (s.clip == "Sounds/" + name) ++n;
        return n;
    }
};

// The row runs from the lowest bid to Shelem in steps of 5. With 52 cards that is 100 to 165, 14
// bids, and the pass makes 15; with 54 cards it is 120 to 200, 17 bids, and 18 with the pass.
// Super Shelem joins as one more button once Shelem has been bid.
TEST_F(BiddingPanel, BuildsOneButtonPerBidWithTheOnesBelowTheMinimumDisabled) {
    struct Case {
        const char* name;
        bool joker;
        int highest;
        // 999 lies above any bid, so those rows expect the numbered bids to be disabled
        // throughout.
        int enabledFrom;   // first enabled numbered bid
        int buttons;       // pass + bids (+ Super Shelem)
        bool superShelem;
        // Five above the highest bid, but not under the table's lowest: 95 leads to 100 with 52
        // cards and to 120 with 54.
        int minBid;
    };
    const std::vector<Case> cases{
        {"52 cards, nobody has bid", false, 95, 100, 15, false, 100},
        {"52 cards, 120 on the table", false, 120, 125, 15, false, 125},
        {"52 cards, one under Shelem", false, 160, 165, 15, false, 165},
        {"52 cards, Shelem on the table", false, 165, 999, 16, true, 170},
        {"54 cards, nobody has bid", true, 95, 120, 18, false, 120},
        {"54 cards, Shelem on the table", true, 200, 999, 19, true, 205},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.joker) Var::Config() = std::make_shared<GameConfigurationJoker>();
        else Var::Config() = std::make_shared<GameConfigurationNormal>();
        const int total = Var::Config()->TOTAL_SCORE;
        // One panel serves all the rows, so a row also has to replace what the row before it left,
        // even when the rules change from 52 to 54 cards.
        panel->ActivateElements(c.highest);
        const auto shown = Buttons();
        ASSERT_EQ(static_cast<int>(shown.size()), c.buttons);
        EXPECT_EQ(shown[0].name, "90");
        EXPECT_EQ(shown[0].text, "Pass");
        EXPECT_TRUE(shown[0].enabled);
        for (std::size_t i = 1; i < shown.size(); ++i) {
            const int bid = std::stoi(shown[i].name);
            // Super Shelem comes last and stays enabled, outside the numbered sequence, so it is
            // checked apart and skips the checks below.
            if (c.superShelem && i + 1 == shown.size()) {
                EXPECT_EQ(bid, total + 5);
                EXPECT_EQ(shown[i].text, "Super Shelem");
                EXPECT_TRUE(shown[i].enabled);
                continue;
            }
            // Index 0 is the pass, so the bids start at index 1: with 52 cards index 1 is 100 and
            // index 14 is 100 + 5 * 13 = 165.
            EXPECT_EQ(bid, Var::Config()->MIN_BID + 5 * static_cast<int>(i - 1));
            EXPECT_EQ(shown[i].enabled, bid >= c.enabledFrom) << bid;
            EXPECT_EQ(shown[i].text, bid == total ? "Shelem" : std::to_string(bid));
        }
        EXPECT_EQ(panel->MinBid, c.minBid);
        EXPECT_EQ(panel->Value, c.minBid);
        EXPECT_TRUE(panel->ControlsShown());
        app.tick(1.0f / 60);  // the old buttons go at the end of the frame
    }
    // The bell rings once per activation, so six rows give six bells.
    EXPECT_EQ(Sounds("Bell"), static_cast<int>(cases.size()));
    panel->DeActivateElements();
    EXPECT_FALSE(panel->ControlsShown());
}

// A button is kept when its bid and its enabled state stay the same, and remade otherwise. From 95
// to 110 the buttons 100, 105 and 110 turn disabled and are remade while the other twelve stay.
// From 165 back to 95 the fourteen numbered bids are remade, Super Shelem goes and the pass is
// kept.
TEST_F(BiddingPanel, ARaisedBidRemakesOnlyTheButtonsThatChangeAndTheGridPlacesThemAll) {
    // The scene's own templates and grid: the row must look and answer as if made anew.
    auto* templates = engine::GameObject::Create("SceneTemplates");
    templates->SetActive(false);
    panel->ButtonActive = Shelem::table::BidTemplate(templates, "ButtonActive", true, engine::Color(1, 1, 1, 1));
    panel->ButtonDisable = Shelem::table::BidTemplate(templates, "ButtonDisable", false, engine::Color(0.6f, 0.6f, 0.6f, 1));
    panel->ButtonPass = Shelem::table::BidTemplate(templates, "ButtonPass", true, engine::Color(1, 0.85f, 0.5f, 1));
    Shelem::table::AddBidButtonGrid(parent);

    // Returns the objects themselves, not copies of their state, because this test has to tell a
    // kept button from a new one that looks the same.
    auto objects = [&] {
        std::vector<engine::GameObject*> out;
        for (auto& ch : parent->children())
            if (!ch->IsDestroying()) out.push_back(ch.get());
        return out;
    };
    panel->ActivateElements(95);
    app.tick(1.0f / 60);
    const auto first = objects();
    ASSERT_EQ(first.size(), 15u);

    struct Step {
        int highest;
        int enabledFrom;
        std::size_t buttons;
    };
    // Up the bids, to Shelem (a Super Shelem button joins), then a new round starts low again.
    for (const Step& step : {Step{110, 115, 15}, Step{120, 125, 15}, Step{165, 999, 16}, Step{95, 100, 15}}) {
        SCOPED_TRACE(step.highest);
        // What the row held, read now: the buttons that go are gone after the tick.
        struct Held {
            // Held as a Ref and not as a bare pointer: a new button may be given the address of a
            // destroyed one, and a bare pointer would then take it for the old button.
            engine::Ref<engine::GameObject> object;
            std::string name;
            bool interactable;
        };
        std::vector<Held> before;
        // Name and enabled state are copied before the activation, as the replaced buttons can't
        // be read after the tick.
        for (auto* o : objects()) before.push_back({o, o->name, o->GetComponent<ui::Button>()->interactable});
        panel->ActivateElements(step.highest);
        // The frame has to end before the row is read: the old buttons leave and the grid sets the
        // positions.
        app.tick(1.0f / 60);
        const auto now = objects();
        ASSERT_EQ(now.size(), step.buttons);
        // Rounds up to full rows of six: 15 buttons give 20 / 6 = 3 rows and 16 give 21 / 6 = 3.
        const int rows = static_cast<int>((now.size() + 5) / 6);
        for (std::size_t i = 0; i < now.size(); ++i) {
            SCOPED_TRACE(now[i]->name);
            auto* b = now[i]->GetComponent<ui::Button>();
            const int bid = std::stoi(now[i]->name);
            EXPECT_EQ(bid, i == 0 ? 90 : i == 15 ? 170 : 95 + 5 * static_cast<int>(i));
            // The pass and Super Shelem are enabled whatever the highest bid is; the second has to
            // be named because 170 lies below the 999 of its step.
            EXPECT_EQ(b->interactable, i == 0 || bid >= step.enabledFrom || bid == 170);
            EXPECT_EQ(b->onClick.Count(), 1u) << "a kept button answers once";
            const int col = static_cast<int>(i) % 6, row = static_cast<int>(i) / 6;
            // Cells are 112 apart across and 56 down, centred on six columns and the number of
            // rows. Index 7 is column 1, row 1 of 3, so it stands at (-168, 0). A last row that
            // isn't full starts at the left edge, -280, and isn't centred.
            EXPECT_EQ(now[i]->GetComponent<ui::RectTransform>()->anchoredPosition,
                      (engine::Vec2{(col - 2.5f) * 112, ((rows - 1) / 2.0f - row) * 56}));
            // Kept exactly when it was there before with the same look.
            const bool wasThere = std::any_of(before.begin(), before.end(),
                                              [&](const Held& h) { return h.object.get() == now[i]; });
            // The size check comes first because the sixteenth button has no counterpart in a row
            // of 15. Comparing for equality catches both a button remade without need and one kept
            // although it changed.
            const bool sameLook = i < before.size() && before[i].interactable == b->interactable &&
                                  before[i].name == now[i]->name;
            EXPECT_EQ(wasThere, sameLook);
        }
    }
}

// Over 150 the minimum is 155, so Lower stays there; three steps up go 160, 165 and stop at 165.
// The stepper writes its value into the text of seat 0.
TEST_F(BiddingPanel, TheStepperStaysBetweenTheMinimumAndShelemAndIsFrozenOverAShelemBid) {
    panel->ActivateElements(150);
    panel->Lower();
    EXPECT_EQ(panel->Value, 155);
    panel->Higher();
    panel->Higher();
    panel->Higher();
    EXPECT_EQ(panel->Value, 165);
    EXPECT_EQ(panel->BidText[0]->text, "Shelem");
    panel->Lower();
    EXPECT_EQ(panel->BidText[0]->text, "160");

    panel->ActivateElements(165);
    // A marker text: it would be overwritten if a frozen step still wrote the value. Value stays
    // at 170, the minimum after a Shelem bid, which already lies above the stepper's upper end.
    panel->BidText[0]->text = "untouched";
    panel->Higher();
    panel->Lower();
    EXPECT_EQ(panel->Value, 170);
    EXPECT_EQ(panel->BidText[0]->text, "untouched");
}

// 18 and 24 are passes as they are stored, and read the same as a plain 90. 95 stands for no bid
// and gives an empty text, which still gets the green of a bid.
TEST_F(BiddingPanel, BidTextsAndLabelColours) {
    struct Case {
        int bid;
        const char* text;
        bool white;
    };
    const std::vector<Case> cases{{95, "", false}, {90, "Pass", true}, {18, "Pass", true}, {24, "Pass", true},
                                  {100, "100", false}, {165, "Shelem", false}, {170, "Super Shelem", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bid);
        EXPECT_EQ(panel->Bid2Text(c.bid), c.text);
        // Seat 2's label is reused through the rows, so the colour has to be set both ways: 90
        // turns it white and 100 after the passes must turn it green again.
        panel->ShowBidValue(2, c.bid);
        EXPECT_EQ(panel->BidText[2]->text, c.text);
        EXPECT_EQ(panel->BidText[2]->color, c.white ? engine::Color(1, 1, 1, 1) : engine::Color(0, 1, 0, 1));
    }
}

// The counter starts at 1 and names the next sound. Four bids play Bid1 to Bid4 and leave it at 5;
// from then on it is read as 4 and stored as 5 again, so Bid4 repeats.
TEST_F(BiddingPanel, BidSoundsCountASeatsBidsUpToFourAndTheIconGrowsWithTheBid) {
    for (int bid : {100, 110, 120, 130, 140}) panel->BidAnimation(1, bid);
    std::vector<std::string> bidSounds;
    for (const auto& s : ui::AudioClips::History())
        if (s.clip.rfind("Sounds/Bid", 0) == 0) bidSounds.push_back(s.clip.substr(7));
    EXPECT_EQ(bidSounds, (std::vector<std::string>{"Bid1", "Bid2", "Bid3", "Bid4", "Bid4"}));
    EXPECT_EQ(panel->NumberOfBidding[1], 5) << "the fifth bid played Bid4 and stored 5";
    panel->BidAnimation(1, 150);
    EXPECT_EQ(panel->NumberOfBidding[1], 5) << "read back as 4, stored as 5";
    EXPECT_EQ(panel->NumberOfBidding[0], 1);

    panel->BidAnimation(3, 90);
    EXPECT_EQ(Sounds("Pass"), 1);
    EXPECT_EQ(panel->NumberOfBidding[3], 1) << "a pass does not count";

    panel->BidAnimation(2, 165);
    EXPECT_EQ(Sounds("Shelem"), 1);
    panel->BidAnimation(2, 170);
    EXPECT_EQ(Sounds("Shelem"), 2);
    EXPECT_EQ(panel->NumberOfBidding[2], 1) << "Shelem bids do not count";
    // The icon's growth is the bid over 165, here about 1.03.
    EXPECT_NEAR(panel->PunchVector.x, 170.0f / 165, 1e-5);
    EXPECT_FLOAT_EQ(panel->PunchVector.z, 0);
    EXPECT_TRUE(ui::Tweener::IsTweening(panel->PlayerIcon[2].get()));

    // With 54 cards Shelem is 200, so a divisor taken from the rules would give 1.025 for 205
    // instead of the 1.24 expected here.
    Var::Config() = std::make_shared<GameConfigurationJoker>();
    panel->BidAnimation(0, 205);
    EXPECT_NEAR(panel->PunchVector.x, 205.0f / 165, 1e-5) << "scaled against 165 on every table";
    // Seat 1 stood at 5, so this shows that a new round starts its sounds from Bid1 again.
    panel->ResetRound();
    EXPECT_EQ(panel->NumberOfBidding, (std::array<int, 4>{1, 1, 1, 1}));
}

TEST_F(BiddingPanel, ShadowsFadeInBehindShownBidsAndLabelsAndShadowsFadeOut) {
    panel->ShowBid(0, 120);
    EXPECT_EQ(panel->BidText[0]->text, "120");
    // 40 ticks of 0.03 make 1.2 seconds, enough for the fade to reach its final alpha of 0.75.
    for (int i = 0; i < 40; ++i) app.tick(0.03f);
    EXPECT_NEAR(panel->BidShadow[0]->color.a, 0.75f, 0.01f);
    EXPECT_FLOAT_EQ(panel->BidShadow[1]->color.a, 0) << "only the shown seat's shadow";

    panel->HidePlacedBids();
    // 80 ticks of 0.04 make 3.2 seconds, after which label and shadow must both be gone.
    for (int i = 0; i < 80; ++i) app.tick(0.04f);
    EXPECT_LE(panel->BidText[0]->color.a, 0.001f);
    EXPECT_LE(panel->BidShadow[0]->color.a, 0.001f);

    // A new fade stops the running one of the same seat.
    panel->ShowBid(1, 90);
    // Called with no tick in between, while the fade-in has barely begun. If both fades went on,
    // the first could pull the shadow back up towards 0.75.
    panel->HidePlacedBids();
    for (int i = 0; i < 80; ++i) app.tick(0.04f);
    EXPECT_LE(panel->BidShadow[1]->color.a, 0.001f);
}

}  // namespace
