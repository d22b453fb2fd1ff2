/*
 * Builds a scene whose animator is fully wired but still inactive, so a test can change the setup
 * before Activate wakes it. From then on time moves only through app ticks: Step counts frames,
 * Run counts seconds, and Settle and RunToEnd step until the work is done or a limit is reached.
 * Tests read the outcome from the card objects, the sound history and finishedEvents. The raw
 * pointers handed out are good only while the Table lives.
 */
#pragma once
// A headless card table for the seat and animator tests: one app, a card animator with its
// anchors, the default images and sounds, and four seats in screen order. Frames are stepped by
// hand; nothing sleeps.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/seats/CardPlayer.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/audio/AudioClips.h"
#include "platform/ui/graphics/SpriteRenderer.h"

namespace rig {

constexpr float kFrame = 1.0f / 60;

inline engine::Transform* Anchor(engine::GameObject* parent, const std::string& name, engine::Vec2 p) {
    auto* go = engine::GameObject::Create(name, parent);
    go->transform().SetPosition({p.x, p.y, 0});
    return &go->transform();
}

// Each axis is compared on its own, so with the default eps a gap of 0.0009 on both passes
// although the distance is about 0.0013.
inline bool Near(engine::Vec2 a, engine::Vec2 b, float eps = 1e-3f) {
    return std::fabs(a.x - b.x) < eps && std::fabs(a.y - b.y) < eps;
}

inline engine::Vec2 XY(const Card* c) {
    const auto p = c->transform().position();
    return {p.x, p.y};
}

// Rotation about the screen normal, 0..360.
inline float Angle(const Card* c) {
    float z = c->transform().eulerAngles().z;
    // A hair below zero comes back as nearly 360: 359.995 becomes -0.005 and so compares well with
    // 0.
    if (z >= 359.99f) z -= 360;
    return z;
}

// A test may pass its own animator type. It needs the fields wired below, and the seats must be
// able to take it as their animator.
template <class Animator = CardAnimator>
class Table {
public:
    explicit Table(bool shelem = true, std::uint64_t seed = 7) : app_(Options(seed)), scope_(app_) {
        app_.log().echo = false;
        // Set before the animator exists, so that it meets the values of the chosen game from the
        // start.
        Utils::AppVersion() = shelem ? "Shelem_1.0" : "Hokm_1.0";
        Constants::CARD_SCALE_DOWN() = shelem ? 0.7f : 0.4f;
        Constants::CARD_POSITION_OFFSET_WIDE() = shelem ? 2.37f : 2.165f;
        AudioManger::CreateDefault();
        ui::AudioClips::ClearHistory();

        root = engine::GameObject::Create("Table");
        animatorObject = engine::GameObject::Create("CardAnimator", root);
        // Made inactive before AddComponent, so that Awake waits for Activate and finds the
        // anchors, icons and background in place.
        animatorObject->SetActive(false);
        animator = animatorObject->AddComponent<Animator>();
        dim = engine::GameObject::Create("DimBackground", root);
        dim->SetActive(false);
        animator->DimBackground = dim;
        background = root->AddComponent<ui::SpriteRenderer>();
        animator->BackGround = background;
        animator->StartPosition = Anchor(root, "Start", {6, 6});
        // Index 0 lies at negative y, then come positive x, positive y and negative x. The play
        // anchors lie inside these and the win anchors outside.
        const engine::Vec2 centre[4] = {{0, -6}, {8, 0}, {0, 6}, {-8, 0}};
        const engine::Vec2 play[4] = {{0, -2}, {2, 0}, {0, 2}, {-2, 0}};
        const engine::Vec2 win[4] = {{0, -10}, {12, 0}, {0, 10}, {-12, 0}};
        const engine::Vec2 reveal[4] = {{-4, -4}, {5, -3}, {-4, 4}, {-5, -3}};
        for (int i = 0; i < 4; ++i) {
            animator->CardCenterPositions[i] = Anchor(root, "Centre" + std::to_string(i), centre[i]);
            animator->PlayPositions[i] = Anchor(root, "Play" + std::to_string(i), play[i]);
            animator->WinPositions[i] = Anchor(root, "Win" + std::to_string(i), win[i]);
            animator->RevealPositions[i] = Anchor(root, "Reveal" + std::to_string(i), reveal[i]);
            icons[i] = engine::GameObject::Create("Icon" + std::to_string(i), root);
            animator->PlayerIcons[i] = icons[i];
        }
        animator->OnAllAnimationsFinished.Add([this] { ++finishedEvents; });
        for (int i = 0; i < 4; ++i) {
            seats.push_back(std::make_unique<CardPlayer>(animator));
            seats.back()->ResetPlayerAttributes(i);
            // The seats vector owns the players and this list only points to them; index i means
            // the same one in both.
            players.push_back(seats.back().get());
        }
    }

