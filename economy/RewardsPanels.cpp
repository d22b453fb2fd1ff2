/*
 * Assembles the rewards screen in code and hands its pieces to a TrophyManager, which drives them
 * afterwards. Two trees are made under the given canvas: a hidden screen for the panels and
 * labels, and a holder for the manager, the flying sprites and their end points. The buttons call
 * back into the manager: Collect takes the trophies, and Continue closes the level-up notice and
 * asks for the rank-up step.
 */
#include "economy/RewardsPanels.h"

#include "economy/EconomyStyle.h"
#include "economy/ScreenKit.h"
#include "economy/TrophyManager.h"
#include "platform/ui/UI.h"

namespace RewardsPanels {

namespace {
using engine::GameObject;
using TableScene::Button;
using TableScene::Label;
using TableScene::Panel;
using TableScene::Rect;
namespace S = EconomyStyle;

// A flying object's template: a small world sprite, hidden.
GameObject* Flyer(const char* name, GameObject* parent, engine::Color color) {
    GameObject* go = GameObject::Create(name, parent);
    auto* sprite = go->AddComponent<ui::SpriteRenderer>("Flyer");
    sprite->size = {0.28f, 0.28f};
    sprite->color = color;
    sprite->sortingOrder = 50;
    go->SetActive(false);
    return go;
}

// An empty object that only marks a place in world space.
GameObject* WorldPoint(const char* name, GameObject* parent, engine::Vec3 at) {
    GameObject* go = GameObject::Create(name, parent);
    go->transform().SetPosition(at);
    return go;
}
}  // namespace

TrophyManager* Build(GameObject* canvas) {
    GameObject* holder = GameObject::Create("Rewards", canvas);
    // Inactive before the component is added, so the manager does not come alive while the
    // references below are still unset.
    holder->SetActive(false);
    auto* t = holder->AddComponent<TrophyManager>();

    // Everything the screen shows, hidden until a game or a prize brings something.
    GameObject* screen = Rect("RewardsScreen", canvas, {0.5f, 0.5f}, {0, 0}, {1280, 720});
    screen->SetActive(false);
    ScreenKit::Dim(screen, "Dim");
    t->Screen = screen;
    // From here on canvas means the hidden screen, so the panels below appear and vanish with it;
    // holder was made earlier and stays outside.
    canvas = screen;

    // The XP bar below the lobby's header.
    GameObject* bar = Panel(canvas, "XPBar", {0.5f, 1}, {0, -126}, {560, 60}, S::Bar);
    t->LevelText = Label(bar, "Level", {0, 0.5f}, {36, 0}, {56, 48}, "", 28, S::Gold, true);
    auto* slider = Rect("XpProgressBar", bar, {0.5f, 0.5f}, {10, 6}, {380, 18})->AddComponent<ui::Slider>(0.0f, 100.0f, 0.0f);
    // The bar only reports progress; without this a player could drag it.
    slider->interactable = false;
    t->XpProgressBar = slider;
    t->ProgressBarText = Label(bar, "ProgressBarText", {0.5f, 0.5f}, {10, -16}, {380, 24}, "", 18, S::Ink);
    // Sits under holder, so hiding the screen does not deactivate it. The position is in world
    // units, unlike the canvas offsets around it.
    t->XPEndPosition = WorldPoint("XPEndPosition", holder, {0, 3.2f, 0});
    engine::Ref<GameObject> screenRef(screen);
    TableScene::Button(canvas, "CloseRewards", {0.5f, 1}, {320, -126}, {52, 52}, "\u2716", [screenRef] {
        if (screenRef) screenRef->SetActive(false);
    });

    // The rewards of the last game.
    GameObject* panel = Panel(canvas, "TrophyPanel", {0.5f, 0.5f}, {0, 90}, {520, 220}, S::Panel);
    ScreenKit::Words(panel, "Title", {0.5f, 1}, {0, -30}, {480, 44}, "LobbyReward", 30, true)->color = S::Gold;
    t->TrophyIcon = ScreenKit::Words(panel, "TrophyIcon", {0.5f, 0.5f}, {-120, 10}, {200, 40}, "Trophies", 24)->gameObject();
    // The amount is a child of its caption, so switching TrophyIcon on or off covers both; the XP
    // pair below works the same way.
    t->TrohpyText = Label(t->TrophyIcon.get(), "TrophyText", {0.5f, 0.5f}, {0, -34}, {200, 36}, "", 28, S::Gold, true);
    t->XPIcon = ScreenKit::Words(panel, "XPIcon", {0.5f, 0.5f}, {120, 10}, {200, 40}, "XPName", 24)->gameObject();
    t->XPText = Label(t->XPIcon.get(), "XPText", {0.5f, 0.5f}, {0, -34}, {200, 36}, "", 28, S::Gold, true);
    // Both start hidden, so the manager can show one without the other.
    t->TrophyIcon->SetActive(false);
    t->XPIcon->SetActive(false);
    engine::Ref<TrophyManager> self(t);
    t->CollectButton = ScreenKit::WordButton(panel, "Collect", {0.5f, 0}, {0, 34}, {200, 52}, "Collect", [self] {
                           if (self) self->GetTheTrophies();
                       })->gameObject();
    panel->SetActive(false);
    t->TrophyPanel = panel;

    GameObject* notice = Panel(canvas, "BottomNotification", {0.5f, 0}, {0, 70}, {260, 56}, S::Bar);
    t->BottomNotificationText = Label(notice, "Text", {0.5f, 0.5f}, {0, 0}, {240, 48}, "", 28, S::Gold, true);
    notice->SetActive(false);
    t->BottomNotification = notice;

    // Level-up and rank-up notices.
    GameObject* levelUp = Panel(canvas, "LevelUp", {0.5f, 0.5f}, {0, -150}, {420, 190}, S::Panel);
    t->LevelUpDescription = Label(levelUp, "Description", {0.5f, 1}, {0, -28}, {380, 40}, ScreenKit::Say("LevelUp"), 28, S::Gold, true);
    t->ProfileImage = Rect("ProfileImage", levelUp, {0, 0.5f}, {70, -10}, {90, 90})->AddComponent<ui::Image>("Picture/Default");
    t->LevelUpText = Label(levelUp, "LevelUpText", {0.5f, 0.5f}, {40, -10}, {160, 70}, "", 56, S::Ink, true);
    GameObject* ranks = Rect("ProfileObjects", levelUp, {1, 0.5f}, {-70, -10}, {100, 100});
    t->ProfileObjects = ranks;
    // Old and new rank share one spot and size, so one can take the other's place without a shift.
    t->OldRank = Rect("OldRank", ranks, {0.5f, 0.5f}, {0, 0}, {70, 70})->AddComponent<ui::Image>("Rank/0");
    t->NewRank = Rect("NewRank", ranks, {0.5f, 0.5f}, {0, 0}, {70, 70})->AddComponent<ui::Image>("Rank/0");
    ranks->SetActive(false);
    // The shaken object is the parent of both rank images, so they move together.
    t->ShakingContent = ranks;
    t->LevelUpAnimator = levelUp->AddComponent<ui::Animator>();
    engine::Ref<GameObject> levelRef(levelUp);
    ScreenKit::WordButton(levelUp, "Continue", {0.5f, 0}, {0, 26}, {160, 40}, "OK", [self, levelRef] {
        // The notice is hidden before the rank check, so whatever that check shows is not hidden
        // again by this press.
        if (levelRef) levelRef->SetActive(false);
        if (self) self->RankUpIfNeeded();
    });
    levelUp->SetActive(false);
    t->LevelUpObject = levelUp;
    // Belongs to the XP bar, not to the notice, so it stays when the notice closes.
    t->TopPanelRank = Rect("TopPanelRank", bar, {1, 0.5f}, {-30, 0}, {44, 44})->AddComponent<ui::Image>("Rank/0");
    GameObject* celebration = Label(canvas, "Celebration", {0.5f, 0.5f}, {-360, -150}, {260, 60}, "\u2605 \u2605 \u2605", 44, S::Gold)->gameObject();
    celebration->SetActive(false);
    t->CeleberationObject = celebration;

    // What flies: stars towards the bar, trophies towards the bottom notice.
    t->XPParent = GameObject::Create("Stars", holder);
    // The template is a sibling of the Stars object, not its child, so emptying Stars leaves it
    // intact; the trophy pair is laid out the same way.
    t->XPPrefab = Flyer("Star", holder, S::Gold);
    t->TrophyParent = GameObject::Create("Trophies", holder);
    t->TrophyPrefab = Flyer("Trophy", holder, engine::Color(0.85f, 0.55f, 0.2f, 1));
    t->TrophyEndPosition = WorldPoint("TrophyEndPosition", holder, {0, -4.2f, 0});
    // Must come after the assignments above, so the manager becomes active with its references in
    // place.
    holder->SetActive(true);
    return t;
}

}  // namespace RewardsPanels
