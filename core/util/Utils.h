#pragma once
// Small routines every subsystem shares: which game runs and the names that follow from it, the
// XP curve, the entry fee, the player code, the saved game, and the deck and card tests.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace ui {
class Button;
class CanvasGroup;
struct Texture;
}  // namespace ui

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

    // ---- mail, device, text, time and timed steps (UtilsWeb.cpp) ----
    // Per app: the mail account. Empty until the first send, which fills all three from this
    // installation's local settings (web::MailAccount::FromLocalSettings); then fixed for the run.
    static std::string& EmailServer();
    static std::string& EmailSender();  // also the login name
    static std::string& EmailPassword();
    // Start of the error line a failed send writes to the log.
    static constexpr const char* MailFailure = "Mail could not be sent: ";
    // Send in the background and return at once; a failure ends as an error line in the log.
    // With no account set up nothing is mailed. An empty attachment text sends no attachment.
    static void SendEmail(const std::string& email, const std::string& subject, const std::string& body,
                          const std::string& attachment, const std::string& attachement_name);
    static void EmailImage(const std::string& email, const std::string& subject, const std::string& body,
                           const std::vector<std::uint8_t>& attachment, const std::string& attachment_name);
    // One line describing the device; "can't get the system info" when a query fails.
    static std::string GetSystemInfo();
    static bool CanConnectToInternet();
    static void CopyToClipboard(const std::string& name);
    // The text is exactly one bare address (no display name, no blanks around it).
    static bool IsValidEmail(const std::string& email);
    // "Language" is stored and names English or Farsi.
    static bool HaveValidLanguage();
    // "Player " and a number from 1000 up to limit (exclusive), or up to 10000 for a limit <= 1000.
    static std::string GetRandomName(int limit);
    // JPEG at quality 75, as Base64 text; empty for an empty texture.
    static std::string TextureToBase64String(const ui::Texture& texture);
    // The instant the text names, in invariant-culture forms (ISO 8601 with or without a zone,
    // "MM/dd/yyyy HH:mm:ss" with optional AM/PM); a text without a zone is local time. Throws
    // std::invalid_argument for a text that is no date.
    static std::chrono::system_clock::time_point ToUtc(const std::string& value);
    // A backend player id may go into a URL: 1 to 32 hexadecimal digits.
    static bool IsUrlSafePlayerId(const std::string& id);
    // One impulse to every active camera shake.
    static void Shake();
    // Routines for the calling component to run: the group's alpha rises in 50 steps of 0.02
    // (one each 0.01 s), then is 1; the button is locked for duration seconds. Both stop quietly
    // when their target goes.
    static engine::Routine FadeInMessage(engine::Ref<ui::CanvasGroup> entry);
    static engine::Routine DisableForSomeTime(engine::Ref<ui::Button> btn, int duration);
};
