/*
 * Answers what depends on which of the two games is running, and holds the rules for XP, player
 * codes, the saved game and the deck. The app-version text is the root: its prefix picks the game,
 * and the game name then decides which rooms match, how the boards are called and which fee
 * applies. That text is kept per app, and while it is empty the game reads as Hokm. The card tests
 * rely on Card, and the suit index also on the trump it currently holds.
 */
#include "core/util/Utils.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <stdexcept>

#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Costs.h"
#include "core/constants/Keys.h"
#include "core/crypto/AES.h"
#include "core/services/PlayFabOperation.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

namespace {
struct UtilsStatics {
    std::string appVersion;
};
}  // namespace

std::string& Utils::AppVersion() { return engine::App::Current().Statics<UtilsStatics>().appVersion; }

bool Utils::IsItShelem() { return AppVersion().rfind("Shelem", 0) == 0; }

std::string Utils::GetCurrentGame() { return IsItShelem() ? "Shelem" : "Hokm"; }

bool Utils::IsThisRoomInMyGame(const std::string& room) { return room.rfind(GetCurrentGame(), 0) == 0; }

std::string Utils::GetLevelBoardName() { return "Level" + GetCurrentGame(); }

std::string Utils::GetLeaderBoardName() { return "Monthly" + GetCurrentGame(); }

int Utils::GetLevelExperience(int level) {
    // With the header's 110 and 50, level 3 needs 380 XP, and from level 80 on the need stays at
    // 8850.
    return std::min(level, 80) * Constants::XpIncrement + Constants::FirstLevelXP;
}

int Utils::GameCoin() {
    const int fee = IsItShelem() ? Costs::ShelemGame : Costs::HokmGame;
    const PlayFabOperation* gateway = PlayFabOperation::instance();
    // The shift drops a remainder, so an odd fee of 25 would become 12.
    return gateway && gateway->VipStatus() ? fee >> 1 : fee;
}

std::string Utils::DecodeEncodeID(const std::string& player_id, bool encode) {
    if (player_id.empty()) throw std::invalid_argument("DecodeEncodeID: empty id");
    // A shorter id is read whole yet still written as eight digits, so encoding and then decoding
    // "1f" gives "0000001F".
    const std::size_t k = std::min<std::size_t>(player_id.size(), 8);
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < k; ++i) {
        const char c = player_id[i];
        std::uint32_t digit;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else throw std::invalid_argument("DecodeEncodeID: not a hexadecimal code");
        // Each digit fills four bits, so eight of them fit the 32-bit value exactly and none is
        // shifted out.
        value = (value << 4) | digit;
    }
    // Unsigned arithmetic wraps, which lets decoding undo encoding even when the sum passes the
    // top.
    value = encode ? value + Constants::PLAYER_ID_SHIFT : value - Constants::PLAYER_ID_SHIFT;
    char head[9];
    std::snprintf(head, sizeof head, "%08X", static_cast<unsigned>(value));
    return std::string(head) + player_id.substr(k);
}

void Utils::SaveGameState(const std::optional<std::vector<std::uint8_t>>& game_data) {
    if (!game_data) return;
    engine::Debug::Log("Saving GameState " + std::to_string(game_data->size()));
    engine::App::Current().prefs().SetString(Keys::GameData, AES::EncryptFromByteArray(*game_data));
}

bool Utils::DeckHealthCheck(const std::vector<std::uint8_t>& cards, int TotalCards) {
    if (cards.empty()) return false;
    // The size must be settled first: the closing range test proves a full deck only for exactly
    // TotalCards distinct bytes.
    if (static_cast<int>(cards.size()) != TotalCards) {
        engine::Debug::LogError("Number of pool cards is " + std::to_string(cards.size()));
        return false;
    }
    // A bit per byte value, on the stack: this runs at every shuffle.
    std::array<std::uint64_t, 4> seen{};
    for (std::uint8_t c : cards) {
        // The top two bits choose the word and the low six the bit: card 70 is bit 6 of word 1.
        std::uint64_t& word = seen[c >> 6];
        const std::uint64_t bit = std::uint64_t{1} << (c & 63);
        if (word & bit) {
            engine::Debug::LogError("Critical error: found two " + Card::GetDescription(c) + " cards in the pool");
            return false;
        }
        word |= bit;
    }
    // With no byte twice, every byte below TotalCards means the list is exactly the deck.
    for (std::uint8_t c : cards) {
        if (c >= TotalCards) {
            engine::Debug::LogError("Critical error: card value " + std::to_string(c) + " is not in the deck");
            return false;
        }
    }
    return true;
}

bool Utils::IsItFat(std::uint8_t card) {
    if (Card::IsJoker(card)) return true;
    // Ranks are read only from bytes that passed this test; jokers were answered above.
    if (!Card::IsCardValue(card)) return false;
    const Ranks r = Card::GetRank(card);
    return r == Ranks::Ten || r == Ranks::Ace || r == Ranks::Five;
}

int Utils::SuitToIndex(Suits suit) {
    // Without the first condition, asking for NoSuits while no trump is set would match and return
    // 4.
    if (Card::TrumpSuit() != Suits::NoSuits && suit == Card::TrumpSuit()) return 4;
    return static_cast<int>(suit);
}
