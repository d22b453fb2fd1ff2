/*
 * Picks the card a Shelem bot plays, with one method for each place in the trick and
 * PlayLowestCard as the usual way out when no better rule applies. The choices rest on shared
 * state: the hand copy, the current trick, the cards already played, HokmCode and the hint suits.
 * ShouldPlayHokm decides whether a lead draws trumps, GiveMeSomethingFat offers point cards for
 * the later places, and SetSmartValueForBot adjusts card strengths as higher cards fall. A card
 * value of 255 means no card.
 */
#include "modes/shelem/ShelemRuleBasedPlayer.h"

#include <algorithm>
#include <array>
#include <bit>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/rules/Var.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"

namespace {

const char* Bool(bool b) { return b ? "True" : "False"; }

bool IsRealSuit(Suits s) { return s != Suits::NoSuits; }

}  // namespace

const AbstratGameConfiguration* ShelemRuleBasedPlayer::Config() {
    // The rule set's slot lives in the app's statics, which outlive this component: while this
    // component's own app is the current one, the slot found once stays the one Var gives.
    engine::App* current = engine::App::CurrentOrNull();
    // The cached pointer leads to the shared_ptr slot and not to the rule set, so a rule set put
    // into the slot later is still picked up.
    if (configSlot_ && current == configApp_) return configSlot_->get();
    auto& slot = Var::Config();
    if (gameObject() && current == &gameObject()->app()) {
        configApp_ = current;
        configSlot_ = &slot;
    }
    return slot.get();
}

void ShelemRuleBasedPlayer::ReadGameFacts() {
    const AbstratGameConfiguration* config = Config();
    discards_ = config ? config->NUMBER_OF_DISCARDS : 0;
    totalScore_ = config ? config->TOTAL_SCORE : 0;
    hasJoker_ = config && config->HasJoker;
}

int ShelemRuleBasedPlayer::Discards() {
    if (HasFacts()) return discards_;
    const AbstratGameConfiguration* config = Config();
    return config ? config->NUMBER_OF_DISCARDS : 0;
}

int ShelemRuleBasedPlayer::TotalScore() {
    if (HasFacts()) return totalScore_;
    const AbstratGameConfiguration* config = Config();
    return config ? config->TOTAL_SCORE : 0;
}

int ShelemRuleBasedPlayer::ValueOf(std::uint8_t card) { return TrickValue(card); }

bool ShelemRuleBasedPlayer::HoldsSuit(Suits suit) { return SeatHoldsSuit(my_id, suit); }

std::uint8_t ShelemRuleBasedPlayer::TopOf(Suits suit) const {
    const Cards& hand = Hand();
    for (auto it = hand.rbegin(); it != hand.rend(); ++it)
        if (SuitOf(*it) == suit) return *it;
    return 255;
}

// ---------------------------------------------------------------------------------------------
// Round facts

bool ShelemRuleBasedPlayer::IsThereJoker() {
    if (HasFacts()) return hasJoker_;
    const AbstratGameConfiguration* config = Config();
    return config && config->HasJoker;
}

bool ShelemRuleBasedPlayer::IsItFirstPlay() {
    // The discards enter the pool before play, so its size equals the discard count until a card
    // is played. With 4 discards, a pool of 4 is the first play and a pool of 5 is not.
    return static_cast<int>(DM().DrawPoolOfCards(true).size()) == Discards();
}

void ShelemRuleBasedPlayer::GetAllPlayedCards() {
    const Cards& pool = DM().DrawPoolOfCards(true);
    const int n = static_cast<int>(pool.size());
    const int d = std::min(Discards(), n);
    // The contract holder knows its own discards.
    // Refilled in place: this runs for every decision and every card seen.
    // The list goes to a spare and back as the deciding seat changes, keeping its storage.
    if (AmItheLeader()) {
        if (!WidowCards) WidowCards.emplace(std::move(widowSpare_));
        Refill(*WidowCards, pool.data(), static_cast<std::size_t>(d));
    } else if (WidowCards) {
        widowSpare_ = std::move(*WidowCards);
        WidowCards.reset();
    }
    // Clearing the two low bits rounds down to a multiple of four, so the cards of the running
    // trick stay out. With 4 discards and a pool of 14, n - d is 10 and 8 cards count as played.
    const int completed = static_cast<int>(static_cast<unsigned>(n - d) & ~3u);  // whole tricks; n - d >= 0
    if (!AllPlayedCards) AllPlayedCards.emplace();
    Refill(*AllPlayedCards, pool.data() + d, static_cast<std::size_t>(completed));
}

