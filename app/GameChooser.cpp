/*
 * Builds the start screen from code and handles its input. Build creates the camera, background,
 * card fan, texts and buttons, and leaves references to the background and the notice in the
 * chooser component. A button press goes to Choose, which either loads the table or shows the
 * notice, while Update fits the background to the screen and watches for Escape.
 */
#include "app/GameChooser.h"

#include "app/AppScenes.h"

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Input.h"
#include "platform/ui/UI.h"
#include "platform/ui/layout/RectBuilder.h"

namespace app {

namespace {

engine::GameObject* Rect(const std::string& name, engine::Vec2 anchor, engine::Vec2 pos, engine::Vec2 size,
                         engine::GameObject* parent = nullptr) {
    return ui::CreateRect(name, parent, anchor, pos, size);
}

}  // namespace

void GameChooser::Build(engine::App&) {
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    auto* root = engine::GameObject::Create("StartScreen");
    auto* chooser = root->AddComponent<GameChooser>();

    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<ui::Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = engine::Color(0.02f, 0.2f, 0.1f, 1);

    auto* bg = engine::GameObject::Create("Background");
    chooser->background = bg->AddComponent<ui::SpriteRenderer>("Background/0");
    chooser->background->sortingOrder = -100;

    // A fan of the four aces and the two jokers.
    const std::vector<int> fan = {52, 48, 49, 50, 51, 53};
    for (std::size_t i = 0; i < fan.size(); ++i) {
        auto* card = engine::GameObject::Create("FanCard" + std::to_string(i));
        // k is the card's distance from the middle of the fan, from -2.5 to 2.5 for six cards. The
        // first card gets x = -2.25, y = 0.1 - 0.3 = -0.2 and a turn of 22.5 degrees; the two
        // middle ones sit at y = 0.04, so the fan arches.
        const float k = static_cast<float>(i) - (fan.size() - 1) / 2.0f;
        card->transform().SetPosition({k * 0.9f, 0.1f - std::abs(k) * 0.12f, 0});
        card->transform().SetLocalEulerAngles({0, 0, -k * 9});
        auto* sr = card->AddComponent<ui::SpriteRenderer>("CardFront/0/" + std::to_string(fan[i]));
        sr->size = {1.6f, 2.24f};
        sr->sortingLayerName = "Card";
        // Each card is ordered above the one before it, so the overlaps run in one direction.
        sr->sortingOrder = static_cast<int>(i);
    }

    ui::AddText(Rect("Title", {0.5f, 1}, {0, -70}, {900, 80}), "Shelem & Hokm", 56, engine::Color::white(), true);
    ui::AddText(Rect("Subtitle", {0.5f, 1}, {0, -140}, {900, 60}), "\u0634\u0644\u0645 \u0648 \u062D\u06A9\u0645", 40,
                engine::Color(1, 0.85f, 0.35f, 1));

    struct Choice {
        const char* name;
        const char* text;
        const char* scene;
        float x;
    };
    // The centres are 340 apart and each button is 280 wide, which leaves a gap of 60 between
    // them.
    for (const Choice& c : {Choice{"ShelemButton", "Shelem  \u0634\u0644\u0645", "SinglePlayerShelem", -170},
                            Choice{"HokmButton", "Hokm  \u062D\u06A9\u0645", "SinglePlayerHokm", 170}}) {
        auto* go = Rect(c.name, {0.5f, 0}, {c.x, 90}, {280, 72});
        auto* b = go->AddComponent<ui::Button>();
        b->buttonText = c.text;
        const std::string scene = c.scene;
        // The buttons are not children of the chooser's object, so the callback holds a Ref and
        // checks it at each press. The scene name is captured by copy because it ends with this
        // loop pass.
        engine::Ref<GameChooser> self(chooser);
        b->onClick.Add([self, scene] {
            if (GameChooser* ch = self.get()) ch->Choose(scene);
        });
    }

    auto* noticeGo = Rect("Notice", {0.5f, 0.5f}, {0, 0}, {560, 180});
    auto* notice = noticeGo->AddComponent<ui::NotificationDialog>();
    notice->timer = 2.5f;
    chooser->notice = notice;
    // Stays hidden until Choose needs it.
    noticeGo->SetActive(false);
}

void GameChooser::Awake() {
    // The start scene runs at 120 frames per second.
    gameObject()->app().time().targetFrameRate = 120;
}

// The scene is looked up before anything changes, so a missing table leaves the running game as it
// was. When it exists, the game is selected before its scene is loaded.
void GameChooser::Choose(const std::string& scene) {
    engine::App& app = gameObject()->app();
    if (app.HasScene(scene)) {
        SelectGameFor(app, scene);
        app.LoadScene(scene);
        return;
    }
    engine::Debug::LogWarning("no scene " + scene + " in this build");
    if (notice) notice->Show("Not available", "This table is not part of this build yet.");
}

// The background is sized on each update, so a changed screen size is followed. Its height of 10
// is twice the camera's orthographicSize of 5, and 1280x720 gives a width of about 17.8. A height
// of zero is skipped because it is the divisor.
void GameChooser::Update() {
    engine::App& app = gameObject()->app();
    // The felt covers the whole view whatever the window's shape.
    if (background && app.device().screenHeight > 0)
        background->size = {10.0f * app.device().screenWidth / app.device().screenHeight, 10};
    if (engine::Input::GetKeyDown(engine::Key::Escape)) app.Quit();
}

}  // namespace app
