/*
 * Plays a single-player Shelem game unattended, with a component acting for the local seat through
 * the same buttons and cards a player would use. BeginGame finds the scene's parts, turns the
 * animator off, attaches the seat and subscribes to the scored rounds. The seat's Update then
 * handles one waiting state at a time: bid, discard, choice of mode and card play. Hands are
 * counted by the driver's own round handler, not by the seat, and Result adds the winner once the
 * table is finished.
 */
#include "tools/cardsim/src/ShelemDriver.h"

#include <algorithm>
#include <vector>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/seats/CardPlayer.h"
#include "core/services/SinglePlayerOptions.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemDataManager.h"
#include "modes/shelem/ShelemGame.h"
#include "modes/shelem/ShelemRuleBasedPlayer.h"
#include "modes/shelem/scenes/SinglePlayerShelemScene.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/widgets/Button.h"

namespace cardsim {

// ---------------------------------------------------------------- the local seat

void ShelemLocalSeat::Update() {
    Shelem::SinglePlayerSceneParts* p = parts.get();
    Shelem::Game* game = p ? p->game.get() : nullptr;
    if (!game || game->IsGameFinished) return;
    switch (game->gameState) {
        case GameState::TurnSelectingBid:
            // The state alone is not enough: the bid is requested only while the bidding controls
            // are shown for the local player.
            if (game->IsLocalPlayer() && p->bidding && p->bidding->ControlsShown() && p->reader) p->reader->RequestBet();
            break;
        case GameState::WaitForLeader:
            // The leader discards only while actions are allowed and the button is visible,
            // because Discard finishes by clicking it.
            if (game->AmITheLeader() && game->CanDoAction && game->DiscardButton && game->DiscardButton->activeSelf())
                Discard();
            break;
        case GameState::SelectGameMode:
            if (game->AmITheLeader() && game->GameModes && game->GameModes->activeSelf() && game->Leader) {
                const Suits suit = p->data->BestSuit(*game->Leader);
                const int s = static_cast<int>(suit);
                // Suits index the four buttons directly, so a value outside 0 to 3 or an absent
                // button clicks nothing and falls through to the check below.
                if (s >= 0 && s < 4 && p->suitButtons[s]) p->suitButtons[s]->Click();
                // A choice that worked changes the state or hides the panel. If neither happened,
                // the failure is logged and a mode is selected directly so the game can go on.
                if (game->gameState == GameState::SelectGameMode && game->GameModes->activeSelf()) {
                    ++failures;
                    engine::Debug::LogError("The local seat could not choose a mode");
                    game->OnSarasModeSelected();
                }
            }
            break;
        case GameState::TurnSelectingCard:
            if (game->IsLocalPlayer() && game->CanDoAction && p->bot) p->bot->RequestDecision();
            break;
        default: break;
    }
}

// Marks the chosen cards, then confirms with the button. It uses parts and game without testing
// them, so call it only after Update's checks.
void ShelemLocalSeat::Discard() {
    Shelem::SinglePlayerSceneParts* p = parts.get();
    Shelem::Game* game = p->game.get();
    // Under a Super Shelem contract no cards are marked and only the button is clicked.
    if (!game->IsSuperShelemContract() && p->reader) {
        const std::vector<std::uint8_t> discards = p->reader->RequestDiscard(GameMode::Normal);
        // Pointers are gathered before any click, so a click that alters DisplayingCards cannot
        // upset the loop over it.
        std::vector<Card*> hand;
        for (const auto& ref : game->LocalPlayer()->DisplayingCards)
            if (Card* c = ref.get()) hand.push_back(c);
        // Cards are matched by card_value: discards of 5 and 9 click just the cards in hand with
        // those values.
        for (Card* c : hand)
            if (std::find(discards.begin(), discards.end(), c->card_value) != discards.end()) c->OnCardClicked();
    }
    if (p->discardButton) p->discardButton->Click();
    // Still waiting means the button did not finish the discard. The values are then sent
    // directly, or an empty list when there is no reader.
    if (game->gameState == GameState::WaitForLeader) {
        ++failures;
        engine::Debug::LogError("The local seat's discards were refused");
        game->SendDiscardValues(p->reader ? p->reader->RequestDiscard(GameMode::Normal) : std::vector<std::uint8_t>{});
    }
}

// ---------------------------------------------------------------- the driver

namespace {

class ShelemDriver : public GameDriver {
public:
    std::string Check(const Options& o) const override {
        if (o.type != "normal" && o.type != "joker" && o.type != "nares") return "unknown Shelem table type " + o.type;
        return "";
    }
    std::string AppVersion() const override { return "Shelem_cardsim"; }
    void Register(engine::App& app) override { Shelem::RegisterSinglePlayerScene(app); }
    std::string SceneName() const override { return Shelem::SinglePlayerSceneName; }

