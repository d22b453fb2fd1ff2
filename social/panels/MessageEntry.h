#pragma once
// One line of the clan chat or of a private chat: name, text, age, rank badge and picture; clan
// lines also carry a report button, and a tap on their picture opens the clan member card.
#include <chrono>
#include <optional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"

class ImageManager;
class ClanProfile;
namespace engine {
class GameObject;
}
namespace ui {
class Button;
class Image;
class Text;
}  // namespace ui

class MessageEntry : public engine::Cloneable<MessageEntry> {
public:
    using Age = std::chrono::milliseconds;

    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ui::Button> ReportButton;
    engine::Ref<ui::Image> Rank;
    engine::Ref<ui::Text> UserName;
    engine::Ref<ui::Text> LTRText;
    engine::Ref<ui::Text> TimeSent;
    engine::Ref<ui::Image> ChatImage;
    engine::Ref<engine::GameObject> ClanProfilePanel;  // looked up by name when the line is filled

    std::string PlayFabID;
    std::string PlayerTitleId;
    bool Visible = false;
    int Level = 0;
    bool VIP = false;
    bool GroupChat = false;

    // Fills the line; an announcement passes no age (the age keeps its template text).
    void Initialize(const std::string& name, const std::string& text, const std::string& player_id,
                    std::optional<Age> age, int level, const std::string& vip, engine::Color color, bool group_chat);
    // Loads the picture the first time; later calls do nothing.
    void ShowProfilePicture();
    // Clan lines: the clan member card of the author.
    void ClickOnPicture();
    // Clan lines: the report form about this line.
    void ReportMessage();

    // The picture is loaded once the line comes into view.
    void Update() override;

    // The age as shown: "" beyond 1000 days, else "{n}d", "{n}h" or "{n}m"; nothing under a minute.
    static std::optional<std::string> AgeText(Age age);
};