// ---------------------------------------------------------------------------------------------
// Trump lead

bool ShelemRuleBasedPlayer::ShouldPlayHokm() {
    if (AmIRightSideOfLeader() || AmILeftSideOfLeader()) return false;
    const Suits T = Trump();
    auto trumps = [this, T](const Cards& list) {
        return static_cast<int>(std::count_if(list.begin(), list.end(), [this, T](std::uint8_t c) { return SuitOf(c) == T; }));
    };
    // While the facts hold, a joker's suit is the trump.
    const int t = static_cast<int>(T);
    // A card's number is its rank times 4 plus its suit, so shifting the spade mask by t moves it
    // to the trump suit. With t outside 0 to 3 only the jokers remain.
    const std::uint64_t trumpCards = (t >= 0 && t < 4 ? kSpadeCards << t : 0) | kJokerCards;
    int i = 0, c = 0;
    if (!HasFacts() || !MaskCounts(trumpCards, i, c)) {
        i = trumps(Hand());
        c = AllPlayedCards ? trumps(*AllPlayedCards) : 0;
    }
    if (i == 0) return false;

    HokmCode = 0;
    // The digits stand for this seat, the next one, the partner and the previous one, with 1 where
    // PlayerHasThisSuit answers yes for trumps. 1101 therefore means that the partner alone has
    // none.
    for (int k = 0; k < 4; ++k) HokmCode = HokmCode * 10 + (PlayerHasThisSuit((my_id + k) % 4, T) ? 1 : 0);
    // Trumps not yet accounted for: with 5 in hand, 4 played and no jokers, 13 - 4 - 5 leaves 4.
    const int n = (WithJoker ? 15 : 13) - c - i;
    Log([&] { return "RemainingHokms:" + std::to_string(n) + " HokmCode:" + std::to_string(HokmCode); });

    if (AmItheLeader() && i < n) return HokmCode == 1111;
    // Besides this seat one opponent alone has trumps, so drawing them needs a clear surplus:
    // against 2 trumps out, 4 in hand pass (3 > 2) and 3 do not.
    if (HokmCode == 1001 || HokmCode == 1100) return n > 0 && i - 1 > n;
    if (HokmCode == 1101) return n > 0;
    auto it = PlayHokmCode.find(HokmCode);
    return it != PlayHokmCode.end() && it->second;
}

// ---------------------------------------------------------------------------------------------
// Lead

std::uint8_t ShelemRuleBasedPlayer::PlayerTurn0(bool first_play) {
    const Suits T = Trump();
    // This call must come before the loop, because it also sets the HokmCode that the loop tests.
    const bool playHokm = ShouldPlayHokm();
    const bool leadTrump = (first_play || playHokm) && HoldsSuit(T);
    const Suits target = leadTrump ? T : LedSuit();

    const Cards& hand = Hand();
    for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
        const std::uint8_t c = *it;
        const Suits suit = SuitOf(c);
        if (first_play && Card::IsJoker(c)) continue;
        if (!first_play && !playHokm && suit == T) continue;
        if (IsRealSuit(target) && suit != target) continue;
        const bool fat = IsFat(c);
        // The walk goes from high to low. On the first play a card that carries no points is
        // enough; later leads need the best card of a suit or the single-opponent case below.
        if (IsItBestInSuit(c) || (first_play && !fat)) return c;
        if (leadTrump && !fat && (HokmCode == 1001 || HokmCode == 1100)) return c;
    }

    if (target == T) {
        const std::uint8_t x = PlayLowestCard(target, true);
        if (first_play || x == 255 || !IsFat(x)) return x;
        return PlayLowestCard(Suits::NoSuits, false);
    }
    // With no strong card to lead, a defender plays low in the suit GetPlayerSooti gives for the
    // contract holder, while the contract team plays low in the suit its partner hinted.
    if (NonLeaderTeam()) return PlayLowestCard(GetPlayerSooti(LeaderId), false);
    return PlayLowestCard(HintSuits[MyTeammateID()], true);
}

// ---------------------------------------------------------------------------------------------
// Second place

