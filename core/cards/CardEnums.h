#pragma once
// Enumerations shared by the card bytes, the game records and the tables. The records store
// GameState, Suits and GameMode values as single bytes.
#include <cstdint>
#include <string>

enum class Suits : int { Spades = 0, Diamonds = 1, Clubs = 2, Hearts = 3, NoSuits = 4 };

enum class Ranks : int {
    NoRanks = -1,
    Two = 0,
    Three = 1,
    Four = 2,
    Five = 3,
    Six = 4,
    Seven = 5,
    Eight = 6,
    Nine = 7,
    Ten = 8,
    Jack = 9,
    Queen = 10,
    King = 11,
    Ace = 12,
    JokerB = 13,
    JokerR = 14
};

enum class GameState : int {
    Idle = 0,
    GameStarted = 1,
    FirstRound = 2,
    RoundStarted = 3,
    TurnSelectingBid = 4,
    TurnPlacingBid = 5,
    AddWidowCards = 6,
    WaitForLeader = 7,
    SelectGameMode = 8,
    SelectHokm = 9,
    DealCards = 10,
    SortCards = 11,
    TurnSelectingCard = 12,
    TurnConfirmedSelectedCard = 13,
    SkipTheRest = 14,
    RoundFinished = 15,
    GameFinished = 16,
    PrematureFinished = 17
};

enum class GameMode : int { Normal = 0, Naras = 1, AceNaras = 2, Saras = 3 };

enum class GameType : int { Normal = 0, Joker = 1, Nares = 2 };

enum class ScoreType : int { Classic = 0, Modern = 1 };

// Bid bytes with a meaning of their own.
struct BidValues {
    static constexpr std::uint8_t NoBid = 95;  // the seat has not bid yet this round
    static constexpr std::uint8_t Pass = 90;   // the byte a pass travels as
};

// Highest value of each enumeration, for checking bytes that arrive from elsewhere.
constexpr int kLastSuit = static_cast<int>(Suits::NoSuits);
constexpr int kLastGameState = static_cast<int>(GameState::PrematureFinished);
constexpr int kLastGameMode = static_cast<int>(GameMode::Saras);

// Value names as the log and the card descriptions show them; a value outside the enumeration
// shows as its number.
std::string ToString(Suits s);
std::string ToString(Ranks r);
std::string ToString(GameState s);
std::string ToString(GameMode m);
std::string ToString(GameType t);
std::string ToString(ScoreType t);