    static engine::AppOptions Options(std::uint64_t seed) {
        engine::AppOptions o;
        o.name = "table";
        o.seed = seed;
        o.echoLog = false;
        return o;
    }

    // Brings the animator to life (Awake) and runs its first frame (Start).
    void Activate() {
        animatorObject->SetActive(true);
        Step();
    }

    // Screen index 0 is the device's own seat, seat (own + i) mod 4 at screen index i.
    void Seat(int own, bool spectator = false) {
        for (int i = 0; i < 4; ++i) {
            // With own = 3, the screen indices 0 to 3 get the seats 3, 0, 1, 2.
            players[i]->PlayerId = (own + i) % 4;
            players[i]->index = i;
            players[i]->IsLocal = i == 0 && !spectator;
            players[i]->IsBot = i != 0 || spectator;
        }
    }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) app_.tick(kFrame);
    }
    // Rounds up and adds one frame: 0.51 s is 30.6 frames, which becomes 31 and then 32.
    void Run(float seconds) { Step(static_cast<int>(std::ceil(seconds / kFrame)) + 1); }
    // Steps until the queue is idle and nothing runs on the animator (bounded).
    void Settle(float maxSeconds = 30) {
        const int limit = static_cast<int>(maxSeconds / kFrame);
        for (int i = 0; i < limit; ++i) {
            Step();
            // Tested after a step, so work just queued has had a frame to start. Reaching the
            // limit ends the loop without a failure, so the caller has to check the result.
            if (!animator->Busy() && app_.runningRoutines() == 0) break;
        }
        Run(2.1f);  // after-callbacks and tweens of the last moves
    }
    // Starts a routine on the animator.
    engine::RoutineHandle Start(engine::Routine r) { return animator->StartCoroutine(std::move(r)); }
    void RunToEnd(engine::Routine r, float maxSeconds = 30) {
        auto h = Start(std::move(r));
        const int limit = static_cast<int>(maxSeconds / kFrame);
        // Unlike Settle, no extra time follows: tweens may still be running on return, and a
        // routine that outlasts the limit is left unfinished without a report.
        for (int i = 0; i < limit && h.Running(); ++i) Step();
    }

    std::vector<Card*> Tagged(const std::string& tag) const { return animator->CardObjectsWithTag(tag); }
    int CountSounds(const std::string& name) const {
        // The name is passed without the folder here, while SoundsPlayed returns clips with it.
        const std::string clip = "Sounds/" + name;
        const auto& h = ui::AudioClips::History();
        return static_cast<int>(std::count_if(h.begin(), h.end(), [&](const ui::PlayedSound& s) { return s.clip == clip; }));
    }
    std::vector<std::string> SoundsPlayed() const {
        std::vector<std::string> out;
        for (const auto& s : ui::AudioClips::History()) out.push_back(s.clip);
        return out;
    }
    engine::App& app() { return app_; }

    engine::GameObject* root = nullptr;
    engine::GameObject* animatorObject = nullptr;
    engine::GameObject* dim = nullptr;
    ui::SpriteRenderer* background = nullptr;
    Animator* animator = nullptr;
    engine::GameObject* icons[4]{};
    std::vector<std::unique_ptr<CardPlayer>> seats;
    CardAnimator::Players players;
    int finishedEvents = 0;

private:
    engine::App app_;
    // Declared after app_, so it is set up on a finished app and released before the app goes.
    engine::App::Scope scope_;
};

}  // namespace rig
