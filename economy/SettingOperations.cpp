/*
 * Keeps four things in step for sound and for music: the flag, the stored preference, the audio
 * service and the pair of icons. Start restores the stored state through the same methods that the
 * toggles use.
 */
#include "economy/SettingOperations.h"

#include "core/constants/Keys.h"
#include "core/presentation/AudioManger.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"

namespace {
void SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

// The key's presence alone carries the state, so unmuting has to delete it; storing 0 would still
// read as muted.
void Remember(engine::Prefs& prefs, const char* key, bool muted) {
    if (muted) prefs.SetInt(key, 1);
    else prefs.DeleteKey(key);
    prefs.Save();
}
}  // namespace

void SettingOperations::Start() {
    auto& prefs = gameObject()->app().prefs();
    MuteSound(prefs.HasKey(Keys::Sound));
    MuteMusic(prefs.HasKey(Keys::Music));
}

void SettingOperations::MuteSound(bool status) {
    soundMuted_ = status;
    Remember(gameObject()->app().prefs(), Keys::Sound, status);
    // Without an audio service the choice is still stored and shown.
    if (auto* audio = AudioManger::instance()) audio->MakeMuteSound(status);
    SetShown(SoundOn, !status);
    SetShown(SoundOff, status);
}

void SettingOperations::MuteMusic(bool status) {
    musicMuted_ = status;
    Remember(gameObject()->app().prefs(), Keys::Music, status);
    if (auto* audio = AudioManger::instance()) audio->MakeMuteMusic(status);
    SetShown(MusicOn, !status);
    SetShown(MusicOff, status);
}

void SettingOperations::ToggleSound() { MuteSound(!soundMuted_); }
void SettingOperations::ToggleMusic() { MuteMusic(!musicMuted_); }
