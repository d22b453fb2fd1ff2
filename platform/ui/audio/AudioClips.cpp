/*
 * Keeps the sound settings and records in one struct owned by the current app, so each call acts
 * on whichever app is current at that moment. AudioSource reads clip lengths from here for its
 * timing and reports the sounds it starts through Record.
 */
#include "platform/ui/audio/AudioClips.h"

#include <algorithm>

#include "platform/engine/App.h"

namespace ui {

namespace {
struct AudioStatics {
    std::map<std::string, float> lengths;
    float defaultLength = 1.0f;
    std::vector<PlayedSound> history;
    engine::Event<const PlayedSound&> played;
    float volume = 1;
    bool paused = false;
};
AudioStatics& S() { return engine::App::Current().Statics<AudioStatics>(); }
constexpr std::size_t kHistoryCap = 1000;
}  // namespace

void AudioClips::Register(const std::string& clip, float lengthSeconds) {
    S().lengths[clip] = std::max(0.0f, lengthSeconds);
}

bool AudioClips::Known(const std::string& clip) { return S().lengths.count(clip) > 0; }

float AudioClips::Length(const std::string& clip) {
    auto& s = S();
    auto it = s.lengths.find(clip);
    return it == s.lengths.end() ? s.defaultLength : it->second;
}

void AudioClips::SetDefaultLength(float seconds) { S().defaultLength = std::max(0.0f, seconds); }
float AudioClips::DefaultLength() { return S().defaultLength; }

const std::vector<PlayedSound>& AudioClips::History() { return S().history; }
void AudioClips::ClearHistory() { S().history.clear(); }
engine::Event<const PlayedSound&>& AudioClips::Played() { return S().played; }
// Returned by reference, so callers both read and set the value through it.
float& AudioClips::ListenerVolume() { return S().volume; }
bool& AudioClips::ListenerPaused() { return S().paused; }

void AudioClips::Record(const PlayedSound& p) {
    auto& s = S();
    // At 1000 entries the oldest 500 go at once, leaving 501 after the push; the costly shift of
    // the vector is then rare.
    if (s.history.size() >= kHistoryCap) s.history.erase(s.history.begin(), s.history.begin() + kHistoryCap / 2);
    s.history.push_back(p);
    s.played.Raise(p);
}

}  // namespace ui
