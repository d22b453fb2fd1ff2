/*
 * Chooses a card for the seat to move and keeps what a round reveals about the others.
 * RequestDecision reads the record into facts, prepares a sorted copy of the hand, lets the
 * handler for the turn choose, and passes the choice through EnsurePlayable before raising the
 * callback. CardHasBeenPlayed feeds the round memory: it takes cards out of the seats' copies and
 * notes held suits and hints, until ResetRoundData clears them. Facts and card masks are
 * short-lived caches, so they are dropped whenever the lists under them change. The byte 255
 * stands for no card throughout.
 */
#include "core/bot/AbstractRuleBasedPlayer.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/util/Utils.h"
#include "platform/engine/Log.h"

namespace {

bool IsSeat(int seat) { return seat >= 0 && seat < 4; }

// The reports of the decision and observation paths, kept out of their way.
[[gnu::cold, gnu::noinline]] void NoCardToPlay(int seat) {
    engine::Debug::LogError("Rule based player has no card to play for seat " + std::to_string(seat));
}
[[gnu::cold, gnu::noinline]] void NoSeatToPlay(int seat) {
    engine::Debug::LogError("Rule based player asked to play for no seat " + std::to_string(seat));
}
[[gnu::cold, gnu::noinline]] void IgnoredCard(std::uint8_t card, int seat) {
    engine::Debug::LogWarning("Rule based player ignores " + Card::GetDescription(card) + " played by no seat " +
                              std::to_string(seat));
}

}  // namespace

AbstractRuleBasedPlayer::AbstractRuleBasedPlayer() {
    auto table = [](std::initializer_list<std::pair<Ranks, int>> entries) {
        RankValues t;
        // Ranks that a table doesn't list stay at kNoValue, which lets PureValueFromRecord tell a
        // missing joker from a low card.
        t.fill(kNoValue);
        for (auto [rank, value] : entries) t[static_cast<int>(rank)] = value;
        return t;
    };
    // These values rank cards by worth, not by who wins the trick: Five has 8, between Nine and
    // Ten, though it stands below Six in highFirst.
    NormalValues = table({{Ranks::Two, 1},   {Ranks::Three, 2}, {Ranks::Four, 3},   {Ranks::Five, 8},
                          {Ranks::Six, 4},   {Ranks::Seven, 5}, {Ranks::Eight, 6},  {Ranks::Nine, 7},
                          {Ranks::Ten, 9},   {Ranks::Jack, 10}, {Ranks::Queen, 11}, {Ranks::King, 12},
                          {Ranks::Ace, 13},  {Ranks::JokerB, 20}, {Ranks::JokerR, 21}});
    // Low ranks are worth most here: Two has 13 and King 1, with Ace in between at 8.
    // AceNaresValues differs by lifting Ace to 13 and moving Two to Five and Ten down by one.
    NaresValues = table({{Ranks::Two, 13},  {Ranks::Three, 12}, {Ranks::Four, 11}, {Ranks::Five, 10},
                         {Ranks::Six, 7},   {Ranks::Seven, 6},  {Ranks::Eight, 5}, {Ranks::Nine, 4},
                         {Ranks::Ten, 9},   {Ranks::Jack, 3},   {Ranks::Queen, 2}, {Ranks::King, 1},
                         {Ranks::Ace, 8}});
    AceNaresValues = table({{Ranks::Two, 12}, {Ranks::Three, 11}, {Ranks::Four, 10}, {Ranks::Five, 9},
                            {Ranks::Six, 7},  {Ranks::Seven, 6},  {Ranks::Eight, 5}, {Ranks::Nine, 4},
                            {Ranks::Ten, 8},  {Ranks::Jack, 3},   {Ranks::Queen, 2}, {Ranks::King, 1},
                            {Ranks::Ace, 13}});

    // The orders below run from the strongest rank to the weakest. IsItBestInSuit walks them from
    // the front, so a wrong place here changes which cards count as unbeatable.
    const std::array<Ranks, 13> highFirst{Ranks::Ace,  Ranks::King,  Ranks::Queen, Ranks::Jack,
                                          Ranks::Ten,  Ranks::Nine,  Ranks::Eight, Ranks::Seven,
                                          Ranks::Six,  Ranks::Five,  Ranks::Four,  Ranks::Three,
                                          Ranks::Two};
    std::array<Ranks, 13> lowFirst{};
    for (int r = 0; r < 13; ++r) lowFirst[r] = static_cast<Ranks>(r);  // Two up to Ace
    std::array<Ranks, 13> aceThenLow{};
    aceThenLow[0] = Ranks::Ace;
    for (int r = 0; r < 12; ++r) aceThenLow[r + 1] = static_cast<Ranks>(r);  // Two up to King
    ranks[static_cast<int>(GameMode::Normal)] = highFirst;
    ranks[static_cast<int>(GameMode::Naras)] = lowFirst;
    ranks[static_cast<int>(GameMode::AceNaras)] = aceThenLow;
    ranks[static_cast<int>(GameMode::Saras)] = highFirst;

    PlayHokmCode = {{0, true},    {1111, true}, {1011, true},  {1101, true}, {1110, true},
                    {1001, true}, {1100, true}, {1010, false}, {1000, false}};
}

