/*
 * Builds the start screen in code: the shared services first, then the camera and backdrop, the
 * logo, and the panels that SelectGame shows and hides. Each panel is made hidden and handed to
 * SelectGame by reference, and the buttons call back into it through checked references. Services
 * that already exist are kept, while the rest is created anew on each build.
 */
#include "lobby/StartScene.h"

#include <cmath>
#include <vector>

#include "backend/PlayFabGateway.h"
#include "core/services/LevelLoader.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/SelectGame.h"
#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"
#include "social/CustomChatConnectionBehavior.h"
#include "social/RizaDuzi.h"

namespace {

using namespace LobbyUi;

// A dialog-like panel in the middle of the screen, hidden.
engine::GameObject* CenterPanel(const std::string& name, engine::Vec2 size) {
    engine::GameObject* go = Panel(nullptr, name, {0.5f, 0.5f}, {0, 0}, size, Style());
    go->SetActive(false);
    return go;
}

// The phrase is used twice, as the button's first text and as its translation key, so callers pass
// a key and not the words to display.
template <class Fn>
ui::Button* Choice(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                   engine::Vec2 size, const std::string& phrase, Fn fn) {
    return Translated(Button(parent, name, anchor, pos, size, phrase, std::move(fn)), phrase);
}

}  // namespace

namespace {

// A full-screen cover under the loader, shown by one trigger and hidden by the other.
ui::Animator* Cover(engine::GameObject* loader, const std::string& name, const char* show, const char* hide,
                    engine::GameObject*& screen) {
    // The animator sits on the holder, not on the screen it switches, so hiding the screen leaves
    // the animator's own object active.
    auto* holder = engine::GameObject::Create(name, loader);
    screen = Panel(holder, name + "Screen", {0.5f, 0.5f}, {0, 0}, {4000, 4000},
                   {engine::Color(0.01f, 0.05f, 0.04f, 0.97f), engine::Color::white(), engine::Color::white(), ""});
    screen->SetActive(false);
    auto* animator = holder->AddComponent<ui::Animator>();
    animator->AddState("Hidden", 1, true);
    animator->AddState("Shown", 1, true);
    animator->AddTransition("", "Shown", show);
    animator->AddTransition("", "Hidden", hide);
    // The handler outlives this function, so it holds a checked reference to the screen. Entering
    // "Shown" switches the screen on, and entering the other state switches it off.
    engine::Ref<engine::GameObject> ref(screen);
    animator->onStateEntered.Add([ref](const std::string& s) {
        if (ref) ref->SetActive(s == "Shown");
    });
    return animator;
}

// The scene loader with its fade and the battle screen: the four seats of an online table
// between the start of its game and the table's first frame.
void BuildLevelLoader() {
    auto* go = engine::GameObject::Create("LevelLoader");
    // Inactive while it is being wired and switched on at the end, so the loader comes to life
    // with its transitions and seat arrays already filled.
    go->SetActive(false);
    auto* loader = go->AddComponent<LevelLoader>();
    engine::GameObject* fade = nullptr;
    loader->FadeTransition = engine::Ref<ui::Animator>(Cover(go, "Fade", "FadeOut", "FadeIn", fade));
    engine::GameObject* battle = nullptr;
    // Both covers use the same trigger names and are told apart by their animators. The names
    // describe the scene, not the cover: "FadeOut" brings the cover up and "FadeIn" takes it away.
    loader->BattleTransition = engine::Ref<ui::Animator>(Cover(go, "Battle", "FadeOut", "FadeIn", battle));
    Translated(Label(battle, "Title", {0.5f, 0.5f}, {0, 0}, {400, 60}, "Loading", 30, Style().title, true), "Loading");
    // Seat 0 is at the bottom, 1 at the right, 2 at the top and 3 at the left. The same index
    // selects the loader's picture, name and rank slots.
    static const engine::Vec2 at[4] = {{0, -220}, {420, 0}, {0, 220}, {-420, 0}};
    for (int s = 0; s < 4; ++s) {
        auto* seat = Panel(battle, "BattleSeat" + std::to_string(s), {0.5f, 0.5f}, at[s], {260, 110}, Style());
        auto* picture = Rect("Picture", seat, {0, 0.5f}, {50, 0}, {80, 80})->AddComponent<ui::Image>("Picture/Bot");
        picture->preserveAspect = true;
        loader->PlayerImages[s] = engine::Ref<ui::Image>(picture);
        auto* name = Label(seat, "Name", {0, 0.5f}, {170, 14}, {150, 36}, "Bot", 22, engine::Color::white(), true);
        loader->PlayerNames[s] = engine::Ref<ui::Text>(name);
        auto* rank = Rect("Rank", seat, {0, 0.5f}, {130, -24}, {40, 40})->AddComponent<ui::Image>();
        rank->preserveAspect = true;
        loader->Rank[s] = engine::Ref<ui::Image>(rank);
    }
    go->SetActive(true);
}

}  // namespace

