/*
 * Turns the raw values of the table-settings controls into typed events. The four selectors also
 * play a page sound, and the two switches flip a pair of objects before raising. No chosen value
 * is stored here, so listeners must keep it.
 */
#include "lobby/MultiPlayerRoom.h"

#include <algorithm>

#include "backend/PlayFabGateway.h"
#include "core/presentation/AudioManger.h"
#include "core/util/Utils.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"

namespace {
// Clamping comes before the cast because a plain cast would wrap: 300 would become 44 instead of
// 255, and -1 would become 255 instead of 0.
std::uint8_t Byte(int v) { return static_cast<std::uint8_t>(std::clamp(v, 0, 255)); }
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
}  // namespace

void MultiPlayerRoom::OnEnable() {
    if (Fee) Fee->text = std::to_string(Utils::GameCoin());
    PlayFabGateway* gw = PlayFabGateway::Get();
    // Without a gateway the level is unknown and the fee stays hidden.
    SetShown(FeeObjects, gw && gw->GetMaxLevel() > 2);
}

void MultiPlayerRoom::Update() { FirstTime = false; }

void MultiPlayerRoom::Page() const {
    if (FirstTime) return;
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound("Page");
}

void MultiPlayerRoom::OnEndScoreChange(int index) {
    Page();
    EndScoreChange.Raise(Byte(index));
}

void MultiPlayerRoom::OnGameSpeedChange(int index) {
    Page();
    GameSpeedChange.Raise(Byte(index));
}

void MultiPlayerRoom::OnGameScoreTypeChange(int index) {
    Page();
    GameScoreTypeChange.Raise(Byte(index));
}

void MultiPlayerRoom::OnGameModeChange(int value) {
    Page();
    GameModeChange.Raise(Byte(value));
}

// The fraction is cut off, not rounded: 3.9 is raised as 3.
void MultiPlayerRoom::OnMinimumLevelChange(float value) { MinimumLevelChange.Raise(Byte(static_cast<int>(value))); }

void MultiPlayerRoom::OnChatStatusChange(bool value) {
    SetShown(ChatOn, value);
    SetShown(ChatOff, !value);
    ChatStatusChange.Raise(value);
}

void MultiPlayerRoom::OnTableStatusChange(bool value) {
    SetShown(TableOpen, value);
    SetShown(TableClosed, !value);
    TableStatusChange.Raise(value);
}
