/*
 * Keeps one sound service per app and plays effects, coins and music through it. Awake claims the
 * instance, gives each entry of Sounds and Coins its own audio source, and reads the stored mute
 * settings. PlaySound then looks entries up by name and uses those sources, so nothing named can
 * play before Awake. Effects obey MuteSound and music obeys MuteMusic. CreateDefault builds the
 * whole object in code, filling the tables before activation.
 */
#include "core/presentation/AudioManger.h"

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/audio/AudioSource.h"

namespace {

struct AudioStatics {
    engine::Ref<AudioManger> instance;
};

std::string SourceName(const ui::AudioSource* s) { return s && s->gameObject() ? s->gameObject()->name : "null"; }

}  // namespace

AudioManger* AudioManger::instance() { return engine::App::Current().Statics<AudioStatics>().instance.get(); }

void AudioManger::Awake() {
    auto& st = engine::App::Current().Statics<AudioStatics>();
    // A second service destroys its object and returns before adding sources or touching the
    // shared instance.
    if (st.instance && st.instance.get() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    st.instance = this;
    // Only a root object is marked to outlive scene loads; a child depends on its parent.
    if (!gameObject()->parent()) engine::GameObject::DontDestroyOnLoad(gameObject());

    for (auto& s : Sounds) {
        auto* src = gameObject()->AddComponent<ui::AudioSource>(s.clip);
        src->volume = s.volume;
        src->pitch = s.pitch;
        src->loop = s.loop;
        s.source = src;
    }
    for (auto& s : Coins) {
        auto* src = gameObject()->AddComponent<ui::AudioSource>(s.clip);
        src->volume = s.volume;
        src->pitch = s.pitch;
        s.source = src;
    }

    auto& prefs = engine::App::Current().prefs();
    // The presence of the key is what mutes, whatever value is stored under it.
    if (prefs.HasKey("Sound")) MuteSound = true;
    if (prefs.HasKey("Music")) MakeMuteMusic(true);
}

void AudioManger::OnDestroy() {
    auto& st = engine::App::Current().Statics<AudioStatics>();
    // A discarded duplicate also passes through here and must not clear the surviving instance.
    if (st.instance.get() == this) st.instance.reset();
}

// Returns the first match when names repeat. The pointer refers into the vector, so it must not be
// kept while the table can grow.
Sound* AudioManger::FindEntry(std::vector<Sound>& table, const std::string& name) {
    for (auto& s : table)
        if (s.name == name) return &s;
    return nullptr;
}

void AudioManger::PlaySound(const std::string& name) {
    if (MuteSound || name.empty()) return;
    Sound* s = FindEntry(Sounds, name);
    if (!s || !s->source) return;
    // Restores the table's volume on each play, undoing any change made to the source since.
    s->source->volume = s->volume;
    s->source->Play();
}

void AudioManger::PlaySound(const AudioClip& clip) {
    if (MuteSound || !StandAloneSource) return;
    StandAloneSource->PlayOneShot(clip.name);
}

// Unlike PlaySound, which skips unknown names silently, this logs them; Stop therefore warns as
// well.
ui::AudioSource* AudioManger::FindAudio(const std::string& name) {
    Sound* s = FindEntry(Sounds, name);
    if (!s) {
        engine::Debug::LogWarning("Sound " + name + " not found");
        return nullptr;
    }
    return s->source.get();
}

void AudioManger::Stop(const std::string& name) {
    if (name.empty()) return;
    if (auto* src = FindAudio(name)) src->Stop();
}

void AudioManger::PlayCoin() {
    if (MuteSound || Coins.empty()) return;
    // The result indexes Coins unchecked, so with three coins it has to be 0, 1 or 2.
    int i = coinRandom_.Range(0, static_cast<int>(Coins.size()));
    if (auto* src = Coins[static_cast<std::size_t>(i)].source.get()) src->Play();
}

// When Enabled is false the request is overridden and sound stays muted; MakeMuteMusic follows the
// same rule.
void AudioManger::MakeMuteSound(bool value) { MuteSound = Enabled ? value : true; }

void AudioManger::MakeMuteMusic(bool value) {
    MuteMusic = Enabled ? value : true;
    // Muting stops both tracks at once, but unmuting starts neither of them again.
    if (MuteMusic) StopAllMusics();
}

void AudioManger::StopAllMusics() {
    if (BiddingMusic) BiddingMusic->Stop();
    if (MainMusic) MainMusic->Stop();
}

void AudioManger::FadeIn(ui::AudioSource* source) {
    if (MuteMusic || !source) return;
    auto* animator = source->gameObject()->GetComponent<ui::Animator>();
    if (!animator) {
        engine::Debug::LogWarning("AnimatorComponent is not attached to " + SourceName(source));
        return;
    }
    source->Play();
    animator->SetTrigger("FadeIn");
}

void AudioManger::FadeOut(ui::AudioSource* source) {
    // MuteMusic is not checked, unlike in FadeIn, so a track can still be faded out while music is
    // muted.
    if (!source) return;
    if (!source->gameObject()->GetComponent<ui::Animator>()) {
        engine::Debug::LogWarning("AnimatorComponent is not attached to " + SourceName(source));
        return;
    }
    StartCoroutine(FadeOutRoutine(source));
}

engine::Routine AudioManger::FadeOutRoutine(engine::Ref<ui::AudioSource> source) {
    if (auto* src = source.get())
        if (auto* animator = src->gameObject()->GetComponent<ui::Animator>()) animator->SetTrigger("FadeOut");
    co_await engine::WaitForSeconds(3);
    // The source is fetched again through the Ref, because it may have been destroyed during the
    // three seconds of waiting.
    if (auto* src = source.get()) src->Stop();
}

const std::vector<std::string>& AudioManger::DefaultSoundNames() {
    static const std::vector<std::string> names = [] {
        std::vector<std::string> n{"Click",    "Close",     "Page",    "Error",      "Swoosh",  "Shuffle",
                                   "Deal",     "DrawCards", "CardFlip", "Dagger",    "Slam",    "Fat",
                                   "Clean",    "CrownStart", "CrownEnd", "Bell",     "Pass",    "Shelem",
                                   "XP",       "PowerUp",   "TickTock", "Victory",   "Defeat",  "Punch",
                                   "Invite",   "Pop",       "Join",    "Successful", "Triumph", "Fire",
                                   "Register", "LevelUp",   "RankUp",  "Fail"};
        for (int i = 1; i <= 4; ++i) n.push_back("Bid" + std::to_string(i));
        for (int i = 1; i <= 2; ++i) n.push_back("Score" + std::to_string(i));
        // Emoji names run from Emoji0 to Emoji11, whereas Bid and Score count from 1.
        for (int i = 0; i < 12; ++i) n.push_back("Emoji" + std::to_string(i));
        return n;
    }();
    return names;
}

AudioManger* AudioManger::CreateDefault(engine::GameObject* parent) {
    auto* go = engine::GameObject::Create("AudioManager", parent);
    // Kept inactive until the tables are full, because Awake creates sources only for the entries
    // it finds there.
    go->SetActive(false);
    auto* audio = go->AddComponent<AudioManger>();
    for (const auto& name : DefaultSoundNames()) audio->Sounds.push_back({name, "Sounds/" + name});
    for (int i = 1; i <= 3; ++i) audio->Coins.push_back({"Coin" + std::to_string(i), "Sounds/Coin" + std::to_string(i)});
    audio->StandAloneSource = go->AddComponent<ui::AudioSource>();

    auto makeMusic = [go](const char* name, const char* clip) {
        auto* m = engine::GameObject::Create(name, go);
        auto* src = m->AddComponent<ui::AudioSource>(clip);
        src->loop = true;
        // FadeIn and FadeOut refuse a source whose object has no Animator, so each music object
        // gets one.
        m->AddComponent<ui::Animator>();
        return src;
    };
    audio->BiddingMusic = makeMusic("BiddingMusic", "Music/Bidding");
    audio->MainMusic = makeMusic("MainMusic", "Music/Main");
    go->SetActive(true);
    return audio;
}
