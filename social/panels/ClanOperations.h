/*
 * Holds the widgets, the tab state and the single display routine of a panel whose lists arrive by
 * callback. Public methods serve the buttons and the gateway's answers, while the routines that
 * build rows stay private and are started only from the two list callbacks. The Refs and row
 * templates may be unset; the code tests them before use.
 */
#pragma once
// The lobby's clan panel: with no clan, create one or apply by clan code; in a clan, its name,
// code, description (the leader edits it), member count, the members and applications tabs with
// a name search, and leaving.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "social/panels/PanelSupport.h"

class ChatManager;
class Localization;
namespace ui {
class Button;
class Image;
class InputField;
class NotificationDialog;
class Slider;
class Text;
}  // namespace ui

class ClanOperations : public engine::Cloneable<ClanOperations> {
public:
    using Json = nlohmann::json;

    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::NotificationDialog> ErrorDialog, MessageDialog;
    // Its chat is closed once the player has left or deleted the clan.
    engine::Ref<ChatManager> GroupChatManager;
    engine::Ref<engine::GameObject> NoClanPanel, ExistingClanPanel;
    engine::Ref<ui::InputField> InputName, InputDescription;
    engine::Ref<ui::Slider> LevelSelector;
    engine::Ref<engine::GameObject> GoToCoinConfirmation;
    engine::Ref<ui::InputField> ClanID;
    // Called with the parent object, each makes one row and returns its object.
    RowTemplate ClanMemberPrefab, ClanApplicationPrefab;
    // Parent of the rows of both tabs, so it is emptied before either list is built.
    engine::Ref<engine::GameObject> ClanMemberContent;
    engine::Ref<engine::GameObject> LeaveConfirmation;
    engine::Ref<ui::Text> GroupName, Description, NumberOfMembersText, CurrentClanID;
    engine::Ref<ui::InputField> NewDescription;
    engine::Ref<ui::Button> DescriptionEditButton;
    // Hidden while this panel is enabled and shown again when it is disabled.
    engine::Ref<engine::GameObject> RoomListPanel;
    // Buttons, Icons, IconTexts and Focus are parallel: slot 0 is the members tab, slot 1 the
    // applications tab.
    std::vector<engine::Ref<ui::Button>> Buttons;
    std::vector<engine::Ref<ui::Image>> Icons;
    std::vector<engine::Ref<ui::Text>> IconTexts;
    std::vector<engine::Ref<engine::GameObject>> Focus;
    engine::Color Enable{0.95f, 0.7f, 0.2f, 1};
    engine::Color Disable{0.6f, 0.62f, 0.7f, 1};
    engine::Ref<engine::GameObject> InviteNotification;
    engine::Ref<engine::GameObject> LoadingSpinner;
    engine::Ref<ui::InputField> TargetFriend;

    int NumberOfMembers = 0;
    // Decides which list callback is accepted; the other tab's answer is ignored.
    int TabFocus = 0;
    // The tab that RefreshList and CancelSearch ask for again.
    int CurrentIndex = 0;
    // The routine adding rows now; stop it before clearing or refilling the list.
    engine::RoutineHandle DisplayMemberCo;

    void OnEnable() override;
    void OnDisable() override;

    void SetTabFocus(int index);
    void CreateClan();
    void ApplyToClan();
    void CopyClanID();
    void EditDescription();
    void SaveDescription();
    void CheckLeaveClan();
    void LeaveClan();
    void RefreshList();
    void CancelSearch();
    void ListMembersCallback(const std::vector<Json>& members);
    void ListApplicationCallback(const std::vector<Json>& applications, bool show);
    void GroupMetadataCallback(const std::string& desc, int min_level);
    void SuccessfullyCreated();

    // The members of all roles of a listing.
    static int CountMembers(const std::vector<Json>& roles);

private:
    std::string Search() const;
    void ShowError(const std::string& text);
    // Both routines take their list by value because they outlive the call that starts them.
    engine::Routine DisplayMembers(std::vector<Json> members);
    engine::Routine DisplayApplications(std::vector<Json> applications);
};
