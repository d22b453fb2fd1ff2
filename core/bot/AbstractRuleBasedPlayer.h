#pragma once
// The card-play brain shared by the bots of both games. One instance per table plays every bot
// seat (and a seat whose turn time ran out). It holds no cards of its own: at each decision it
// reads the server record through the table's data manager and answers through PlayCardCallback
// within the call. Between decisions it listens to every played card and keeps a memory per
// round: suit knowledge, hint suits, its copy of each hand it plays, and per-card value overrides.
// The games derive from it and fill the virtual operations.
#include <array>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot/CardValueTable.h"
#include "core/bot/SuitKnowledge.h"
#include "core/cards/CardEnums.h"
#include "core/data/AbstractDataManager.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

using ByteEvent = engine::Event<std::uint8_t>;

class AbstractRuleBasedPlayer : public engine::Component {
public:
    using Cards = std::vector<std::uint8_t>;
    // A value per rank (Two..JokerR); kNoValue where the table has none.
    using RankValues = std::array<int, static_cast<int>(Ranks::JokerR) + 1>;
    static constexpr int kNoValue = -1;
    // A hand copy is shared between PlayerCards and MyCards, so a card played by the seat leaves
    // both.
    using CardList = std::shared_ptr<Cards>;

    AbstractRuleBasedPlayer();

    // ---- fields ----
    engine::Ref<AbstractDataManager> DataManager;  // every read uses the server record
    int turn = 0;                                   // position in the trick when deciding (0..3)
    std::array<Suits, 4> HintSuits{Suits::NoSuits, Suits::NoSuits, Suits::NoSuits, Suits::NoSuits};
    std::array<CardList, 4> PlayerCards{};          // per seat; null until the bot first plays it
    std::optional<Cards> AllPlayedCards;            // completed tricks; unset until a decision
    std::optional<Cards> WidowCards;                // extra cards known to the deciding seat
    CardList MyCards;                               // the deciding seat's entry of PlayerCards
    Cards CurrentTrick;                             // cards of this trick in play order
    ByteEvent PlayCardCallback;                     // raised with the chosen card
    std::array<std::array<Ranks, 13>, 4> ranks{};   // per GameMode, best rank first
    GameMode CurrentMode = GameMode::Normal;
    int CurrentPlayerId = 0;
    int my_id = 0;
    int LeaderId = 0;
    bool WithJoker = false;
    int RelativePositionToLeader = 0;
    bool DebugMode = false;
    CardValueTable SmartValue;
    RankValues NormalValues;     // Normal and Saras
    RankValues NaresValues;      // Naras
    RankValues AceNaresValues;   // AceNaras
    // True the seat has played the suit, false it failed to follow it.
    SuitKnowledge HasPlayerThisSuit;
    std::map<int, bool> PlayHokmCode;
    int HokmCode = 0;

    // ---- called by the tables ----
    // Chooses a card for the server record's turn seat and raises PlayCardCallback with it.
    void RequestDecision();
    virtual void CardHasBeenPlayed(std::uint8_t card);
    void ResetRoundData();

    // ---- game operations ----
    virtual void GetAllPlayedCards();
    virtual bool IsThereJoker() { return false; }
    virtual std::uint8_t PlayerTurn0(bool /*first_play*/) { return 255; }
    virtual std::uint8_t PlayerTurn1() { return 255; }
    virtual std::uint8_t PlayerTurn2() { return 255; }
    virtual std::uint8_t PlayerTurn3() { return 255; }
    virtual bool IsItFirstPlay() { return false; }
    virtual void SetSmartValueForBot() {}
    virtual bool ShouldPlayHokm() { return false; }

    // ---- shared queries (server record) ----
    int GetCardPureValue(std::uint8_t card);
    int GetBotCardValue(std::uint8_t card, Suits suit);
    std::uint8_t PlayLowestCard(Suits suit, bool best);
    bool IsItBestInSuit(std::uint8_t card);
    bool HaveISeenThisCard(std::uint8_t card);
    // Both log an error and give 255 when used at a position where they are undefined.
    std::uint8_t GetTeammateCard();
    std::uint8_t GetBestCardSoFar(Suits suit);
    bool AmItheLeader() const { return RelativePositionToLeader == 0; }
    bool AmIRightSideOfLeader() const { return RelativePositionToLeader == 1; }
    bool AmITeamateOfLeader() const { return RelativePositionToLeader == 2; }
    bool AmILeftSideOfLeader() const { return RelativePositionToLeader == 3; }
    bool NonLeaderTeam() const { return RelativePositionToLeader == 1 || RelativePositionToLeader == 3; }
    bool LeaderTeam() const { return RelativePositionToLeader == 0 || RelativePositionToLeader == 2; }
    int MyTeammateID() const { return (my_id + 2) % 4; }
    bool PlayerHasThisSuit(int seat, Suits suit) const;
    bool PlayerDoesntHaveThisSuit(int seat, Suits suit) const;
    Suits GetPlayerSooti(int seat);
    std::uint8_t GetMyHintCard();
    void Log(std::string_view message);
    // The same, building the line only in DebugMode.
    template <class F>
        requires std::invocable<F&>
    void Log(F&& make) {
        if (DebugMode) Log(std::string_view(make()));
    }
    // The rank's entry of a value table; kNoValue for no rank.
    static int ValueIn(const RankValues& table, Ranks rank) {
        const int r = static_cast<int>(rank);
        return r >= 0 && r < static_cast<int>(table.size()) ? table[r] : kNoValue;
    }

protected:
    // The record's trump; reading it also gives the jokers their suit.
    Suits Trump();
    Suits LedSuit();
    // Cards of the hand copy scanned from the lowest pure value up (or down from the highest).
    const Cards& Hand() const;
    bool Holds(std::uint8_t card) const;
    // The chosen card when the turn seat holds it and may play it, else its cheapest legal card.
    std::uint8_t EnsurePlayable(std::uint8_t card);

    // What every game's bot records of a played card: the seat's hand copy and suit knowledge, the
    // leader and the played cards. Nothing when the card is not to be learned from (no record, no
    // seat, no card, or no played-card memory yet).
    struct PlayedCardFacts {
        int seat;
        Suits suit;
        Suits led;
        Suits trump;
    };
    std::optional<PlayedCardFacts> ObservePlayedCard(std::uint8_t card);

private:
    // Bit per card byte of the played, own and widow cards, built once per decision: the lists
    // hold still while the seat decides, and the best-card checks ask about many cards.
    std::uint64_t seenMask_ = 0;
    bool seenMaskValid_ = false;
    void BuildSeenMask();
};
