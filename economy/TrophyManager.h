#pragma once
// The lobby's rewards screen after a game: the trophies and XP the game earned, collected with a
// flight of trophy and star objects; the XP is deposited through the gateway and the XP bar
// counts up through every level-up, with a rank-up celebration every tenth level. The same star
// flight and count serve the XP of a league prize (ReceiveStars).
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Localization;
class ImageManager;
namespace engine {
class GameObject;
}
namespace ui {
class Animator;
class Image;
class Slider;
class Text;
}  // namespace ui

class TrophyManager : public engine::Cloneable<TrophyManager> {
public:
    Localization* Translator = nullptr;
    ImageManager* MyImageManager = nullptr;
    engine::Ref<engine::GameObject> TrophyPanel;
    engine::Ref<engine::GameObject> TrophyIcon;
    engine::Ref<ui::Text> TrohpyText;
    engine::Ref<engine::GameObject> XPIcon;
    engine::Ref<ui::Text> XPText;
    engine::Ref<engine::GameObject> TrophyParent, TrophyPrefab, TrophyEndPosition;
    engine::Ref<engine::GameObject> XPParent, XPPrefab, XPEndPosition;
    engine::Ref<engine::GameObject> BottomNotification;
    engine::Ref<ui::Text> BottomNotificationText;
    engine::Ref<ui::Slider> XpProgressBar;  // 0 to 100
    engine::Ref<ui::Text> ProgressBarText;
    engine::Ref<ui::Text> LevelText;
    engine::Ref<engine::GameObject> LevelUpObject, CeleberationObject;
    engine::Ref<ui::Text> LevelUpText;
    engine::Ref<ui::Image> ProfileImage;
    engine::Ref<ui::Animator> LevelUpAnimator;
    engine::Ref<ui::Text> LevelUpDescription;
    engine::Ref<engine::GameObject> ProfileObjects;
    engine::Ref<ui::Image> OldRank, NewRank, TopPanelRank;
    engine::Ref<engine::GameObject> ShakingContent;
    // The screen's root: shown while it has something to show, closed by the player.
    engine::Ref<engine::GameObject> Screen;
    // The collect button: it collects once per game.
    engine::Ref<engine::GameObject> CollectButton;

    int NumberOfTrophies = 0;
    int NumberOfStars = 0;
    int CurrentLevel = 0;
    std::vector<engine::Ref<engine::GameObject>> trophies, stars;

    void GetTheTrophies();
    void ReceiveStars(int count);
    void RankUpIfNeeded();
    void IncreaseXPNoAnimation(int NumberOfXP);
    engine::Routine IncreaseXP(int NumberOfXP, int Deposit);
    engine::Routine DisplayStars(int star_count);
    engine::Routine DisplayTrophies(int trophy_count);
    void OneObject(engine::GameObject* object, engine::GameObject* endPosition);

    // The level and XP the bar shows (for tests and the screenshot tool).
    int ShownLevel() const { return shownLevel_; }
    int ShownXP() const { return shownXP_; }
    // True while the XP count runs.
    bool Counting() const { return counting_; }

    // Takes the last game's rewards when the scene is built, before the lobby sends the trophies.
    void Awake() override;

private:
    engine::Routine CollectSequence();
    engine::Routine RankUp(int level);
    void DrawBar(int xp, int need, int level);
    Localization& Words() const;
    ImageManager& Images() const;

    int shownLevel_ = 0, shownXP_ = 0;
    bool counting_ = false;
    bool collected_ = false;
};
