/*
 * Chooses the bot's card from its place in the trick: PlayerTurn0 leads, and PlayerTurn1 to
 * PlayerTurn3 follow in second, third and last place. CardHasBeenPlayed watches the table and
 * notes in HintSuits which suit a seat seems to want; the lead and the third place read those
 * notes. The hand scans depend on card order: a scan from the back takes the first card of a suit
 * as its highest, a scan from the front settles for the first card that wins. The value 255 stands
 * for no card.
 */
#include "modes/hokm/HokmRuleBasedPlayer.h"

#include <algorithm>

#include "core/cards/Card.h"
#include "platform/engine/Log.h"

namespace {

}  // namespace

// The value is checked first, so SuitOf is not asked about the 255 that marks an empty place.
bool HokmRuleBasedPlayer::OfSuit(std::uint8_t card, Suits suit) const {
    return Card::IsCardValue(card) && SuitOf(card) == suit;
}

int HokmRuleBasedPlayer::ValueOf(std::uint8_t card) { return TrickValue(card); }

bool HokmRuleBasedPlayer::HoldsSuit(Suits suit) { return SeatHoldsSuit(my_id, suit); }

// ---------------------------------------------------------------------------------------------
// Observation

void HokmRuleBasedPlayer::CardHasBeenPlayed(std::uint8_t card) {
    // A named local, so the scope lasts until the method returns.
    const FactsScope scope(*this);
    const auto facts = ObservePlayedCard(card);
    if (!facts) return;
    const int seat = facts->seat;
    const Suits suit = facts->suit, T = facts->trump;

    // Leading a suit one can't win but still holds asks the partner for it; the latest such lead
    // counts.
    if (suit == T) return;
    // The lead has place 0: a data manager turn of 1 gives 0 here.
    turn = DM().GetTurn(true) - 1;
    Log([&] { return Card::GetDescription(card) + " has been played in turn " + std::to_string(turn); });
    // PlayerTurn0 reads the partner's entry to choose a suit; PlayerTurn2 gives a hint of its own
    // only while the bot's entry is NoSuits.
    if (turn == 0 && !IsItBestInSuit(card) && DM().HasSuit(seat, suit)) HintSuits[seat] = suit;
}

void HokmRuleBasedPlayer::GetAllPlayedCards() {
    const Cards& pool = DM().DrawPoolOfCards(true);
    // Integer division drops the unfinished trick: 10 cards in the pool give 8.
    const std::size_t completed = pool.size() / 4 * 4;
    if (!AllPlayedCards) AllPlayedCards.emplace();  // refilled in place, it runs for every card
    Refill(*AllPlayedCards, pool.data(), completed);
}

// For a trump card the two conditions contradict each other, so the result is false and
// PlayerTurn0 does not lead a trump on this ground.
bool HokmRuleBasedPlayer::MyPartnerTavorn(Suits trump, std::uint8_t card) const {
    if (!Card::IsCardValue(card)) return false;
    const int partner = MyTeammateID();
    return PlayerDoesntHaveThisSuit(partner, SuitOf(card)) && !PlayerDoesntHaveThisSuit(partner, trump);
}

// ---------------------------------------------------------------------------------------------
// Trump lead

bool HokmRuleBasedPlayer::ShouldPlayHokm() {
    const Suits T = Trump();
    auto trumps = [this, T](const Cards& list) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [this, T](std::uint8_t c) { return OfSuit(c, T); }));
    };
    // While the facts hold, a joker's suit is the trump; the masks count when they tell it.
    const int t = static_cast<int>(T);
    // Neighbouring bits belong to successive suits, so shifting the spade mask by t gives the mask
    // of suit t. The range test keeps a negative t out of the shift.
    const std::uint64_t trumpCards = (t >= 0 && t < 4 ? kSpadeCards << t : 0) | kJokerCards;
    std::uint64_t held = 0;
    bool cardsOnly = false;
    int n = 0, c = 0;
    // If one step of the chain fails, both counts are taken again card by card, so a half-filled n
    // or c is not used.
    if (!HasFacts() || !HeldMask(held, cardsOnly) || !MaskCounts(trumpCards, n, c)) {
        n = trumps(Hand());
        c = AllPlayedCards ? trumps(*AllPlayedCards) : 0;
    }
    if (n == 0) return false;

    // One decimal digit per seat, the bot first and then in seat order; the partner is the third
    // digit. 1 means the seat may still hold trumps.
    HokmCode = 0;
    for (int k = 0; k < 4; ++k) HokmCode = HokmCode * 10 + (PlayerHasThisSuit((my_id + k) % 4, T) ? 1 : 0);
    const int r = 13 - n - c;
    Log([&] {
        return "MyCount:" + std::to_string(n) + " RemainingHokms:" + std::to_string(r) + " code:" + std::to_string(HokmCode);
    });

    // Holding every trump still out: draw them only when the hand is won with them.
    if (r <= 0) return DM().GetScore(my_id, true) + n > 6;
    // Just the bot and its partner have trumps, so a trump lead would only draw the partner's.
    if (HokmCode == 1010) return false;
    if (n > r) return true;
    int m = 0;
    // m is n - 1 times the number of other seats marked as holding trumps, and code 0 counts like
    // 1111.
    switch (HokmCode) {
        case 0:
        case 1111: m = 3 * n - 3; break;
        case 1001:
        case 1100: m = n - 1; break;
        case 1011:
        case 1101:
        case 1110: m = 2 * n - 2; break;
        default: return false;
    }
    // With n = 4 and r = 6, code 1111 gives m = 9 and trumps are led; code 1011 gives 6, which is
    // not enough.
    return m > r;
}

