/*
 * Counts down while enabled, starting afresh from WaitSeconds each time, and returns to the lobby
 * when the time runs out.
 */
#include "core/widgets/WaitingForHost.h"

#include <cstdio>

#include "core/services/LevelLoader.h"
#include "platform/engine/App.h"
#include "platform/ui/widgets/Text.h"

void WaitingForHost::OnEnable() {
    timer = WaitSeconds;
    ShowTime();
}

void WaitingForHost::Update() {
    timer -= engine::App::Current().time().deltaTime;
    if (timer < 0) {
        timer = 0;
        // Update keeps running at zero, so the flag stops later frames from asking for the lobby
        // again.
        if (!MenuLoading) {
            MenuLoading = true;
            LevelLoader::ReturnToLobby();
        }
    }
    ShowTime();
}

void WaitingForHost::ShowTime() {
    if (!TimeText) return;
    // The fraction is dropped: 75.9 shows as 01:15.
    const int seconds = static_cast<int>(timer);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d", seconds / 60, seconds % 60);
    TimeText->text = buf;
}

void WaitingForHost::LoadMenu() { LevelLoader::ReturnToLobby(); }
