#include "modes/hokm/HokmDataManager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <string_view>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/data/ShortLists.h"
#include "core/services/PlayFabOperation.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace {

// A card byte of the suit; a plain card's suit is its byte mod 4, which saves the call per card of
// the hand scans (a joker's suit comes from the trump, so it asks Card).
bool IsOfSuit(std::uint8_t c, Suits suit) {
    if (!Card::IsCardValue(c)) return false;
    if (Card::IsJoker(c)) return Card::GetSuit(c) == suit;
    return static_cast<Suits>(c % 4) == suit;
}

constexpr std::size_t kFullHand = 13;
// Weight of a seat that holds more cards of the suit than the table has entries for.
constexpr float kBeyondTable = 0.0001f;

engine::Random& Rng() { return engine::App::Current().random(); }

std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

}  // namespace

HokmDataManager::HokmDataManager() = default;

void HokmDataManager::initialize(int TotalNumberOfCards, bool solo_play) {
    TOTAL_NUMBER_OF_CARDS = TotalNumberOfCards;
    HokmData = std::make_shared<Hokm::ProtectedData>();
    HokmDataClient = solo_play ? HokmData : std::make_shared<Hokm::ProtectedData>();
    Data = HokmData;
    ClientData = HokmDataClient;
    ReadCardDistribution();
}

