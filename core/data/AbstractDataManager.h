#pragma once
// The component through which a table reads and changes its game records: the server record
// `Data`, which the rules change, and the client record `ClientData`, which the screen shows (the
// same object at a single-player table). Queries take `server` to choose the record; writes always
// go to the server record. Around the records it keeps the shared card rules: shuffle and cuts,
// dealing, the rank-strength tables, trick strength, random and first cards, suit queries.
//
// Seats are seat numbers 0..3 or seat objects (anything with `PlayerId`, see SeatNumber.h). A game
// manager that overrides a hook with a seat overload (GetBid, SetCurrentLeader) adds
// `using AbstractDataManager::GetBid;` so the seat-object form stays visible.
//
// Call initialize() before anything else: the records exist from then on.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/data/AbstractData.h"
#include "core/data/SeatNumber.h"
#include "platform/engine/App.h"
#include "platform/engine/Component.h"

class AbstractDataManager : public engine::Component {
public:
    using Cards = AbstractData::Cards;

    AbstractDataManager();

    // Asks the next Shuffle for a full shuffle of a fresh deck; Shuffle clears it.
    bool RiffleShuffle = false;
    // Strength by rank (Two..JokerR, by the enum's number); -1 where the table has none.
    using RankTable = std::array<int, static_cast<int>(Ranks::JokerR) + 1>;
    RankTable NormalMode;    // Normal, Saras and Hokm
    RankTable NarasMode;     // Two highest down to Ace; no jokers
    RankTable AceNarasMode;  // Ace, then Two down to King; no jokers
    std::shared_ptr<AbstractData> Data;
    std::shared_ptr<AbstractData> ClientData;
    int TOTAL_NUMBER_OF_CARDS = 0;

    // ---- hooks of the game managers ----
    virtual void initialize(int TotalNumberOfCards, bool solo_play) = 0;
    // A seed of 0 or more seeds the app's generator and forces a full shuffle; tables pass -1.
    virtual void Shuffle(int seed);
    virtual void DealCardsToPlayers() {}
    virtual bool RoundFinished();
    // Empty hand or bad seat: a logged error and 255.
    virtual std::uint8_t SelectRandomCard(int player);
    virtual bool CanPlayThisCard(std::uint8_t selectedCard) = 0;
    virtual void RotateDealer() {}
    virtual int GetCurrentLeader(bool server) = 0;
    virtual void RemoveCardsFromLeader(const Cards& /*discards*/) {}
    virtual void SetCurrentLeader(int /*player*/) {}
    virtual void PassPlayer() {}
    virtual void PlaceBid(int /*bid*/) {}
    // A player outside 0..3 (no seat) asks for the turn seat's bid.
    virtual int GetBid(int /*player*/, bool /*server*/) { return 0; }
    virtual int GetNumberOfPasses(bool /*server*/) { return 0; }
    virtual int GetHighestBid(bool /*server*/) { return 0; }
    virtual int GetCurrentDealer(bool /*server*/) { return 0; }
    virtual void ShowBackendLog(bool /*server*/) {}
    virtual bool CheckIfTheWinnerGetsTheRest() { return false; }

    template <SeatArg S>
    void SetCurrentLeader(const S& player) { SetCurrentLeader(SeatNumber(player)); }
    template <SeatArg S>
    int GetBid(const S& player, bool server) { return GetBid(SeatNumber(player), server); }

    // ---- pool and hands ----
    // Moves the pool's last `amount` cards, in pool order, to the end of the seat's hand.
    void DealCardsToPlayer(int player, int amount, bool sort);
    // Appends the whole pool (the widow) to the seat's hand, sorted; the pool stays.
    void AddWidowCardsValuesToPlayer(int player, int NUMBER_OF_DISCARDS);
    void SortCards();
    Cards& DrawPoolOfCards(bool server) { return Record(server).GetPoolOfCards(); }
    void SetPoolOfCards(const Cards& cards);
    void AddToPoolOfCards(const Cards& cards);
    void AddToPoolOfCards(std::uint8_t card) { Data->AddToPoolOfCards(card); }
    // The turn seat's hand; null when no seat has the turn.
    Cards* PlayerCards(bool server) { return Record(server).PlayerCards(); }
    Cards* PlayerCards(int player) = delete;  // say which record
    Cards* PlayerCards(int player, bool server) { return Record(server).PlayerCards(player); }
    // The seat's client hand grouped by suit (Spades, Diamonds, Clubs, Hearts, NoSuits), each
    // group in hand order; jokers go with the trump, or last without one.
    Cards PlayerCardsSorted(int player);
    Cards CollectAllCards();
    void AddCardValuesToPlayer(int player, const Cards& cards);
    void AddCardValueToPlayer(int player, std::uint8_t card);
    void PlayCard(std::uint8_t card) { Data->PlayCard(card); }
    bool IsThisCardPlayed(std::uint8_t card);
    void ResetRoundData();

