#pragma once
// The game record: everything about the current game that the table has to agree on, as one plain
// object that turns into bytes and back. Seats are 0..3 (player1.. to player4.. fields); seats 0
// and 2 are team 1, seats 1 and 3 team 2. Each game derives its own record and byte format.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"

class RecordReader;
class RecordWriter;

class AbstractData {
public:
    using Cards = std::vector<std::uint8_t>;

    AbstractData() = default;
    AbstractData(const AbstractData&) = default;
    AbstractData& operator=(const AbstractData&) = default;
    virtual ~AbstractData() = default;

    // ---- fields ----
    Cards poolOfCards;
    Cards player1Cards, player2Cards, player3Cards, player4Cards;
    std::uint8_t player1PlayedCard = 255, player2PlayedCard = 255, player3PlayedCard = 255,
                 player4PlayedCard = 255;
    std::uint8_t player1LastTrick = 255, player2LastTrick = 255, player3LastTrick = 255,
                 player4LastTrick = 255;
    std::uint8_t LastTrickWinner = 4;
    std::uint8_t Team1Score = 0, Team2Score = 0;
    std::int32_t TotalScoreTeam1 = 0, TotalScoreTeam2 = 0;
    std::uint8_t CurrentTurnPlayerId = 4;
    std::uint8_t CurrentGameState = static_cast<std::uint8_t>(GameState::Idle);
    std::uint8_t CurrentSuit = static_cast<std::uint8_t>(Suits::NoSuits);
    std::uint8_t CurrentTrump = static_cast<std::uint8_t>(Suits::NoSuits);
    std::uint8_t CurrentGameMode = static_cast<std::uint8_t>(GameMode::Normal);

    // ---- overridable operations ----
    virtual void OpenData() {}
    virtual void CloseData() {}
    virtual void ResetBackendData() = 0;
    // Bytes that are no card (above 53, 255 included) never enter the pool: they are logged and
    // left out.
    virtual void SetPoolOfCards(const Cards& cards);
    virtual void AddToPoolOfCards(const Cards& cards);
    virtual void AddToPoolOfCards(std::uint8_t card);
    // The turn seat plays the card; its hand loses the first copy, if it holds one.
    virtual void PlayCard(std::uint8_t selectedCard);
    virtual std::uint8_t GetPlayedCard(int player) const;
    virtual int AddToTotalScore(int player, int Score);
    virtual int GetTotalScore(int player) const;
    virtual void SortCards();
    virtual void AddCardValuesToPlayer(int player, const Cards& cards, bool sort);
    virtual void AddCardValueToPlayer(int player, std::uint8_t card, bool sort);
    // Replaces the record by a byte form. A form that ends early or carries a value out of range
    // is logged and rejected: the record keeps what it held and false is returned.
    virtual bool Deserialize(const std::vector<std::uint8_t>& bytes) = 0;
    virtual std::vector<std::uint8_t> Serialize() const = 0;

    void SetGameState(GameState s) { SetGameState(static_cast<int>(s)); }
    void SetCurrentSuit(Suits s) { SetCurrentSuit(static_cast<int>(s)); }
    void SetCurrentTrump(Suits s) { SetCurrentTrump(static_cast<int>(s)); }
    void SetGameMode(GameMode m) { SetGameMode(static_cast<int>(m)); }

