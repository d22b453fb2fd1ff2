#pragma once
// One row of the tier board: place or medal, name, trophies, rank badge, the season prize with
// its icon, VIP days won, and the promotion and demotion marks of the row's zone.
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class Localization;
class ImageManager;
namespace engine {
class GameObject;
}
namespace ui {
class CanvasGroup;
class Image;
class Text;
}  // namespace ui

class LeaderBoardEntry : public engine::Cloneable<LeaderBoardEntry> {
public:
    Localization* Translator = nullptr;
    ImageManager* MyImageManager = nullptr;
    engine::Ref<ui::CanvasGroup> All;
    engine::Ref<ui::Image> Background;
    engine::Color Normal{1, 1, 1, 0.08f};
    engine::Color Select{0.95f, 0.75f, 0.2f, 0.45f};
    engine::Ref<ui::Image> ProfilePic;
    engine::Ref<ui::Text> RankValue, NameValue, StatValue;
    std::vector<engine::Ref<engine::GameObject>> Medals;
    engine::Ref<engine::GameObject> PrizeObject;
    engine::Ref<ui::Text> PrizeValue;
    std::array<engine::Ref<engine::GameObject>, 5> Prizes{};
    engine::Ref<engine::GameObject> VIPObject;
    engine::Ref<ui::Text> VIPValue;
    engine::Ref<engine::GameObject> UpArrow, DownArrow;
    engine::Ref<ui::Image> UpArrowImage, DownArrowImage;
    engine::Ref<ui::Image> Rank;
    int Level = 0;
    int Stat = 0;
    std::string MyPlayFabId;
    bool Visible = false;
    // Opens a player's profile card (name, id, level) and closes the board; set by the board.
    std::function<void(const std::string&, const std::string&, int)> OpenProfile;

    void Initialize(const std::string& PlayFabId, int rank, const std::string& PlayerName, int stat, int level, bool vip);
    void RefreshRank(int rank);
    void ShowRank(int rank);
    void SetStat(int stat);
    void SetBackground();
    std::string GetMyPrize(int rank) const;
    void OnProfileClicked();
    // The picture is asked for the first time the row is seen.
    void BecameVisible();

    // A copy of the row template takes its own widgets and button.
    void Awake() override;

    // Zone marks as last drawn (for tests).
    bool Promoted() const { return promoted_; }
    bool Demoted() const { return demoted_; }
    int VipDays() const { return vipDays_; }
    int PrizeIcon() const { return prizeIcon_; }

private:
    Localization& Words() const;
    ImageManager& Images() const;
    bool promoted_ = false, demoted_ = false;
    int vipDays_ = 0, prizeIcon_ = -1;
};
