#include "modes/shelem/RuleBasedReader.h"

#include <algorithm>
#include <bit>

#include "core/cards/Card.h"
#include "core/data/ShortLists.h"
#include "core/rules/Var.h"
#include "core/util/Utils.h"
#include "platform/engine/Log.h"

namespace {

constexpr std::array<Suits, 4> kLevelOrder{Suits::Hearts, Suits::Clubs, Suits::Diamonds, Suits::Spades};
// The plain cards of a suit are the Spades' bytes (0, 4, ... 48) shifted by the suit.
constexpr std::uint64_t kSpadeCards = 0x1111111111111ull;

bool IsSeat(int seat) { return seat >= 0 && seat < 4; }

}  // namespace

RuleBasedReader::RuleBasedReader() {
    const std::pair<Ranks, int> values[] = {
        {Ranks::Ten, 1},   {Ranks::Five, 2},  {Ranks::Two, 3},     {Ranks::Three, 4},       {Ranks::Four, 5},
        {Ranks::Six, 6},   {Ranks::Seven, 7}, {Ranks::Eight, 8},   {Ranks::Nine, 9},        {Ranks::Jack, 10},
        {Ranks::Queen, 11}, {Ranks::King, 12}, {Ranks::Ace, 13},   {Ranks::JokerB, 140000}, {Ranks::JokerR, 150000}};
    for (auto [rank, value] : values) NormalValues[static_cast<int>(rank)] = value;
}

std::string RuleBasedReader::NameOf(int seat) const {
    return SeatName ? SeatName(seat) : "Bot" + std::to_string(seat);
}

bool RuleBasedReader::Holds(std::uint8_t card) const {
    return std::find(MyCards.begin(), MyCards.end(), card) != MyCards.end();
}

// ---------------------------------------------------------------------------------------------
// Hand measures

void RuleBasedReader::SetCardValues(GameMode /*mode*/) {
    NumberOfHighCards = 0;
    FirstLevelValue.fill(0);
    // The hand as a bit per card byte: a suit's plain cards are every fourth bit from the suit's,
    // rank r at bit 4r. The levels only depend on where the run from the Ace breaks.
    const std::uint64_t hand = short_lists::ByteMask(MyCards.data(), MyCards.size());
    constexpr int kAce = static_cast<int>(Ranks::Ace);
    for (Suits suit : kLevelOrder) {
        const int s = static_cast<int>(suit);
        const std::uint64_t ranks = (hand >> s) & kSpadeCards;
        // The unbroken run from the Ace is at the top level; holding the Queen in it lifts what
        // follows.
        int run = 0;
        while (run <= kAce && ((ranks >> (4 * (kAce - run))) & 1u) != 0) {
            FirstLevelValue[static_cast<std::size_t>((kAce - run) * 4 + s)] = 2;
            ++NumberOfHighCards;
            ++run;
        }
        // Below the break only a run from the Ace lifts a card; a Ten is lifted to the top only.
        if (run == 0 || run > kAce) continue;
        const int followUp = run > kAce - static_cast<int>(Ranks::Queen) ? 2 : 1;
        // Only the held ranks below the break, one bit at a time.
        for (std::uint64_t below = ranks & ((std::uint64_t{1} << (4 * (kAce - run))) - 1u); below != 0; below &= below - 1) {
            const int r = std::countr_zero(below) / 4;
            int level = followUp;
            if (r == static_cast<int>(Ranks::Ten) && level != 2) level = 0;
            FirstLevelValue[static_cast<std::size_t>(r * 4 + s)] = level;
            if (level == 2) ++NumberOfHighCards;
        }
    }
}

void RuleBasedReader::GetNumberOfCardsInSuits() {
    CountsOfSuits.fill(0);
    // Every byte a card and none twice (no bit from 54 up, as many bits as bytes): the counts are
    // the suits' bits, the jokers going to Card's trump.
    const std::uint64_t hand = short_lists::ByteMask(MyCards.data(), MyCards.size());
    if ((hand >> (Card::JokerValueR + 1)) == 0) {
        // A suit's bits sit four apart: times the same spacing, their count adds up in the top
        // nibble (at most 13, no carry).
        std::array<int, 4> plain{};
        for (int s = 0; s < 4; ++s)
            plain[static_cast<std::size_t>(s)] = static_cast<int>(((((hand >> s) & kSpadeCards) * kSpadeCards) >> 48) & 0xF);
        const int jokers = static_cast<int>(((hand >> Card::JokerValueB) & 1) + ((hand >> Card::JokerValueR) & 1));
        if (plain[0] + plain[1] + plain[2] + plain[3] + jokers == static_cast<int>(MyCards.size())) {
            for (int s = 0; s < 4; ++s) CountsOfSuits[static_cast<std::size_t>(s)] = plain[static_cast<std::size_t>(s)];
            if (jokers) CountsOfSuits[Of(Card::TrumpSuit())] += jokers;
            return;
        }
    }
    // A plain card's suit is its byte mod 4; only the rest asks Card.
    for (std::uint8_t c : MyCards) ++CountsOfSuits[c < Card::JokerValueB ? c % 4 : Of(Card::GetSuit(c))];
}

