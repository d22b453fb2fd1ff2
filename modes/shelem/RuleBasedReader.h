#pragma once
// The two Shelem decisions before card play: a bot seat's bid (RequestBet) and the discards of a
// contract holder who took the widow (RequestDiscard). A hand is judged by its sure top cards,
// the length of its longest suit and its jokers. Discarding takes out the card of lowest discard
// value again and again; Tens and Fives count low so their points go to the discard pile, which
// counts for the contract holder.
#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/constants/Callbacks.h"
#include "modes/shelem/ShelemDataManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class RuleBasedReader : public engine::Component {
public:
    using Cards = std::vector<std::uint8_t>;

    RuleBasedReader();

    // The table's name of a seat, for the log (the table fills it in the scene); unset, a seat
    // shows as "Bot{n}". The turn seat and the hands come from the data manager.
    std::function<std::string(int seat)> SeatName;
    engine::Ref<ShelemDataManager> DataManager;
    Cards MyCards;
    // By rank (Two..JokerR) and by suit (Spades..NoSuits), indexed by the enum's number.
    std::array<int, static_cast<int>(Ranks::JokerR) + 1> NormalValues{};
    std::array<int, kLastSuit + 1> CountsOfSuits{};
    std::array<int, 54> FirstLevelValue{};
    std::array<int, kLastSuit + 1> ThirdLevelValue{};
    // By seat number (the single-player table's screen index): the relations the bid reads are
    // the same from every screen.
    std::array<int, 4> last_bids{};
    std::array<bool, 4> pass_status{};
    std::array<int, 13> MaxBetBasedOnHighCard{0, 10, 15, 15, 20, 20, 25, 25, 30, 35, 40, 45, 50};
    std::array<int, 13> MaxBetBasedOnNumberOfTrump{0, 0, 0, 0, 0, 0, 20, 30, 35, 40, 45, 50, 55};
    int NumberOfHighCards = 0;
    int HOKM_LEVEL_OFFSET = 1000;
    int FIRST_LEVEL_OFFSET = 100;
    int SECOND_LEVEL_OFFSET = 10;
    int NUMBER_OF_CARDS_WITH_JOKER = 54;
    IntFunc BidCallback;

    // Decides the bid of the seat on turn and raises BidCallback with it.
    void RequestBet();
    // The NUMBER_OF_DISCARDS cards the seat on turn discards (fewer only when its hand is short).
    Cards RequestDiscard(GameMode mode);

    void SetCardValues(GameMode mode);
    void GetNumberOfCardsInSuits();
    Suits GetBestSuit();
    std::uint8_t PopLowestCard(Suits suit, Suits trump, GameMode mode);
    int GetCardValue(std::uint8_t card, GameMode mode, Suits trump);

private:
    // The discards of a hand of cards only, up to this size, taken by TakeLowestCards.
    static constexpr std::size_t kMaxTakenHand = 32;
    void TakeLowestCards(int count, Suits trump, Cards& result);
    // The part of a card's value that holds while cards are taken: rank, trump and first level.
    int SteadyValue(std::uint8_t card, Suits trump) const;
    // A card taken from the hand: its suit's count and, for a point card, the suit's third level.
    void NoteTaken(std::uint8_t card);
    static int Of(Suits suit) { return std::clamp(static_cast<int>(suit), 0, kLastSuit); }
    bool Holds(std::uint8_t card) const;
    std::string NameOf(int seat) const;
};
