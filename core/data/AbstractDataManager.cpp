/*
 * Runs the card side of a table over a server record, which takes the changes, and a client record
 * for display. A round begins with a shuffle that leaves an ordered pool in the server record;
 * deals then take blocks from its back, and what is left is the widow, later copied into a hand.
 * During play, card strength and card choice combine a hand, the led suit and the trump, with
 * jokers counted as trump. The trump is also kept in a slot that Card reads, so the two must move
 * together. Most calls dereference their record unchecked, so both records must exist first.
 */
#include "core/data/AbstractDataManager.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Log.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"

namespace {
constexpr const char* kNotPlayedYet =
    "Trying to get the card value of current player but it has not played card yet";
bool IsSeat(int player) { return player >= 0 && player <= 3; }
engine::Random& Rng() { return engine::App::Current().random(); }
}  // namespace

// Each table starts at -1, which the strength lookups read as no strength, so a rank that no loop
// below reaches stays without one.
AbstractDataManager::AbstractDataManager() {
    NormalMode.fill(-1);
    NarasMode.fill(-1);
    AceNarasMode.fill(-1);
    for (int r = 0; r <= static_cast<int>(Ranks::JokerR); ++r) NormalMode[r] = r + 2;
    for (int r = 0; r <= static_cast<int>(Ranks::Ace); ++r) {
        NarasMode[r] = 13 - r;
        AceNarasMode[r] = 12 - r;
    }
    // Has to follow the loop, which gives the Ace, rank 12, a value of 12 - 12 = 0 here; 13 lifts
    // it above the Two's 12.
    AceNarasMode[static_cast<int>(Ranks::Ace)] = 13;
}

// ---------------------------------------------------------------- shuffle

AbstractDataManager::Cards AbstractDataManager::FullShuffle(int n) {
    Cards deck;
    FullShuffleInto(deck, n);
    return deck;
}

