/*
 * Animates a round's points: the moving labels fly from their start positions to the team boxes,
 * then each box's total counts to its new value. Flight and count start together and are kept in
 * step only by AnimationTime, which both use. The running total is read back from the box's text,
 * so that text must stay a plain number.
 */
#include "core/widgets/ScoreEffect.h"

#include <string>

#include "core/presentation/AudioManger.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Text.h"

namespace {
void Play(const std::string& name) {
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound(name);
}

// The whole text as an integer; nothing for anything else.
bool ParseInt(const std::string& s, int& out) {
    // std::stoi throws on text without a number and on overflow, and stops at the first odd
    // character: "12a" uses 2 of 3 characters and is refused.
    try {
        std::size_t used = 0;
        out = std::stoi(s, &used);
        return used == s.size();
    } catch (...) {
        return false;
    }
}
}  // namespace

void ScoreEffect::AnimateScores(int my_player_id, int my_score, int their_score) {
    Play(soundRandom_.Range(0, 2) == 0 ? "Score1" : "Score2");
    for (int i = 0; i < 4; ++i)
        if (MovingScore[i]) MovingScore[i]->transform().SetPosition(ScoreInitialPosition[i]);
    // The second modulo keeps a negative id in range: -1 % 2 is -1, plus 2 is 1, which is team 1.
    const int mine = ((my_player_id % 2) + 2) % 2;
    // A side with no points gets neither flight nor count.
    if (my_score != 0) {
        Fly(0, mine);
        Fly(2, mine);
        StartCoroutine(CountScore(mine, my_score));
    }
    if (their_score != 0) {
        Fly(1, 1 - mine);
        Fly(3, 1 - mine);
        StartCoroutine(CountScore(1 - mine, their_score));
    }
}

void ScoreEffect::Fly(int moving, int team) {
    engine::GameObject* score = MovingScore[moving].get();
    engine::GameObject* box = ScoreBox[team].get();
    if (!score || !box) return;
    score->SetActive(true);
    // The callback runs after the flight, when this object may be gone; the reference lets it find
    // out.
    engine::Ref<ScoreEffect> self(this);
    ui::Tweener::Move(score, box->transform().position(), AnimationTime)
        .SetEase(ui::EaseType::InBack)
        .OnComplete([self] {
            if (!self) return;
            Play("XP");
            self->StartCoroutine(self->HideMovingLater());
        });
}

engine::Routine ScoreEffect::HideMovingLater() {
    co_await engine::WaitForSeconds(0.2);
    // All four labels are hidden whichever flight ended, which works because the flights share one
    // duration.
    for (auto& m : MovingScore)
        if (m) m->SetActive(false);
}

engine::Routine ScoreEffect::CountScore(int team, int change) {
    co_await engine::WaitForSeconds(AnimationTime);
    if (team < 0 || team > 1) co_return;
    if (engine::GameObject* box = ScoreBox[team].get())
        ui::Tweener::Scale(box, {ShakeIntensity, ShakeIntensity, 0}, 0.4f).SetEase(ui::EaseType::Wobble);
    int start = 0;
    if (!ScoreText[team] || !ParseInt(ScoreText[team]->text, start)) {
        engine::Debug::LogWarning("Score box does not hold a number");
        co_return;
    }
    // From 10 with a change of 12 the box shows 10, 15 and 20, and the last line sets 22. With a
    // change of -7 it shows 10 and 5, then 3.
    const int end = start + change;
    int last = start;
    if (change > 0) {
        for (int v = start; v <= end; v += 5) {
            if (!ScoreText[team]) co_return;
            ScoreText[team]->text = std::to_string(last = v);
            co_await engine::WaitForSeconds(CountSpeed);
        }
    } else {
        for (int v = start; v >= end; v -= 5) {
            if (!ScoreText[team]) co_return;
            ScoreText[team]->text = std::to_string(last = v);
            co_await engine::WaitForSeconds(CountSpeed);
        }
    }
    // A change that is no multiple of 5 still ends on the real total.
    if (last != end && ScoreText[team]) ScoreText[team]->text = std::to_string(end);
}