std::uint8_t ShelemRuleBasedPlayer::PlayerTurn1() {
    const Suits L = LedSuit();
    const std::uint8_t F = CurrentTrick.empty() ? 255 : CurrentTrick[0];
    Suits S = Suits::NoSuits;
    const Cards& hand = Hand();

    if (HoldsSuit(L)) {
        std::uint8_t top = 255;
        int k = 0;
        for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
            if (SuitOf(*it) != L) continue;
            if (top == 255) top = *it;
            ++k;
        }
        for (auto it = hand.rbegin(); it != hand.rend(); ++it)
            if (SuitOf(*it) == L && IsItBestInSuit(*it)) return *it;
        // A top card that is not the best goes out here only if it beats the first card and the
        // holding is short. With two cards of the suit, a top value of 11 over a 9 is played; with
        // three, this rule passes it over.
        if (top != 255 && GetCardPureValue(F) < GetCardPureValue(top)) {
            const int p = GetCardPureValue(top);
            if ((k <= 2 && p == 20) || (k <= 2 && p == 12) || (k <= 2 && p == 11) || (k <= 3 && p == 10)) return top;
        }
        S = L;
    } else {
        const int v = ValueOf(GetBestCardSoFar(L));
        for (std::uint8_t c : hand)
            if (ValueOf(c) > v) return c;
        S = Suits::NoSuits;
    }

    if (AmIRightSideOfLeader()) {
        Log("Possibly make fat");
        const std::uint8_t x = GiveMeSomethingFat(S, false, false);
        if (x != 255 && ShouldIMakeItFat(F)) {
            Log([&] { return "Allright fat it up with " + Card::GetDescription(x); });
            return x;
        }
    }
    return PlayLowestCard(L, false);
}

bool ShelemRuleBasedPlayer::ShouldIMakeItFat(std::uint8_t card) {
    if (!Card::IsCardValue(card)) return false;
    // The partner plays last, so points are added only while it may still win the trick: it must
    // not be known to lack the suit, and the lead must be neither the best card nor worth 8 or
    // more. A lead of 7 passes, one of 8 fails.
    if (PlayerDoesntHaveThisSuit(MyTeammateID(), SuitOf(card)) || IsItBestInSuit(card)) return false;
    return GetCardPureValue(card) < 8;
}

// ---------------------------------------------------------------------------------------------
// Third place

std::uint8_t ShelemRuleBasedPlayer::PlayerTurn2() {
    const Suits L = LedSuit();
    const Suits T = Trump();
    const std::uint8_t P = GetTeammateCard();
    const std::uint8_t O = CurrentTrick.size() > 1 ? CurrentTrick[1] : 255;
    const bool partnerBest = IsItBestInSuit(P);
    Log([&] { return std::string("IsTeammateCardTheBest ") + Bool(partnerBest); });
    const bool holdsL = HoldsSuit(L);
    const int vP = ValueOf(P);
    const int vO = ValueOf(O);
    const Cards& hand = Hand();

    if (vP >= vO && partnerBest) {
        const int next = (my_id + 1) % 4;
        const int before = (my_id + 3) % 4;
        if (CurrentMode == GameMode::Naras && holdsL && PlayerDoesntHaveThisSuit(next, L) &&
            PlayerDoesntHaveThisSuit(before, L))
            return TopOf(L);
        // The partner's PlayerTurn0 falls back on this seat's HintSuits entry, so a seat without
        // one tries its hint card before it throws points.
        if (!holdsL && HintSuits[my_id] == Suits::NoSuits && AmITeamateOfLeader()) {
            const std::uint8_t x = GetMyHintCard();
            if (x != 255) return x;
        }
        // Points are held back when the last player may hold trumps and the contract holder is
        // known to lack the led suit, because a trump could still take the trick.
        if (!(PlayerHasThisSuit(next, T) && PlayerDoesntHaveThisSuit(LeaderId, L))) {
            const std::uint8_t x = GiveMeSomethingFat(holdsL ? L : Suits::NoSuits, false, false);
            if (x != 255) return x;
        }
    } else if (holdsL) {
        for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
            const std::uint8_t c = *it;
            if (SuitOf(c) != L) continue;
            if (!IsItBestInSuit(c)) {
                Log([&] { return Card::GetDescription(c); });
                const Ranks r = Card::GetRank(c);
                // A Ten or Five that is not the best of its suit could be beaten by the last
                // player and hand over its points.
                if (r == Ranks::Ten || r == Ranks::Five) continue;
            }
            const int v = ValueOf(c);
            // The card must beat the opponent and improve on the partner by at least 2. If the
            // opponent's card is 6 and the partner's 9, a 10 is refused and an 11 is played.
            if (v > vO && v - vP >= 2) return c;
        }
    } else {
        for (std::uint8_t c : hand) {
            const int v = ValueOf(c);
            if (v > vO && v > vP) return c;
        }
    }
    return PlayLowestCard(L, false);
}

