#pragma once
// The scene "SinglePlayerShelem": the single-player Shelem table built by code, with its widgets,
// the card animator and its anchors, the data manager, the two bots, and the scene wiring (the
// animator's events to the table, the table's events to the bot and the bots' answers back).
#include <array>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class Bidding;
class CardAnimator;
class RuleBasedReader;
class ShelemDataManager;
class ShelemRuleBasedPlayer;
namespace engine {
class App;
class GameObject;
}  // namespace engine
namespace ui {
class Button;
class ModalWindow;
class NotificationDialog;
}  // namespace ui

namespace Shelem {

class Game;

inline constexpr const char* SinglePlayerSceneName = "SinglePlayerShelem";

// What the builder made, kept on the scene's root so tests and tools can reach the parts.
class SinglePlayerSceneParts : public engine::Component {
public:
    engine::Ref<Game> game;
    engine::Ref<Bidding> bidding;
    engine::Ref<CardAnimator> animator;
    engine::Ref<ShelemDataManager> data;
    engine::Ref<RuleBasedReader> reader;
    engine::Ref<ShelemRuleBasedPlayer> bot;
    engine::Ref<ui::Button> discardButton;
    // Normal mode with a suit (Spades, Diamonds, Clubs, Hearts), then Saras, Naras, AceNaras.
    std::array<engine::Ref<ui::Button>, 4> suitButtons{};
    engine::Ref<ui::Button> sarasButton, narasButton, aceNarasButton;
    engine::Ref<ui::Button> higherButton, lowerButton, confirmBidButton, passBidButton;
    engine::Ref<ui::Button> lastTrickButton, okButton;
    engine::Ref<ui::NotificationDialog> messageDialog, errorDialog;
    engine::Ref<ui::ModalWindow> scoreWindow;

    // The parts of the scene in play; null when it is not loaded.
    static SinglePlayerSceneParts* Find();
};

// Builds the scene's objects into the current app.
void BuildSinglePlayerScene(engine::App& app);
// Adds the scene to the app's build.
void RegisterSinglePlayerScene(engine::App& app);

}  // namespace Shelem