// Fills the deck with 0 to n - 1, then does a Fisher-Yates shuffle from the back: each pass
// settles place k - 1 with one of the k cards not yet settled. A negative n gives an empty deck.
void AbstractDataManager::FullShuffleInto(Cards& deck, int n) {
    deck.resize(static_cast<std::size_t>(std::max(n, 0)));
    for (int i = 0; i < n; ++i) deck[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    if (n < 2) return;
    // The current app's generator, found once: it stays the same through the loop.
    engine::Random& rng = Rng();
    for (int k = n; k >= 2; --k) {
        // Relies on Range leaving out its upper bound: with k = n, a draw of n would index past
        // the deck. Drawing k - 1 is allowed and leaves the card in place.
        const int j = rng.Range(0, k);
        std::swap(deck[static_cast<std::size_t>(k - 1)], deck[static_cast<std::size_t>(j)]);
    }
}

void AbstractDataManager::Shuffle(int seed) {
    // Worked on in a list kept for it: a shuffle per round needs no allocation.
    Cards& pool = shufflePool_;
    pool = Data->GetPoolOfCards();
    const int n = TOTAL_NUMBER_OF_CARDS;
    // A repeatable deck needs a fixed starting order as well as a fixed generator, so a seed also
    // forces the full shuffle instead of cutting the last round's cards.
    if (seed >= 0) {
        RiffleShuffle = true;
        Rng().Seed(static_cast<std::uint64_t>(seed));
    }
    // Cuts only rearrange what the pool holds and would carry a wrong set of cards into the next
    // round, so a pool that fails the check is replaced by a newly numbered deck.
    if (RiffleShuffle || !Utils::DeckHealthCheck(pool, n)) {
        RiffleShuffle = false;
        FullShuffleInto(pool, n);
    } else {
        // The previous round's cards in play order: three cuts, each moving a block to the end.
        auto cut = [&pool](int start, int count) {
            // Tested before any iterator is formed, because one beyond the end is undefined; a cut
            // that does not fit leaves the pool as it was.
            if (start < 0 || count < 0 || static_cast<std::size_t>(start + count) > pool.size()) {
                Log::Debug("Can't Cut the deck " + std::to_string(count) + " cards from " + std::to_string(start));
                return;
            }
            auto first = pool.begin() + start;
            // Cards before start stay put and the block goes behind the rest: cutting 2 cards from
            // place 1 of A B C D E gives A D E B C.
            std::rotate(first, first + count, pool.end());
        };
        // With 54 cards, the first 13 to 26 cards move, then the 13 cards from place 13, then 1 to
        // 26 cards from place 13. The furthest reach is 13 + 26 = 39.
        cut(0, Rng().Range(n / 4, n / 2));
        cut(n / 4, n / 4);
        cut(n / 4, Rng().Range(1, n / 2));

        // The jokers and the Aces go to fresh places.
        for (std::uint8_t card : {53, 52, 51, 50, 49, 48}) {
            auto it = std::find(pool.begin(), pool.end(), card);
            if (it == pool.end()) continue;
            pool.erase(it);
            // With this card taken out, a full pool has n - 1 left, so a draw of n - 1 means the
            // very end. The min below keeps the place valid in a shorter pool.
            const int at = Rng().Range(0, n);
            pool.insert(pool.begin() + std::min<std::ptrdiff_t>(at, static_cast<std::ptrdiff_t>(pool.size())), card);
        }

        // The hands the deal takes are the 12-card blocks from the back; the widow is not tested.
        for (int start = n - Constants::SHELEM_INITIAL_CARDS; start > 0; start -= Constants::SHELEM_INITIAL_CARDS) {
            // With 54 cards the tested blocks start at 42, 30, 18 and 6, which leaves places 0 to
            // 5 for the widow.
            int jokers = 0;
            std::array<int, 4> suits{};
            for (int i = start; i < start + Constants::SHELEM_INITIAL_CARDS; ++i) {
                const std::uint8_t c = pool[static_cast<std::size_t>(i)];
                if (Card::IsJoker(c)) ++jokers;
                else ++suits[c % 4];
            }
            // A joker joins whichever suit becomes trump, so it is added to each suit's count:
            // eight Spades and two jokers make 10 and reject the deck.
            const bool tooGood = std::any_of(suits.begin(), suits.end(), [&](int s) { return s + jokers >= 10; });
            if (tooGood) {
                engine::Debug::Log("HandTooGood");
                FullShuffleInto(pool, n);
                // The blocks being scanned no longer exist once the pool is refilled, so the scan
                // ends and the new deck is used as drawn.
                break;
            }
        }
    }
    Data->SetPoolOfCards(pool);
}

bool AbstractDataManager::RoundFinished() { return Data->RoundFinished(); }

// ---------------------------------------------------------------- pool and hands

void AbstractDataManager::DealCardsToPlayer(int player, int amount, bool sort) {
    Cards& pool = Data->GetPoolOfCards();
    if (amount < 0 || static_cast<std::size_t>(amount) > pool.size()) {
        engine::Debug::LogError("Can't deal " + std::to_string(amount) + " cards from a pool of " +
                                std::to_string(pool.size()));
        return;
    }
    // Checked before the pool is touched, so that cards are not removed from it when there is no
    // hand to receive them.
    if (!Data->PlayerCards(player)) return;
    Cards& dealt = dealtCards_;
    dealt.assign(pool.end() - amount, pool.end());
    pool.erase(pool.end() - amount, pool.end());
    Data->AddCardValuesToPlayer(player, dealt, sort);
}

void AbstractDataManager::AddWidowCardsValuesToPlayer(int player, int NUMBER_OF_DISCARDS) {
    const Cards& pool = Data->GetPoolOfCards();
    // A wrong count is only logged; the whole pool is still added to the hand, whatever its size.
    if (static_cast<int>(pool.size()) != NUMBER_OF_DISCARDS)
        engine::Debug::LogError("Ground has " + std::to_string(pool.size()) + " cards");
    if (!Data->PlayerCards(player)) return;
    dealtCards_ = pool;
    Data->AddCardValuesToPlayer(player, dealtCards_, true);
}

void AbstractDataManager::SortCards() { Data->SortCards(); }

void AbstractDataManager::SetPoolOfCards(const Cards& cards) { Data->SetPoolOfCards(cards); }

void AbstractDataManager::AddToPoolOfCards(const Cards& cards) {
    if (!cards.empty()) Data->AddToPoolOfCards(cards);
}

AbstractDataManager::Cards AbstractDataManager::PlayerCardsSorted(int player) {
    Cards out;
    const Cards* hand = ClientData->PlayerCards(player);
    if (!hand) return out;
    const Suits trump = ClientData->GetCurrentTrump();
    // One pass per suit number keeps hand order inside each group without a sort. With Clubs as
    // trump, jokers come out in the Clubs pass.
    for (int group = 0; group <= kLastSuit; ++group)
        for (std::uint8_t c : *hand)
            if (static_cast<int>(SuitWithTrump(c, trump)) == group) out.push_back(c);
    return out;
}

AbstractDataManager::Cards AbstractDataManager::CollectAllCards() { return ClientData->CollectAllCards(); }

void AbstractDataManager::AddCardValuesToPlayer(int player, const Cards& cards) {
    Data->AddCardValuesToPlayer(player, cards, true);
}

void AbstractDataManager::AddCardValueToPlayer(int player, std::uint8_t card) {
    Data->AddCardValueToPlayer(player, card, true);
}

bool AbstractDataManager::IsThisCardPlayed(std::uint8_t card) {
    const Cards& pool = Data->GetPoolOfCards();
    return std::find(pool.begin(), pool.end(), card) != pool.end();
}

void AbstractDataManager::ResetRoundData() { Data->ResetBackendData(); }

// ---------------------------------------------------------------- trick, turn and state

AbstractDataManager::Cards AbstractDataManager::GetLastTrick(int PlayerId, bool server) {
    return Record(server).GetLastTrick(PlayerId);
}


void AbstractDataManager::SetCurrentTrump(Suits suit) {
    Data->SetCurrentTrump(suit);
    CardTrump() = suit;
}

Suits& AbstractDataManager::FindCardTrump() {
    // The slot lives in the app's statics, which outlive this component: while this component's
    // own app is the current one, the slot found once stays the one Card reads.
    engine::App* current = engine::App::CurrentOrNull();
    if (trumpSlot_ && current == trumpApp_) return *trumpSlot_;
    Suits& slot = Card::TrumpSuit();
    // The slot is remembered only when this component's own app is current. Under another app the
    // slot found is returned but not kept, so a later call cannot write to the wrong app's trump.
    if (gameObject() && current == &gameObject()->app()) {
        trumpApp_ = current;
        trumpSlot_ = &slot;
    }
    return slot;
}

bool AbstractDataManager::IsItFirstCard(int player) {
    const Cards* hand = Data->PlayerCards(player);
    // The hand size first: it rules out all but the first trick without asking for the leader.
    return hand && hand->size() == static_cast<std::size_t>(Constants::SHELEM_INITIAL_CARDS) &&
           player == GetCurrentLeader(true);
}

// ---------------------------------------------------------------- scores

void AbstractDataManager::AddToScore(int player, int value) {
    // The old score is read only for a real seat: 30 plus 10 stores 40. For other numbers the bare
    // value is handed on.
    if (IsSeat(player)) SetScore(player, Data->GetScore(player) + value);
    else SetScore(player, value);
}


// ---------------------------------------------------------------- card rules

int AbstractDataManager::StrengthOf(Ranks rank, GameMode mode) {
    const RankTable& table = StrengthTable(mode);
    const int r = static_cast<int>(rank);
    const int value = r >= 0 && r < static_cast<int>(table.size()) ? table[r] : -1;
    if (value < 0) {
        engine::Debug::LogError("No strength for " + ToString(rank) + " in " + ToString(mode) + " mode");
        return -1;
    }
    return value;
}

int AbstractDataManager::NotPlayedYet() {
    engine::Debug::LogError(kNotPlayedYet);
    return -1;
}

// The played card and led suit come from the chosen record, but the mode and trump used for the
// strength come from the server record.
int AbstractDataManager::GetCardValue(int player, bool server) {
    const std::uint8_t played = Record(server).PlayedCardOf(player);
    if (played == 255) return NotPlayedYet();
    return GetCardValue(played, Record(server).GetCurrentSuit());
}

// The bonuses keep three classes apart. In the normal table, values run from 2 to 16, so off-suit
// cards score 2 to 16, cards of the led suit 52 to 66 and trumps 102 to 116. A trump Two at 102
// therefore beats a led Ace at 64, which beats an off-suit Ace at 14.
int AbstractDataManager::GetCardValue(std::uint8_t playedCard, Suits currentSuit) {
    // A card whose rank has a strength in the mode's table: the rule itself, with no frame for
    // the logged cases.
    if (playedCard <= Card::JokerValueR) [[likely]] {
        const int value = StrengthTable(Data->GetGameMode())[static_cast<std::size_t>(Card::GetRank(playedCard))];
        if (value >= 0) [[likely]] {
            const Suits trump = GetCurrentTrump(true);
            // A plain one's suit is its byte mod 4, a joker's the trump just given to Card.
            const Suits suit = playedCard < Card::JokerValueB ? static_cast<Suits>(playedCard % 4) : trump;
            // With no trump a joker's suit is NoSuits, equal to the absent trump: it gets the bonus too.
            if (suit == trump) return value + Constants::OffSET_TRUMP;
            if (currentSuit == Suits::NoSuits || suit == currentSuit) return value + Constants::OffSET_SUIT;
            return value;
        }
    }
    return CardValueOfNoStrength(playedCard);
}

int AbstractDataManager::CardValueOfNoStrength(std::uint8_t playedCard) {
    // Tested first so that a seat with nothing played gets its own message; a joker in a Naras
    // mode goes on to the rank lookup.
    if (playedCard == 255) return NotPlayedYet();
    // Logs the byte that is no card, then the rank without strength.
    StrengthOf(Card::GetRank(playedCard), Data->GetGameMode());
    return -1;
}

std::uint8_t AbstractDataManager::SelectRandomCard(int player) {
    const Cards* hand = Data->PlayerCards(player);
    if (!hand) return 255;
    // Drawn before the suit is looked at, so this draw is used up even when a suited card is
    // returned; moving it would change the sequence a given seed produces.
    const int index = Rng().Range(0, static_cast<int>(hand->size()));
    if (hand->empty()) {
        engine::Debug::LogError("Player[" + std::to_string(player) + "] has no card");
        return 255;
    }
    Suits follow;
    // The leader's opening card, recognised by a still full hand, is picked from the trump suit;
    // otherwise the suit already led is followed.
    if (player == GetCurrentLeader(true) && hand->size() == static_cast<std::size_t>(Constants::SHELEM_INITIAL_CARDS)) {
        follow = GetCurrentTrump(true);
        Log::Debug("Selected suit for first play " + ToString(follow));
    } else {
        follow = Data->GetCurrentSuit();
    }
    if (follow != Suits::NoSuits) {
        // A random card of the suit: counted, then the drawn one found, without a list.
        const Suits trump = Data->GetCurrentTrump();
        int count = 0;
        for (std::uint8_t c : *hand)
            if (SuitWithTrump(c, trump) == follow) ++count;
        if (count > 0) {
            // k counts down only on matching cards, because the suit test comes first in the
            // condition: k = 2 skips two matches and returns the third.
            int k = Rng().Range(0, count);
            for (std::uint8_t c : *hand)
                if (SuitWithTrump(c, trump) == follow && k-- == 0) return c;
        }
    }
    return (*hand)[static_cast<std::size_t>(index)];
}

int AbstractDataManager::SuitCount(Suits suit, int player) {
    const Cards* hand = Data->PlayerCards(player);
    if (!hand) return 0;
    const Suits trump = Data->GetCurrentTrump();
    return static_cast<int>(
        std::count_if(hand->begin(), hand->end(), [&](std::uint8_t c) { return SuitWithTrump(c, trump) == suit; }));
}

bool AbstractDataManager::HasSuit(int player, Suits suit) {
    // Without a trump, jokers map to NoSuits and would match this request, so it is refused before
    // the hand is searched.
    if (suit == Suits::NoSuits) return false;
    const Cards* hand = Data->PlayerCards(player);
    if (!hand) return false;
    const Suits trump = Data->GetCurrentTrump();
    return std::any_of(hand->begin(), hand->end(), [&](std::uint8_t c) { return SuitWithTrump(c, trump) == suit; });
}

std::uint8_t AbstractDataManager::GetCard(int player, Suits suit, Ranks rank, bool include_hokm) {
    const Cards* hand = Data->PlayerCards(player);
    if (!hand) return 255;
    return FindCard(*hand, Data->GetCurrentTrump(), suit, rank, include_hokm);
}

std::uint8_t AbstractDataManager::FindCard(const Cards& hand, Suits trump, Suits suit, Ranks rank, bool include_hokm) {
    for (std::uint8_t c : hand) {
        if (!Card::IsCardValue(c) || Card::GetRank(c) != rank) continue;
        const Suits s = SuitWithTrump(c, trump);
        // A named suit decides alone, and include_hokm is then ignored. For NoSuits, trumps are
        // skipped unless include_hokm is set; with no trump, that also skips jokers, whose suit
        // then equals the absent trump.
        if (suit != Suits::NoSuits ? s == suit : (include_hokm || s != trump)) return c;
    }
    return 255;
}

Suits AbstractDataManager::BestSuit(int player) {
    const Cards* hand = Data->PlayerCards(player);
    if (!hand) return Suits::NoSuits;
    const Suits trump = Data->GetCurrentTrump();
    std::array<int, 5> counts{};
    Suits best = Suits::NoSuits;
    int bestCount = 0;
    for (std::uint8_t c : *hand) {
        const Suits s = SuitWithTrump(c, trump);
        // The strict comparison keeps the earlier suit on a tie: Spade, Heart, Heart, Spade gives
        // Hearts, which reached 2 first. The fifth counter is for NoSuits.
        if (++counts[static_cast<std::size_t>(s)] > bestCount) {
            best = s;
            bestCount = counts[static_cast<std::size_t>(s)];
        }
    }
    return best;
}

std::uint8_t AbstractDataManager::SelectFirstCard(bool server) {
    AbstractData& rec = Record(server);
    const Cards* hand = rec.PlayerCards();
    if (!hand) return 255;
    if (hand->empty()) {
        engine::Debug::LogError("Player[" + std::to_string(rec.GetCurrentTurnPlayerId()) + "] has no card");
        return 255;
    }
    const Suits led = rec.GetCurrentSuit();
    const Suits trump = rec.GetCurrentTrump();
    for (std::uint8_t c : *hand)
        if (SuitWithTrump(c, trump) == led) return c;
    return hand->front();
}

// ---------------------------------------------------------------- record transport

std::optional<std::vector<std::uint8_t>> AbstractDataManager::GetSerializedData() {
    if (!Data) return std::nullopt;
    return Data->Serialize();
}

bool AbstractDataManager::ApplyData(const std::vector<std::uint8_t>& data, bool server) {
    // Picked as a pointer rather than through Record, which would dereference a null record before
    // it could be reported.
    const std::shared_ptr<AbstractData>& rec = server ? Data : ClientData;
    if (!rec) {
        engine::Debug::LogError("No game record to apply data to");
        return false;
    }
    return rec->ApplyData(data);
}

bool AbstractDataManager::ApplyData(const std::optional<std::vector<std::uint8_t>>& data, bool server) {
    return data ? ApplyData(*data, server) : false;
}

int AbstractDataManager::GetCardPureValue(std::uint8_t card) {
    return StrengthOf(Card::GetRank(card), Data->GetGameMode());
}

// Makes no draw: the first plain card in hand order decides, so the same hand gives the same suit.
Suits AbstractDataManager::GetRandomSuitFromPlayer(int player) {
    const Cards* hand = Data->PlayerCards(player);
    if (hand)
        for (std::uint8_t c : *hand)
            if (Card::IsCardValue(c) && !Card::IsJoker(c)) return static_cast<Suits>(c % 4);
    return Suits::NoSuits;
}

void AbstractDataManager::SyncServerDataToClient() {
    // The client receives the state through the byte form, so two separate records share no lists
    // afterwards. If either record is absent, nothing happens.
    if (Data && ClientData) ClientData->ApplyData(Data->Serialize());
}