// ---------------------------------------------------------------------------------------------
// Decision

void AbstractRuleBasedPlayer::RequestDecision() {
    Log([&] { return "Playing rule base for turn " + std::to_string(turn) + " " + std::to_string(CurrentPlayerId); });
    if (!DataManager || !DataManager->Data) {
        engine::Debug::LogError("Rule based player has no data manager to read the game from");
        return;
    }
    AbstractDataManager& dm = *DataManager;
    const int seat = dm.GetCurrentTurnPlayer(true);
    // Without a valid seat there is no hand to choose from, so the request ends here and the
    // callback is not raised.
    if (!IsSeat(seat)) {
        WithJoker = IsThereJoker();
        NoSeatToPlay(seat);
        return;
    }
    CurrentPlayerId = seat;
    CurrentMode = dm.GetGameMode(true);
    // The mode serves as an index into ranks, so a value outside the known modes falls back to
    // Normal.
    if (static_cast<int>(CurrentMode) < 0 || static_cast<int>(CurrentMode) > kLastGameMode) CurrentMode = GameMode::Normal;
    LeaderId = dm.GetCurrentLeader(true);
    // The jokers take the record's trump before any card is judged.
    FactsScope facts(*this);
    WithJoker = IsThereJoker();
    const Cards& pool = DM().DrawPoolOfCards(true);
    turn = DM().GetTurn(true);

    // The played cards are read anew for each decision, and masks built from the earlier list must
    // not outlive it.
    GetAllPlayedCards();
    DropMasks();

    my_id = CurrentPlayerId;
    // Places after the leader, from 0 to 3. Adding 4 keeps the remainder positive: seat 1 with
    // leader 3 gives (1 - 3 + 4) % 4 = 2, the leader's partner.
    RelativePositionToLeader = (my_id - LeaderId + 4) % 4;
    ReadSeatFacts(my_id);

    // MyCards shares the seat's list and is no copy of it, so a card that ObservePlayedCard takes
    // out is gone here too. It turns null at the seat's first decision of a round, which makes the
    // block below build the list.
    if (MyCards != PlayerCards[my_id]) MyCards = PlayerCards[my_id];
    if (!MyCards) {
        const Cards* hand = DM().PlayerCards(my_id, true);
        // Last round's list of the seat when nobody else holds it: a round then allocates no copy.
        CardList& spare = spareCopies_[static_cast<std::size_t>(my_id)];
        // A use count of 1 means that only the spare slot holds the list. Were it shared,
        // refilling it would change the cards under the other holder.
        if (spare && spare.use_count() == 1) {
            MyCards = std::move(spare);
            if (hand) MyCards->assign(hand->begin(), hand->end());
            else MyCards->clear();
        } else {
            MyCards = std::make_shared<Cards>(hand ? *hand : Cards{});
        }
        // Cards of equal value keep their byte order: an insertion sort on the values, which is
        // stable and, for a hand, quicker than a merge sort with its buffer.
        Cards& mine = *MyCards;
        std::array<int, 64> value{};
        if (mine.size() <= value.size()) {
            for (std::size_t i = 0; i < mine.size(); ++i) {
                const std::uint8_t c = mine[i];
                const int v = GetCardPureValue(c);
                std::size_t j = i;
                // Only strictly larger values move up, so equal cards keep their order. Values 3,
                // 1, 2 become 1, 3, 2 and then 1, 2, 3, with the value array moving in step with
                // the cards.
                for (; j > 0 && value[j - 1] > v; --j) {
                    mine[j] = mine[j - 1];
                    value[j] = value[j - 1];
                }
                mine[j] = c;
                value[j] = v;
            }
        } else {
            // A hand longer than the value array takes the library's stable sort, which gives the
            // same order.
            std::stable_sort(mine.begin(), mine.end(), [this](std::uint8_t a, std::uint8_t b) {
                return GetCardPureValue(a) < GetCardPureValue(b);
            });
        }
        // Stored for the seat, so later decisions of the round reuse the sorted list, less the
        // cards played since.
        PlayerCards[my_id] = MyCards;
    }
    DropMasks();

    SetSmartValueForBot();

    // A few cards: pushed one by one, without the library's copy call for a few bytes.
    CurrentTrick.clear();
    // The trick is the last cards of the pool: with 10 cards there and turn 2, those at 8 and 9.
    // The smaller count is taken because a pool shorter than the turn would make the unsigned
    // start index wrap.
    const int inTrick = std::min<int>(turn, static_cast<int>(pool.size()));
    for (std::size_t i = pool.size() - static_cast<std::size_t>(inTrick); i < pool.size(); ++i) CurrentTrick.push_back(pool[i]);

    const bool first_play = IsItFirstPlay();
    std::uint8_t card = 255;
    switch (turn) {
        case 0: card = PlayerTurn0(first_play); break;
        case 1: card = PlayerTurn1(); break;
        case 2: card = PlayerTurn2(); break;
        case 3: card = PlayerTurn3(); break;
        // The card stays 255 here, and EnsurePlayable then looks for a legal one.
        default:
            engine::Debug::LogError("Rule based player asked to play into a full trick");
            break;
    }
    DropMasks();
    CurrentTrick.clear();
    // Has to run while the facts are still open, since it reads the hand's mask from them.
    card = EnsurePlayable(card);
    // The table may play the card at once: the record moves on from here.
    CloseFacts();
    PlayCardCallback.Raise(card);
}

