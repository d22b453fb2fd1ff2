/*
 * Fills an invitation card, draws the sender's picture and rank badge, and carries out the answer.
 * Initialize stores the values and writes the settings line; the sender's data is asked for by
 * OnEnable, which Initialize calls itself when the card is already active. The flag asked_ limits
 * that to one request per fill. Both answers end in Answered, which hides the card and passes the
 * room name to DisableFunction.
 */
#include "lobby/JoinRoomInvitation.h"

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/TableOptionTexts.h"
#include "platform/engine/GameObject.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"
#include "social/RizaDuzi.h"

Localization& JoinRoomInvitation::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& JoinRoomInvitation::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void JoinRoomInvitation::Awake() { MainPanel = LobbyMainPanel::Instance(); }

void JoinRoomInvitation::Initialize(const std::string& sender_name, const std::string& sender_id, const std::string& room,
                                    int game_mode, int game_end_score, int speed, int score_type) {
    gameObject()->name = "Table " + room;
    if (Sender) Sender->SetText(sender_name, true);
    RoomName = room;
    SenderID = sender_id;
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Invite");

    // Kept as raw numbers, not as text, so that Describe can write the line again after a language
    // change.
    gameMode_ = game_mode;
    endScore_ = game_end_score;
    speed_ = speed;
    scoreType_ = score_type;
    Describe();
    // A card filled while shown asks for the sender now; otherwise when it is shown.
    asked_ = false;
    if (gameObject()->activeInHierarchy()) OnEnable();
}

// The start of the room name picks the layout: a "Hokm" room with end score 7 begins "7x - ", a
// "Shelem" room also gets the scoring type, and another name leaves the text untouched. The
// language is noted before the early return, so Update does not come back here every frame when
// there is no text.
void JoinRoomInvitation::Describe() {
    const Localization& words = Words();
    shownLanguage_ = words.CurrentLanguage;
    const std::string type = TableOptionTexts::GameTypeText(words, gameMode_);
    const std::string pace = TableOptionTexts::SpeedText(words, speed_);
    const std::string scoring = words.Translate("GameScoreType") + " " + TableOptionTexts::ScoreTypeText(words, scoreType_);
    const std::string score = std::to_string(endScore_);
    if (!RoomSpecification) return;
    if (RoomName.rfind("Shelem", 0) == 0)
        RoomSpecification->SetText(TextFormat::Format("{0} - {1} - {2} - {3}", {score, type, pace, scoring}), true);
    else if (RoomName.rfind("Hokm", 0) == 0)
        RoomSpecification->SetText(TextFormat::Format("{0}x - {1} - {2}", {score, type, pace}), true);
}

void JoinRoomInvitation::Update() {
    if (Words().CurrentLanguage != shownLanguage_) Describe();
}

void JoinRoomInvitation::OnEnable() {
    // A card enabled before Initialize has no sender and asks for nothing; one that has asked does
    // not ask again when hidden and shown.
    if (asked_ || SenderID.empty()) return;
    asked_ = true;
    if (ProfileImage) Images().UpdateProfilePic(ProfileImage.get(), SenderID);
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    // The answer may come after the card is gone, so the callback holds a Ref and checks it
    // instead of using this.
    engine::Ref<JoinRoomInvitation> self(this);
    gw->GetPlayerInfo(SenderID, [self](const PlayFabGateway::Json& result) {
        JoinRoomInvitation* card = self.get();
        PlayFabGateway* g = PlayFabGateway::Get();
        if (!card || !g || !result.is_object()) return;
        int level = 0;
        const auto payload = result.value("InfoResultPayload", PlayFabGateway::Json::object());
        for (const auto& s : payload.value("PlayerStatistics", PlayFabGateway::Json::array())) {
            // Whole hundreds of the statistic make the level: 1250 gives 12, 99 gives 0. Without
            // the statistic the level stays 0.
            if (s.is_object() && s.value("StatisticName", std::string()) == Utils::GetLevelBoardName())
                level = static_cast<int>(s.value("Value", 0LL) / 100);
        }
        if (card->Rank) card->Images().DrawRank(card->Rank.get(), level, g->IsPlayerVIP(result));
        if (card->ImageObject) card->ImageObject->SetActive(true);
    });
}

void JoinRoomInvitation::AcceptOffer() {
    LobbyMainPanel* lobby = MainPanel ? MainPanel : LobbyMainPanel::Instance();
    // The room's own minimum level holds whatever the card passes (the join reads it).
    if (lobby) lobby->OnJoinButtonClicked(RoomName, 0);
    Answered();
}

void JoinRoomInvitation::DeclineOffer() {
    // The card closes even when there is no hub to carry the refusal.
    gameObject()->SetActive(false);
    if (social::RizaDuzi* hub = social::RizaDuzi::Instance())
        hub->RejectTheInvitation(SenderID, net::Client::Get().NickName());
    Answered();
}

void JoinRoomInvitation::Answered() {
    gameObject()->SetActive(false);
    if (DisableFunction) DisableFunction(RoomName);
}

void JoinRoomInvitation::DeactivateMainMenuButtons() {
    for (engine::GameObject* go : engine::GameObject::FindGameObjectsWithTag("MainButton")) go->SetActive(false);
}
