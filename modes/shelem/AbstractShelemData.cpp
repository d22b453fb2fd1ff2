/*
 * Keeps the bids, dealer and leader's discards of a Shelem round in one byte per seat. Placing and
 * passing act on the seat in CurrentTurnPlayerId, so that has to be set first. A pass overwrites
 * the seat's bid byte, and the leader is later worked out from those same bytes, which is why
 * RemoveCardsFromLeader depends on the bidding being over.
 */
#include "modes/shelem/AbstractShelemData.h"

#include <algorithm>

#include "core/cards/Card.h"
#include "core/constants/Log.h"
#include "core/util/Utils.h"
#include "platform/engine/Log.h"

std::uint8_t* AbstractShelemData::BidOf(int player) {
    switch (player) {
        case 0: return &player1Bid;
        case 1: return &player2Bid;
        case 2: return &player3Bid;
        case 3: return &player4Bid;
        default: return nullptr;
    }
}

void AbstractShelemData::PlaceBid(int bid) {
    // Checked before the cast to a byte, which would turn 260 into 4, a pass.
    if (bid < 0 || bid > 255) {
        engine::Debug::LogError("Invalid bid " + std::to_string(bid));
        return;
    }
    std::uint8_t* slot = BidOf(CurrentTurnPlayerId);
    // BidOf gives null for a turn id outside 0..3; then nothing is stored.
    if (!slot) {
        Log::Error("Invalid ID in PlaceBid " + std::to_string(CurrentTurnPlayerId));
        return;
    }
    *slot = static_cast<std::uint8_t>(bid);
}

int AbstractShelemData::GetNumberOfPasses() const {
    int n = 0;
    for (std::uint8_t b : {player1Bid, player2Bid, player3Bid, player4Bid})
        if (Utils::IsItPassBid(b)) ++n;
    return n;
}

int AbstractShelemData::GetBid() const { return GetBid(CurrentTurnPlayerId); }

int AbstractShelemData::GetBid(int player) const {
    switch (player) {
        case 0: return player1Bid;
        case 1: return player2Bid;
        case 2: return player3Bid;
        default: return player4Bid;
    }
}

void AbstractShelemData::PassPlayer() {
    std::uint8_t* slot = BidOf(CurrentTurnPlayerId);
    if (!slot) {
        Log::Error("cannot find ID in PlaceBid " + std::to_string(CurrentTurnPlayerId));
        return;
    }
    // A second pass must change nothing: 120 becomes 24, and dividing again would give 4, from
    // which the bid can no longer be recovered.
    if (Utils::IsItPassBid(*slot)) return;
    *slot = *slot == BidValues::NoBid ? static_cast<std::uint8_t>(18) : static_cast<std::uint8_t>(*slot / 5);
}

// Compares the raw bytes, so a seat without a bid counts as 95, above any pass, and if all four
// passed the result is itself a pass byte.
int AbstractShelemData::GetHighestBid() const {
    return std::max({player1Bid, player2Bid, player3Bid, player4Bid});
}

void AbstractShelemData::RemoveCardsFromLeader(const std::vector<std::uint8_t>& discards) {
    const int leader = GetLeaderId();
    // 4 means there is no single leader: no hand is changed, but the discards still become the
    // pool.
    if (leader != 4) {
        Cards& hand = *PlayerCards(leader);
        hand.erase(std::remove_if(hand.begin(), hand.end(),
                                  [&](std::uint8_t c) {
                                      return std::find(discards.begin(), discards.end(), c) != discards.end();
                                  }),
                   hand.end());
    }
    SetPoolOfCards(discards);
}

void AbstractShelemData::RotateDealer() {
    // The mask wraps seat 3 round to 0: 3 + 1 = 4, and 4 & 3 = 0. The new dealer also gets the
    // turn.
    CurrentDealer = static_cast<std::uint8_t>((CurrentDealer + 1) & 3);
    CurrentTurnPlayerId = CurrentDealer;
}

std::string AbstractShelemData::LogValues(bool server) const {
    std::string s = DumpHead(server);
    auto line = [&s](const std::string& l) { s += '\n' + l; };
    line("CurrentTurnPlayerId=" + std::to_string(CurrentTurnPlayerId));
    line("CurrentGameState=" + ToString(GetGameState()));
    line("CurrentSuit=" + ToString(GetCurrentSuit()));
    line("CurrentTrump=" + ToString(GetCurrentTrump()));
    line("CurrentGameMode=" + ToString(GetGameMode()));
    for (int p = 0; p < 4; ++p) line("player" + std::to_string(p) + "Bid=" + std::to_string(GetBid(p)));
    line("Team1Score=" + std::to_string(Team1Score));
    line("Team2Score=" + std::to_string(Team2Score));
    line("TotalScoreTeam1=" + std::to_string(TotalScoreTeam1));
    line("TotalScoreTeam2=" + std::to_string(TotalScoreTeam2));
    return s;
}
