#include "social/panels/MessageEntry.h"

#include "core/presentation/ImageManager.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/ChatReportForm.h"
#include "social/panels/PanelSupport.h"

std::optional<std::string> MessageEntry::AgeText(Age age) {
    using namespace std::chrono;
    const auto days = duration_cast<hours>(age).count() / 24;
    if (days > 1000) return std::string();
    if (days >= 1) return std::to_string(days) + "d";
    if (age >= hours(1)) return std::to_string(duration_cast<hours>(age).count()) + "h";
    if (age >= minutes(1)) return std::to_string(duration_cast<minutes>(age).count()) + "m";
    return std::nullopt;
}

void MessageEntry::Initialize(const std::string& name, const std::string& text, const std::string& player_id,
                              std::optional<Age> age, int level, const std::string& vip, engine::Color color,
                              bool group_chat) {
    if (UserName) UserName->SetText(name, true);
    Level = level;
    PlayFabID = player_id;
    GroupChat = group_chat;
    if (LTRText) {
        LTRText->SetText(text, true);
        LTRText->color = color;
        LTRText->alignment = LTRText->rightToLeft ? ui::TextAlignment::Right : ui::TextAlignment::Left;
    }
    if (age && TimeSent)
        if (auto shown = AgeText(*age)) TimeSent->SetText(*shown);
    VIP = vip == "1";
    if (Rank) (MyImageManager ? *MyImageManager : ImageManager::Default()).DrawRank(Rank, Level, VIP);
    if (ReportButton) ReportButton->gameObject()->SetActive(GroupChat);
    ClanProfilePanel = engine::GameObject::Find("ClanProfilePanel");
}

void MessageEntry::ShowProfilePicture() {
    if (Visible) return;
    Visible = true;
    if (ChatImage) (MyImageManager ? *MyImageManager : ImageManager::Default()).UpdateProfilePic(ChatImage, PlayFabID);
}

void MessageEntry::Update() {
    if (!Visible && PanelSupport::RowInView(gameObject())) ShowProfilePicture();
}

void MessageEntry::ClickOnPicture() {
    if (!GroupChat || !ClanProfilePanel) return;
}

void MessageEntry::ReportMessage() {
    PanelSupport::PlaySound("Click");
    engine::GameObject* go = engine::GameObject::Find("ReportChat");
    auto* form = go ? go->GetComponent<ChatReportForm>() : nullptr;
    if (!form) {
        engine::Debug::LogWarning("No report form in the scene");
        return;
    }
    form->SetInappropriatePlayer(PlayFabID, LTRText ? LTRText->text : std::string());
    form->ShowForm();
}
