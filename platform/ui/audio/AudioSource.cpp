/*
 * Works out playback from clock readings alone: Play and PlayOneShot note times, and isPlaying and
 * time() compare them with the present when asked, so no frame update is needed. A muted source
 * keeps the same timing but records nothing in AudioClips.
 */
#include "platform/ui/audio/AudioSource.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/audio/AudioClips.h"

namespace ui {

namespace {
constexpr double kEps = 1e-6;  // as the routines' timed waits: frame sums of 1/60 drift a little
}  // namespace

double AudioSource::Now() const {
    // Sound runs in real time, whatever the game's time scale.
    return gameObject() ? gameObject()->app().time().unscaledTime : 0;
}

// Real seconds the clip takes at the current pitch, whose sign is ignored: 3 s at pitch 2 or -2
// takes 1.5 s. A pitch near zero doesn't get to the end.
double AudioSource::ClipSeconds(const std::string& c) const {
    const float p = std::abs(pitch);
    if (p < 1e-6f) return std::numeric_limits<double>::infinity();
    return AudioClips::Length(c) / p;
}

void AudioSource::Play() {
    if (clip.empty()) return;
    playing_ = true;
    paused_ = false;
    start_ = Now();
    if (!mute) AudioClips::Record({clip, volume, pitch, false, loop, start_});
}

void AudioSource::PlayOneShot(const std::string& clipName, float volumeScale) {
    if (clipName.empty()) return;
    const double now = Now();
    shots_.erase(std::remove_if(shots_.begin(), shots_.end(), [now](const Shot& s) { return s.end <= now; }),
                 shots_.end());
    // The end is fixed here, so a later pitch change affects the main clip but not this shot.
    shots_.push_back({clipName, now + ClipSeconds(clipName)});
    if (!mute) AudioClips::Record({clipName, volume * volumeScale, pitch, true, false, now});
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    shots_.clear();
}

void AudioSource::Pause() {
    if (!playing_ || paused_) return;
    paused_ = true;
    pausedAt_ = Now();
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    // Moves the start by the length of the pause: started at 10, paused at 12 and resumed at 15
    // gives 13, so 2 s count as played.
    start_ += Now() - pausedAt_;
}

bool AudioSource::isPlaying() const {
    const double now = Now();
    // playing_ stays set when a clip runs out by itself, so the elapsed time has to decide.
    if (playing_ && !paused_ && (loop || now - start_ + kEps < ClipSeconds(clip))) return true;
    for (const auto& s : shots_)
        if (now + kEps < s.end) return true;
    return false;
}

float AudioSource::time() const {
    if (!playing_) return 0;
    const double now = paused_ ? pausedAt_ : Now();
    const double len = ClipSeconds(clip);
    double t = (now - start_) * std::abs(pitch);
    // Position wraps in clip seconds, not real ones: a 3 s clip at pitch 2 is at 8 after 4 s,
    // which gives 2.
    if (loop && std::isfinite(len) && len > 0) t = std::fmod(t, AudioClips::Length(clip));
    else if (!loop && now - start_ >= len) return 0;
    return static_cast<float>(t);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace ui
