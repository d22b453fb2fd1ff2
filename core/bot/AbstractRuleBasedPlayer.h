#pragma once
// The card-play brain shared by the bots of both games. One instance per table plays every bot
// seat (and a seat whose turn time ran out). It holds no cards of its own: at each decision it
// reads the server record through the table's data manager and answers through PlayCardCallback
// within the call. Between decisions it listens to every played card and keeps a memory per
// round: suit knowledge, hint suits, its copy of each hand it plays, and per-card value overrides.
// The games derive from it and fill the virtual operations.
#include <array>
#include <bit>
#include <cstring>
#include <concepts>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bot/CardValueTable.h"
#include "core/bot/SuitKnowledge.h"
#include "core/cards/Card.h"
#include "core/cards/CardEnums.h"
#include "core/constants/Constants.h"
#include "core/data/AbstractDataManager.h"
#include "core/data/ShortLists.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

using ByteEvent = engine::Event<std::uint8_t>;

class AbstractRuleBasedPlayer : public engine::Component {
public:
    using Cards = std::vector<std::uint8_t>;
    // A value per rank (Two..JokerR); kNoValue where the table has none.
    using RankValues = std::array<int, static_cast<int>(Ranks::JokerR) + 1>;
    static constexpr int kNoValue = -1;
    // A hand copy is shared between PlayerCards and MyCards, so a card played by the seat leaves
    // both.
    using CardList = std::shared_ptr<Cards>;

    AbstractRuleBasedPlayer();

    // ---- fields ----
    engine::Ref<AbstractDataManager> DataManager;  // every read uses the server record
    int turn = 0;                                   // position in the trick when deciding (0..3)
    std::array<Suits, 4> HintSuits{Suits::NoSuits, Suits::NoSuits, Suits::NoSuits, Suits::NoSuits};
    std::array<CardList, 4> PlayerCards{};          // per seat; null until the bot first plays it
    std::optional<Cards> AllPlayedCards;            // completed tricks; unset until a decision
    std::optional<Cards> WidowCards;                // extra cards known to the deciding seat
    CardList MyCards;                               // the deciding seat's entry of PlayerCards
    Cards CurrentTrick;                             // cards of this trick in play order
    ByteEvent PlayCardCallback;                     // raised with the chosen card
    std::array<std::array<Ranks, 13>, 4> ranks{};   // per GameMode, best rank first
    GameMode CurrentMode = GameMode::Normal;
    int CurrentPlayerId = 0;
    int my_id = 0;
    int LeaderId = 0;
    bool WithJoker = false;
    int RelativePositionToLeader = 0;
    bool DebugMode = false;
    CardValueTable SmartValue;
    RankValues NormalValues;     // Normal and Saras
    RankValues NaresValues;      // Naras
    RankValues AceNaresValues;   // AceNaras
    // True the seat has played the suit, false it failed to follow it.
    SuitKnowledge HasPlayerThisSuit;
    std::map<int, bool> PlayHokmCode;
    int HokmCode = 0;

    // ---- called by the tables ----
    // Chooses a card for the server record's turn seat and raises PlayCardCallback with it.
    void RequestDecision();
    virtual void CardHasBeenPlayed(std::uint8_t card);
    void ResetRoundData();

    // ---- game operations ----
    virtual void GetAllPlayedCards();
    virtual bool IsThereJoker() { return false; }
    virtual std::uint8_t PlayerTurn0(bool /*first_play*/) { return 255; }
    virtual std::uint8_t PlayerTurn1() { return 255; }
    virtual std::uint8_t PlayerTurn2() { return 255; }
    virtual std::uint8_t PlayerTurn3() { return 255; }
    virtual bool IsItFirstPlay() { return false; }
    virtual void SetSmartValueForBot() {}
    virtual bool ShouldPlayHokm() { return false; }