// Passes a choice that the seat holds and the rules allow, and otherwise has it replaced. With an
// empty or missing hand there is nothing to replace it with, so the card comes back unchanged,
// even 255.
std::uint8_t AbstractRuleBasedPlayer::EnsurePlayable(std::uint8_t card) {
    const Cards* hand = DM().PlayerCards(my_id, true);
    if (!hand || hand->empty()) {
        NoCardToPlay(my_id);
        return card;
    }
    // The mask counts only when it was made from this very hand and the byte fits into its 64
    // bits; otherwise the hand is searched.
    const bool fromFacts = facts_.valid && facts_.hand == hand && card < 64;
    const bool held = fromFacts ? ((facts_.handMask >> card) & 1) != 0
                                : card != 255 && std::find(hand->begin(), hand->end(), card) != hand->end();
    if (held && DM().CanPlayThisCard(card)) return card;
    return PlayableInstead(card, *hand, held);
}

std::uint8_t AbstractRuleBasedPlayer::PlayableInstead(std::uint8_t card, const Cards& handRef, bool held) {
    const Cards* hand = &handRef;
    // Missing or illegal choice: the cheapest card the rules allow, so no table ever gets 255.
    engine::Debug::LogWarning("Rule based player chose " + Card::GetDescription(card) +
                              ", which seat " + std::to_string(my_id) + " can't play; playing a legal card");
    std::uint8_t best = 255;
    int bestValue = 0;
    const Suits led = LedSuit();
    for (std::uint8_t c : *hand) {
        // The refused card is passed over, as it has already failed the test.
        if (c == card || !DM().CanPlayThisCard(c)) continue;
        const int v = GetBotCardValue(c, led);
        // The first legal card is taken whatever its value, and a later one only when it is
        // strictly cheaper, so ties go to the earlier card in the hand.
        if (best == 255 || v < bestValue) {
            best = c;
            bestValue = v;
        }
    }
    if (best != 255) return best;
    // Nothing passes the rules (a record the rules can't satisfy): keep a card the seat holds.
    return held ? card : DM().SelectFirstCard(true);
}

// ---------------------------------------------------------------------------------------------
// Observation and round memory

std::optional<AbstractRuleBasedPlayer::PlayedCardFacts> AbstractRuleBasedPlayer::ObservePlayedCard(std::uint8_t card) {
    if (!DataManager || !DataManager->Data) {
        engine::Debug::LogError("Rule based player has no data manager to read the game from");
        return std::nullopt;
    }
    const Suits L = LedSuit();
    const Suits T = Trump();
    const int seat = DM().GetCurrentTurnPlayer(true);
    if (!IsSeat(seat) || !Card::IsCardValue(card)) {
        IgnoredCard(card, seat);
        return std::nullopt;
    }
    CurrentPlayerId = seat;
    // Only seats that have been asked for a decision this round have a copy. Taking the card out
    // keeps that copy in step with the real hand.
    if (auto& copy = PlayerCards[seat]) {
        auto it = std::find(copy->begin(), copy->end(), card);
        if (it != copy->end()) short_lists::EraseAt(*copy, it);
    }
    DropMasks();
    const Suits suit = SuitOf(card);
    if (suit == L) {
        HasPlayerThisSuit.Set(seat, L, true);
    } else {
        // Not following the led suit shows that the seat has none of it, while the card played
        // shows a suit it did have. Suits never set here stay unknown, which GetPlayerSooti treats
        // differently from a known false.
        HasPlayerThisSuit.Set(seat, L, false);
        HasPlayerThisSuit.Set(seat, suit, true);
    }
    if (!AllPlayedCards) return std::nullopt;

    LeaderId = DM().GetCurrentLeader(true);
    GetAllPlayedCards();
    DropMasks();
    return PlayedCardFacts{seat, suit, L, T};
}