// Creates only what is missing, so coming back to the start screen adds no second gateway, chat
// hub or loader. It has to run before SelectGame is created, whose OnEnable subscribes to the
// gateway and does not try again.
void StartScene::EnsureServices(engine::App&) {
    if (!PlayFabGateway::Get()) engine::GameObject::Create("PlayFabOperation")->AddComponent<PlayFabGateway>();
    if (!social::RizaDuzi::Instance()) {
        auto* hub = engine::GameObject::Create("ChatHub");
        hub->AddComponent<social::CustomChatConnectionBehavior>();
        hub->AddComponent<social::RizaDuzi>();
    }
    if (!LevelLoader::main()) BuildLevelLoader();
}

void StartScene::BuildBackdrop(engine::App& app, engine::Color clear) {
    // Set before the first sprites are made, because the logo's cards refer to the "Card" layer by
    // name.
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    auto* camGo = engine::GameObject::Create("Main Camera");
    camGo->tag = "MainCamera";
    camGo->transform().SetPosition({0, 0, -10});
    auto* cam = camGo->AddComponent<ui::Camera>();
    cam->orthographicSize = 5;
    cam->backgroundColor = clear;
    // An orthographic size of 5 is half the view's height, so the view is 10 units high and 10 *
    // aspect wide, and the background gets just that size. A 1920 by 1080 screen gives about 17.8
    // by 10. A height of 0 falls back to 16:9 instead of dividing by zero.
    const float aspect = app.device().screenHeight > 0
                             ? static_cast<float>(app.device().screenWidth) / app.device().screenHeight
                             : 16.0f / 9;
    auto* bg = engine::GameObject::Create("Background")->AddComponent<ui::SpriteRenderer>("Background/0");
    bg->size = {10.0f * aspect, 10};
    bg->sortingOrder = -100;
}

