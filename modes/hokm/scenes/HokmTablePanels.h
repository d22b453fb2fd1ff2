#pragma once
// The panels of a Hokm table, built alike by the single-player and the online scene: the table
// base (camera, cards, animator anchors, the bot, the canvas), the seat panels, the crown, trump
// signs and score boxes, the last-trick button, the trump chooser, the result window with the
// celebration, and the dialogs.
#include <array>
#include <string>

#include "modes/session/panels/SceneParts.h"
#include "modes/session/panels/ScreenFit.h"
#include "modes/session/panels/TableWidgets.h"
#include "platform/engine/Object.h"

class HokmCardAnimator;
class HokmDataManager;
class HokmRuleBasedPlayer;

namespace Hokm {

class Game;

namespace table {

using namespace TableScene;

// Light text on dark panels that let clicks through.
extern const TableScene::PanelStyle kStyle;

// Screen placement of the seat panels, by screen index, in design pixels: landscape, then portrait.
inline constexpr std::array<engine::Vec2, 4> kSeatAnchor{{{0, 0}, {1, 0.5f}, {0.5f, 1}, {0, 0.5f}}};
inline constexpr std::array<engine::Vec2, 4> kSeatPos{{{90, 90}, {-80, 60}, {-220, -70}, {80, 60}}};
inline constexpr std::array<engine::Vec2, 4> kSeatPosPortrait{{{80, 290}, {-75, 220}, {-170, -250}, {75, 220}}};

// What BuildTableBase made under the scene's root.
struct TableBase {
    HokmDataManager* data = nullptr;
    engine::GameObject* animGo = nullptr;  // the animator's object, left inactive
    HokmCardAnimator* animator = nullptr;
    HokmRuleBasedPlayer* bot = nullptr;
    engine::GameObject* canvas = nullptr;
};
// The camera, background, data manager, card template, animator with its anchors, the bot, and
// the canvas with the dim.
TableBase BuildTableBase(engine::GameObject* root);
// Hands the table base, a profile panel and the screen animation to the table.
void AttachTableBase(Game* game, const TableBase& base, engine::GameObject* root);

struct Seat {
    engine::GameObject* panel = nullptr;
    engine::GameObject* picture = nullptr;
};
// The seat panels with team colour, picture, name and crown spot.
std::array<Seat, 4> BuildSeats(engine::GameObject* canvas, Game* game, HokmCardAnimator* animator);
// Fits the table to the window: the seat panels, the world points of the cards, the widgets' scale.
TableScene::ScreenFit* FitTable(engine::GameObject* root, Game* game, const TableBase& base,
                                const std::array<Seat, 4>& seats);
// The crown, the trump signs, the score boxes (their transforms carry the world point the won
// tricks fly to), the table's description and the waiting-for-the-hakem text.
void BuildTableSigns(engine::GameObject* canvas, Game* game, HokmCardAnimator* animator);
ui::Button* BuildLastTrickButton(engine::GameObject* canvas, Game* game);
// The trump chooser of a local hakem; returns the suit buttons.
std::array<ui::Button*, 4> BuildTrumpChooser(engine::GameObject* canvas, Game* game);
// The result window and the celebration.
ui::ModalWindow* BuildScoreWindow(engine::GameObject* canvas, Game* game);
void BuildDialogs(engine::GameObject* canvas, Game* game);

// What the online Hokm scene keeps on its root beside the table and the room.
struct TableParts : TableScene::DialogParts {
    engine::Ref<HokmCardAnimator> animator;
    engine::Ref<HokmDataManager> data;
    engine::Ref<HokmRuleBasedPlayer> bot;
    std::array<engine::Ref<ui::Button>, 4> suitButtons{};  // Spades, Diamonds, Clubs, Hearts
    void KeepTable(const TableBase& base, const Game& game, const std::array<ui::Button*, 4>& suits);
};

}  // namespace table
}  // namespace Hokm
