/*
 * Turns a room's properties into one lobby row and can run again on the same row. Initialize reads
 * each property with a fallback, writes the texts and icons, and stores the host's name, id and
 * levels, which the click handlers later pass to the profile panel or the lobby panel. Two
 * visibility triggers decide whether the content is shown and put off the host's picture until the
 * row is first seen. The progress bar moves in a coroutine that shares its target and running flag
 * with Initialize.
 */
#include "lobby/RoomListEntry.h"

#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/online/RoomProperty.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "economy/ProfilePanelOperations.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/TableOptionTexts.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/UI.h"

namespace {
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void SetText(const engine::Ref<ui::Text>& t, const std::string& s) {
    if (t) t->SetText(s, true);
}
}  // namespace

Localization& RoomListEntry::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& RoomListEntry::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void RoomListEntry::Start() {
    engine::GameObject* go = gameObject();
    go->transform().SetLocalScale({0.1f, 0.1f, 1});
    ui::Tweener::Scale(go, {1, 1, 1}, 1).SetEase(ui::EaseType::StrongOut);
    if (Play) {
        Play->color.a = 0;
        ui::Tweener::Alpha(Play.get(), 1, 1).SetLoops(-1, ui::LoopType::PingPong);
    }
}

void RoomListEntry::Initialize(const net::RoomInfo& room) {
    const net::Hashtable& p = room.CustomProperties;
    const Localization& words = Words();
    gameObject()->name = room.Name;

    const bool started = RoomProperty::ReadBool(p, LobbyVar::Started).value_or(false);
    // Ongoing latches on the first call that finds the game started, so refreshing the row does
    // not play the wobble again.
    if (started && !Ongoing) {
        ui::Tweener::RotateLocal(gameObject(), {0.1f, 0.1f, 5}, 0.3f).SetEase(ui::EaseType::Wobble);
        Ongoing = true;
    }

    HostName = RoomProperty::ReadString(p, LobbyVar::HostName).value_or("");
    if (JoinButtonText) JoinButtonText->text = words.Translate(TranslateKey::LobbyJoin);
    RoomLevel = RoomProperty::ReadLevel(p, LobbyVar::RoomLevel).value_or(0);

    const bool isPrivate = RoomProperty::ReadBool(p, LobbyVar::PrivateTable).value_or(false);
    const bool friendly = RoomProperty::ReadBool(p, LobbyVar::FriendlyTable).value_or(false);
    // One of the three icons is shown at a time, and private wins: a table with both flags set
    // shows the private icon alone.
    SetShown(PrivateTableIcon, isPrivate);
    SetShown(FriendlyTableIcon, !isPrivate && friendly);
    SetShown(ProTableIcon, !isPrivate && !friendly);

    PlayFabOperation* gw = PlayFabOperation::instance();
    const int ownLevel = gw ? gw->GetLevel() : 0;
    if (started) {
        SetShown(JoinObject, false);
        SetShown(SpectateObject, true);
        SetShown(SwordTransform, true);
        // A started table still takes a player if it is open and the own level reaches its
        // minimum. With RoomLevel 10, level 9 gets the observe icon and the watch text, while
        // level 10 gets the join icon and keeps the join text set above. Without a gateway the own
        // level counts as 0.
        const bool seatable = RoomProperty::ReadBool(p, LobbyVar::OpenTable).value_or(false) && ownLevel >= RoomLevel;
        SetShown(JoinIcon, seatable);
        SetShown(ObserveIcon, !seatable);
        if (!seatable && JoinButtonText) JoinButtonText->text = words.Translate(TranslateKey::LobbyWatch);
    } else {
        SetShown(JoinObject, true);
        SetShown(SpectateObject, false);
        SetShown(SwordTransform, false);
    }

    HostLevel = RoomProperty::ReadLevel(p, PhotonVar::PlayerLevel).value_or(0);
    SetShown(RoomLevelObject, RoomLevel > 0);
    if (RoomLevel > 0) SetText(RoomLevelText, TextFormat::Format("{0}+", {std::to_string(RoomLevel)}));

    const std::string hostId = RoomProperty::ReadString(p, PhotonVar::PlayerID).value_or("");
    // An unseen row leaves the picture to ShowContent; a row seen once reloads it only when the
    // host changes. The test needs the previous id, so PlayFabId is assigned after it.
    if (Visible && hostId != PlayFabId && HostImage) Images().UpdateProfilePic(HostImage.get(), hostId);
    PlayFabId = hostId;

    // The end score by the game type's table; an index out of the table shows no score.
    const int type = p.Get(LobbyVar::GameType).AsInt(0);
    const auto score = RoomProperty::ReadIndex(p, LobbyVar::Score, LobbyVar::NormalScore.size());
    const auto& scores = type == 1 ? LobbyVar::JokerScore : Utils::IsItShelem() ? LobbyVar::NormalScore : LobbyVar::HokmScore;
    SetText(GameModeText, words.Translate(type == 1 ? "JokerLobby" : type == 2 ? "NaresLobby" : "GameNormal"));
    SetText(ScoreText, score ? std::to_string(scores[*score]) + (Utils::IsItShelem() ? "" : "x") : std::string());

    const auto speed = RoomProperty::ReadIndex(p, LobbyVar::TimeOut, LobbyVar::GameTimeout.size());
    SetText(GameSpeed, speed ? TableOptionTexts::SpeedText(words, *speed) : std::string());

    const int members = std::max(room.PlayerCount, 0);
    SetText(RoomPlayersText, std::to_string(members) + "/4");
    static constexpr float kFill[] = {0, 0.3f, 0.5f, 0.7f, 1};
    // The fill comes from a table, not a division: two members give 0.5 and three give 0.7. Counts
    // above four use the last entry, so the index stays in range, though the text still shows the
    // real count.
    if (RoomPlayersSlider) RoomPlayersSlider->SetValue(kFill[std::min(members, 4)]);

    const PlayFabGateway* full = PlayFabGateway::Get();
    for (int i = 0; i < 4; ++i) {
        if (!Players[i]) continue;
        const std::string name = RoomProperty::ReadString(p, PhotonVar::Players + std::to_string(i)).value_or("");
        Players[i]->SetText(name, true);
        // Friends are tested first, so a name on both lists turns green. Without a gateway the
        // names stay white.
        Players[i]->color = full && full->IsThisMyFriendByName(name)  ? engine::Color(0, 1, 0, 1)
                            : full && full->HateThisPlayerByName(name) ? engine::Color(1, 0, 0, 1)
                                                                       : engine::Color::white();
    }

    if (Utils::IsItShelem()) {
        // A missing score type counts as 1, but a present one outside 0 and 1 becomes -1 and
        // leaves the text empty, so a bad value is not taken for the default.
        const int scoreType = p.Contains(LobbyVar::ScoreType) ? RoomProperty::ReadIndex(p, LobbyVar::ScoreType, 2).value_or(-1) : 1;
        SetText(ScoreTypeText, scoreType >= 0 ? TableOptionTexts::ScoreTypeText(words, scoreType) : std::string());
    } else {
        SetText(ScoreTypeText, "");
    }

    // The target is stored even during a run, because the running coroutine looks at it when it
    // finishes. A second coroutine is not started then, as two would pull the same slider in
    // different directions.
    progressTarget_ = static_cast<float>(RoomProperty::ReadIndex(p, PhotonVar::Progress, 101).value_or(0));
    if (gameObject()->activeInHierarchy() && !ProgressBarRunning) progress_ = StartCoroutine(AnimateProgress(progressTarget_));

    const bool vip = RoomProperty::ReadBool(p, PhotonVar::VIP).value_or(false);
    if (Rank) Images().DrawRank(Rank.get(), HostLevel, vip);
}

