#pragma once
// The lobby's header: who the player is and how far along (name, level, XP bar, rank badge,
// league tier, the chat-mute notice), the player's presence and clan notices, and the buttons for
// VIP, the clan, the store, the community pages, sharing the app and quitting. While shown it
// follows the gateway's applications, membership, profile and name callbacks; a membership
// change moves the player into or out of the clan's chat channel.
#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class ImageManager;
class Localization;
class PlayFabGateway;
struct LobbyBuildContext;
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class NotificationDialog;
class Slider;
class Text;
}  // namespace ui

class LobbyTopPanel : public engine::Component {
public:
    static constexpr int VipLevel = 2;   // highest level that opens the VIP panel
    static constexpr int ClanLevel = 5;  // highest level that opens the clan panel
    // The name's size, and the letters that fit its line at that size.
    static constexpr float NameSize = 22;
    static constexpr std::size_t NameLetters = 13;

    // ---- scene references and settings ----
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    Localization* Translator = nullptr;      // null: the app's translation asset
    // Community pages (installation settings); empty: the button logs only.
    std::string TelegramURLShelem, TelegramURLHokm, DiscordURL;
    // The app's pages in the Android and the iOS store, for the share text.
    std::string StorePage, OtherStorePage;
    engine::Ref<ui::Image> LevelFill;
    engine::Ref<engine::GameObject> StoreObject, VipPanel, ClanPanel;
    engine::Ref<ui::Text> QuietText;
    engine::Ref<ui::NotificationDialog> ErrorDialog, MessageDialog;
    engine::Ref<ui::Image> TierImage;
    engine::Ref<ui::Slider> XpProgressBar;  // 0 to 100
    engine::Ref<ui::Text> LevelText, XPText;
    engine::Ref<ui::Image> RankImage;
    engine::Ref<ui::Text> UserNameTopPanel;
    engine::Ref<engine::GameObject> ClanNotifications, ApplyNotification;
    engine::Ref<ui::Text> ApplyNumber;

    // Opens a web page; none: logged only.
    std::function<void(const std::string&)> OpenURL;
    // The platform's share sheet: subject, text, and what it answers when it closes (the result
    // and the chosen app). None: logged only.
    using ShareDone = std::function<void(const std::string& result, const std::string& target)>;
    std::function<void(const std::string& subject, const std::string& text, ShareDone done)> ShareSheet;

    // The header's widgets on the lobby's top bar, the component on the bar itself.
    static LobbyTopPanel* Build(LobbyBuildContext& c);

    // ---- gateway callbacks ----
    void RefreshLevel();
    void OnNameChangeSuccess(const std::string& name);
    // The display name at a size that keeps it on its line.
    void ShowName(const std::string& name);
    void MyMembershipCallback(const std::string& old_group, const std::string& new_group, const std::string& group);
    void NewGroupApplications(std::size_t applications, bool show_notifications);
    // The founder of a new clan joins its channel at once (the membership callback is not raised).
    void OnClanCreated();

    // ---- buttons ----
    void OnExitClick();
    void OnVIPClick();
    void OnStoreClick();
    void OnClanClick();
    void OnTelegramClick();
    void OnDiscordClick();
    void Share();
    // The share sheet's subject and text for the running game.
    std::string ShareSubject() const;
    std::string ShareText() const;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    Localization& Words() const;
    ImageManager& Images() const;
    void Open(const std::string& url) const;
    void Refuse(const std::string& phrase, int level);
    // The gateway the handlers were added to; it may go first when the app closes.
    engine::Ref<PlayFabGateway> subscribed_;
};
