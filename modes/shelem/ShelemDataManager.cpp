/*
 * Routes calls on bids, passes, contract holder and dealer to one of two Shelem records and
 * answers two rule questions about the hands. Calls that change a record, and both rule checks,
 * work on the server record, while the getters let the caller choose. initialize has to run first,
 * because it creates the records that the other methods read.
 */
#include "modes/shelem/ShelemDataManager.h"

#include <algorithm>
#include <string>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Log.h"
#include "core/data/ShortLists.h"
#include "platform/engine/Log.h"

void ShelemDataManager::initialize(int TotalNumberOfCards, bool solo_play) {
    TOTAL_NUMBER_OF_CARDS = TotalNumberOfCards;
    ShelemData = std::make_shared<Shelem::ProtectedData>();
    // In solo play both pointers name one record, so a change made through the server side shows
    // at once in client reads. Otherwise the client gets a separate blank record.
    ShelemDataClient = solo_play ? ShelemData : std::make_shared<Shelem::ProtectedData>();
    Data = ShelemData;
    ClientData = ShelemDataClient;
}

void ShelemDataManager::PassPlayer() { ShelemData->PassPlayer(); }

void ShelemDataManager::PlaceBid(int bid) { ShelemData->PlaceBid(bid); }

int ShelemDataManager::GetBid(int player, bool server) {
    const Shelem::ProtectedData& rec = ShelemRecord(server);
    // A player outside 0 to 3 means no seat in particular, so the answer comes from the record's
    // GetBid without a seat.
    return player >= 0 && player <= 3 ? rec.GetBid(player) : rec.GetBid();
}

int ShelemDataManager::GetNumberOfPasses(bool server) { return ShelemRecord(server).GetNumberOfPasses(); }

int ShelemDataManager::GetHighestBid(bool server) { return ShelemRecord(server).GetHighestBid(); }

int ShelemDataManager::GetCurrentLeader(bool server) { return ShelemRecord(server).GetLeaderId(); }

void ShelemDataManager::RemoveCardsFromLeader(const Cards& cards) { ShelemData->RemoveCardsFromLeader(cards); }

int ShelemDataManager::GetCurrentDealer(bool server) { return ShelemRecord(server).GetCurrentDealer(); }

void ShelemDataManager::RotateDealer() { ShelemData->RotateDealer(); }

void ShelemDataManager::ShowBackendLog([[maybe_unused]] bool server) {
#ifndef NDEBUG
    engine::Debug::Log(ShelemRecord(server).LogValues(server));
#endif
}

namespace {

// Kept out of the rule check, which runs for every card a table or bot considers: each refusal
// logs and gives false, so the check itself needs no frame for the log lines.
[[gnu::cold, gnu::noinline]] bool RefuseNotHeld(int seat, std::uint8_t card, const std::vector<std::uint8_t>& hand) {
    Log::Warning("Player" + std::to_string(seat) + " doesn't have this card " + Card::GetDescription(card));
    for (std::uint8_t c : hand) Log::Info(Card::GetDescription(c));
    return false;
}

[[gnu::cold, gnu::noinline]] bool Refuse(const char* why) {
    Log::Warning(why);
    return false;
}

[[gnu::cold, gnu::noinline]] bool RefuseSuit(Suits led, Suits suit) {
    Log::Warning("Played an invalid suit " + ToString(led) + " " + ToString(suit));
    return false;
}

}  // namespace

bool ShelemDataManager::CanPlayThisCard(std::uint8_t selectedCard) {
    if (selectedCard == 255) return false;
    const Shelem::ProtectedData& rec = *ShelemData;
    const int seat = rec.GetCurrentTurnPlayerId();
    const Cards* hand = rec.PlayerCards(seat);
    if (!hand) return false;
    if (!short_lists::Contains(*hand, selectedCard)) [[unlikely]]
        return RefuseNotHeld(seat, selectedCard, *hand);
    const Suits trump = GetCurrentTrump(true);
    const Suits suit = SuitWithTrump(selectedCard, trump);
    // The first lead of the round (IsItFirstCard, on the hand at hand).
    if (rec.GetGameMode() == GameMode::Normal && hand->size() == static_cast<std::size_t>(Constants::SHELEM_INITIAL_CARDS) &&
        seat == rec.GetLeaderId()) {
        // The joker is tested before the suit, so it is refused here whatever suit SuitWithTrump
        // gives it.
        if (Card::IsJoker(selectedCard)) return Refuse("Can't play joker in first trick");
        return suit == trump || Refuse("Should play trump card in first trick");
    }
    // With no suit led yet, a held card that got past the first-lead rule is legal. A follower may
    // leave the led suit only when the scan below finds no card that counts as that suit under the
    // current trump.
    const Suits led = rec.GetCurrentSuit();
    if (led == Suits::NoSuits || suit == led) return true;
    // HasSuit on the hand at hand.
    for (std::uint8_t c : *hand)
        if (SuitWithTrump(c, trump) == led) return RefuseSuit(led, suit);
    return true;
}

bool ShelemDataManager::CheckIfTheWinnerGetsTheRest() {
    const int seat = ShelemData->GetCurrentTurnPlayerId();
    const Cards* hand = ShelemData->PlayerCards(seat);
    if (!hand) return false;
    const std::size_t n = hand->size();
    // An empty hand has nothing left to give.
    if (n == 0 || n == 1 || n == static_cast<std::size_t>(Constants::SHELEM_INITIAL_CARDS)) return false;
    for (int p = 0; p < 4; ++p)
        if (ShelemData->PlayedCardOf(p) != 255) return false;
    const Suits trump = GetCurrentTrump(true);
    // Each card of the turn seat is tried as a lead against the cards of the other three hands,
    // the partner's included, and one higher value is enough to refuse. Equal values do not
    // refuse. With three cards in each hand that is at most 27 comparisons.
    for (std::uint8_t x : *hand) {
        const Suits led = SuitWithTrump(x, trump);
        const int mine = GetCardValue(x, led);
        for (int other = 0; other < 4; ++other) {
            if (other == seat) continue;
            for (std::uint8_t y : *ShelemData->PlayerCards(other))
                if (mine < GetCardValue(y, led)) return false;
        }
    }
    return true;
}
