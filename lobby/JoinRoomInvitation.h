#pragma once
// The card of a friend's game invitation: the sender with picture and rank badge, the table's
// settings, and the answers: accept joins the room through the lobby controller, decline sends
// the refusal back to the sender. Every value comes from the sender's invitation text.
#include <functional>
#include <string>

#include "core/presentation/Language.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
class Localization;
class LobbyMainPanel;
namespace ui {
class Image;
class Text;
}  // namespace ui

class JoinRoomInvitation : public engine::Cloneable<JoinRoomInvitation> {
public:
    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's images
    engine::Ref<ui::Image> ProfileImage, Rank;
    engine::Ref<engine::GameObject> ImageObject;  // the badge area, shown once the sender's level is known
    engine::Ref<ui::Text> RoomSpecification, Sender;
    // Given the room name when the card is answered.
    std::function<void(const std::string&)> DisableFunction;
    LobbyMainPanel* MainPanel = nullptr;
    std::string SenderID;
    std::string RoomName;

    void Initialize(const std::string& sender_name, const std::string& sender_id, const std::string& room, int game_mode,
                    int game_end_score, int speed, int score_type);
    void AcceptOffer();
    void DeclineOffer();
    // Hides every object tagged "MainButton".
    void DeactivateMainMenuButtons();

    void Awake() override;
    // Shown: the sender's picture and, from the sender's data, the rank badge.
    void OnEnable() override;
    // A new language writes the table's settings again.
    void Update() override;

private:
    Localization& Words() const;
    ImageManager& Images() const;
    void Answered();
    void Describe();
    bool asked_ = false;
    int gameMode_ = 0, endScore_ = 0, speed_ = 0, scoreType_ = 0;
    Language shownLanguage_ = Language::None;
};
