#pragma once
// The current app's clip table: clip lengths by name (a clip not listed lasts defaultLength), and
// the record of every sound started, for tests and for the window's sound output.
#include <map>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace ui {

struct PlayedSound {
    std::string clip;
    float volume = 1;
    float pitch = 1;
    bool oneShot = false;
    bool loop = false;
    double time = 0;  // unscaled app time
};

struct AudioClips {
    static void Register(const std::string& clip, float lengthSeconds);
    static bool Known(const std::string& clip);
    static float Length(const std::string& clip);
    static void SetDefaultLength(float seconds);
    static float DefaultLength();

    // Every sound started in this app (capped at the last 1000).
    static const std::vector<PlayedSound>& History();
    static void ClearHistory();
    static engine::Event<const PlayedSound&>& Played();

    // Master volume (0..1) and pause of the app's audio.
    static float& ListenerVolume();
    static bool& ListenerPaused();

    static void Record(const PlayedSound& s);
};

}  // namespace ui
