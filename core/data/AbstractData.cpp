/*
 * Keeps the shared part of a card game's record and the steps that move a round along. The Add
 * methods fill the pool and the hands, PlayCard moves a card from the turn seat's hand to its
 * played slot, and ResetTrickData closes the trick and passes the turn to the winner. The value
 * 255 marks an empty slot, and seat 4 means no seat. The Write and Read pairs must agree on one
 * byte order, and CheckDecoded tests the values of a record after decoding.
 */
#include "core/data/AbstractData.h"

#include <algorithm>
#include <string>

#include "core/cards/Card.h"
#include "core/constants/Log.h"
#include "core/data/RecordReader.h"
#include "core/data/RecordWriter.h"
#include "core/data/ShortLists.h"
#include "platform/engine/Log.h"

namespace {
bool IsSeat(int player) { return player >= 0 && player <= 3; }
}  // namespace

void AbstractData::SetPoolOfCards(const Cards& cards) {
    // The argument must not be poolOfCards itself, since this would empty it before it is copied.
    poolOfCards.clear();
    AddToPoolOfCards(cards);
}

void AbstractData::AddToPoolOfCards(const Cards& cards) {
    // A deck at every shuffle: all cards go in as one block, a list with a byte that is no card
    // card by card, each refusal logged.
    if (std::all_of(cards.begin(), cards.end(), [](std::uint8_t c) { return Card::IsCardValue(c); })) {
        // This path does not call the virtual single-card version, so a derived record that needs
        // to see each card has to override this method too.
        poolOfCards.insert(poolOfCards.end(), cards.begin(), cards.end());
        return;
    }
    for (std::uint8_t c : cards) AddToPoolOfCards(c);
}

void AbstractData::AddToPoolOfCards(std::uint8_t card) {
    if (!Card::IsCardValue(card)) {
        engine::Debug::LogError("Refusing to add card value " + std::to_string(card) + " to the pool");
        return;
    }
    poolOfCards.push_back(card);
}

void AbstractData::PlayCard(std::uint8_t selectedCard) {
    // Both refusals come before the first write, so a refused play changes nothing. The turn stays
    // with the same seat afterwards; SwitchTurn or ResetTrickData moves it.
    std::uint8_t* slot = PlayedCardSlot(CurrentTurnPlayerId);
    if (!slot) [[unlikely]]
        return RefusePlay("Invalid player");
    if (!Card::IsCardValue(selectedCard)) [[unlikely]]
        return RefusePlay("Refusing to play card value " + std::to_string(selectedCard));
    *slot = selectedCard;
    // The pointer cannot be null here, because PlayedCardSlot has already accepted the same seat.
    Cards& hand = *PlayerCards(CurrentTurnPlayerId);
    auto it = std::find(hand.begin(), hand.end(), selectedCard);
    if (it != hand.end()) short_lists::EraseAt(hand, it);
}

void AbstractData::RefusePlay(const std::string& why) { engine::Debug::LogError(why); }

// Any number other than 0, 1 or 2 reads seat 3's slot, whereas PlayedCardOf answers 255 for a
// number that is no seat.
std::uint8_t AbstractData::GetPlayedCard(int player) const {
    switch (player) {
        case 0: return player1PlayedCard;
        case 1: return player2PlayedCard;
        case 2: return player3PlayedCard;
        default: return player4PlayedCard;
    }
}

// Returns the team's new total. Any number other than 0 and 2 counts for team 2.
int AbstractData::AddToTotalScore(int player, int Score) {
    if (player == 0 || player == 2) return TotalScoreTeam1 += Score;
    return TotalScoreTeam2 += Score;
}

int AbstractData::GetTotalScore(int player) const {
    if (player == 0 || player == 2) return TotalScoreTeam1;
    if (player == 1 || player == 3) return TotalScoreTeam2;
    return 0;
}

void AbstractData::SortCards() {
    for (Cards* hand : {&player1Cards, &player2Cards, &player3Cards, &player4Cards})
        short_lists::SortBytes(*hand);
}

// Card bytes go in unchecked, unlike those for the pool. A number that is no seat leaves all hands
// as they were.
void AbstractData::AddCardValuesToPlayer(int player, const Cards& cards, bool sort) {
    if (!IsSeat(player)) return;
    Cards& hand = *PlayerCards(player);
    hand.insert(hand.end(), cards.begin(), cards.end());
    if (sort) short_lists::SortBytes(hand);
}

void AbstractData::AddCardValueToPlayer(int player, std::uint8_t card, bool sort) {
    // Any number that is not seat 1, 2 or 3 means seat 0.
    Cards& hand = *PlayerCards(IsSeat(player) ? player : 0);
    hand.push_back(card);
    if (sort) short_lists::SortBytes(hand);
}