// Reads a suit hint out of a played card. The facts stay open for the whole call, so that the
// questions below can share them.
void AbstractRuleBasedPlayer::CardHasBeenPlayed(std::uint8_t card) {
    const FactsScope scope(*this);
    const auto facts = ObservePlayedCard(card);
    if (!facts) return;
    const int seat = facts->seat;
    const Suits suit = facts->suit, L = facts->led, T = facts->trump;
    // The first hint of a seat stands until ResetRoundData, and a trump is never taken as one.
    if (HintSuits[seat] != Suits::NoSuits || suit == T) return;
    // The record already counts this card, so one is taken off: the card that opens a trick has
    // turn 0.
    turn = DM().GetTurn(true) - 1;
    Log([&] { return Card::GetDescription(card) + " has been played in turn " + std::to_string(turn); });
    const bool partnerOfLeader = (seat - LeaderId + 4) % 4 == 2;
    // Two places count: the card that opens a trick, and the discard of the leader's partner when
    // trump was led. Trumps themselves have been turned away above.
    const bool hintPlace = turn == 0 || (L == T && partnerOfLeader);
    // The best-card check only matters at a hint place; it is still asked elsewhere when its
    // verdict goes to the debug log.
    if (!hintPlace && !DebugMode) return;
    // A card that could still be beaten in its suit marks that suit as the hint; an unbeatable one
    // says nothing.
    if (!IsItBestInSuit(card) && hintPlace) HintSuits[seat] = suit;
}

void AbstractRuleBasedPlayer::ResetRoundData() {
    SmartValue.clear();
    for (std::size_t seat = 0; seat < PlayerCards.size(); ++seat) {
        CardList& copy = PlayerCards[seat];
        // The list is emptied but its memory kept for the next round. MyCards may still share it,
        // and lets go when the next decision assigns it another list or null; only then does the
        // spare count as free.
        if (copy) copy->clear();
        spareCopies_[seat] = std::move(copy);
        copy.reset();
    }
    HasPlayerThisSuit.Clear();
    HintSuits.fill(Suits::NoSuits);
}

// This version fills nothing and only logs, so a derived class has to supply AllPlayedCards. Until
// it is set, ObservePlayedCard stops early and no hints are gathered.
void AbstractRuleBasedPlayer::GetAllPlayedCards() { engine::Debug::LogError("Abstract"); }

// ---------------------------------------------------------------------------------------------
// Queries

int AbstractRuleBasedPlayer::PureValueFromRecord(std::uint8_t card) {
    if (!Card::IsCardValue(card)) return -1;
    const Ranks rank = Card::GetRank(card);
    const GameMode mode = DataManager ? DataManager->GetGameMode(true) : CurrentMode;
    const RankValues* table = &NormalValues;
    if (mode == GameMode::Naras) table = &NaresValues;
    else if (mode == GameMode::AceNaras) table = &AceNaresValues;
    const int value = ValueIn(*table, rank);
    // The Naras tables have no jokers; a joker keeps its Normal worth there.
    return value != kNoValue ? value : ValueIn(NormalValues, rank);
}

int AbstractRuleBasedPlayer::NoBotCardValue() {
    engine::Debug::LogError("Trying to get the card value of current player but it has not played card yet");
    return -1;
}