void StartScene::Build(engine::App& app) {
    EnsureServices(app);
    BuildBackdrop(app, engine::Color(0.02f, 0.2f, 0.1f, 1));

    // The logo: a fan of the four aces and the two jokers under the title.
    auto* logo = engine::GameObject::Create("Logo");
    auto* animator = logo->AddComponent<ui::Animator>();
    for (const char* s : {"Idle", "Show", "Shelem", "Hokm"}) animator->AddState(s, 0.5f);
    // Each trigger has the name of the state it leads to and works from both "Idle" and "Show", so
    // a game can be picked whether or not the logo has been shown. No transition leads out of
    // "Shelem" or "Hokm".
    for (const char* s : {"Show", "Shelem", "Hokm"}) {
        animator->AddTransition("Idle", s, s);
        animator->AddTransition("Show", s, s);
    }
    animator->Play("Idle");
    const std::vector<int> fan = {52, 48, 49, 50, 51, 53};
    for (std::size_t i = 0; i < fan.size(); ++i) {
        auto* card = engine::GameObject::Create("FanCard" + std::to_string(i), logo);
        // k is the card's distance from the middle of the fan, from -2.5 to 2.5 for six cards. The
        // first card lands at x -2.25 and y 0.1, turned by 22.5 degrees; the last one mirrors it.
        // Cards near the middle sit higher, which makes the arc.
        const float k = static_cast<float>(i) - (fan.size() - 1) / 2.0f;
        card->transform().SetPosition({k * 0.9f, 0.4f - std::abs(k) * 0.12f, 0});
        card->transform().SetLocalEulerAngles({0, 0, -k * 9});
        auto* sr = card->AddComponent<ui::SpriteRenderer>("CardFront/0/" + std::to_string(fan[i]));
        sr->size = {1.6f, 2.24f};
        sr->sortingLayerName = "Card";
        // The cards are 1.6 wide but only 0.9 apart, so they overlap; the rising order puts each
        // one over its left neighbour.
        sr->sortingOrder = static_cast<int>(i);
    }
    Label(nullptr, "Title", {0.5f, 1}, {0, -60}, {900, 70}, "Shelem & Hokm", 52, engine::Color::white(), true);
    Label(nullptr, "Subtitle", {0.5f, 1}, {0, -120}, {900, 50}, "\u0634\u0644\u0645 \u0648 \u062D\u06A9\u0645", 36,
          engine::Color(1, 0.85f, 0.35f, 1));

    // Created ahead of the panels because the button handlers below capture it. Its references are
    // filled in as each panel is made.
    auto* select = engine::GameObject::Create("StartScreen")->AddComponent<SelectGame>();
    engine::Ref<SelectGame> self(select);
    select->LogoAnimator = engine::Ref<ui::Animator>(animator);
    select->PlayerID = engine::Ref<ui::Text>(
        Label(nullptr, "PlayerID", {0, 0}, {170, 28}, {320, 36}, "", 20, engine::Color(0.85f, 0.9f, 0.85f, 1)));

    // Shares the bottom of the screen with GameChoice. WaitForPlayFab hides this one before it
    // shows the other.
    auto* spinner = Rect("LoadingRotate", nullptr, {0.5f, 0}, {0, 60}, {360, 50});
    Translated(Label(spinner, "Text", {0.5f, 0.5f}, {0, 0}, {360, 50}, "Loading...", 26), "Loading");
    spinner->SetActive(false);
    select->LoadingRotate = engine::Ref<engine::GameObject>(spinner);

    auto* choice = Rect("GameChoice", nullptr, {0.5f, 0}, {0, 90}, {640, 80});
    // The string passed here also serves as the logo's trigger and as the start of the app
    // version, so it has to match the animator's state name.
    Choice(choice, "ShelemButton", {0.5f, 0.5f}, {-160, 0}, {280, 72}, "Shelem", [self] {
        if (self) self->ChangeGame("Shelem");
    });
    Choice(choice, "HokmButton", {0.5f, 0.5f}, {160, 0}, {280, 72}, "Hokm", [self] {
        if (self) self->ChangeGame("Hokm");
    });
    choice->SetActive(false);
    select->GameChoice = engine::Ref<engine::GameObject>(choice);

    // Offline: the tables against the bots.
    auto* offline = CenterPanel("OfflinePanel", {620, 250});
    // CenterPanel takes no offset, so the panel is moved 150 units below the centre afterwards.
    offline->GetComponent<ui::RectTransform>()->anchoredPosition = {0, -150};
    Translated(Label(offline, "Text", {0.5f, 1}, {0, -55}, {580, 80}, "", 22), "ErrorOffline");
    Choice(offline, "SoloShelemButton", {0.5f, 0}, {-150, 55}, {260, 64}, "Shelem", [self] {
        if (self) self->PlaySinglePlayer("Shelem");
    });
    Choice(offline, "SoloHokmButton", {0.5f, 0}, {150, 55}, {260, 64}, "Hokm", [self] {
        if (self) self->PlaySinglePlayer("Hokm");
    });
    select->OfflinePanel = engine::Ref<engine::GameObject>(offline);

    auto* language = CenterPanel("LanguagePanel", {560, 220});
    Translated(Label(language, "Title", {0.5f, 1}, {0, -45}, {520, 50}, "Language", 30, Style().title, true), "Language");
    // The language names are fixed texts made with Button, not Choice, so they read the same in
    // whatever language is set, which matters when none has been picked yet. The numbers 1 and 2
    // go on to UpdateLanguage.
    Button(language, "EnglishButton", {0.5f, 0}, {-130, 60}, {220, 64}, "English", [self] {
        if (self) self->ChangeLanguage(1);
    });
    Button(language, "FarsiButton", {0.5f, 0}, {130, 60}, {220, 64}, "\u0641\u0627\u0631\u0633\u06CC", [self] {
        if (self) self->ChangeLanguage(2);
    });
    select->LanguagePanel = engine::Ref<engine::GameObject>(language);

    // The update panel covers the whole screen: nothing under it can be chosen.
    auto* update = Panel(nullptr, "UpdatePanel", {0.5f, 0.5f}, {0, 0}, {4000, 4000},
                         {engine::Color(0, 0, 0, 0.6f), engine::Color::white(), engine::Color::white(), ""});
    update->SetActive(false);
    auto* box = Panel(update, "Box", {0.5f, 0.5f}, {0, 0}, {680, 300}, Style());
    Translated(Label(box, "Text", {0.5f, 1}, {0, -70}, {620, 100}, "", 24), "UpdateConfirmation");
    Choice(box, "StoreButton", {0.5f, 0}, {-220, 60}, {190, 60}, "LobbyUpdate", [self] {
        if (self) self->OnGooglePlayClick();
    });
    Choice(box, "OtherStoreButton", {0.5f, 0}, {0, 60}, {190, 60}, "OtherStore", [self] {
        if (self) self->OnAppStoreClick();
    });
    auto* download = Choice(box, "DirectDownloadButton", {0.5f, 0}, {220, 60}, {190, 60}, "Download", [self] {
        if (self) self->OnDownloadClick();
    });
    // Hidden apart from its panel: HandleTitleVersion shows it only if the title data has a
    // "DownloadURL".
    download->gameObject()->SetActive(false);
    Choice(box, "ExitButton", {0.5f, 1}, {0, -140}, {160, 50}, "Exit", [self] {
        if (self) self->OnExitClick();
    });
    // This has to be the outer cover, not the box, because ChangeGame checks whether this very
    // object is active.
    select->UpdatePanel = engine::Ref<engine::GameObject>(update);
    select->DirectDownloadButton = engine::Ref<engine::GameObject>(download->gameObject());

    auto* error = CenterPanel("ErrorPanel", {620, 240});
    select->ErrorText = engine::Ref<ui::Text>(Label(error, "ErrorText", {0.5f, 1}, {0, -75}, {580, 110}, "", 22));
    engine::Ref<engine::GameObject> errorRef(error);
    // Closing needs nothing from SelectGame, so the handler captures only the panel. The old
    // message stays in the label until ShowPanel replaces it.
    Choice(error, "OkButton", {0.5f, 0}, {0, 45}, {180, 56}, "OK", [errorRef] {
        if (errorRef) errorRef->SetActive(false);
    });
    select->ErrorPanel = errorRef;

    auto* deleting = CenterPanel("DeletePanel", {620, 240});
    Translated(Label(deleting, "Text", {0.5f, 1}, {0, -75}, {580, 110}, "", 22), "ErrorAccountDeleted");
    // The panel has no plain close button: the player either leaves the app or withdraws the
    // request.
    Choice(deleting, "ExitButton", {0.5f, 0}, {120, 45}, {180, 56}, "Exit", [self] {
        if (self) self->OnExitClick();
    });
    engine::Ref<engine::GameObject> deletingRef(deleting);
    // The deletion is only a mark until the service removes the account: the player may withdraw it.
    Choice(deleting, "CancelDeleteButton", {0.5f, 0}, {-120, 45}, {240, 56}, "CancelDeleteAccount", [deletingRef] {
        if (PlayFabGateway* g = PlayFabGateway::Get()) g->CancelDeleteRequest();
        if (deletingRef) deletingRef->SetActive(false);
    });
    select->DeletePanel = deletingRef;

    auto* terms = CenterPanel("TermsAndConditions", {660, 280});
    Translated(Label(terms, "Text", {0.5f, 1}, {0, -80}, {620, 120}, "", 22), "TermsOfUse");
    // Reading leaves the panel open, so it is still there when the player comes back from the
    // page. Only accepting hides it and stores the key that keeps it from being offered again.
    Choice(terms, "ReadButton", {0.5f, 0}, {-130, 50}, {220, 56}, "TermsRead", [self] {
        if (self) self->TermsAndConditionURL();
    });
    Choice(terms, "AcceptButton", {0.5f, 0}, {130, 50}, {220, 56}, "Accept", [self] {
        if (self) self->TermsAndConditionAccepted();
    });
    select->TermsAndConditionsObject = engine::Ref<engine::GameObject>(terms);
}

// Ties Build to the name that SelectGame declares, so loading the scene by that constant leads to
// this screen.
void StartScene::Register(engine::App& app) {
    app.RegisterScene(SelectGame::SceneName, [](engine::App& a) { Build(a); });
}