    void WriteOptions(engine::App& app, const Options& o) override {
        // Joker is 1, nares 2 and normal 0, the same numbers the online room uses for its game
        // type.
        SinglePlayerOptions::OnGameModeChange(o.type == "joker" ? 1 : o.type == "nares" ? 2 : 0);
        SinglePlayerOptions::OnScoreTypeChange(o.score == "classic" ? 0 : 1);
        SinglePlayerOptions::OnEndScoreChange(o.endScore);
        // No card is chosen ahead of the turn: the stand-in plays on its turn.
        app.prefs().DeleteKey(Keys::PrePlay);
    }

    bool BeginGame(engine::App&) override {
        // Cleared before the new table is hooked up, so hands of an earlier game do not carry
        // over.
        result_ = GameResult{};
        parts_ = Shelem::SinglePlayerSceneParts::Find();
        if (!parts_ || !parts_->game || !parts_->animator) {
            engine::Debug::LogError("cardsim: the Shelem scene has no table");
            return false;
        }
        parts_->animator->Enabled = false;
        auto* seat = parts_->gameObject()->AddComponent<ShelemLocalSeat>();
        seat->parts = parts_.get();
        seat_ = seat;
        Shelem::Game* game = parts_->game.get();
        // The handler holds this Ref and tests it before reading GameConfig, instead of relying on
        // a bare pointer.
        engine::Ref<Shelem::Game> g(game);
        // The handler writes to result_ through this, so the driver must outlive the table it
        // listens to.
        game->RoundScored.Add([this, g](const Shelem::RoundResult& r) {
            ++result_.rounds;
            if (r.made) ++result_.contractsMade;
            else ++result_.contractsFailed;
            // Counts contracts by the bid, whether they were made or not.
            if (g && g->GameConfig && (g->GameConfig->IsShelem(r.bid) || g->GameConfig->IsSuperShelem(r.bid)))
                ++result_.shelemContracts;
        });
        return true;
    }

    bool GameOver() const override {
        // Without parts there is no game, and the answer is false, so polling before BeginGame
        // does no harm.
        const Shelem::Game* game = parts_ ? parts_->game.get() : nullptr;
        return game && game->IsGameFinished;
    }

    GameResult Result() const override {
        GameResult r = result_;
        r.finished = GameOver();
        if (r.finished) {
            Shelem::Game* game = parts_->game.get();
            const int us = game->DataManager->GetTotalScore(0, false);
            const int them = game->DataManager->GetTotalScore(1, false);
            // Side 0 wins a tie, as in the Hokm driver, so results of both games compare alike.
            r.winner = us >= them ? 0 : 1;
        }
        return r;
    }

    int EndScore(const Options& o) const override {
        // The option picks an entry, and joker tables have their own list. An option of 5 is
        // clamped to entry 3.
        const auto i = static_cast<std::size_t>(std::clamp(o.endScore, 0, 3));
        return o.type == "joker" ? LobbyVar::JokerScore[i] : LobbyVar::NormalScore[i];
    }

private:
    engine::Ref<Shelem::SinglePlayerSceneParts> parts_;
    engine::Ref<ShelemLocalSeat> seat_;
    GameResult result_;
};

}  // namespace

std::unique_ptr<GameDriver> MakeShelemDriver() { return std::make_unique<ShelemDriver>(); }

}  // namespace cardsim