// Returns the cheapest card of the suit, or of the whole hand when the seat has none of it. With
// best set in Normal mode it then climbs to the top of the unbroken run above that card. 255 means
// that nothing was found.
std::uint8_t AbstractRuleBasedPlayer::PlayLowestCard(Suits suit, bool best) {
    const bool has = SeatHoldsSuit(facts_.seat >= 0 ? facts_.seat : DM().GetCurrentTurnPlayer(true), suit);
    const Cards& hand = Hand();
    std::uint8_t chosen = 255;
    // Also the upper bound of the search: a card valued 255 or more could never be chosen.
    int lowest = 255;
    if (facts_.valid) {
        // GetBotCardValue with what it reads of the facts held in locals for the scan.
        const RankValues& pure = *facts_.pure;
        const Suits trump = facts_.trump;
        auto plainValue = [&](std::uint8_t c, Suits s) {
            int v;
            // A smart value replaces the table value, but the trump offset still goes on top of
            // either.
            if (const int* smart = SmartValue.find(c)) {
                v = *smart;
            } else {
                const Ranks rank = Card::GetRank(c);
                const int p = ValueIn(pure, rank);
                v = p != kNoValue ? p : ValueIn(NormalValues, rank);
            }
            // The offset puts trumps above plain cards by table value: the Two of trumps costs 1 +
            // 100 = 101, a plain Ace 13. A seat without the suit therefore throws a plain card
            // before a trump.
            return s == trump ? v + 100 : v;
        };
        // Following a suit with the copy's mask at hand (every byte a card, none twice): only
        // that suit's cards compete. Distinct values give the same card in any order; a tie
        // leaves it to the scan in hand order.
        const int si = static_cast<int>(suit);
        // The bit count must equal the hand's size, because a card listed twice sets one bit only
        // and the mask would then not describe the hand.
        bool byMask = has && heldMaskValid_ && heldCardsOnly_ && si >= 0 && si < 4 &&
                      Bits(heldMask_) == static_cast<int>(hand.size());
        if (byMask) {
            // The pattern has one bit in every four, shifted to the wanted suit. Jokers belong to
            // the trump, so they compete only when that is the suit asked for.
            std::uint64_t rest = heldMask_ & ((kSpadeCards << si) | (suit == trump ? kJokerCards : 0));
            for (; rest != 0; rest &= rest - 1) {
                const auto c = static_cast<std::uint8_t>(std::countr_zero(rest));
                const int v = plainValue(c, c < Card::JokerValueB ? suit : trump);
                // A tie gives the mask result up for good, even if a cheaper card turns up later.
                // That costs a second scan but keeps the choice by hand order.
                if (v == lowest) byMask = false;
                if (v < lowest) {
                    lowest = v;
                    chosen = c;
                }
            }
            if (!byMask) {
                chosen = 255;
                lowest = 255;
            }
        }
        if (!byMask) {
            for (std::uint8_t c : hand) {
                // Bytes above the jokers are no plain cards, so the quick suit and value sums
                // below don't hold for them and the general functions are asked.
                if (c > Card::JokerValueR) {
                    if (has && SuitOf(c) != suit) continue;
                    const int v = GetBotCardValue(c, suit);
                    if (v < lowest) {
                        lowest = v;
                        chosen = c;
                    }
                    continue;
                }
                const Suits s = c < Card::JokerValueB ? static_cast<Suits>(c % 4) : trump;
                if (has && s != suit) continue;
                const int v = plainValue(c, s);
                if (v < lowest) {
                    lowest = v;
                    chosen = c;
                }
            }
        }
    } else {
        for (std::uint8_t c : hand) {
            if (has && SuitOf(c) != suit) continue;
            const int v = GetBotCardValue(c, suit);
            if (v < lowest) {
                lowest = v;
                chosen = c;
            }
        }
    }
    // Reached with an empty hand, for example. The hand is logged first, to show what the search
    // had to choose from.
    if (chosen == 255) {
        for (std::uint8_t c : hand) engine::Debug::Log(Card::GetDescription(c));
        engine::Debug::LogError("Couldn't find lowest card for this suit " + ToString(suit));
        return 255;
    }
    if (!best || CurrentMode != GameMode::Normal) return chosen;

    // Climb the run above the lowest card: point cards extend it but are kept back.
    const Suits chosenSuit = SuitOf(chosen);
    // One pass is enough only because the hand is sorted by rising pure value. From 3, a suit with
    // 3, 4, 5, 7 climbs to 5 and stops at the gap. With 4, 5, 6 and a point card at 5, the run
    // goes on and 6 is returned.
    int v = GetCardPureValue(chosen);
    std::uint8_t climbed = chosen;
    for (std::uint8_t c : hand) {
        if (SuitOf(c) != chosenSuit || GetCardPureValue(c) != v + 1) continue;
        ++v;
        if (!IsFat(c)) climbed = c;
    }
    return climbed;
}

// True when every stronger card of the suit has been seen, and the own hand counts as seen: with
// Ace and King both held in Normal mode, the King is the best as well.
bool AbstractRuleBasedPlayer::IsItBestInSuit(std::uint8_t card) {
    if (!Card::IsCardValue(card)) return false;
    const Suits suit = SuitOf(card);
    // With jokers in the game the trump suit starts with JokerR, then JokerB. One that is still
    // unseen beats every card below it, so the question ends there.
    if (WithJoker && suit == Trump()) {
        for (std::uint8_t joker : {Card::JokerValueR, Card::JokerValueB}) {
            if (card == joker) {
                Log([&] { return "This card is the best:" + Card::GetDescription(card); });
                return true;
            }
            if (!HaveISeenThisCard(joker)) return false;
        }
    }
    // A joker outranks every plain card of its suit.
    if (Card::IsJoker(card) || suit == Suits::NoSuits) return true;
    const int mode = std::clamp(static_cast<int>(CurrentMode), 0, kLastGameMode);
    const std::array<Ranks, 13>& order = ranks[mode];
    for (std::size_t i = 0; i < order.size(); ++i) {
        // A plain card's byte is rank * 4 + suit, with Two as rank 0: the Ace, rank 12, of suit 2
        // is 50.
        const auto c = static_cast<std::uint8_t>(static_cast<int>(order[i]) * 4 + static_cast<int>(suit));
        if (c == card) {
            Log([&] { return "This card is the best -> " + Card::GetDescription(card); });
            return true;
        }
        if (!HaveISeenThisCard(c)) return false;
        // Once the first question has built the seen cards' mask, the rest of the run reads it.
        if (seenMaskValid_) {
            const std::uint64_t seen = seenMask_;
            // Continues with the rank after the one just found seen, which is why i is raised
            // before the first test.
            for (++i; i < order.size(); ++i) {
                const auto next = static_cast<std::uint8_t>(static_cast<int>(order[i]) * 4 + static_cast<int>(suit));
                if (next == card) {
                    Log([&] { return "This card is the best -> " + Card::GetDescription(card); });
                    return true;
                }
                // Shifting a 64-bit value by 64 or more is undefined, so larger bytes go through
                // the slower question.
                if (next >= 64 ? !HaveISeenThisCard(next) : ((seen >> next) & 1) == 0) return false;
            }
            return false;
        }
    }
    return false;
}

