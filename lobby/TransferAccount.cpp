/*
 * Runs both sides of an account move and switches between their panels. Enabling the component
 * stores the remaining wait, which the transfer click tests first; a level check then opens the
 * sending side or looks for an incoming transfer. Sending decodes the typed code and hands the id
 * to the gateway. Receiving chains two profile requests, the player's own and then the source's,
 * and keeps the source's id and name for the accept step. Replies arrive in callbacks that check
 * the component still exists.
 */
#include "lobby/TransferAccount.h"

#include <stdexcept>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Language.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/util/Utils.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/UI.h"

namespace {

using Json = nlohmann::json;

// Strips spaces and tabs only, and gives an empty string for blank input. For "  AB1 " b is 2 and
// e is 4, so substr(2, 3) returns "AB1".
std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

// The text of a user-data entry of a combined profile; empty when absent.
std::string UserValue(const Json& profile, const char* key) {
    // The JSON library's value() throws on anything but an object, and a key holding null returns
    // that null instead of the default, so each level is tested before the next lookup.
    const Json payload = profile.is_object() ? profile.value("InfoResultPayload", Json::object()) : Json::object();
    const Json data = payload.is_object() ? payload.value("UserData", Json::object()) : Json::object();
    if (!data.is_object()) return {};
    auto it = data.find(key);
    if (it == data.end()) return {};
    // An entry may be the bare string or an object carrying it under "Value"; any other shape
    // reads as empty.
    if (it->is_string()) return it->get<std::string>();
    if (it->is_object()) {
        auto v = it->find("Value");
        if (v != it->end() && v->is_string()) return v->get<std::string>();
    }
    return {};
}

}  // namespace

Localization& TransferAccount::Words() const { return Translator ? *Translator : Localization::Default(); }

ImageManager& TransferAccount::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void TransferAccount::ShowError(const std::string& text) {
    if (ErrorDialog) ErrorDialog->Show("", text);
}

void TransferAccount::SetSpinner(bool on) { SetShown(LoadingSpinner, on); }

void TransferAccount::OnEnable() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    TransferDaysLeft = gw ? gw->DaysLeftForTransferAccount() : 0;
    // The wait is stored before this exit, so a screen without the label still refuses early
    // transfers.
    if (!TransferAccountDays) return;
    if (TransferDaysLeft <= 0) {
        TransferAccountDays->text.clear();
        return;
    }
    std::string phrase = Words().Translate(TranslateKey::NameChangeDays);
    // The plural "s" goes on before the number is filled in, and only in English: 1 day keeps the
    // phrase as it is, 2 days extend it.
    if (Words().CurrentLanguage == Language::English && TransferDaysLeft > 1) phrase += "s";
    TransferAccountDays->text = TextFormat::Format(phrase, {std::to_string(TransferDaysLeft)});
}

void TransferAccount::OnTransferAccountClick() {
    // Tested ahead of the level, so the wait also holds back players who could only receive.
    if (TransferDaysLeft > 0) {
        ShowError(TextFormat::Format(Words().Translate("EarlyTransferAccount"), {std::to_string(TransferDaysLeft)}));
        return;
    }
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw || gw->GetMaxLevel() < MinimumSendingLevel) {
        CheckForIncomingTransferAccount();
        return;
    }
    // Both sides sit under TransferAccountPanel, so the other side has to be hidden when one is
    // shown.
    SetShown(ReceivePanel, false);
    SetShown(TransferAccountPanel, true);
    SetShown(SendAccountPanel, true);
}

void TransferAccount::TransferAccountRequest() {
    const std::string code = Trim(TransferAccountTo ? TransferAccountTo->text() : std::string());
    std::string id;
    bool decoded = !code.empty();
    if (decoded) {
        try {
            // Throws invalid_argument for text that is no player code; that ends in the same
            // message as a blank field.
            id = Utils::DecodeEncodeID(code, false);
        } catch (const std::invalid_argument&) {
            decoded = false;
        }
    }
    if (!decoded) ShowError(Words().Translate("WrongReferral"));
    else if (id == PlayFabOperation::ID()) ShowError(Words().Translate("WrongTransferAccount"));
    else if (PlayFabGateway* gw = PlayFabGateway::Get()) gw->SendTransferAccountRequest(id);
    // Runs after a refusal too, so the player reopens the panel and types the code afresh.
    if (TransferAccountTo) TransferAccountTo->SetText("");
    SetShown(TransferAccountPanel, false);
    SetShown(SendAccountPanel, false);
}

void TransferAccount::CheckForIncomingTransferAccount() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    // Stays on across both requests when a source is found; ShowSource turns it off.
    SetSpinner(true);
    engine::Ref<TransferAccount> self(this);
    gw->GetPlayerInfo(PlayFabOperation::ID(), [self](const Json& own) {
        TransferAccount* me = self.get();
        if (!me) return;
        const std::string source = UserValue(own, "TransferFrom");
        if (source.empty()) {
            me->SetSpinner(false);
            me->ShowError(me->Words().Translate("NoTransferAccount"));
            return;
        }
        engine::Debug::Log("Trying to transfer from account " + source);
        if (PlayFabGateway* g = PlayFabGateway::Get())
            g->GetPlayerInfo(source, [self](const Json& profile) {
                if (self) self->ShowSource(profile);
            });
    });
}

void TransferAccount::ShowSource(const Json& profile) {
    // Comes before the validity check so that an unusable profile also ends the wait.
    SetSpinner(false);
    const std::string id = profile.is_object() ? profile.value("PlayFabId", std::string()) : std::string();
    const Json payload = profile.is_object() ? profile.value("InfoResultPayload", Json::object()) : Json::object();
    const Json player = payload.is_object() ? payload.value("PlayerProfile", Json::object()) : Json::object();
    if (id.empty() || !player.is_object()) {
        engine::Debug::LogError("Invalid source account for transfer");
        return;
    }
    // Written only once the profile has passed the check; AcceptTransferAccount does nothing while
    // this id is empty.
    FromPlayFabID = id;
    FromName = player.value("DisplayName", std::string());
    if (FromAccountDisplayName) FromAccountDisplayName->text = FromName;
    const int level = PlayFabGateway::GetPlayerLevel(profile);
    if (Level) Level->text = std::to_string(level);
    if (Rank) Images().DrawRank(Rank.get(), level, false);
    if (FromProfilePicture) {
        // The source's own picture appears only when marked accepted with "Y" and not empty;
        // otherwise the default for that id is drawn.
        if (UserValue(profile, "ProfilePictureAccepted") == "Y" && !UserValue(profile, "ProfilePicture").empty())
            Images().UpdateTextureFromBase64(UserValue(profile, "ProfilePicture"), id, FromProfilePicture.get());
        else
            Images().SetDefaultPicture(id, FromProfilePicture.get());
    }
    SetShown(SendAccountPanel, false);
    SetShown(TransferAccountPanel, true);
    SetShown(ReceivePanel, true);
}

void TransferAccount::AcceptTransferAccount() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw || FromPlayFabID.empty()) return;
    SetSpinner(true);
    engine::Ref<TransferAccount> self(this);
    // Called back on every outcome, so the spinner never stays.
    gw->TransferAccount(FromPlayFabID, FromName, [self](bool) {
        // The result flag is ignored: success and failure both close the panels.
        if (!self) return;
        self->SetSpinner(false);
        self->ClosePanel();
    });
}

void TransferAccount::ClosePanel() {
    SetShown(TransferAccountPanel, false);
    SetShown(SendAccountPanel, false);
    SetShown(ReceivePanel, false);
    SetSpinner(false);
}
