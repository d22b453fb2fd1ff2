#pragma once
// Small routines every subsystem shares: which game runs and the names that follow from it, the
// XP curve, the entry fee, the player code, the saved game, and the deck and card tests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"

class Utils {
public:
    // ---- running game ----
    // Per app: the app-version setting the networking client connects with; a value that begins
    // with "Shelem" means the Shelem game runs, anything else Hokm.
    static std::string& AppVersion();
    static bool IsItShelem();
    static std::string GetCurrentGame();                      // "Shelem" or "Hokm"
    static bool IsThisRoomInMyGame(const std::string& room);  // the room name begins with it
    static std::string GetLevelBoardName();                   // "LevelShelem" / "LevelHokm"
    static std::string GetLeaderBoardName();                  // "MonthlyShelem" / "MonthlyHokm"
    static std::string GetGameVersionKey() { return "GameVersionAndroid"; }

    // ---- progress and coins ----
    // XP needed to leave a level: min(level, 80) * 110 + 50.
    static int GetLevelExperience(int level);
    // Entry fee of one game, halved for a VIP player (no gateway: not VIP).
    static int GameCoin();

    // ---- player code ----
    // The first eight characters read as a hexadecimal 32-bit number, shifted by
    // PLAYER_ID_SHIFT (added to encode, subtracted to decode, modulo 2^32) and written back as
    // eight upper-case digits; the rest of the id is kept. Throws std::invalid_argument for an
    // empty id or a non-hexadecimal character among the first eight.
    static std::string DecodeEncodeID(const std::string& player_id, bool encode);

    // ---- saved game ----
    // Stores the record bytes as AES text under Keys::GameData; nothing for a missing array.
    // The encryption's errors (an empty array) reach the caller.
    static void SaveGameState(const std::optional<std::vector<std::uint8_t>>& game_data);

    // ---- deck and card tests ----
    // Exactly TotalCards cards, no byte twice, every byte a card of that deck (below TotalCards).
    static bool DeckHealthCheck(const std::vector<std::uint8_t>& cards, int TotalCards);
    // The card carries points: Five, Ten, Ace or a joker.
    static bool IsItFat(std::uint8_t card);
    // 90 or below: BidValues::Pass and every stored pass.
    static bool IsItPassBid(int bid) { return bid <= BidValues::Pass; }
    // 4 for the trump suit while a trump is set, the suit otherwise.
    static int SuitToIndex(Suits suit);
};
