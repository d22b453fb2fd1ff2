#pragma once
// The parts of an online table that do not depend on the game played at it: reading the room's
// options, the saved game of a rejoining master, the table's next wake time, the surrender count
// and the seat marks kept between sessions. Both online tables call these.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/presentation/TranslateKey.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/net/Hashtable.h"

namespace engine { class App; }
namespace ui { class Text; }
namespace net { struct RpcCall; }
class AbstractDataManager;
class CardPlayer;
class StateManager;
class TimeManager;

struct OnlineTableSupport {
    enum class SavedGame { None, Restored, Stale, Damaged };

    struct RoomOptions {
        std::uint8_t RoomLevel = 0;
        bool FriendlyTable = false;
        bool OpenTable = false;
        std::string Creator;  // player id of the room's creator, empty when the room names none
    };

    // The current room's properties; empty outside a room.
    static net::Hashtable RoomProps();
    static RoomOptions ReadRoomOptions(const net::Hashtable& props);

    // Forgets the seat, room and leaver marks of the table this player sat at.
    static void DeleteSeatMarks();

    static void Describe(const engine::Ref<ui::Text>& t, const std::string& text, engine::Color colour);

    // Restores the saved game of a rejoining player when it belongs to this room. A damaged save is
    // deleted and the player goes back to the lobby. Returns what happened; None or Stale mean a new
    // game is to start.
    static SavedGame ResumeSavedGame(bool rejoin, const std::string& savedRoom, const std::string& roomName,
                                     bool spectator,
                                     const std::function<bool(const std::optional<std::vector<std::uint8_t>>&)>& restore);

    // Applies a received or saved record as the server record. A record that does not parse, or
    // holds a card outside the table's deck, is refused (logged) and false returned.
    static bool ApplyRecord(AbstractDataManager& data, const std::vector<std::uint8_t>& record);

    // When the table next needs a frame: a queued snapshot now, otherwise the next timer point of
    // the player on turn. The seat is asked for only once the timer runs: the record may not be
    // ready before.
    static std::optional<double> NextWake(engine::App& app, StateManager* states, TimeManager* timer,
                                          const std::function<const CardPlayer*()>& seatOnTurn);

    // The master acts for every seat; any other member only for the seat it sits at.
    static bool SenderMayActFor(const net::RpcCall& call, int seat);

    // Queues the current server record as the next snapshot to replay, telling listeners first.
    static void TakeSnapShot(AbstractDataManager* data, StateManager* states,
                             engine::Event<const std::vector<std::uint8_t>&>& queued);

    // Why this player may not take a seat at a table of this level: too low a level or too few
    // coins. Nothing when it may.
    static std::optional<TranslateKey> SeatRefusal(std::uint8_t roomLevel);
    // Asks for the seat unless another member has asked for it already; true when asked.
    static bool ReserveSeat(int seat);

    // More than two seats are bots or gave up, and at least one of them is a human who gave up.
    static bool AnyTeamSurrendered(const std::array<std::unique_ptr<CardPlayer>, 4>& players,
                                   const std::array<bool, 4>& giveUp);
};