    template <SeatArg S>
    void DealCardsToPlayer(const S& p, int amount, bool sort) { DealCardsToPlayer(SeatNumber(p), amount, sort); }
    template <SeatArg S>
    void AddWidowCardsValuesToPlayer(const S& p, int n) { AddWidowCardsValuesToPlayer(SeatNumber(p), n); }
    template <SeatArg S>
    Cards* PlayerCards(const S& p, bool server) { return PlayerCards(SeatNumber(p), server); }
    template <SeatArg S>
    Cards PlayerCardsSorted(const S& p) { return PlayerCardsSorted(SeatNumber(p)); }
    template <SeatArg S>
    void AddCardValuesToPlayer(const S& p, const Cards& cards) { AddCardValuesToPlayer(SeatNumber(p), cards); }
    template <SeatArg S>
    void AddCardValueToPlayer(const S& p, std::uint8_t card) { AddCardValueToPlayer(SeatNumber(p), card); }

    // ---- trick, turn and state ----
    // 255 for a number that is no seat.
    std::uint8_t GetPlayedCard(int player, bool server) { return Record(server).PlayedCardOf(player); }
    // How many seats have a card in play. Inline: the tables and the bots ask it at every card.
    int GetTurn(bool server) { return Record(server).CardsInPlay(); }
    void ResetTrickData(int PlayerId) { Data->ResetTrickData(PlayerId); }
    Cards GetLastTrick(int PlayerId, bool server);
    int GetLastTrickWinner(bool server) { return Record(server).GetLastTrickWinner(); }
    void SetCurrentTurnPlayer(int player) { Data->SetCurrentTurnPlayerId(player); }
    void SwitchTurn() { Data->SwitchTurn(); }
    int GetCurrentTurnPlayer(bool server) { return Record(server).GetCurrentTurnPlayerId(); }
    void SetGameState(GameState state) { Data->SetGameState(state); }
    void SetGameState(int state) { Data->SetGameState(state); }
    GameState GetGameState(bool server) { return Record(server).GetGameState(); }
    void SetCurrentSuit(Suits suit) { Data->SetCurrentSuit(suit); }
    Suits GetCurrentSuit(bool server) { return Record(server).GetCurrentSuit(); }
    void SetGameMode(GameMode mode) { Data->SetGameMode(mode); }
    GameMode GetGameMode(bool server) { return Record(server).GetGameMode(); }
    // Writes the server trump and sets Card::TrumpSuit to it.
    void SetCurrentTrump(Suits suit);
    // Reading the server record also sets Card::TrumpSuit; the client record leaves it. Inline:
    // the rules and the bots read the trump several times a card.
    Suits GetCurrentTrump(bool server) {
        const Suits trump = Record(server).GetCurrentTrump();
        if (server) CardTrump() = trump;
        return trump;
    }
    // The seat holds the contract and all 12 cards: the first lead of a Shelem round.
    bool IsItFirstCard(int player);

    template <SeatArg S>
    std::uint8_t GetPlayedCard(const S& p, bool server) { return GetPlayedCard(SeatNumber(p), server); }
    template <SeatArg S>
    void SetCurrentTurnPlayer(const S& p) { SetCurrentTurnPlayer(SeatNumber(p)); }
    template <SeatArg S>
    bool IsItFirstCard(const S& p) { return IsItFirstCard(SeatNumber(p)); }

    // ---- scores ----
    void SetScore(int player, int score) { Data->SetScore(player, score); }
    void AddToScore(int player, int value);
    int GetScore(int player, bool server) { return Record(server).GetScore(player); }
    int AddToTotalScore(int player, int score) { return Data->AddToTotalScore(player, score); }
    int GetTotalScore(int player, bool server) { return Record(server).GetTotalScore(player); }

