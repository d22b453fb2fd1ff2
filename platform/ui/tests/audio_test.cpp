/*
 * Tests how long audio sources count as playing and which sounds are recorded, with clip lengths
 * from a table instead of real audio. Run() turns seconds into frames at 60 a second, so a test
 * can stop one frame before a clip ends and then step over the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

using namespace engine;

namespace {

class AudioTest : public ::testing::Test {
protected:
    App app{{.name = "audio", .echoLog = false}};
    App::Scope scope{app};
    ui::AudioSource* src = GameObject::Create("sfx")->AddComponent<ui::AudioSource>();
    void Run(double seconds) {
        // Adding 0.5 rounds to the nearest frame; a plain cast could turn 118.9999 into 118.
        const int frames = static_cast<int>(seconds * 60 + 0.5);
        for (int i = 0; i < frames; ++i) app.tick(1.0f / 60);
    }
};

TEST_F(AudioTest, SourceStopsAfterTheClipLength) {
    struct Case {
        const char* clip;
        float pitch;
        double playsFor;
    };
    ui::AudioClips::Register("Deal", 2.0f);
    ui::AudioClips::SetDefaultLength(0.5f);
    const std::vector<Case> cases = {
        {"Deal", 1, 2.0},
        {"Deal", 2, 1.0},     // twice as fast
        {"Unknown", 1, 0.5},  // not in the table: the default length
    };
    for (const auto& c : cases) {
        src->clip = c.clip;
        src->pitch = c.pitch;
        src->Play();
        EXPECT_TRUE(src->isPlaying()) << c.clip;
        // Playing time is clip length divided by pitch: 2 seconds at pitch 2 is 60 frames, so the
        // source still plays after 59 and stops on the next.
        Run(c.playsFor - 1.0 / 60);
        EXPECT_TRUE(src->isPlaying()) << c.clip << " " << c.pitch;
        Run(1.0 / 60);
        EXPECT_FALSE(src->isPlaying()) << c.clip << " " << c.pitch;
    }
}

TEST_F(AudioTest, LoopOneShotStopPauseAndTimeScale) {
    ui::AudioClips::Register("Music", 1.0f);
    ui::AudioClips::Register("Pop", 0.25f);
    src->clip = "Music";
    src->loop = true;
    src->Play();
    // Five times the clip's length, so only looping can keep it playing.
    Run(5);
    EXPECT_TRUE(src->isPlaying());
    src->Stop();
    EXPECT_FALSE(src->isPlaying());

    src->loop = false;
    src->PlayOneShot("Pop", 0.5f);
    EXPECT_TRUE(src->isPlaying());
    // The one-shot runs for its own clip's 0.25 seconds, not for the one second of "Music".
    Run(0.25);
    EXPECT_FALSE(src->isPlaying());

    src->Play();
    Run(0.5);
    src->Pause();
    // Longer than the half second left, so a pause that let time run would show in the checks
    // below.
    Run(3);
    EXPECT_FALSE(src->isPlaying());  // paused: silent, but not over
    EXPECT_NEAR(src->time(), 0.5, 1e-3);
    src->UnPause();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_NEAR(src->time(), 0.5, 1e-3);
    app.time().timeScale = 0;  // sound runs in real time
    // The remaining half second passes although scaled time stands still.
    Run(0.5);
    EXPECT_FALSE(src->isPlaying());

    src->clip = "";
    src->Play();
    EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, PlayedSoundsAreRecordedUnlessMuted) {
    std::vector<std::string> heard;
    ui::AudioClips::Played().Add([&](const ui::PlayedSound& s) { heard.push_back(s.clip); });
    src->clip = "Click";
    src->volume = 0.8f;
    src->Play();
    src->PlayOneShot("Pop");
    src->mute = true;
    // A muted source still counts as playing, but neither the Played() event nor the history gets
    // an entry.
    src->Play();
    EXPECT_TRUE(src->isPlaying());
    EXPECT_EQ(heard, (std::vector<std::string>{"Click", "Pop"}));
    // An ASSERT, because the lines after it index into the history.
    ASSERT_EQ(ui::AudioClips::History().size(), 2u);
    EXPECT_EQ(ui::AudioClips::History()[0].volume, 0.8f);
    EXPECT_TRUE(ui::AudioClips::History()[1].oneShot);
    // Disabling the object stops the source.
    src->gameObject()->SetActive(false);
    EXPECT_FALSE(src->isPlaying());
    // Another app has its own table.
    App other{{.name = "other", .echoLog = false}};
    // Makes the second app current, so the static call below reads that app's history.
    App::Scope s(other);
    EXPECT_TRUE(ui::AudioClips::History().empty());
}

}  // namespace
