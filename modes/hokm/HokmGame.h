#pragma once
// The single-player Hokm table: the local player at seat 0 with a bot partner at seat 2 against
// bots at seats 1 and 3. The hakem is found by the first ace of a face-up deal; each hand he
// chooses trump from his first five cards, the other 32 cards follow by the weighted deal, and
// the first team to take seven tricks scores 1, 2 (7 to 0) or 3 (7 to 0 against the hakem's
// team) points. The hakem passes to the next seat when his team loses a hand. The online table
// derives from this one and replaces the handlers it runs differently.
#include <cstdint>
#include <string>
#include <vector>

#include "core/table/AbstractGame.h"
#include "platform/engine/Routine.h"

namespace Hokm {

class Game : public AbstractGame {
public:
    // ---- lifecycle ----
    // The table controller's creation step, then the Hokm card layout and mode states.
    void Awake() override;
    // The set-up at the first frame: options, data manager, names and colours, the first state.
    void Start() override;

    // ---- table controller operations ----
    void GameFlow() override;
    void ClearTable() override;
    void AnimateSelectedCard(std::uint8_t card) override;
    // The seat before the hakem.
    CardPlayer* GetCurrentDealer() override;
    void SetGameModeAndTrump(GameMode mode, Suits suit) override;
    void PlaySelectedCard(std::uint8_t card, bool resetTimeReduction) override;
    bool IsItEligableToPlay(Card* card, bool should_follow_suit) override;
    void OnCardSelected(Card* card) override;
    bool CheckIfTrickHasEnded(bool server) override;

    // ---- state handlers ----
    void OnGameStarted() override;
    void OnFirstRound() override;
    void OnRoundStarted() override;
    void OnSelectHokm() override;
    virtual engine::Routine BotSelectHokm();
    void OnDealCards() override;
    void OnTurnSelectingCard() override;
    void OnConfirmedCard() override;
    void OnSkipTheRest() override;
    void OnRoundFinished() override;
    void OnGameFinished() override;
    void OnPrematureFinish() override {}
    void AllAnimationsFinished() override;

    // The hakem passes to the next seat in turn order (the local player when there is none).
    CardPlayer* RotateLeader();
    void SetCurrentGameConfig(int end_score, const std::string& game_type);

protected:
    // Lays the hands still held face up; returns how long to leave them on show.
    float ShowTheRemainingHands();
    engine::Routine DetermineHakem(std::vector<std::uint8_t> pool);
    engine::Routine DealFive(CardPlayer* dealer);
    engine::Routine DealRest(std::vector<std::uint8_t> values);
    // Live card objects of the seat's hand.
    static int ShownCards(CardPlayer* seat);

    std::string gameTypeText_;
};

}  // namespace Hokm