std::optional<std::vector<float>> HokmDataManager::ParseCardDistribution(const std::string& text, std::string* error) {
    std::vector<float> out;
    std::string_view rest(text);
    while (true) {
        const std::size_t comma = rest.find(',');
        const std::string_view raw = rest.substr(0, comma);
        std::string_view piece = Trim(raw);
        // from_chars reads the point as the decimal separator whatever the device's language.
        if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
        float value = 0;
        const auto [end, ec] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
        if (piece.empty() || ec != std::errc() || end != piece.data() + piece.size() || !std::isfinite(value)) {
            if (error) *error = "'" + std::string(raw) + "' is not a number";
            return std::nullopt;
        }
        out.push_back(value);
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    return out;
}

void HokmDataManager::ReadCardDistribution() {
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (!gateway) return;
    const std::optional<std::string> value = gateway->TitleValue("CardDistribution");
    if (!value) return;
    std::string error;
    std::optional<std::vector<float>> weights = ParseCardDistribution(*value, &error);
    if (!weights) {
        engine::Debug::LogError("Error parsing Card Distribution values: " + error);
        return;
    }
    if (std::any_of(weights->begin(), weights->end(), [](float w) { return w < 0; }))
        engine::Debug::LogWarning("Card Distribution has a weight below 0; it counts as 0");
    ProbabilityDistribution = std::move(*weights);
}

// ---------------------------------------------------------------- the weighted deal

namespace {

using Weights = std::array<float, 4>;

// What the weighted deal needs of a seat's hand: its size and its cards by suit, kept up to date
// as the cards go out instead of scanning the hands for every dealt card.
struct DealtHand {
    bool present = false;
    std::size_t size = 0;
    std::array<std::size_t, 4> plain{};  // cards of each suit, jokers apart
    std::size_t jokers = 0;

    void Add(std::uint8_t c) {
        ++size;
        if (!Card::IsCardValue(c)) return;
        if (Card::IsJoker(c)) ++jokers;
        else ++plain[c % 4];
    }
    // The cards IsOfSuit counts: a joker is of the suit the trump gives it.
    std::size_t Count(Suits suit) const {
        const auto s = static_cast<std::size_t>(suit);
        std::size_t n = s < plain.size() ? plain[s] : 0;
        if (jokers > 0 && Card::TrumpSuit() == suit) n += jokers;
        return n;
    }
};

// The seats that take more cards, a bit each.
unsigned RoomOf(const std::array<DealtHand, 4>& hands) {
    unsigned room = 0;
    for (unsigned seat = 0; seat < 4; ++seat)
        if (hands[seat].present && hands[seat].size < kFullHand) room |= 1u << seat;
    return room;
}

// The seats' chances of a card of the suit, as CalculateWeights gives them, for the seats with
// room; false (all 0) when no seat has a chance.
bool ChancesOf(const std::array<DealtHand, 4>& hands, unsigned room, Suits suit, const std::vector<float>& table,
               Weights& weights) {
    weights = Weights{};
    float total = 0;
    for (std::size_t seat = 0; seat < 4; ++seat) {
        if (((room >> seat) & 1u) == 0) continue;
        const std::size_t n = hands[seat].Count(suit);
        float w = n < table.size() ? table[n] : kBeyondTable;
        // A weight below 0 would make the chances meaningless; it counts as no chance.
        if (!(w > 0)) w = 0;
        weights[seat] = w;
        total += w;
    }
    // Without any weight the division would give NaN; the deal then places the card by room.
    // With a finite total above 0 the largest share is at least a quarter: some chance stays.
    if (!(total > 0) || !std::isfinite(total)) {
        weights = Weights{};
        return false;
    }
    for (float& w : weights) w /= total;
    return true;
}

Weights WeightsOf(const std::array<DealtHand, 4>& hands, Suits suit, const std::vector<float>& table) {
    Weights weights{};
    ChancesOf(hands, RoomOf(hands), suit, table, weights);
    return weights;
}

std::array<DealtHand, 4> HandsOf(const AbstractData& data) {
    std::array<DealtHand, 4> hands{};
    for (int seat = 0; seat < 4; ++seat)
        if (const AbstractData::Cards* cards = data.PlayerCards(seat)) {
            hands[seat].present = true;
            for (std::uint8_t c : *cards) hands[seat].Add(c);
        }
    return hands;
}

template <class Chances>
int Draw(const Chances& probabilities) {
    float sum = 0;
    for (float p : probabilities) sum += p;
    if (sum == 0) engine::Debug::LogError("No one wants this card");
    if (probabilities.empty()) return 0;
    const float v = Rng().Value();
    float running = 0;
    for (std::size_t i = 0; i < probabilities.size(); ++i) {
        running += probabilities[i];
        if (running >= v) return static_cast<int>(i);
    }
    return static_cast<int>(probabilities.size()) - 1;
}

}  // namespace

std::vector<float> HokmDataManager::CalculateWeights(Suits suit) {
    const Weights w = WeightsOf(HandsOf(*HokmData), suit, ProbabilityDistribution);
    return std::vector<float>(w.begin(), w.end());
}

int HokmDataManager::ChoosePlayer(const std::vector<float>& probabilities) { return Draw(probabilities); }

void HokmDataManager::DealCardsToPlayers() {
    // A copy the deal walks while the hands grow, kept from hand to hand.
    dealPool_ = HokmData->GetPoolOfCards();
    const Cards& pool = dealPool_;
    std::array<DealtHand, 4> hands = HandsOf(*HokmData);
    bool warned = false;
    // The seats with room change only as a hand fills up.
    unsigned room = RoomOf(hands);
    for (std::uint8_t card : pool) {
        if (room == 0) {
            engine::Debug::LogError("Every hand is full; card " + Card::GetDescription(card) + " stays out");
            continue;
        }
        Weights weights;
        int seat = -1;
        if (!ChancesOf(hands, room, Card::GetSuit(card), ProbabilityDistribution, weights)) {
            // Title-data weights of 0 leave no seat a chance: the card goes to a seat with room.
            if (!warned) engine::Debug::LogWarning("Card Distribution gives no seat a chance; dealing at random");
            warned = true;
            // The drawn one of the seats with room, in seat order.
            int k = Rng().Range(0, std::popcount(room));
            for (unsigned rest = room;; rest &= rest - 1)
                if (k-- == 0) {
                    seat = std::countr_zero(rest);
                    break;
                }
        } else {
            seat = Draw(weights);
            if (((room >> seat) & 1u) == 0) {
                // Rounding can leave the running sum short of the draw and fall on a full seat:
                // the seat with room that has the best chance takes the card, the first after the
                // drawn seat on a tie.
                int best = -1;
                for (int k = 1; k <= 4; ++k) {
                    const int s = (seat + k) % 4;
                    if (((room >> s) & 1u) == 0) continue;
                    if (best < 0 || weights[static_cast<std::size_t>(s)] > weights[static_cast<std::size_t>(best)]) best = s;
                }
                seat = best;
            }
        }
        HokmData->AddCardValueToPlayer(seat, card, false);
        hands[static_cast<std::size_t>(seat)].Add(card);
        if (hands[static_cast<std::size_t>(seat)].size >= kFullHand) room &= ~(1u << seat);
    }
    HokmData->GetPoolOfCards().clear();
}

// ---------------------------------------------------------------- rules

bool HokmDataManager::RoundFinished() {
    return HokmData->Team1Score > Constants::HOKM_POINT_NEEDED - 1 || HokmData->Team2Score > Constants::HOKM_POINT_NEEDED - 1;
}

std::uint8_t HokmDataManager::SelectRandomCard(int player) {
    const Cards* hand = HokmData->PlayerCards(player);
    if (!hand) return 255;
    if (hand->empty()) {
        engine::Debug::LogError("Player[" + std::to_string(player) + "] has no card");
        return 255;
    }
    const int index = Rng().Range(0, static_cast<int>(hand->size()));
    const Suits led = HokmData->GetCurrentSuit();
    if (led == Suits::NoSuits) return (*hand)[static_cast<std::size_t>(index)];
    // A random card of the led suit: counted, then the drawn one found, without a list.
    const auto count = std::count_if(hand->begin(), hand->end(), [led](std::uint8_t c) { return IsOfSuit(c, led); });
    if (count == 0) return (*hand)[static_cast<std::size_t>(index)];
    int k = Rng().Range(0, static_cast<int>(count));
    for (std::uint8_t c : *hand)
        if (IsOfSuit(c, led) && k-- == 0) return c;
    return (*hand)[static_cast<std::size_t>(index)];
}

bool HokmDataManager::CanPlayThisCard(std::uint8_t selectedCard) {
    if (!Card::IsCardValue(selectedCard)) return false;
    const Hokm::ProtectedData& rec = *HokmData;
    const Cards* hand = rec.PlayerCards(rec.GetCurrentTurnPlayerId());
    if (!hand || !short_lists::Contains(*hand, selectedCard)) return false;
    const Suits led = rec.GetCurrentSuit();
    if (led == Suits::NoSuits) return true;
    // A plain card's suit is its byte mod 4 (a joker's is the trump Card holds).
    if (selectedCard < Card::JokerValueB ? static_cast<Suits>(selectedCard % 4) == led : Card::GetSuit(selectedCard) == led)
        return true;
    return std::none_of(hand->begin(), hand->end(), [led](std::uint8_t c) { return IsOfSuit(c, led); });
}

int HokmDataManager::GetCurrentLeader(bool server) { return HokmRecord(server).GetCurrentLeader(); }

void HokmDataManager::SetCurrentLeader(int player) {
    // A record with no seat as hakem would be refused by every client that decodes it.
    if (player < 0 || player > 3) {
        engine::Debug::LogError("Hakem must be a seat, not " + std::to_string(player));
        return;
    }
    HokmData->SetCurrentLeader(player);
}

void HokmDataManager::ShowBackendLog([[maybe_unused]] bool server) {
#ifndef NDEBUG
    engine::Debug::Log(HokmRecord(server).LogValues(server));
#endif
}