    // ---- fixed operations ----
    // The plain fields, read inline: the rules and the bots ask for them at every card.
    void SetCurrentTurnPlayerId(int player) { CurrentTurnPlayerId = Low(player); }
    // (turn + 1) & 3: seat 3 is followed by 0, and "no seat" (4) by 1.
    void SwitchTurn() { CurrentTurnPlayerId = static_cast<std::uint8_t>((CurrentTurnPlayerId + 1) & 3); }
    int GetCurrentTurnPlayerId() const { return CurrentTurnPlayerId; }
    int GetLastTrickWinner() const { return LastTrickWinner; }
    void SetGameState(int state) { CurrentGameState = Low(state); }
    GameState GetGameState() const { return static_cast<GameState>(CurrentGameState); }
    void SetCurrentSuit(int suit) { CurrentSuit = Low(suit); }
    Suits GetCurrentSuit() const { return static_cast<Suits>(CurrentSuit); }
    void SetCurrentTrump(int suit) { CurrentTrump = Low(suit); }
    Suits GetCurrentTrump() const { return static_cast<Suits>(CurrentTrump); }
    void SetGameMode(int mode) { CurrentGameMode = Low(mode); }
    GameMode GetGameMode() const { return static_cast<GameMode>(CurrentGameMode); }
    // Closes a trick: played cards become the last trick, PlayerId wins it and has the turn.
    void ResetTrickData(int PlayerId);
    void SetScore(int player, int Score);
    int GetScore(int player) const;
    // The four last-trick cards starting with the given seat's.
    Cards GetLastTrick(int player_id) const;
    Cards& GetPoolOfCards() { return poolOfCards; }
    const Cards& GetPoolOfCards() const { return poolOfCards; }
    // The seat's own hand list; null (with a logged error) for a seat outside 0..3.
    Cards* PlayerCards();
    Cards* PlayerCards(int player) { return const_cast<Cards*>(static_cast<const AbstractData*>(this)->PlayerCards(player)); }
    const Cards* PlayerCards(int player) const {
        switch (player) {
            case 0: return &player1Cards;
            case 1: return &player2Cards;
            case 2: return &player3Cards;
            case 3: return &player4Cards;
            default: return NoHand(player);
        }
    }
    Cards CollectAllCards() const;
    bool RoundFinished() const;
    bool ApplyData(const std::vector<std::uint8_t>& data) { return Deserialize(data); }
    bool ApplyData(const std::optional<std::vector<std::uint8_t>>& data) {
        return data ? Deserialize(*data) : false;
    }
    std::vector<std::uint8_t> GetData() const { return Serialize(); }

    // The seat's played card, 255 for a number that is no seat; the slot itself, null for one.
    // Inline: the rules and the bots ask for the cards in play many times a trick.
    std::uint8_t PlayedCardOf(int player) const {
        switch (player) {
            case 0: return player1PlayedCard;
            case 1: return player2PlayedCard;
            case 2: return player3PlayedCard;
            case 3: return player4PlayedCard;
            default: return 255;
        }
    }
    std::uint8_t* PlayedCardSlot(int player);
    // How many seats have a card in play.
    int CardsInPlay() const {
        return (player1PlayedCard != 255) + (player2PlayedCard != 255) + (player3PlayedCard != 255) +
               (player4PlayedCard != 255);
    }

protected:
    static std::uint8_t Low(int v) { return static_cast<std::uint8_t>(v & 0xFF); }
    // Logs the number that is no seat; null.
    static const Cards* NoHand(int player);
    // PlayCard's refusals, out of its way.
    [[gnu::cold, gnu::noinline]] static void RefusePlay(const std::string& why);

    // Byte form shared by both games: the five lists and the fields up to the last trick around
    // the game's own byte (dealer or hakem), and the scores at the end.
    void WriteHead(RecordWriter& w, std::uint8_t ownSeatByte) const;
    void WriteTail(RecordWriter& w) const;
    void ReadHead(RecordReader& r, std::uint8_t& ownSeatByte);
    void ReadTail(RecordReader& r);
    // First lines of the record dump: the heading, the pool, the hands and the played cards.
    std::string DumpHead(bool server) const;
    // Logs the first field of a decoded record that holds a value no record can hold.
    bool CheckDecoded() const;
    // Round start values of the shared fields: hands emptied, no turn, no suit, trump or cards in
    // play, round scores 0. The pool, last-trick winner, state and totals stay.
    void ResetCommonFields();
};
