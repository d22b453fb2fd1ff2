#pragma once
// The scene "SinglePlayerShelem": the single-player Shelem table built by code, with its widgets,
// the card animator and its anchors, the data manager, the two bots, and the scene wiring (the
// animator's events to the table, the table's events to the bot and the bots' answers back).
#include <array>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/ui/UI.h"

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

// The parts of the table both Shelem scenes build alike, and the widget helpers they build with.
namespace table {

// A rect-transformed object under `parent`.
engine::GameObject* Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor, engine::Vec2 pos,
                         engine::Vec2 size);
ui::Text* Label(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                engine::Vec2 size, const std::string& text, float fontSize,
                engine::Color color = engine::Color::white());

template <class Fn>
ui::Button* Button(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                   engine::Vec2 size, const std::string& text, Fn onClick) {
    auto* b = Rect(name, parent, anchor, pos, size)->AddComponent<ui::Button>();
    b->buttonText = text;
    b->onClick.Add(std::move(onClick));
    return b;
}

// A dialog with its own title and description texts.
template <class Dialog>
Dialog* MakeDialog(engine::GameObject* parent, const std::string& name, engine::Vec2 size) {
    engine::GameObject* go = Rect(name, parent, {0.5f, 0.5f}, {0, 40}, size);
    auto* d = go->AddComponent<Dialog>();
    const engine::Color ink(0.1f, 0.1f, 0.1f, 1);
    d->titleObject = Label(go, "Title", {0.5f, 1}, {0, -30}, {size.x - 40, 40}, "", 26, ink);
    d->descriptionObject = Label(go, "Description", {0.5f, 0.5f}, {0, 0}, {size.x - 40, size.y - 100}, "", 22, ink);
    return d;
}

// A bid button template: a kit button with a text below it.
engine::GameObject* BidTemplate(engine::GameObject* parent, const std::string& name, bool enabled, engine::Color tint);
// Lays the bid buttons made under `parent` out in rows.
void AddBidButtonGrid(engine::GameObject* parent);

// What BuildTableBase made under the scene's root.
struct TableBase {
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
// The camera, background, data manager, bots, card template, animator with its anchors and
// dim, and the seats in the world with the crown.
TableBase BuildTableBase(engine::GameObject* root);

// The table's events to the bots and back, shared by the single-player and online scenes.
void WireTable(Game* game, CardAnimator* animator, RuleBasedReader* reader, ShelemRuleBasedPlayer* bot);

}  // namespace table

// Builds the scene's objects into the current app.
void BuildSinglePlayerScene(engine::App& app);
// Adds the scene to the app's build.
void RegisterSinglePlayerScene(engine::App& app);

}  // namespace Shelem
