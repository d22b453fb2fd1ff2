#pragma once
// A sound player. Play() starts its clip; it plays for the clip's length (from the app's clip
// table) divided by the pitch, for ever when looping, in real time. PlayOneShot() adds a clip over
// whatever plays. isPlaying() is true while the clip or a one-shot still sounds (false while
// paused); Stop() ends all.
// An empty clip plays nothing.
#include <string>
#include <vector>

#include "platform/engine/Component.h"

namespace ui {

class AudioSource : public engine::Cloneable<AudioSource> {
public:
    AudioSource() = default;
    explicit AudioSource(std::string clipName) : clip(std::move(clipName)) {}

    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    bool mute = false;
    bool playOnAwake = false;

    void Play();
    void PlayOneShot(const std::string& clipName, float volumeScale = 1);
    void Stop();
    void Pause();
    void UnPause();
    bool isPlaying() const;
    // Seconds into the clip (0 when stopped).
    float time() const;

    void OnEnable() override;  // plays when playOnAwake
    void OnDisable() override;

private:
    double Now() const;
    double ClipSeconds(const std::string& c) const;
    struct Shot {
        std::string clip;
        double end;
    };
    bool playing_ = false;
    bool paused_ = false;
    double start_ = 0;
    double pausedAt_ = 0;
    std::vector<Shot> shots_;
};

}  // namespace ui