void AbstractRuleBasedPlayer::BuildMasks() {
    DropMasks();
    // Set before the early returns, so that missing lists are found out once and not at each
    // question, until the masks are dropped again.
    masksBuilt_ = true;
    // Missing lists keep the searching path, which warns about them.
    if (!MyCards) return;
    // The own copy loses a card between two decisions of its seat: scanned each time.
    bool cardsOnly = true;
    heldMask_ = MaskOf(*MyCards, cardsOnly);
    heldCardsOnly_ = cardsOnly;
    heldMaskValid_ = true;
    if (!AllPlayedCards) return;
    // Seen means held, played or in the widow. The two lists beside the hand go through their own
    // caches, as they often stay the same or only grow between questions.
    seenMask_ = heldMask_ | PlayedMask(*AllPlayedCards) | (WidowCards ? ListMask(*WidowCards) : 0);
    seenMaskValid_ = true;
}

// Mask of a list that seldom changes, kept in a few slots. A list too long for a slot is scanned
// on each call.
std::uint64_t AbstractRuleBasedPlayer::ListMask(const Cards& list) {
    auto scan = [&list] {
        std::uint64_t mask = 0;
        for (std::uint8_t c : list)
            if (c < 64) mask |= std::uint64_t{1} << c;
        return mask;
    };
    const std::size_t n = list.size();
    if (n > KeptMask{}.cards.size()) return scan();
    KeptMask* slot = nullptr;
    for (KeptMask& k : keptMasks_)
        if (k.list == &list) slot = &k;
    // The address alone proves nothing, since a list can change in place or another can take its
    // spot, so length and bytes are compared as well.
    if (slot && slot->n == n && SameBytes(slot->cards.data(), list.data(), n)) return slot->mask;
    if (!slot) {
        // A new list takes the slots in turn and pushes out the oldest entry; a known list whose
        // content changed is refreshed in its own slot.
        slot = &keptMasks_[nextKept_];
        nextKept_ = (nextKept_ + 1) % keptMasks_.size();
    }
    slot->list = &list;
    slot->n = n;
    if (n > 0) std::memcpy(slot->cards.data(), list.data(), n);
    slot->mask = scan();
    return slot->mask;
}

// Mask of the played cards, built up as the list grows. With 12 cards known and 13 in the list,
// only the thirteenth is read, once the first 12 have been found unchanged.
std::uint64_t AbstractRuleBasedPlayer::PlayedMask(const Cards& list) {
    const std::size_t n = list.size();
    // The list no longer fits the kept copy, so it is scanned whole and the copy forgotten;
    // otherwise a later, shorter list would be compared with outdated state.
    if (n > playedCopy_.size()) {
        playedLen_ = 0;
        playedMask_ = 0;
        playedPlain_ = true;
        bool cardsOnly = true;
        return MaskOf(list, cardsOnly);
    }
    // A shorter list or a changed start means another round or another list, so the mask is built
    // from nothing.
    if (n < playedLen_ || !SameBytes(list.data(), playedCopy_.data(), playedLen_)) {
        playedLen_ = 0;
        playedMask_ = 0;
        playedPlain_ = true;
    }
    for (std::size_t i = playedLen_; i < n; ++i) {
        const std::uint8_t c = list[i];
        playedCopy_[i] = c;
        if (c < 64) playedMask_ |= std::uint64_t{1} << c;
        playedPlain_ = playedPlain_ && Card::IsCardValue(c);
    }
    playedLen_ = n;
    return playedMask_;
}