Suits RuleBasedReader::GetBestSuit() {
    Suits best = Suits::NoSuits;
    int count = 0;
    for (int s = 0; s <= kLastSuit; ++s) {
        const auto suit = static_cast<Suits>(s);
        if (CountsOfSuits[s] > count) {
            count = CountsOfSuits[s];
            best = suit;
        }
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Bid

void RuleBasedReader::RequestBet() {
    const auto& config = Var::Config();
    if (!DataManager || !DataManager->Data || !config) {
        engine::Debug::LogError("Bidding bot has no data manager or rule set; it passes");
        BidCallback.Raise(BidValues::Pass);
        return;
    }
    const int MIN_BID = config->MIN_BID;
    const int P = DataManager->GetCurrentTurnPlayer(false);
    const Cards* hand = IsSeat(P) ? DataManager->PlayerCards(P, false) : nullptr;
    if (!hand) {
        engine::Debug::LogError("Bidding bot asked to bid for no seat " + std::to_string(P) + "; it passes");
        BidCallback.Raise(BidValues::Pass);
        return;
    }
    MyCards = *hand;
    SetCardValues(GameMode::Normal);
    GetNumberOfCardsInSuits();
    const int longest = CountsOfSuits[Of(GetBestSuit())];

    for (int i = 0; i < 4; ++i) {
        const int b = DataManager->GetBid(i, true);
        pass_status[i] = Utils::IsItPassBid(b);
        last_bids[i] = pass_status[i] ? b * 5 : b;
    }
    const int partner = (P + 2) % 4;
    const int opponentA = (partner + 1) % 4;
    const int opponentB = (partner + 3) % 4;
    const int partnerLast = last_bids[partner];

    int bid = BidValues::Pass;
    int margin = 0;
    if (pass_status[opponentA] && pass_status[opponentB]) {
        bid = BidValues::Pass;
    } else {
        const int highest = DataManager->GetHighestBid(true);
        const int lowestPossible = highest == BidValues::NoBid ? MIN_BID : highest + 5;
        if (NumberOfHighCards >= 13) {
            engine::Debug::LogError("Can't have best cards more that 12 -> " + std::to_string(NumberOfHighCards));
        } else {
            // A hand that took more than 12 cards still reads the last entry of the table.
            int d = std::max(MaxBetBasedOnHighCard[NumberOfHighCards],
                             MaxBetBasedOnNumberOfTrump[std::clamp(longest, 0, 12)]);
            bool zeroRule = true;
            if (config->HasJoker) {
                const bool black = Holds(Card::JokerValueB);
                const bool red = Holds(Card::JokerValueR);
                const bool strong = d >= 25;
                if (!black && !red) d += strong ? -20 : -5;
                else if (black && !red) d += strong ? -10 : 0;
                else if (!black && red) d += strong ? -5 : 5;
                else d += strong ? 0 : 10;
                zeroRule = !strong;
            }
            if (zeroRule && d == 0) {
                bid = partnerLast == BidValues::Pass ? MIN_BID + 10 : BidValues::Pass;
            } else {
                const bool bothIn = !pass_status[opponentA] && !pass_status[opponentB];
                margin = d;
                if (partnerLast >= MIN_BID && d >= 20) margin = d + 5;
                const int maxBid = MIN_BID + margin;
                if (maxBid < lowestPossible) bid = BidValues::Pass;
                else if (partnerLast == BidValues::Pass && bothIn) bid = maxBid;
                else bid = lowestPossible;
            }
        }
    }
    if (bid < MIN_BID) bid = BidValues::Pass;
    engine::Debug::Log([&] {
        return NameOf(P) + " placed bid -> " + std::to_string(bid) + ": Max Bet -> " + std::to_string(MIN_BID + margin);
    });
    BidCallback.Raise(bid);
}

// ---------------------------------------------------------------------------------------------
// Discards

int RuleBasedReader::GetCardValue(std::uint8_t card, GameMode /*mode*/, Suits trump) {
    if (!Card::IsCardValue(card)) {
        engine::Debug::LogError("Trying to get the card value of current player but it has not played card yet");
        return -1;
    }
    const int s = Of(Card::GetSuit(card));
    return SteadyValue(card, trump) + SECOND_LEVEL_OFFSET * CountsOfSuits[s] + ThirdLevelValue[s];
}

int RuleBasedReader::SteadyValue(std::uint8_t card, Suits trump) const {
    const int rank = static_cast<int>(Card::GetRank(card));
    int value = rank >= 0 && rank < static_cast<int>(NormalValues.size()) ? NormalValues[rank] : 0;
    if (Card::GetSuit(card) == trump) value += HOKM_LEVEL_OFFSET;
    return value + FIRST_LEVEL_OFFSET * FirstLevelValue[card];
}

void RuleBasedReader::NoteTaken(std::uint8_t card) {
    const int s = Of(Card::GetSuit(card));
    const Ranks rank = Card::GetRank(card);
    // Once a point card of a suit is gone, the rest of that suit stays a little longer.
    if (rank == Ranks::Five) ThirdLevelValue[s] += 1;
    else if (rank == Ranks::Ten || rank == Ranks::Ace) ThirdLevelValue[s] += 2;
    CountsOfSuits[s] -= 1;
}

std::uint8_t RuleBasedReader::PopLowestCard(Suits suit, Suits trump, GameMode mode) {
    auto chosen = MyCards.end();
    int lowest = 0;
    for (auto it = MyCards.begin(); it != MyCards.end(); ++it) {
        if (suit != Suits::NoSuits && Card::GetSuit(*it) != suit) continue;
        const int v = GetCardValue(*it, mode, trump);
        if (chosen == MyCards.end() || v < lowest) {
            chosen = it;
            lowest = v;
        }
    }
    if (chosen == MyCards.end()) {
        engine::Debug::LogError("Couldn't find lowest card for this suit " + ToString(suit));
        return 255;
    }
    const std::uint8_t card = *chosen;
    MyCards.erase(chosen);
    NoteTaken(card);
    return card;
}

RuleBasedReader::Cards RuleBasedReader::RequestDiscard(GameMode mode) {
    const auto& config = Var::Config();
    if (!DataManager || !DataManager->Data || !config) {
        engine::Debug::LogError("Discarding bot has no data manager or rule set");
        return {};
    }
    const int P = DataManager->GetCurrentTurnPlayer(false);
    const Cards* hand = IsSeat(P) ? DataManager->PlayerCards(P, false) : nullptr;
    if (!hand) {
        engine::Debug::LogError("Discarding bot asked to discard for no seat " + std::to_string(P));
        return {};
    }
    MyCards = *hand;
    SetCardValues(GameMode::Normal);
    GetNumberOfCardsInSuits();
    ThirdLevelValue.fill(0);
    const Suits T = DataManager->BestSuit(P);

    Cards result;
    result.reserve(static_cast<std::size_t>(std::max(config->NUMBER_OF_DISCARDS, 0)));
    const bool allCards =
        std::all_of(MyCards.begin(), MyCards.end(), [](std::uint8_t c) { return Card::IsCardValue(c); });
    if (allCards && MyCards.size() <= kMaxTakenHand) {
        TakeLowestCards(config->NUMBER_OF_DISCARDS, T, result);
        return result;
    }
    for (int i = 0; i < config->NUMBER_OF_DISCARDS; ++i) {
        const std::uint8_t card = PopLowestCard(Suits::NoSuits, T, mode);
        // A short hand gives fewer discards rather than a "no card" among them.
        if (card == 255) break;
        result.push_back(card);
        engine::Debug::Log([&] { return "Discarded " + Card::GetDescription(card); });
    }
    return result;
}

void RuleBasedReader::TakeLowestCards(int count, Suits trump, Cards& result) {
    // PopLowestCard again and again, with each card's steady value worked out once; the suit
    // counts and the third level are added at each take. The cards keep their hand order, so a
    // tie goes to the same card.
    const std::size_t n = MyCards.size();
    std::array<std::uint8_t, kMaxTakenHand> cards{};
    std::array<int, kMaxTakenHand> fixed{};
    std::array<std::uint8_t, kMaxTakenHand> suitOf{};
    std::array<bool, kMaxTakenHand> taken{};
    for (std::size_t i = 0; i < n; ++i) {
        const std::uint8_t c = MyCards[i];
        cards[i] = c;
        fixed[i] = SteadyValue(c, trump);
        suitOf[i] = static_cast<std::uint8_t>(Of(Card::GetSuit(c)));
    }
    for (int k = 0; k < count; ++k) {
        std::size_t chosen = n;
        int lowest = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (taken[i]) continue;
            const int s = suitOf[i];
            const int v = fixed[i] + SECOND_LEVEL_OFFSET * CountsOfSuits[s] + ThirdLevelValue[s];
            if (chosen == n || v < lowest) {
                chosen = i;
                lowest = v;
            }
        }
        if (chosen == n) {
            // Nothing left: the same report as PopLowestCard's.
            engine::Debug::LogError("Couldn't find lowest card for this suit " + ToString(Suits::NoSuits));
            break;
        }
        taken[chosen] = true;
        const std::uint8_t card = cards[chosen];
        NoteTaken(card);
        result.push_back(card);
        engine::Debug::Log([&] { return "Discarded " + Card::GetDescription(card); });
    }
    // The hand keeps what was not taken, in its order.
    std::size_t kept = 0;
    for (std::size_t i = 0; i < n; ++i)
        if (!taken[i]) MyCards[kept++] = cards[i];
    MyCards.resize(kept);
}