void AbstractData::ResetTrickData(int PlayerId) {
    // The copies must come before the played slots are set back to 255 below, or the last trick
    // would be lost.
    player1LastTrick = player1PlayedCard;
    player2LastTrick = player2PlayedCard;
    player3LastTrick = player3PlayedCard;
    player4LastTrick = player4PlayedCard;
    LastTrickWinner = Low(PlayerId);
    CurrentTurnPlayerId = Low(PlayerId);
    // The led suit ends with the trick, while trump, hands and scores carry on.
    CurrentSuit = static_cast<std::uint8_t>(Suits::NoSuits);
    player1PlayedCard = player2PlayedCard = player3PlayedCard = player4PlayedCard = 255;
}

void AbstractData::SetScore(int player, int Score) {
    // An out-of-range score is logged but still stored as its low byte: 260 becomes 4 and -1
    // becomes 255.
    if (Score < 0 || Score > 255) engine::Debug::LogError("invalid score " + std::to_string(Score));
    if (player == 1 || player == 3) Team2Score = Low(Score);
    else if (player == 0 || player == 2) Team1Score = Low(Score);
}

int AbstractData::GetScore(int player) const {
    if (player == 0 || player == 2) return Team1Score;
    if (player == 1 || player == 3) return Team2Score;
    return 0;
}

AbstractData::Cards AbstractData::GetLastTrick(int player_id) const {
    const std::uint8_t last[4] = {player1LastTrick, player2LastTrick, player3LastTrick, player4LastTrick};
    // Brings negative numbers into 0..3 as well: -1 % 4 is -1, adding 4 gives 3, and 3 % 4 stays
    // 3.
    const int p = ((player_id % 4) + 4) % 4;
    Cards out;
    // For seat 2 the order is seats 2, 3, 0, 1. An empty slot is passed on as 255, so the result
    // has four entries in any case.
    for (int i = 0; i < 4; ++i) out.push_back(last[(p + i) % 4]);
    return out;
}

// With no turn set (seat 4) the result is null, so callers have to test it.
AbstractData::Cards* AbstractData::PlayerCards() { return PlayerCards(CurrentTurnPlayerId); }

const AbstractData::Cards* AbstractData::NoHand(int player) {
    Log::Error("Player ID not found in protected data " + std::to_string(player));
    return nullptr;
}

// Hands follow one another in seat order; the pool and the cards in play are left out.
AbstractData::Cards AbstractData::CollectAllCards() const {
    Cards all;
    for (const Cards* hand : {&player1Cards, &player2Cards, &player3Cards, &player4Cards})
        all.insert(all.end(), hand->begin(), hand->end());
    return all;
}

// Cards in play do not count, so this turns true once the last card is played, before
// ResetTrickData closes that trick. It also holds before any cards are dealt.
bool AbstractData::RoundFinished() const {
    return player1Cards.empty() && player2Cards.empty() && player3Cards.empty() && player4Cards.empty();
}

std::uint8_t* AbstractData::PlayedCardSlot(int player) {
    switch (player) {
        case 0: return &player1PlayedCard;
        case 1: return &player2PlayedCard;
        case 2: return &player3PlayedCard;
        case 3: return &player4PlayedCard;
        default: return nullptr;
    }
}

// No call passes a field name, so position alone tells the values apart: a field added or moved
// here needs the same change in ReadHead.
void AbstractData::WriteHead(RecordWriter& w, std::uint8_t ownSeatByte) const {
    w.List(poolOfCards);
    w.List(player1Cards);
    w.List(player2Cards);
    w.List(player3Cards);
    w.List(player4Cards);
    w.Byte(CurrentTurnPlayerId);
    w.Byte(ownSeatByte);
    w.Byte(LastTrickWinner);
    w.Byte(CurrentGameState);
    w.Byte(CurrentSuit);
    w.Byte(CurrentTrump);
    w.Byte(CurrentGameMode);
    for (std::uint8_t b : {player1PlayedCard, player2PlayedCard, player3PlayedCard, player4PlayedCard}) w.Byte(b);
    for (std::uint8_t b : {player1LastTrick, player2LastTrick, player3LastTrick, player4LastTrick}) w.Byte(b);
}

void AbstractData::WriteTail(RecordWriter& w) const {
    w.Byte(Team1Score);
    w.Byte(Team2Score);
    w.Int32(TotalScoreTeam1);
    w.Int32(TotalScoreTeam2);
}