// ---------------------------------------------------------------------------------------------
// Lead

std::uint8_t HokmRuleBasedPlayer::PlayerTurn0(bool /*first_play*/) {
    const Suits T = Trump();
    const Cards& hand = Hand();
    for (auto it = hand.rbegin(); it != hand.rend(); ++it)
        if (MyPartnerTavorn(T, *it)) return *it;

    // target stays NoSuits unless trumps are to be led. The loop then passes over trumps; with
    // target set to T it looks at nothing else.
    bool wantTrump = false;
    Suits target = Suits::NoSuits;
    if (HoldsSuit(T)) {
        wantTrump = ShouldPlayHokm();
        if (wantTrump) target = T;
    }
    for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
        const std::uint8_t c = *it;
        const Suits suit = SuitOf(c);
        if (target != Suits::NoSuits && suit != target) continue;
        if (suit == T && !wantTrump) continue;
        if (IsItBestInSuit(c)) return c;
    }
    if (target == T) return PlayLowestCard(T, true);
    return PlayLowestCard(HintSuits[MyTeammateID()], true);
}

// ---------------------------------------------------------------------------------------------
// Second place

std::uint8_t HokmRuleBasedPlayer::PlayerTurn1() {
    const Suits L = LedSuit();
    const std::uint8_t F = CurrentTrick.empty() ? 255 : CurrentTrick[0];
    const Cards& hand = Hand();

    if (HoldsSuit(L)) {
        // k counts the top card too, so k = 2 means one guard.
        std::uint8_t top = 255;
        int k = 0;
        for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
            if (!OfSuit(*it, L)) continue;
            if (top == 255) top = *it;
            ++k;
        }
        for (auto it = hand.rbegin(); it != hand.rend(); ++it)
            if (OfSuit(*it, L) && IsItBestInSuit(*it)) return *it;
        // A high card with few guards is played before it can be caught.
        if (top != 255 && GetCardPureValue(F) < GetCardPureValue(top)) {
            // With two cards of the suit, a top value of 11 over a led 5 is played; with three it
            // is kept and the lowest goes.
            const int p = GetCardPureValue(top);
            if ((k <= 2 && p == 12) || (k <= 2 && p == 11) || (k <= 3 && p == 10)) return top;
        }
    } else {
        const int v = ValueOf(GetBestCardSoFar(L));
        for (std::uint8_t c : hand)
            if (ValueOf(c) > v) return c;
    }
    return PlayLowestCard(L, false);
}

// ---------------------------------------------------------------------------------------------
// Third place

std::uint8_t HokmRuleBasedPlayer::PlayerTurn2() {
    const Suits L = LedSuit();
    const std::uint8_t P = GetTeammateCard();
    const std::uint8_t O = CurrentTrick.size() > 1 ? CurrentTrick[1] : 255;
    const bool partnerBest = IsItBestInSuit(P);
    Log([&] { return std::string("IsTeammateCardTheBest ") + (partnerBest ? "True" : "False"); });
    const bool holdsL = HoldsSuit(L);
    const int vP = ValueOf(P);
    const int vO = ValueOf(O);
    const Cards& hand = Hand();

    if (vP < vO || !partnerBest) {
        if (holdsL) {
            for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
                const int v = ValueOf(*it);
                // The gap of 2 avoids spending a card just above the partner's: with vP = 8 and vO
                // = 5, a 9 is held back and a 10 is played.
                if (OfSuit(*it, L) && v > vO && v - vP >= 2) return *it;
            }
        } else {
            for (std::uint8_t c : hand) {
                const int v = ValueOf(c);
                if (v > vO && v > vP) return c;
            }
        }
    } else if (!holdsL && HintSuits[my_id] == Suits::NoSuits && AmITeamateOfLeader()) {
        // The partner wins with a sure card: show the hakem a suit to lead back.
        const std::uint8_t x = GetMyHintCard();
        if (x != 255) return x;
    }
    return PlayLowestCard(L, false);
}

// ---------------------------------------------------------------------------------------------
// Last place

std::uint8_t HokmRuleBasedPlayer::PlayerTurn3() {
    const Suits L = LedSuit();
    const std::uint8_t B = GetBestCardSoFar(L);
    const std::uint8_t P = GetTeammateCard();
    // Nobody plays after this seat, so the first winning card is enough, and none is spent when
    // the partner already has the trick.
    if (B != P) {
        const bool holdsL = HoldsSuit(L);
        const int vB = ValueOf(B);
        for (std::uint8_t c : Hand()) {
            if (holdsL && !OfSuit(c, L)) continue;
            if (ValueOf(c) > vB) return c;
        }
    }
    return PlayLowestCard(L, false);
}
