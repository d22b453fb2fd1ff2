#pragma once
// The sound service: named sound effects, coin sounds and two music sources, honouring the
// player's two mute switches (the stored preferences "Sound" and "Music": present means muted).
//
// One per app: the first one created becomes instance() and survives scene loads; a later copy
// destroys its own object. Its tables are read when it comes to life (Awake), so build it on an
// inactive object, fill Sounds / Coins / the music sources, then activate it (CreateDefault does).
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"

namespace ui {
class AudioSource;
}
namespace engine {
class GameObject;
}

// One entry of a sound table.
struct Sound {
    std::string name;  // what callers play it by
    std::string clip;  // the audio clip's name in the app's clip table
    float volume = 1;
    float pitch = 1;
    bool loop = false;
    engine::Ref<ui::AudioSource> source;  // made when the service comes to life
};

// A clip played once without a table entry.
struct AudioClip {
    std::string name;
};

class AudioManger : public engine::Cloneable<AudioManger> {
public:
    // The app's sound service, null when none exists.
    static AudioManger* instance();

    // False: the mute operations always leave their flag set.
    bool Enabled = true;
    engine::Ref<ui::AudioSource> StandAloneSource;
    std::vector<Sound> Sounds;
    std::vector<Sound> Coins;
    bool MuteSound = false;
    // Music sources; each object carries an Animator with the triggers "FadeIn" and "FadeOut".
    engine::Ref<ui::AudioSource> BiddingMusic;
    engine::Ref<ui::AudioSource> MainMusic;
    bool MuteMusic = false;

    // Plays the first entry of that name at its volume; nothing while muted, for "" or an unknown
    // name.
    void PlaySound(const std::string& name);
    void PlaySound(const AudioClip& clip);
    void Stop(const std::string& name);
    // The source of the first entry of that name; a warning and null when there is none.
    ui::AudioSource* FindAudio(const std::string& name);
    // One coin sound at random.
    void PlayCoin();
    void MakeMuteSound(bool value);
    void MakeMuteMusic(bool value);
    void StopAllMusics();
    void FadeIn(ui::AudioSource* source);
    void FadeOut(ui::AudioSource* source);

    // The coin sound is drawn from the service's own generator, so sounds never shift the game's
    // random draws; tests script it here.
    engine::Random& coinRandom() { return coinRandom_; }

    // Every name the app plays (Sounds of CreateDefault).
    static const std::vector<std::string>& DefaultSoundNames();
    // A sound service object with every default sound, three coin sounds and the two music
    // sources (clips "Sounds/<name>", "Sounds/Coin<n>", "Music/Bidding", "Music/Main").
    static AudioManger* CreateDefault(engine::GameObject* parent = nullptr);

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine FadeOutRoutine(engine::Ref<ui::AudioSource> source);
    static Sound* FindEntry(std::vector<Sound>& table, const std::string& name);
    engine::Random coinRandom_{0xC01A5};
};
