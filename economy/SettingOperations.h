#pragma once
// The sound and music switch: mutes the sound service and remembers the choice in the stored
// preferences ("Sound", "Music": present while muted), so it holds after the app restarts.
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

namespace engine {
class GameObject;
}

class SettingOperations : public engine::Cloneable<SettingOperations> {
public:
    engine::Ref<engine::GameObject> SoundOn;
    engine::Ref<engine::GameObject> SoundOff;
    engine::Ref<engine::GameObject> MusicOn;
    engine::Ref<engine::GameObject> MusicOff;

    void MuteSound(bool status);
    void MuteMusic(bool status);
    // The icons' buttons: the other state.
    void ToggleSound();
    void ToggleMusic();

    void Start() override;

    bool SoundMuted() const { return soundMuted_; }
    bool MusicMuted() const { return musicMuted_; }

private:
    bool soundMuted_ = false;
    bool musicMuted_ = false;
};