    // ---- shared queries (server record) ----
    int GetCardPureValue(std::uint8_t card) {
        if (facts_.valid && Card::IsCardValue(card)) {
            const Ranks rank = Card::GetRank(card);
            const int value = ValueIn(*facts_.pure, rank);
            return value != kNoValue ? value : ValueIn(NormalValues, rank);
        }
        return PureValueFromRecord(card);
    }
    int GetBotCardValue(std::uint8_t card, Suits /*suit*/) {
        if (card == 255) return NoBotCardValue();
        const int* smart = SmartValue.find(card);
        int value = smart ? *smart : GetCardPureValue(card);
        if (SuitOf(card) == Trump()) value += 100;
        return value;
    }
    std::uint8_t PlayLowestCard(Suits suit, bool best);
    bool IsItBestInSuit(std::uint8_t card);
    bool HaveISeenThisCard(std::uint8_t card) {
        if (seenMaskValid_ && card < 64) return (seenMask_ >> card) & 1;
        return SeenInLists(card);
    }
    // Both log an error and give 255 when used at a position where they are undefined.
    std::uint8_t GetTeammateCard();
    std::uint8_t GetBestCardSoFar(Suits suit);
    bool AmItheLeader() const { return RelativePositionToLeader == 0; }
    bool AmIRightSideOfLeader() const { return RelativePositionToLeader == 1; }
    bool AmITeamateOfLeader() const { return RelativePositionToLeader == 2; }
    bool AmILeftSideOfLeader() const { return RelativePositionToLeader == 3; }
    bool NonLeaderTeam() const { return RelativePositionToLeader == 1 || RelativePositionToLeader == 3; }
    bool LeaderTeam() const { return RelativePositionToLeader == 0 || RelativePositionToLeader == 2; }
    int MyTeammateID() const { return (my_id + 2) % 4; }
    bool PlayerHasThisSuit(int seat, Suits suit) const { return HasPlayerThisSuit.Has(seat, suit); }
    bool PlayerDoesntHaveThisSuit(int seat, Suits suit) const { return HasPlayerThisSuit.Lacks(seat, suit); }
    Suits GetPlayerSooti(int seat);
    std::uint8_t GetMyHintCard();
    void Log(std::string_view message);
    // The same, building the line only in DebugMode.
    template <class F>
        requires std::invocable<F&>
    void Log(F&& make) {
        if (DebugMode) Log(std::string_view(make()));
    }
    // The rank's entry of a value table; kNoValue for no rank.
    static int ValueIn(const RankValues& table, Ranks rank) {
        const int r = static_cast<int>(rank);
        return r >= 0 && r < static_cast<int>(table.size()) ? table[r] : kNoValue;
    }

protected:
    // The record's trump; reading it also gives the jokers their suit.
    Suits Trump() { return facts_.valid ? facts_.trump : TrumpFromRecord(); }
    Suits LedSuit() { return facts_.valid ? facts_.led : LedFromRecord(); }
    // The data manager; while the facts are open, without checking its life at every call.
    AbstractDataManager& DM() { return facts_.valid ? *facts_.dm : *DataManager; }
    // The server record's game mode, as stored.
    GameMode RecordMode() { return facts_.valid ? facts_.mode : DataManager->GetGameMode(true); }
    // A card's suit as Card gives it (a joker's is the trump).
    Suits SuitOf(std::uint8_t card) const {
        if (card < Card::JokerValueB) return static_cast<Suits>(card % 4);
        return facts_.valid && card <= Card::JokerValueR ? facts_.trump : Card::GetSuit(card);
    }
    // Trick strength against the led suit, as the data manager's GetCardValue gives it.
    int TrickValue(std::uint8_t card) {
        if (facts_.valid && Card::IsCardValue(card)) {
            const int value = ValueIn(*facts_.strength, Card::GetRank(card));
            if (value >= 0) {
                const Suits suit = SuitOf(card);
                if (suit == facts_.trump) return value + Constants::OffSET_TRUMP;
                if (facts_.led == Suits::NoSuits || suit == facts_.led) return value + Constants::OffSET_SUIT;
                return value;
            }
        }
        return TrickValueFromRecord(card);
    }
    // The data manager's HasSuit and GetCard for a seat's server hand.
    bool SeatHoldsSuit(int seat, Suits suit) {
        if (!facts_.valid || seat != facts_.seat || !facts_.hand) return DataManager->HasSuit(seat, suit);
        const int s = static_cast<int>(suit);
        return s >= 0 && s < kLastSuit && ((facts_.handSuits >> s) & 1u) != 0;
    }
    std::uint8_t SeatCard(int seat, Suits suit, Ranks rank, bool include_hokm) {
        const int r = static_cast<int>(rank);
        const int s = static_cast<int>(suit);
        if (facts_.valid && seat == facts_.seat && facts_.hand && r >= 0 && r <= static_cast<int>(Ranks::Ace) && s >= 0) {
            // A plain card of a real suit: only its own byte can match.
            if (s < kLastSuit) {
                const int card = r * 4 + s;
                return ((facts_.handMask >> card) & 1) != 0 ? static_cast<std::uint8_t>(card) : 255;
            }
            // Any suit: none or one of the rank's four plain cards held (the trump's left out
            // unless asked for) is read from the mask; several are left to the hand order.
            if (s == kLastSuit) {
                unsigned suits = static_cast<unsigned>(facts_.handMask >> (r * 4)) & 0xFu;
                const int trump = static_cast<int>(facts_.trump);
                if (!include_hokm && trump >= 0 && trump < 4) suits &= ~(1u << trump);
                if (suits == 0) return 255;
                if ((suits & (suits - 1)) == 0) return static_cast<std::uint8_t>(r * 4 + std::countr_zero(suits));
            }
        }
        return SeatCardOther(seat, suit, rank, include_hokm);
    }
    // A point card: Ten, Ace, Five or a joker (Utils::IsItFat).
    static bool IsFat(std::uint8_t card) { return card < 64 && ((kFatCards >> card) & 1) != 0; }
    static constexpr std::uint64_t FatCards() { return kFatCards; }
    // The plain cards of a suit are the Spades' bytes (0, 4, ... 48) shifted by the suit.
    static constexpr std::uint64_t kSpadeCards = 0x1111111111111ull;
    static constexpr std::uint64_t kJokerCards = std::uint64_t{3} << Card::JokerValueB;
    // Cards of the hand copy scanned from the lowest pure value up (or down from the highest).
    const Cards& Hand() const { return MyCards ? *MyCards : kNoCards; }
    // The copy is known, from its mask, to hold none of these cards (a bit per byte).
    bool KnownNotHeld(std::uint64_t cards) const { return heldMaskValid_ && (heldMask_ & cards) == 0; }
    // The copy's mask while the facts are open (built on first use); false when only the list
    // search applies. `cardsOnly`: every byte of the copy is a card.
    bool HeldMask(std::uint64_t& mask, bool& cardsOnly) {
        if (facts_.valid && !masksBuilt_) BuildMasks();
        if (!heldMaskValid_) return false;
        mask = heldMask_;
        cardsOnly = heldCardsOnly_;
        return true;
    }
    bool Holds(std::uint8_t card) {
        if (heldMaskValid_ && card < 64) return (heldMask_ >> card) & 1;
        return HoldsInList(card);
    }
    // True while a decision or the reading of a played card runs: the record holds still then,
    // so what the queries read of it is read once.
    bool HasFacts() const { return facts_.valid; }
    // The game's own facts of the round, read when the record's are; games cache rule-set values
    // here.
    virtual void ReadGameFacts() {}
    // Makes the list the n cards from `from`, writing nothing when it holds them already: the
    // played-card lists are refilled for every decision and every card seen, and mostly stay.
    static void Refill(Cards& list, const std::uint8_t* from, std::size_t n) {
        if (list.size() == n && SameBytes(list.data(), from, n)) [[likely]]
            return;
        list.assign(from, from + n);
    }
    [[gnu::always_inline]] static bool SameBytes(const std::uint8_t* a, const std::uint8_t* b, std::size_t n) {
        return short_lists::SameBytes(a, b, n);
    }
    // Bits per byte of a list (bytes from 64 up have none); `cardsOnly` tells all are cards.
    static std::uint64_t MaskOf(const Cards& list, bool& cardsOnly) {
        // A byte's bit from a table (no variable shift a byte), four bytes a step; all bytes
        // below 64 and no bit from 54 up means every byte is a card.
        const std::uint8_t* p = list.data();
        const std::size_t n = list.size();
        const std::uint64_t mask = short_lists::ByteMask(p, n);
        cardsOnly = (mask >> (Card::JokerValueR + 1)) == 0 && !AnyByteFrom64(p, n);
        return mask;
    }
    // A byte of the n with bit 6 or 7 set; up to 16 bytes read as two words.
    static bool AnyByteFrom64(const std::uint8_t* p, std::size_t n) {
        constexpr std::uint64_t kHigh = 0xC0C0C0C0C0C0C0C0ull;
        if (n >= 8 && n <= 16)
            return ((short_lists::Load<std::uint64_t>(p) | short_lists::Load<std::uint64_t>(p + n - 8)) & kHigh) != 0;
        unsigned all = 0;
        for (std::size_t i = 0; i < n; ++i) all |= p[i];
        return all >= 64;
    }
    // How many cards of the set the own copy and the completed tricks hold, read from the masks
    // while they tell it (every byte a card, none twice); false when the lists must be counted.
    bool MaskCounts(std::uint64_t cards, int& held, int& played) const {
        if (!heldMaskValid_ || !seenMaskValid_ || !heldCardsOnly_ || !playedPlain_ || !MyCards || !AllPlayedCards ||
            Bits(heldMask_) != static_cast<int>(MyCards->size()) ||
            Bits(playedMask_) != static_cast<int>(AllPlayedCards->size()) || playedLen_ != AllPlayedCards->size())
            return false;
        held = Bits(heldMask_ & cards);
        played = Bits(playedMask_ & cards);
        return true;
    }
    static int Bits(std::uint64_t x) { return short_lists::CountBits(x); }
    // The chosen card when the turn seat holds it and may play it, else its cheapest legal card.
    std::uint8_t EnsurePlayable(std::uint8_t card);
    // The cheapest legal card in place of a chosen one the seat can't play; kept out of the way
    // of the check that passes.
    [[gnu::cold, gnu::noinline]] std::uint8_t PlayableInstead(std::uint8_t card, const Cards& hand, bool held);