bool AbstractRuleBasedPlayer::SeenInLists(std::uint8_t card) {
    // The first question builds the masks and is answered from them if they could be made and the
    // byte fits. Otherwise the lists are searched, with a warning for a missing one; a missing
    // widow is normal and passes quietly.
    if (facts_.valid && !masksBuilt_) {
        BuildMasks();
        if (seenMaskValid_ && card < 64) return (seenMask_ >> card) & 1;
    }
    auto in = [card](const Cards& list) { return std::find(list.begin(), list.end(), card) != list.end(); };
    if (!AllPlayedCards) engine::Debug::LogWarning("AllPlayedCards is null");
    else if (in(*AllPlayedCards)) return true;
    if (!MyCards) engine::Debug::LogWarning("MyCards is null");
    else if (in(*MyCards)) return true;
    return WidowCards && in(*WidowCards);
}

std::uint8_t AbstractRuleBasedPlayer::GetTeammateCard() {
    // The partner played two places earlier, so there is no such card before turn 2. At turn 2 it
    // is the first card of the trick, at turn 3 the second.
    if (turn < 2 || turn - 2 >= static_cast<int>(CurrentTrick.size())) {
        engine::Debug::LogError("You don't have a teamate card");
        return 255;
    }
    return CurrentTrick[turn - 2];
}

std::uint8_t AbstractRuleBasedPlayer::GetBestCardSoFar(Suits suit) {
    if (turn == 0 || CurrentTrick.empty()) {
        engine::Debug::LogError("invalid use of best card");
        return 255;
    }
    // TrickValue judges against the led suit, so it serves only when that is the suit asked about;
    // any other suit goes to the data manager.
    const bool led = facts_.valid && suit == facts_.led;
    auto value = [&](std::uint8_t c) { return led ? TrickValue(c) : DM().GetCardValue(c, suit); };
    std::uint8_t best = CurrentTrick[0];
    int bestValue = value(best);
    for (std::size_t i = 1; i < CurrentTrick.size(); ++i) {
        const int v = value(CurrentTrick[i]);
        // Only a strictly higher value takes over, so of equal cards the one played first stays
        // the best.
        if (v > bestValue) {
            bestValue = v;
            best = CurrentTrick[i];
        }
    }
    return best;
}

// Guesses a plain suit for the seat: the first it is known to hold, otherwise the last one nothing
// is known about. NoSuits means that it is known to be out of each of them.
Suits AbstractRuleBasedPlayer::GetPlayerSooti(int seat) {
    const Suits T = Trump();
    Suits provisional = Suits::NoSuits;
    for (int s = 0; s <= kLastSuit; ++s) {
        const auto suit = static_cast<Suits>(s);
        if (suit == T) continue;
        const std::optional<bool> known = HasPlayerThisSuit.Get(seat, suit);
        if (!known) provisional = suit;
        else if (*known) return suit;
    }
    return provisional;
}

std::uint8_t AbstractRuleBasedPlayer::GetMyHintCard() {
    const Cards& hand = Hand();
    const Suits T = Trump();
    Suits S = Suits::NoSuits;
    bool found = false;
    // Searching from the back meets the highest card first in the sorted hand. Above 11 means King
    // or Ace in Normal mode, and trumps don't count.
    for (auto it = hand.rbegin(); it != hand.rend(); ++it) {
        if (SuitOf(*it) != T && GetCardPureValue(*it) > 11) {
            S = SuitOf(*it);
            found = true;
            break;
        }
    }
    if (!found || S == Suits::NoSuits) return 255;
    // The lowest card of that suit under 10 is the hint, so it leaves the high card in hand. If
    // that suit has none, no other suit is tried and 255 is returned.
    for (std::uint8_t c : hand)
        if (SuitOf(c) == S && GetCardPureValue(c) < 10) return c;
    return 255;
}

void AbstractRuleBasedPlayer::Log(std::string_view message) {
    if (DebugMode) engine::Debug::Log(message);
}

// ---------------------------------------------------------------------------------------------
// Helpers

Suits AbstractRuleBasedPlayer::TrumpFromRecord() {
    return DataManager && DataManager->Data ? DataManager->GetCurrentTrump(true) : Suits::NoSuits;
}

Suits AbstractRuleBasedPlayer::LedFromRecord() {
    return DataManager && DataManager->Data ? DataManager->GetCurrentSuit(true) : Suits::NoSuits;
}

void AbstractRuleBasedPlayer::OpenFacts() {
    // Old facts go first, so that without a record the facts stay invalid and the callers read
    // through the slower paths.
    CloseFacts();
    AbstractDataManager* dm = DataManager.get();
    if (!dm || !dm->Data) return;
    Facts& f = facts_;
    f.dm = dm;
    f.trump = dm->GetCurrentTrump(true);  // Card's trump is the record's from here on
    f.led = dm->GetCurrentSuit(true);
    f.mode = dm->GetGameMode(true);
    f.strength = &dm->StrengthTable(f.mode);
    // Must choose the same table as PureValueFromRecord, or a card's worth would depend on whether
    // the facts are open.
    f.pure = f.mode == GameMode::Naras ? &NaresValues : f.mode == GameMode::AceNaras ? &AceNaresValues : &NormalValues;
    f.valid = true;
    ReadGameFacts();
}

