/*
 * Plays a single-player Hokm game unattended by adding a component that acts for the local seat.
 * The driver stores the table options, then BeginGame finds the loaded table, turns its animator
 * off and attaches the seat. From then on the seat's Update watches the game state, acts when the
 * table waits for the local player, and counts each decided hand into the driver's result through
 * a shared pointer. GameOver and Result only read: the first looks at the table's finished flag,
 * the second adds the winner to the counted hands.
 */
#include "tools/cardsim/src/HokmDriver.h"

#include <algorithm>
#include <string>

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/seats/CardPlayer.h"
#include "core/services/SinglePlayerOptions.h"
#include "modes/hokm/HokmGame.h"
#include "modes/hokm/scenes/SinglePlayerHokmScene.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Button.h"

namespace cardsim {

// ---------------------------------------------------------------- the local seat

void HokmLocalSeat::Update() {
    Hokm::Game* g = game.get();
    if (!g || g->IsGameFinished) return;
    // Update runs repeatedly in the same state, so the count hangs on the change of state. Without
    // last_, one hand would be counted again on each update spent in SkipTheRest.
    if (g->gameState != last_) {
        last_ = g->gameState;
        // The hand is decided when the rest is skipped: count it, and whether the hakem's side won.
        if (last_ == GameState::SkipTheRest && result && g->DataManager) {
            const int hakem = g->DataManager->GetCurrentLeader(true);
            ++result->rounds;
            // A hand is made when the score of the hakem's side has reached HOKM_POINT_NEEDED;
            // anything lower counts as failed, so rounds is the sum of the two.
            if (g->DataManager->GetScore(hakem, true) >= Constants::HOKM_POINT_NEEDED) ++result->contractsMade;
            else ++result->contractsFailed;
        }
    }
    switch (g->gameState) {
        case GameState::SelectHokm:
            // The panel has to be active as well as the state right, because ChooseTrump works by
            // clicking buttons on it.
            if (g->AmITheLeader() && g->GameModes && g->GameModes->activeSelf()) ChooseTrump();
            break;
        case GameState::TurnSelectingCard:
            if (g->IsLocalPlayer() && g->CanDoAction && g->MyRuleBasedPlayer) g->MyRuleBasedPlayer->RequestDecision();
            break;
        default: break;
    }
}

void HokmLocalSeat::ChooseTrump() {
    Hokm::Game* g = game.get();
    const Suits best = g->DataManager->BestSuit(g->LocalPlayer());
    // Buttons are matched by object name, built from the suit's numeric value: a suit with value 2
    // looks for "Suit2".
    const std::string name = "Suit" + std::to_string(static_cast<int>(best));
    for (ui::Button* b : g->GameModes->GetComponentsInChildren<ui::Button>())
        if (b->gameObject()->name == name) b->Click();
    // If the state and the panel are both unchanged, no click took effect. The failure is counted
    // and logged, then trump is set directly so the game does not wait here forever.
    if (g->gameState == GameState::SelectHokm && g->GameModes->activeSelf()) {
        ++failures;
        engine::Debug::LogError("The local seat could not choose trump");
        g->SetGameModeAndTrump(GameMode::Normal, best);
    }
}

// ---------------------------------------------------------------- the driver

namespace {

class HokmDriver : public GameDriver {
public:
    std::string Check(const Options& o) const override {
        if (o.type != "normal" && o.type != "nares") return "unknown Hokm table type " + o.type + " (normal or nares)";
        return "";
    }
    std::string AppVersion() const override { return "Hokm_cardsim"; }
    void Register(engine::App& app) override { Hokm::RegisterSinglePlayerScene(app); }
    std::string SceneName() const override { return Hokm::SinglePlayerSceneName; }

    void WriteOptions(engine::App& app, const Options& o) override {
        // Nares is stored as mode 2 and normal as mode 0; Check refuses every other type.
        SinglePlayerOptions::OnGameModeChange(o.type == "nares" ? 2 : 0);
        SinglePlayerOptions::OnEndScoreChange(o.endScore);
        app.prefs().DeleteKey(Keys::PrePlay);
    }

    bool BeginGame(engine::App&) override {
        // Reset in place, since the seat keeps the address of result_ and not a copy.
        result_ = GameResult{};
        Hokm::Game* game = engine::GameObject::FindObjectOfType<Hokm::Game>();
        if (!game || !game->Animator || !game->DataManager) {
            engine::Debug::LogError("cardsim: the Hokm scene has no table");
            return false;
        }
        game_ = game;
        game->Animator->Enabled = false;
        auto* seat = game->gameObject()->AddComponent<HokmLocalSeat>();
        seat->game = game;
        // The seat writes through this pointer on every decided hand, so the driver must live as
        // long as the seat does.
        seat->result = &result_;
        seat_ = seat;
        return true;
    }

    // False until BeginGame has found a table, because game_ is still empty then.
    bool GameOver() const override {
        const Hokm::Game* game = game_.get();
        return game && game->IsGameFinished;
    }

    GameResult Result() const override {
        GameResult r = result_;
        r.finished = GameOver();
        // Totals are read only once the game is finished, which also proves that game_ is set.
        if (r.finished) {
            Hokm::Game* game = game_.get();
            const int us = game->DataManager->GetTotalScore(0, false);
            const int them = game->DataManager->GetTotalScore(1, false);
            // A tie goes to side 0: totals of 7 and 7 give winner 0. An unfinished game keeps the
            // default winner.
            r.winner = us >= them ? 0 : 1;
        }
        return r;
    }

    int EndScore(const Options& o) const override {
        // The option is an index into the score table, clamped so that 5 reads entry 3 and -1
        // reads entry 0.
        return LobbyVar::HokmScore[static_cast<std::size_t>(std::clamp(o.endScore, 0, 3))];
    }

private:
    engine::Ref<Hokm::Game> game_;
    engine::Ref<HokmLocalSeat> seat_;
    GameResult result_;
};

}  // namespace

std::unique_ptr<GameDriver> MakeHokmDriver() { return std::make_unique<HokmDriver>(); }

}  // namespace cardsim