    // What every game's bot records of a played card: the seat's hand copy and suit knowledge, the
    // leader and the played cards. Nothing when the card is not to be learned from (no record, no
    // seat, no card, or no played-card memory yet).
    struct PlayedCardFacts {
        int seat;
        Suits suit;
        Suits led;
        Suits trump;
    };
    std::optional<PlayedCardFacts> ObservePlayedCard(std::uint8_t card);

    // Opens the facts for the call's length (nothing without a record); they close at its end.
    class FactsScope {
    public:
        explicit FactsScope(AbstractRuleBasedPlayer& bot) : bot_(bot) { bot_.OpenFacts(); }
        ~FactsScope() { bot_.CloseFacts(); }
        FactsScope(const FactsScope&) = delete;
        FactsScope& operator=(const FactsScope&) = delete;

    private:
        AbstractRuleBasedPlayer& bot_;
    };

private:
    static inline const Cards kNoCards{};
    // The seats' lists of the last round, emptied, kept for the next round's copies.
    std::array<CardList, 4> spareCopies_{};
    // The query paths outside the facts (and for bytes that are no card).
    Suits TrumpFromRecord();
    Suits LedFromRecord();
    int PureValueFromRecord(std::uint8_t card);
    int NoBotCardValue();
    int TrickValueFromRecord(std::uint8_t card);
    bool SeenInLists(std::uint8_t card);
    bool HoldsInList(std::uint8_t card);
    std::uint8_t SeatCardOther(int seat, Suits suit, Ranks rank, bool include_hokm);