void AbstractRuleBasedPlayer::CloseFacts() {
    facts_.valid = false;
    facts_.dm = nullptr;
    facts_.seat = -1;
    // The pointer leads into the record's own data, which may change once the facts are closed, so
    // it is not kept.
    facts_.hand = nullptr;
    DropMasks();
}

void AbstractRuleBasedPlayer::ReadSeatFacts(int seat) {
    if (!facts_.valid) return;
    facts_.seat = seat;
    // This is the record's hand, not the bot's sorted copy, so a search in it goes by the record's
    // order.
    facts_.hand = facts_.dm->Data->PlayerCards(seat);
    bool cardsOnly = true;
    const std::uint64_t mask = facts_.hand ? MaskOf(*facts_.hand, cardsOnly) : 0;
    facts_.handMask = mask;
    // The suits held, jokers as the trump (a byte that is no card has no suit).
    constexpr std::uint64_t kSpades = 0x1111111111111ull;  // bytes 0, 4, ... 48
    constexpr std::uint64_t kJokers = std::uint64_t{3} << Card::JokerValueB;
    // A plain card's bit sits at its suit's place mod 4: folding the plain cards by multiples of
    // four leaves a bit per suit held.
    std::uint64_t plain = mask & (kSpades * 0xF);
    // For the Ace of suit 2, byte 50, the bit goes to 18, then to 2, and ends among the lowest
    // four bits as suit 2.
    plain |= plain >> 32;
    plain |= plain >> 16;
    plain |= plain >> 8;
    plain |= plain >> 4;
    unsigned suits = static_cast<unsigned>(plain & 0xF);
    const int trump = static_cast<int>(facts_.trump);
    // Jokers add the trump to the suits held. Without a trump suit they add nothing.
    if ((mask & kJokers) && trump >= 0 && trump < 4) suits |= 1u << trump;
    facts_.handSuits = suits;
}

// No card, or a rank without strength: the data manager logs it.
int AbstractRuleBasedPlayer::TrickValueFromRecord(std::uint8_t card) { return DataManager->GetCardValue(card, LedSuit()); }

// PlayLowestCard adds the trump offset as a plain 100, so a changed constant has to stop the build
// here before the two values drift apart.
static_assert(Constants::OffSET_TRUMP == 100 && Constants::OffSET_SUIT == 50);

std::uint8_t AbstractRuleBasedPlayer::SeatCardOther(int seat, Suits suit, Ranks rank, bool include_hokm) {
    // The facts describe one seat only; any other seat, or a hand that was not read, is looked up
    // by the data manager.
    if (!facts_.valid || seat != facts_.seat || !facts_.hand) return DataManager->GetCard(seat, suit, rank, include_hokm);
    const int r = static_cast<int>(rank);
    const int wanted = static_cast<int>(suit);
    if (r >= 0 && r <= static_cast<int>(Ranks::Ace) && wanted >= 0 && wanted <= kLastSuit) {
        // A plain rank: only its four plain cards can match (a joker has a rank of its own).
        auto held = [&](int s) { return ((facts_.handMask >> (r * 4 + s)) & 1) != 0; };
        // With a suit named, one bit decides: a Jack, rank 9, of suit 1 is byte 37. The
        // include_hokm flag plays no part here, even if that suit is the trump.
        if (suit != Suits::NoSuits) return held(wanted) ? static_cast<std::uint8_t>(r * 4 + wanted) : 255;
        // The rank's four plain cards held, a bit per suit, the trump's left out unless asked for.
        unsigned suits = static_cast<unsigned>(facts_.handMask >> (r * 4)) & 0xFu;
        const int trump = static_cast<int>(facts_.trump);
        if (!include_hokm && trump >= 0 && trump < 4) suits &= ~(1u << trump);
        if (suits == 0) return 255;
        // Clearing the lowest bit leaves zero when just one suit is held, so order doesn't matter.
        // For rank 9 with only suit 2 the card is 36 + 2 = 38.
        if ((suits & (suits - 1)) == 0) return static_cast<std::uint8_t>(r * 4 + std::countr_zero(suits));
        // Several: the first in hand order.
    }
    return AbstractDataManager::FindCard(*facts_.hand, facts_.trump, suit, rank, include_hokm);
}

bool AbstractRuleBasedPlayer::HoldsInList(std::uint8_t card) {
    // Works like SeenInLists: the first question builds the masks and reads the held one, and a
    // byte of 64 or more, or a missing mask, falls to the search.
    if (facts_.valid && !masksBuilt_) {
        BuildMasks();
        if (heldMaskValid_ && card < 64) return (heldMask_ >> card) & 1;
    }
    const Cards& hand = Hand();
    return std::find(hand.begin(), hand.end(), card) != hand.end();
}