// ---------------------------------------------------------------------------------------------
// Last place

std::uint8_t ShelemRuleBasedPlayer::PlayerTurn3() {
    const Suits L = LedSuit();
    const std::uint8_t B = GetBestCardSoFar(L);
    const std::uint8_t P = CurrentTrick.size() > 1 ? CurrentTrick[1] : 255;
    const bool holdsL = HoldsSuit(L);

    const std::uint8_t x = GiveMeSomethingFat(holdsL ? L : Suits::NoSuits, false, false);
    // No seat plays after this one, so when the partner's card is winning, points can be added
    // without the trick changing hands.
    if (B == P) return x != 255 ? x : PlayLowestCard(L, false);
    const int vB = ValueOf(B);
    if (x != 255 && ValueOf(x) > vB) return x;
    if (IsRealSuit(L)) {
        // GiveMeSomethingFat may have held back the Ace, or offered a Ten that does not win, so a
        // defender tries the Ace of the led suit on its own.
        const std::uint8_t A = Card::GetValue(Ranks::Ace, L);
        if (vB < ValueOf(A) && Holds(A) && NonLeaderTeam()) return A;
    }
    for (std::uint8_t c : Hand())
        if ((!holdsL || SuitOf(c) == L) && ValueOf(c) > vB) return c;
    return PlayLowestCard(L, false);
}

// ---------------------------------------------------------------------------------------------
// Point cards

std::uint8_t ShelemRuleBasedPlayer::GiveMeSomethingFat(Suits suit, bool IncludeAce, bool IncludeHokm) {
    const std::uint8_t ten = SeatCard(my_id, suit, Ranks::Ten, IncludeHokm);
    const std::uint8_t ace = SeatCard(my_id, suit, Ranks::Ace, IncludeHokm);
    const std::uint8_t five = SeatCard(my_id, suit, Ranks::Five, IncludeHokm);
    // Only an Ace (or the debug line) asks how far the contract is.
    const int need = ace != 255 || DebugMode ? HowMuchScoreToSuccess(my_id) : 0;
    const bool inRange = NonLeaderTeam() && need >= 6 && need <= 29;
    const bool partnerShort = AmITeamateOfLeader() && Hand().size() < 5;
    const bool aceAllowed = partnerShort || IncludeAce || inRange;
    Log([&] {
        return "Ace fat -> " + Card::GetDescription(ace) + " " + std::to_string(need) + " " + Bool(inRange) + ":" +
               Bool(partnerShort);
    });

    switch (CurrentMode) {
        case GameMode::Naras:
            if (ace != 255) return ace;
            return ten != 255 ? ten : five;
        case GameMode::Normal: {
            if (ten != 255) return ten;
            if (ace != 255 && aceAllowed) return ace;
            // An Ace refused above can still go here if the contract holder lacks its suit; the
            // default branch has no such step.
            const std::uint8_t useless = GetUselessAce(suit);
            return useless != 255 ? useless : five;
        }
        default:
            if (ten != 255) return ten;
            if (ace != 255 && aceAllowed) return ace;
            return five;
    }
}

int ShelemRuleBasedPlayer::HowMuchScoreToSuccess(int seat) {
    // The defenders break the contract with the total minus the bid plus 5. With a total of 165, a
    // bid of 120 and 30 points taken, 20 are still needed, which lies in the range where
    // GiveMeSomethingFat lets an Ace go.
    return TotalScore() - DM().GetScore(seat, true) - DM().GetHighestBid(true) + 5;
}