    static constexpr std::uint64_t kFatCards = [] {
        std::uint64_t m = (std::uint64_t{1} << Card::JokerValueB) | (std::uint64_t{1} << Card::JokerValueR);
        for (int s = 0; s < 4; ++s)
            for (Ranks r : {Ranks::Five, Ranks::Ten, Ranks::Ace}) m |= std::uint64_t{1} << (static_cast<int>(r) * 4 + s);
        return m;
    }();

    // What the queries read of the record while it holds still.
    struct Facts {
        bool valid = false;
        AbstractDataManager* dm = nullptr;
        Suits trump = Suits::NoSuits;
        Suits led = Suits::NoSuits;
        GameMode mode = GameMode::Normal;                       // the record's, as stored
        const AbstractDataManager::RankTable* strength = nullptr;  // GetCardValue's table
        const RankValues* pure = nullptr;                       // GetCardPureValue's table
        int seat = -1;                                          // whose server hand is read
        const Cards* hand = nullptr;
        unsigned handSuits = 0;                                 // a bit per suit held, jokers as trump
        std::uint64_t handMask = 0;                             // its cards, a bit per byte
    };
    Facts facts_;
    void OpenFacts();
    void CloseFacts();
    // The server hand of the seat about to decide.
    void ReadSeatFacts(int seat);

    // Bits per card byte of the own cards and of the played, own and widow cards, built on the
    // first question while the facts are open: the lists hold still while the seat decides, and
    // the best-card checks ask about many cards. Any change to the lists drops them.
    std::uint64_t heldMask_ = 0;
    std::uint64_t seenMask_ = 0;
    bool masksBuilt_ = false;
    bool heldMaskValid_ = false;
    bool heldCardsOnly_ = false;
    bool seenMaskValid_ = false;
    void BuildMasks();
    // The completed tricks only grow during a round: the mask of the list last asked about is
    // extended when the new list starts with it.
    std::array<std::uint8_t, 64> playedCopy_{};
    std::size_t playedLen_ = 0;
    std::uint64_t playedMask_ = 0;
    bool playedPlain_ = true;  // every byte of the copy a card
    std::uint64_t PlayedMask(const Cards& list);
    // The widow holds still for a round and is asked about at every card: its mask is kept with
    // the cards it was made of.
    struct KeptMask {
        const Cards* list = nullptr;
        std::size_t n = 0;
        std::array<std::uint8_t, 24> cards{};
        std::uint64_t mask = 0;
    };
    std::array<KeptMask, 2> keptMasks_{};
    std::size_t nextKept_ = 0;
    std::uint64_t ListMask(const Cards& list);
    void DropMasks() { masksBuilt_ = heldMaskValid_ = seenMaskValid_ = false; }
};
