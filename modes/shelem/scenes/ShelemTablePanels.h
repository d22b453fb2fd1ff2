#pragma once
// The panels of a Shelem table, built alike by the single-player and the online scene: the table
// base in the world (camera, cards, animator anchors, seats and crown), the seat icons with their
// bid and score labels, the score board with the trump signs, the discard button, the mode
// chooser, the bidding controls, the dialogs, the score window, the summary and the celebration.
#include <array>
#include <string>

#include "modes/session/panels/SceneParts.h"
#include "modes/session/panels/ScreenFit.h"
#include "modes/session/panels/TableWidgets.h"
#include "platform/engine/Object.h"

class Bidding;
class CardAnimator;
class RuleBasedReader;
class ShelemDataManager;
class ShelemRuleBasedPlayer;

namespace Shelem {

class Game;

namespace table {

using namespace TableScene;

// Dark text on light panels.
extern const TableScene::PanelStyle kStyle;

// A bid button template: a kit button with a text below it.
engine::GameObject* BidTemplate(engine::GameObject* parent, const std::string& name, bool enabled, engine::Color tint);
// Lays the bid buttons made under `parent` out in rows.
void AddBidButtonGrid(engine::GameObject* parent);

// What BuildTableBase made under the scene's root.
struct TableBase {
    ui::Animator* screenAnimation = nullptr;  // on the root
    ui::SpriteRenderer* background = nullptr;
    ShelemDataManager* data = nullptr;
    RuleBasedReader* reader = nullptr;
    ShelemRuleBasedPlayer* bot = nullptr;
    engine::GameObject* templates = nullptr;  // inactive; the card and widget templates
    engine::GameObject* animGo = nullptr;     // the animator's object, left inactive
    CardAnimator* animator = nullptr;
    std::array<engine::GameObject*, 4> seatAnchors{}, crownAnchors{};
    engine::GameObject* crown = nullptr;
};
// The screen animation, camera, background, data manager, bots, card template, animator with
// its anchors and dim, and the seats in the world with the crown.
TableBase BuildTableBase(engine::GameObject* root);
// Hands the table base and a profile panel to the table.
void AttachTableBase(Game* game, const TableBase& base, engine::GameObject* root);

// The table's events to the bots and back, and the bidding bot's answers.
void WireTable(Game* game, CardAnimator* animator, RuleBasedReader* reader, ShelemRuleBasedPlayer* bot);

// Where the seat icons sit and their bid and score labels beside them.
struct SeatIconLayout {
    struct Place {
        engine::Vec2 anchor;
        engine::Vec2 pos;
    };
    std::array<Place, 4> icons;
    std::array<engine::Vec2, 4> bidLabels;  // from the icon
    std::array<engine::Vec2, 4> scores;     // from the icon
};
inline constexpr float kIconSize = 84;
// The seat layouts of both scenes in each orientation.
const SeatIconLayout& SeatsFor(bool portrait, bool online);

// The widgets of one seat that move with its icon; the online marks only at an online table.
enum SeatPart { kTeam, kIcon, kRing, kName, kBidShadow, kBidText, kScore, kEffect, kLight, kGiveUp, kBar, kWaiting, kSeatParts };
using SeatRects = std::array<std::array<engine::Ref<ui::RectTransform>, kSeatParts>, 4>;
// The seat icons; returns the icon objects by screen index and keeps their widgets in `rects`.
std::array<engine::GameObject*, 4> BuildSeatIcons(engine::GameObject* canvas, Game* game, Bidding* bidding,
                                                  CardAnimator* animator, const SeatIconLayout& layout,
                                                  SeatRects& rects);
// Puts each seat's widgets where the layout says.
void PlaceSeats(const SeatRects& rects, const SeatIconLayout& layout);
// Fits the table to the window: seats, the world points of the cards and the crown, the camera.
// `online` picks the online seat layout.
TableScene::ScreenFit* FitTable(engine::GameObject* root, engine::GameObject* canvas, Game* game,
                                const TableBase& base, const SeatRects& rects, bool online);

// The team totals, the highest bid, the table's description, the trump signs and the
// waiting-for-the-leader text. `rightX` is the right column's distance from the right edge.
void BuildScoreBoard(engine::GameObject* canvas, Game* game, float rightX, float trumpY);
ui::Button* BuildLastTrickButton(engine::GameObject* canvas, Game* game);

// The discard button; its instruction rides on it, or sits above it on the canvas.
ui::Button* BuildDiscardButton(engine::GameObject* canvas, Game* game, bool infoOnButton);

struct ModeButtons {
    std::array<ui::Button*, 4> suits{};  // Spades, Diamonds, Clubs, Hearts
    ui::Button *saras = nullptr, *naras = nullptr, *aceNaras = nullptr;
};
ModeButtons BuildModeChooser(engine::GameObject* canvas, Game* game);

struct BidButtons {
    ui::Button *lower = nullptr, *higher = nullptr, *confirm = nullptr, *pass = nullptr;
};
BidButtons BuildBiddingTools(engine::GameObject* canvas, engine::GameObject* templates, Bidding* bidding,
                             engine::Color fill);

// The message and error dialogs.
void BuildDialogs(engine::GameObject* canvas, Game* game);

// The score window; the round scores are the window itself or a part of it. Returns its OK button.
ui::Button* BuildScoreWindow(engine::GameObject* canvas, Game* game, bool roundScoresApart);
// The score effect, the round summary with its button, and the celebration.
void BuildSummaryAndCelebration(engine::GameObject* canvas, engine::GameObject* templates, Game* game);

// What both Shelem scenes keep on their root beside the table.
struct TableParts : TableScene::ModeParts, TableScene::DialogParts {
    engine::Ref<CardAnimator> animator;
    engine::Ref<ShelemDataManager> data;
    engine::Ref<RuleBasedReader> reader;
    engine::Ref<ShelemRuleBasedPlayer> bot;
    engine::Ref<ui::Button> discardButton;
    engine::Ref<ui::Button> confirmBidButton, passBidButton;
    void KeepTable(const TableBase& base, const Game& game, const ModeButtons& modes, const BidButtons& bids);
};

}  // namespace table
}  // namespace Shelem
