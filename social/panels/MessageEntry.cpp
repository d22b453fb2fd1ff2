#include "social/panels/MessageEntry.h"

#include "backend/PlayFabGateway.h"
#include "core/presentation/ImageManager.h"
#include "economy/CountryFlagMapper.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/ChatReportForm.h"
#include "social/panels/ClanProfile.h"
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
        LTRText->SetText(CountryFlagMapper::FixFlags(text), true);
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
    auto* card = ClanProfilePanel->GetComponent<ClanProfile>();
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (!card || !gw) return;
    card->OpenPanelClan();
    engine::Ref<MessageEntry> self(this);
    gw->GetPlayerInfo(PlayFabID, [self](const nlohmann::json& info) {
        PlayFabGateway* g = PanelSupport::Gateway();
        if (!self || !g) return;
        const auto account = info.value("InfoResultPayload", nlohmann::json::object()).value("AccountInfo", nlohmann::json::object());
        const auto title = account.value("TitleInfo", nlohmann::json::object()).value("TitlePlayerAccount", nlohmann::json::object());
        self->PlayerTitleId = title.is_object() ? title.value("Id", std::string()) : std::string();
        g->ListMembership(self->PlayerTitleId, PlayFabGateway::MembershipAnswer([self](
                                                   const std::string&, const PlayFabGateway::EntityKey&,
                                                   const std::string&, const std::string& role) {
            if (!self || !self->ClanProfilePanel) return;
            if (auto* shown = self->ClanProfilePanel->GetComponent<ClanProfile>())
                shown->ShowPlayerInfo(self->UserName ? self->UserName->text : std::string(), self->PlayFabID,
                                      self->PlayerTitleId, self->Level, self->VIP, role, false);
        }));
    });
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