// Reads straight into this record without testing the values. A Deserialize that has to keep the
// old contents on failure must therefore decode into a separate record first.
void AbstractData::ReadHead(RecordReader& r, std::uint8_t& ownSeatByte) {
    r.List(poolOfCards);
    r.List(player1Cards);
    r.List(player2Cards);
    r.List(player3Cards);
    r.List(player4Cards);
    r.Byte(CurrentTurnPlayerId);
    r.Byte(ownSeatByte);
    r.Byte(LastTrickWinner);
    r.Byte(CurrentGameState);
    r.Byte(CurrentSuit);
    r.Byte(CurrentTrump);
    r.Byte(CurrentGameMode);
    for (std::uint8_t* b : {&player1PlayedCard, &player2PlayedCard, &player3PlayedCard, &player4PlayedCard}) r.Byte(*b);
    for (std::uint8_t* b : {&player1LastTrick, &player2LastTrick, &player3LastTrick, &player4LastTrick}) r.Byte(*b);
}

void AbstractData::ReadTail(RecordReader& r) {
    r.Byte(Team1Score);
    r.Byte(Team2Score);
    r.Int32(TotalScoreTeam1);
    r.Int32(TotalScoreTeam2);
}

// Stops at the first bad value. The game's own seat byte is not among the fields tested, so the
// derived record has to check it.
bool AbstractData::CheckDecoded() const {
    auto bad = [](const std::string& what, int value) {
        engine::Debug::LogError("Rejected game record: " + what + " " + std::to_string(value));
        return false;
    };
    // The log labels count seats from 0, so "player0 card" refers to player1Cards.
    const std::pair<const char*, const Cards*> lists[] = {{"pool card", &poolOfCards},
                                                          {"player0 card", &player1Cards},
                                                          {"player1 card", &player2Cards},
                                                          {"player2 card", &player3Cards},
                                                          {"player3 card", &player4Cards}};
    for (const auto& [what, list] : lists)
        for (std::uint8_t c : *list)
            if (!Card::IsCardValue(c)) return bad(what, c);
    const std::uint8_t slots[8] = {player1PlayedCard, player2PlayedCard, player3PlayedCard, player4PlayedCard,
                                   player1LastTrick,  player2LastTrick,  player3LastTrick,  player4LastTrick};
    // Indexes 0 to 3 are the cards in play, 4 to 7 the last trick. Here 255 is allowed as the
    // empty slot, while in the lists above it is refused.
    for (int i = 0; i < 8; ++i)
        if (slots[i] != 255 && !Card::IsCardValue(slots[i]))
            return bad(i < 4 ? "played card" : "last trick card", slots[i]);
    // 4 passes as "no seat", the value the turn has after ResetCommonFields.
    if (CurrentTurnPlayerId > 4) return bad("turn seat", CurrentTurnPlayerId);
    if (LastTrickWinner > 4) return bad("last trick winner", LastTrickWinner);
    // The getters cast these bytes straight to enums, so their range has to be tested here.
    if (CurrentGameState > kLastGameState) return bad("game state", CurrentGameState);
    if (CurrentSuit > kLastSuit) return bad("led suit", CurrentSuit);
    if (CurrentTrump > kLastSuit) return bad("trump", CurrentTrump);
    if (CurrentGameMode > kLastGameMode) return bad("game mode", CurrentGameMode);
    return true;
}

namespace {
// Raw numbers separated by blanks: the bytes 3 and 17 give "3 17", and an empty list gives empty
// text.
std::string Bytes(const AbstractData::Cards& cards) {
    std::string s;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (i) s += ' ';
        s += std::to_string(cards[i]);
    }
    return s;
}
}  // namespace

// The flag changes only the heading; all four hands are written out either way.
std::string AbstractData::DumpHead(bool server) const {
    std::string s = server ? "Backend server Logs" : "Backend client Logs";
    s += "\npoolOfCards=" + Bytes(poolOfCards);
    for (int p = 0; p < 4; ++p) s += "\nplayer" + std::to_string(p) + "Cards=" + Bytes(*PlayerCards(p));
    for (int p = 0; p < 4; ++p)
        s += "\nplayer" + std::to_string(p) + "PlayedCard=" + Card::GetDescription(PlayedCardOf(p));
    return s;
}

void AbstractData::ResetCommonFields() {
    for (Cards* hand : {&player1Cards, &player2Cards, &player3Cards, &player4Cards}) hand->clear();
    // PlayCard refuses every card until a seat has the turn, so one must be set before play
    // starts.
    CurrentTurnPlayerId = 4;
    CurrentSuit = CurrentTrump = static_cast<std::uint8_t>(Suits::NoSuits);
    CurrentGameMode = static_cast<std::uint8_t>(GameMode::Normal);
    player1PlayedCard = player2PlayedCard = player3PlayedCard = player4PlayedCard = 255;
    player1LastTrick = player2LastTrick = player3LastTrick = player4LastTrick = 255;
    Team1Score = Team2Score = 0;
}
