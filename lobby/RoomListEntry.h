#pragma once
// One row of the lobby's table list: the host's picture and rank badge, the four seated names,
// the table's settings, its members out of four, the minimum level, the kind of table, the game's
// progress with its sword marker, and the join or watch button. Every value it shows comes from
// another client's room properties, so indexes are read checked and a value out of its table
// shows nothing.
#include <array>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/net/RoomInfo.h"

class ImageManager;
class Localization;
namespace engine {
class GameObject;
class Transform;
}  // namespace engine
namespace ui {
class Button;
class Image;
class Slider;
class Text;
}  // namespace ui

class RoomListEntry : public engine::Cloneable<RoomListEntry> {
public:
    // ---- scene references ----
    engine::Ref<engine::GameObject> Content;
    Localization* Translator = nullptr;    // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's images
    engine::Ref<ui::Image> Play;
    engine::Ref<ui::Image> HostImage, Rank;
    std::array<engine::Ref<ui::Text>, 4> Players{};
    engine::Ref<ui::Text> ScoreText, GameSpeed, GameModeText, ScoreTypeText;
    engine::Ref<ui::Text> RoomPlayersText;
    engine::Ref<ui::Slider> RoomPlayersSlider;
    engine::Ref<engine::GameObject> RoomLevelObject;
    engine::Ref<ui::Text> RoomLevelText;
    engine::Ref<engine::GameObject> JoinObject;
    engine::Ref<ui::Text> JoinButtonText;
    engine::Ref<engine::GameObject> SpectateObject, ObserveIcon, JoinIcon;
    engine::Ref<ui::Slider> ProgressBar;  // 0 to 100
    engine::Ref<engine::GameObject> SwordTransform;
    engine::Ref<engine::GameObject> PrivateTableIcon, FriendlyTableIcon, ProTableIcon;

    // ---- state ----
    std::string PlayFabId;
    std::string HostName;
    int HostLevel = 0;
    int RoomLevel = 0;
    bool ProgressBarRunning = false;
    bool Ongoing = false;
    bool Visible = false;
    bool LeftHidden = true, RightHidden = true;

    // Fills the row from the room's description.
    void Initialize(const net::RoomInfo& room);
    // The list's two visibility triggers (left and right edge).
    void ShowContent(bool left);
    void HideContent(bool left);
    // The host's picture: the host's profile card.
    void OpenProfilePanel();
    // The row's buttons.
    void OnJoinClicked();
    void OnSpectateClicked();

    // A new row scales in and its play mark pulses.
    void Start() override;

    // The sword's horizontal place for a progress value 0..100.
    static float SwordX(float progress) { return (progress - 50) * 120 / 50; }

private:
    engine::Routine AnimateProgress(float target);
    Localization& Words() const;
    ImageManager& Images() const;
    bool pictureLoaded_ = false;
    float progressTarget_ = 0;
    engine::RoutineHandle progress_;
};