std::uint8_t ShelemRuleBasedPlayer::GetUselessAce(Suits suit) {
    if (AmItheLeader()) return 255;
    constexpr std::uint64_t kAces = std::uint64_t{0xF} << (static_cast<int>(Ranks::Ace) * 4);
    if (KnownNotHeld(kAces)) return 255;
    const Suits T = Trump();
    auto useless = [&](std::uint8_t c) {
        const Suits s = SuitOf(c);
        if (s == T || !PlayerDoesntHaveThisSuit(LeaderId, s)) return false;
        if (IsRealSuit(suit) && s != suit) return false;
        Log([&] { return "Got useless ace " + Card::GetDescription(c); });
        return true;
    };
    // No Ace or one in a copy of cards only: it alone is asked about.
    std::uint64_t held = 0;
    bool cardsOnly = false;
    if (HeldMask(held, cardsOnly) && cardsOnly) {
        const std::uint64_t aces = held & kAces;
        if (aces == 0) return 255;
        // A single set bit means one Ace, which is judged without walking the hand. With several
        // Aces the loop below decides by hand order.
        if ((aces & (aces - 1)) == 0) {
            const auto ace = static_cast<std::uint8_t>(std::countr_zero(aces));
            return useless(ace) ? ace : 255;
        }
    }
    for (std::uint8_t c : Hand()) {
        if (Card::IsJoker(c) || Card::GetRank(c) != Ranks::Ace) continue;
        if (useless(c)) return c;
    }
    return 255;
}

// ---------------------------------------------------------------------------------------------
// Smart values

void ShelemRuleBasedPlayer::SetSmartValueForBot() {
    const GameMode mode = RecordMode();
    Ranks base = Ranks::Ten;
    std::array<Ranks, 3> chain{Ranks::Jack, Ranks::Queen, Ranks::King};
    const RankValues* table = &NormalValues;
    if (mode == GameMode::Naras || mode == GameMode::AceNaras) {
        base = Ranks::Five;
        chain = {Ranks::Four, Ranks::Three, Ranks::Two};
        table = mode == GameMode::Naras ? &NaresValues : &AceNaresValues;
    }

    std::uint64_t held = 0;
    bool cardsOnly = false;
    const bool masked = HeldMask(held, cardsOnly);
    const int baseRank = static_cast<int>(base);
    // The base card climbs over each seen honour; the honour takes its previous value.
    auto climb = [&](int s) {
        // In a Normal game with the Jack and Queen seen but not the King, the Jack takes the Ten's
        // value, the Queen the Jack's, and the Ten ends on the Queen's. The first unseen honour
        // stops the climb, so a seen King changes nothing while the Jack is out.
        int value = ValueIn(*table, base);
        for (Ranks r : chain) {
            const auto honour = static_cast<std::uint8_t>(static_cast<int>(r) * 4 + s);
            if (!HaveISeenThisCard(honour)) break;
            SmartValue[honour] = value;
            value = ValueIn(*table, r);
        }
        SmartValue[static_cast<std::uint8_t>(baseRank * 4 + s)] = value;
    };
    if (masked) {
        for (unsigned suits = static_cast<unsigned>(held >> (baseRank * 4)) & 0xFu; suits != 0; suits &= suits - 1)
            climb(std::countr_zero(suits));
    } else {
        for (int s : Constants::ALL_SUITS)
            if (Holds(Card::GetValue(base, static_cast<Suits>(s)))) climb(s);
    }

    if (mode != GameMode::Normal) return;
    // Only plain cards of a suit the leader is known to lack are revalued (jokers are point cards).
    const unsigned lacks = HasPlayerThisSuit.LackedSuits(LeaderId);
    if ((lacks & 0xFu) == 0) return;
    // Starting from the table value and not from the current SmartValue keeps repeated calls from
    // lowering a card by another 50 each time.
    auto revalue = [this](std::uint8_t c) { SmartValue[c] = ValueIn(NormalValues, Card::GetRank(c)) - 50; };
    if (masked && cardsOnly) {
        // The lacked suits' bits repeated at every rank: the plain cards of those suits.
        const std::uint64_t suits = kSpadeCards * (lacks & 0xFu);
        for (std::uint64_t bits = held & suits & ~FatCards(); bits != 0; bits &= bits - 1)
            revalue(static_cast<std::uint8_t>(std::countr_zero(bits)));
        return;
    }
    for (std::uint8_t c : Hand()) {
        if (IsFat(c) || !PlayerDoesntHaveThisSuit(LeaderId, SuitOf(c))) continue;
        revalue(c);
    }
}