// Moves the bar and the sword from the current value to the target in 101 steps, which takes at
// least half a second. From 20 to 60, step 50 gives 40, and SwordX puts the sword at -24.
engine::Routine RoomListEntry::AnimateProgress(float target) {
    if (!ProgressBar) co_return;
    ProgressBarRunning = true;
    // A newer value that came during the run is animated to next.
    for (bool again = true; again;) {
        const float start = ProgressBar->value();
        for (int i = 0; i <= 100; ++i) {
            // Checked on each step because the objects may be gone after a wait. The flag has to
            // be cleared on this way out too, or Initialize would start no further run.
            if (!ProgressBar || !SwordTransform) {
                ProgressBarRunning = false;
                co_return;
            }
            const float value = start + (target - start) * static_cast<float>(i) / 100;
            ProgressBar->SetValue(value);
            if (auto* rt = SwordTransform->GetComponent<ui::RectTransform>()) rt->anchoredPosition.x = SwordX(value);
            co_await engine::WaitForSeconds(0.005);
        }
        // The comparison has to come before the assignment, which makes the two values equal.
        again = progressTarget_ != target;
        target = progressTarget_;
    }
    ProgressBarRunning = false;
}

// One edge coming into view is enough to show the row. The first showing requests the picture with
// the id that Initialize stored; from then on Visible lets Initialize handle a change of host.
void RoomListEntry::ShowContent(bool left) {
    if (!pictureLoaded_ && HostImage) {
        pictureLoaded_ = true;
        Images().UpdateProfilePic(HostImage.get(), PlayFabId);
    }
    Visible = true;
    (left ? LeftHidden : RightHidden) = false;
    SetShown(Content, true);
}

void RoomListEntry::HideContent(bool left) {
    (left ? LeftHidden : RightHidden) = true;
    // A row with one edge still in view keeps its content.
    if (LeftHidden && RightHidden) SetShown(Content, false);
}

void RoomListEntry::OpenProfilePanel() {
    if (auto* card = engine::GameObject::FindObjectOfType<economy::ProfilePanelOperations>(true))
        card->OpenPanelLobby(HostName, PlayFabId, HostLevel);
}

void RoomListEntry::OnJoinClicked() {
    if (LobbyMainPanel* lobby = LobbyMainPanel::Instance()) lobby->OnJoinButtonClicked(gameObject()->name, RoomLevel);
}

void RoomListEntry::OnSpectateClicked() {
    if (LobbyMainPanel* lobby = LobbyMainPanel::Instance()) lobby->OnSpectateButtonClicked(gameObject()->name);
}
