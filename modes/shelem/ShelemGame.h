#pragma once
// The Shelem table played by one person (seat 0, bottom) against three bots, and the base of the
// online Shelem table. It runs the state machine of a game from the first deal to the game end:
// bidding (a redeal after three passes, Super Shelem), the widow and the discards, the mode and
// trump choice, card play with pre-selection, tricks, the winner taking the rest, round scoring
// and the game end. Seats 0 and 2 play against seats 1 and 3.
//
// At this table the data manager's server and client record are one object. Seat 0 deals every
// round, so seat 1 always bids first.
#include <cstdint>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/table/AbstractGame.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Bidding;
class RuleBasedReader;

namespace Shelem {

// One scored round, as the round end wrote it into the totals.
struct RoundResult {
    int leaderSeat = 4;      // the contract holder
    int bid = 0;             // the highest bid
    int contractPoints = 0;  // points the contract team took (discards included)
    int otherPoints = 0;
    int contractScore = 0;   // round scores entering the totals
    int otherScore = 0;
    bool made = false;       // the contract team scored above 0
};

class Game : public AbstractGame {
public:
    // ---- scene references ----
    engine::Ref<Bidding> bidding;
    engine::Ref<engine::GameObject> DiscardButton;
    engine::Ref<ui::Text> DiscardInfo;
    engine::Ref<ui::Text> HighestBid;
    engine::Ref<RuleBasedReader> BotReader;
    int counter = 0;
    // Raised at each round end after the totals are updated (tools and tests watch it).
    engine::Event<const RoundResult&> RoundScored;

    // ---- lifecycle ----
    void Awake() override;
    void Start() override;

    // ---- overrides of the table controller ----
    void GameFlow() override;
    void ClearTable() override;
    void PlaySelectedCard(std::uint8_t ChosenCard, bool ResetTimeReduction) override;
    bool IsItEligableToPlay(Card* card, bool should_follow_suit) override;
    void OnCardSelected(Card* card) override;
    bool CheckIfTrickHasEnded(bool server) override;
    void SendDiscardValues(std::vector<std::uint8_t> DiscardValues) override;

    // ---- state handlers ----
    void OnGameStarted() override;
    void OnRoundStarted() override;
    void OnBidSelectingNumber() override;
    void OnPlacingValidBid() override;
    void OnAddWidowCards() override;
    void OnWaitForLeader() override;
    void OnSelectGameMode() override;
    void OnSelectHokm() override {}
    void OnTurnSelectingCard() override;
    void OnConfirmedCard() override;
    void OnSkipTheRest() override;
    void OnRoundFinished() override;
    void OnGameFinished() override;
    void OnPrematureFinish() override {}
    void PlaceBid(int value) override;
    virtual void OnDiscardClicked();
    void AllAnimationsFinished() override { GameFlow(); }

    // ---- operations ----
    bool IsItEligableToDiscard(Card* card);
    // 5 for the trick plus the points of its cards.
    static int GetTrickScore(const std::vector<std::uint8_t>& cards);
    void ShowPlacedBids();
    void SetCurrentGameConfig(int end_score, const std::string& game_type, ScoreType score_type);
    // The bot contract holder's discards, 4 s after the widow was taken.
    engine::Routine DiscardCardsForBot();

    // The highest bid is a Super Shelem bid.
    bool IsSuperShelemContract();
    // The contract holder is the bottom seat's team (screen index 0 or 2).
    bool MyTeamHoldsContract() const;

protected:
    // Scores the hand's trick points for the contract holder's team and the other one (a team past
    // the safe threshold scores nothing against a made contract) and gives the points to show.
    // True when the bottom seat's team won the hand.
    bool ScoreTheContract(int mine, int theirs, int& myShown, int& theirShown);
    engine::Routine RoundStartAnimation();
    // The rule set's NUMBER_OF_DISCARDS (0 without a rule set).
    int NumberOfDiscards() const;
    int MinBid() const;
    std::string DiscardInfoText() const;
    // The score window's description at the game end.
    void SetOutcome(const std::string& text, engine::Color color);
    // Writes a label the scene's captions follow; they hear of it only when the text changes.
    void SetShownText(const engine::Ref<ui::Text>& label, const std::string& text);
};

}  // namespace Shelem
