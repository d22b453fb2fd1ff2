#pragma once
// The lobby's footer: the language change (which builds the lobby again in the new language), the
// leaderboard button with its unclaimed-prize notice, and the league-tier change shown once per
// lobby visit. It also marks a fresh VIP purchase on the networking player and resets a muted
// player's quick messages. It runs for the whole lobby visit, so the language choice shows
// before the footer's bar does and the tier check survives the bar being hidden.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class ImageManager;
class Localization;
class PlayFabGateway;
struct LobbyBuildContext;
namespace engine {
class GameObject;
}
namespace ui {
class Animator;
class Image;
class NotificationDialog;
class Slider;
class Text;
}  // namespace ui

class LobbyBottomPanel : public engine::Component {
public:
    static constexpr float TierCheckDelay = 5;

    // ---- scene references and settings ----
    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::NotificationDialog> MessageDialog;
    engine::Ref<engine::GameObject> LeaderBoardPanel;
    bool ShowDebugLog = false;
    engine::Ref<engine::GameObject> ErrorBox;
    engine::Ref<ui::Text> ErrorText;
    engine::Ref<ui::Slider> listScrollbar;  // 1: the box's start
    engine::Ref<engine::GameObject> LanguagePanel;
    engine::Ref<ui::Animator> LoadingImageAnimator;
    engine::Ref<engine::GameObject> LoadingRotate;
    engine::Ref<engine::GameObject> LeaderBoardReward;
    engine::Ref<engine::GameObject> TierPanel;
    engine::Ref<ui::Image> NewTier, OldTier;
    engine::Ref<engine::GameObject> UpgradeText, DowngradeText;

    // The footer's widgets on the lobby's bottom bar and its pop-ups on the overlay; the component
    // on an object of its own that stays active for the visit.
    static LobbyBottomPanel* Build(LobbyBuildContext& c);

    // ---- buttons and bindings ----
    void ChangeLanguage(int language);
    void OnLeaderBoardClick();
    void ShowLog(const std::string& log);
    // The language choice over the lobby (the close button only once a language is stored).
    void OpenLanguagePanel();

    // ---- callbacks ----
    void OnVipPurchaseItem(const std::string& item_id, int price);
    void OnJoinedLobby();
    engine::Routine CheckTierChange();
    // The stored-preference key of the tier last shown for the running game.
    static std::string TierKey();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Localization& Words() const;
    ImageManager& Images() const;
    // Moves a badge in world units as the tween runs; the badge's rectangle follows, so the move is
    // seen on screen too.
    void MoveBadge(ui::Image* badge, engine::Vec3 from, engine::Vec3 to, float seconds, bool easeOutBack);
    engine::Ref<PlayFabGateway> subscribed_;
    engine::RoutineHandle tierCheck_;
    engine::Vec2 newRest_{}, oldRest_{};
};