    template <SeatArg S>
    int AddToTotalScore(const S& p, int score) { return AddToTotalScore(SeatNumber(p), score); }
    template <SeatArg S>
    int GetTotalScore(const S& p, bool server) { return GetTotalScore(SeatNumber(p), server); }

    // ---- card rules ----
    // Strength in the trick: the rank's value in the server mode's table, plus 100 for a trump,
    // else plus 50 when following the led suit (or nothing is led). -1 with a logged error for no
    // card. This form reads the led suit from the chosen record.
    int GetCardValue(int player, bool server);
    int GetCardValue(std::uint8_t playedCard, Suits currentSuit);
    // Server hand queries; jokers count as the server trump's suit.
    int SuitCount(Suits suit, int player);
    bool HasSuit(int player, Suits suit);
    // First card of the hand with that rank and suit; for NoSuits any suit but the trump (any
    // at all with include_hokm). 255 when none.
    std::uint8_t GetCard(int player, Suits suit, Ranks rank, bool include_hokm);
    // GetCard on a given hand and trump.
    static std::uint8_t FindCard(const Cards& hand, Suits trump, Suits suit, Ranks rank, bool include_hokm);
    // The suit the seat holds most of; of tied suits the one that reached the count first.
    Suits BestSuit(int player);
    // The turn seat's first card of the led suit, else its first card; 255 (logged) for none.
    std::uint8_t SelectFirstCard(bool server);

    template <SeatArg S>
    int GetCardValue(const S& p, bool server) { return GetCardValue(SeatNumber(p), server); }
    template <SeatArg S>
    bool HasSuit(const S& p, Suits suit) { return HasSuit(SeatNumber(p), suit); }
    template <SeatArg S>
    Suits BestSuit(const S& p) { return BestSuit(SeatNumber(p)); }

    // ---- record transport ----
    // The server record's byte form; nothing before there is a server record.
    std::optional<std::vector<std::uint8_t>> GetSerializedData();
    // Loads a byte form into the chosen record; a rejected form changes nothing.
    bool ApplyData(const std::vector<std::uint8_t>& data, bool server);
    bool ApplyData(const std::optional<std::vector<std::uint8_t>>& data, bool server);
    void OpenData() {}
    void CloseData() {}

    // The rank's table value for the server mode, without bonuses; -1 when it has none.
    int GetCardPureValue(std::uint8_t card);
    // Suit of the seat's first non-joker card (server); NoSuits when it holds none.
    Suits GetRandomSuitFromPlayer(int player);
    void SyncServerDataToClient();

    template <SeatArg S>
    Suits GetRandomSuitFromPlayer(const S& p) { return GetRandomSuitFromPlayer(SeatNumber(p)); }

protected:
    AbstractData& Record(bool server) { return server ? *Data : *ClientData; }
    // The table value of a rank in the given mode; -1 (logged) for a rank the table lacks.
    int StrengthOf(Ranks rank, GameMode mode);

public:
    // The strength table GetCardValue reads for a mode.
    const RankTable& StrengthTable(GameMode mode) const {
        return mode == GameMode::AceNaras ? AceNarasMode : mode == GameMode::Naras ? NarasMode : NormalMode;
    }
    // A card's suit with jokers taking the given trump; NoSuits for a byte that is no card.
    static Suits SuitWithTrump(std::uint8_t card, Suits trump) {
        if (card < 52) return static_cast<Suits>(card % 4);
        return card <= 53 ? trump : Suits::NoSuits;
    }

protected:
    Cards FullShuffle(int n);
    void FullShuffleInto(Cards& deck, int n);
    // Lists reused from round to round by the shuffle and the deal.
    Cards shufflePool_;
    Cards dealtCards_;

private:
    // Logs a strength asked of no card; -1. Out of the way of the strength rule itself.
    [[gnu::cold, gnu::noinline]] static int NotPlayedYet();
    // GetCardValue of no card or of a rank without strength: logged, -1.
    [[gnu::cold, gnu::noinline]] int CardValueOfNoStrength(std::uint8_t playedCard);
    // Card::TrumpSuit of the current app, found once for this component's own app.
    Suits& CardTrump() {
        if (trumpSlot_ && engine::App::CurrentOrNull() == trumpApp_) [[likely]]
            return *trumpSlot_;
        return FindCardTrump();
    }
    [[gnu::cold, gnu::noinline]] Suits& FindCardTrump();
    engine::App* trumpApp_ = nullptr;
    Suits* trumpSlot_ = nullptr;
};
