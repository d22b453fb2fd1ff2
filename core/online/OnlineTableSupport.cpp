/*
 * Holds the game-independent decisions of an online table as static functions that keep no state
 * of their own; they work on the room's properties, the stored preferences and the objects passed
 * in. A rejoin runs through ResumeSavedGame, which decrypts the save and hands the bytes to the
 * caller's restore function. ApplyRecord turns such bytes into the server record, and TakeSnapShot
 * puts that record in the replay queue. NextWake reads the same queue and the turn timer to find
 * when something is next due.
 */
#include "core/online/OnlineTableSupport.h"

#include <algorithm>
#include <exception>
#include <string>

#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/crypto/AES.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/RoomProperty.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/seats/CardPlayer.h"
#include "core/services/LevelLoader.h"
#include "core/services/PlayFabOperation.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/net/RpcCall.h"
#include "platform/ui/widgets/Text.h"

// Returns a copy, so the result stays usable after the room is left.
net::Hashtable OnlineTableSupport::RoomProps() {
    const net::Room* room = net::Client::Get().CurrentRoom();
    return room ? room->CustomProperties : net::Hashtable{};
}

OnlineTableSupport::RoomOptions OnlineTableSupport::ReadRoomOptions(const net::Hashtable& props) {
    RoomOptions o;
    // The level is capped before the cast, because 256 would otherwise wrap to 0 and open the
    // table to everyone. A missing or unreadable level counts as 0.
    o.RoomLevel = static_cast<std::uint8_t>(std::min(RoomProperty::ReadLevel(props, LobbyVar::RoomLevel).value_or(0), 255));
    o.FriendlyTable = RoomProperty::ReadBool(props, LobbyVar::FriendlyTable).value_or(false);
    o.OpenTable = RoomProperty::ReadBool(props, LobbyVar::OpenTable).value_or(false);
    o.Creator = RoomProperty::ReadString(props, PhotonVar::PlayerID).value_or("");
    return o;
}

void OnlineTableSupport::DeleteSeatMarks() {
    auto& prefs = engine::App::Current().prefs();
    for (const char* key : {Keys::GamePosition, Keys::RoomName, Keys::Leaver, Keys::LeaverPenalty}) prefs.DeleteKey(key);
}

void OnlineTableSupport::Describe(const engine::Ref<ui::Text>& t, const std::string& text, engine::Color colour) {
    if (!t) return;
    t->text = text;
    t->color = colour;
}

OnlineTableSupport::SavedGame OnlineTableSupport::ResumeSavedGame(
    bool rejoin, const std::string& savedRoom, const std::string& roomName, bool spectator,
    const std::function<bool(const std::optional<std::vector<std::uint8_t>>&)>& restore) {
    auto& prefs = engine::App::Current().prefs();
    // The order of the checks matters: the save is decrypted only after the rejoin, spectator and
    // room checks pass. The early returns leave the stored save in place; only a failed restore
    // deletes it.
    if (!rejoin || !prefs.HasKey(Keys::GameData)) return SavedGame::None;
    if (spectator) {
        // A watcher's saved game is from a table it sat at, not this one.
        engine::Debug::LogWarning("A watcher does not restore a saved game");
        return SavedGame::Stale;
    }
    if (savedRoom != roomName) {
        engine::Debug::LogWarning("The saved game belongs to the room \"" + savedRoom + "\", not to \"" + roomName +
                                  "\"; a new game starts");
        return SavedGame::Stale;
    }
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = AES::DecryptToByteArray(prefs.GetString(Keys::GameData));
    } catch (const std::exception& e) {
        // Bytes stays empty after a failed decryption, so this case joins the empty and refused
        // records in the deletion path below.
        engine::Debug::LogError(std::string("The saved game is damaged: ") + e.what());
    }
    if (bytes && !bytes->empty() && restore(bytes)) return SavedGame::Restored;
    engine::Debug::LogError("The saved game cannot be restored; it is deleted");
    prefs.DeleteKey(Keys::GameData);
    // Not the table's quit: it would save this table's empty record in the place just cleared.
    LevelLoader::ReturnToLobby();
    return SavedGame::Damaged;
}

std::optional<double> OnlineTableSupport::NextWake(engine::App& app, StateManager* q, TimeManager* t,
                                                   const std::function<const CardPlayer*()>& seatOnTurn) {
    const double now = app.time().unscaledTime;
    // The next snapshot can start only when no state is running or the current one has finished.
    // While one is still running, the timer alone decides.
    if (q && !q->States.empty() && (!q->CurrentState || q->CurrentState->finished)) return now;
    if (!t || !t->StartTiming || t->Pause || !t->isActiveAndEnabled()) return std::nullopt;
    const CardPlayer* seat = seatOnTurn();
    if (!seat) return std::nullopt;
    const float limit = t->TurnLimit(seat);
    const float deadline = t->MasterDeadline(seat, limit);
    std::optional<float> next;
    // Picks the nearest point strictly after the timer, so a point already reached cannot ask for
    // a wake again. With a limit of 30 and the timer at 25, a warning point at 20 is skipped and
    // 30 is chosen, unless the deadline comes sooner.
    for (float point : {limit - TimeManager::TickTockWarning, limit, deadline, deadline + TimeManager::WaitingForHostDelay})
        if (point > t->timer && (!next || point < *next)) next = point;
    if (!next) return std::nullopt;
    const double scale = app.time().timeScale;
    // The timer's distance is converted to unscaled time: 6 seconds left at scale 2 means waking 3
    // seconds from now. At scale 0 the point is not approached, so there is no wake time.
    return scale > 0 ? now + (*next - t->timer) / scale : std::optional<double>{};
}

bool OnlineTableSupport::AnyTeamSurrendered(const std::array<std::unique_ptr<CardPlayer>, 4>& players,
                                            const std::array<bool, 4>& giveUp) {
    int count = 0;
    bool human = false;
    for (int i = 0; i < 4; ++i) {
        if (!players[i]) continue;
        if (players[i]->IsBot) {
            ++count;
        } else if (giveUp[i]) {
            ++count;
            human = true;
        }
    }
    // Two bots and one human who gave up make 3 and end the game. Three bots beside a human who
    // plays on also make 3, but without a human surrender the game continues. Empty seats add
    // nothing.
    return count > 2 && human;
}

bool OnlineTableSupport::SenderMayActFor(const net::RpcCall& call, int seat) {
    if (call.Sender.IsMasterClient) return true;
    // A sender without a readable seat property matches no seat and is refused.
    const auto own = RoomProperty::ReadSeat(call.Sender.CustomProperties, PhotonVar::POSITION);
    return own && *own == seat;
}

void OnlineTableSupport::TakeSnapShot(AbstractDataManager* data, StateManager* states,
                                      engine::Event<const std::vector<std::uint8_t>&>& queued) {
    if (!data || !states) return;
    if (auto record = data->GetSerializedData()) {
        // Listeners must be told first, since the move in the next line gives the record's
        // contents away.
        queued.Raise(*record);
        states->AddState(std::move(*record));
    }
}

std::optional<TranslateKey> OnlineTableSupport::SeatRefusal(std::uint8_t roomLevel) {
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (!gateway) return std::nullopt;
    // The level is tested before the coins, so a player short of both is told about the level.
    if (gateway->GetLevel() < roomLevel) return TranslateKey::ErrorJoinHigherLevel;
    if (gateway->Data.Coin < Utils::GameCoin()) return TranslateKey::ErrorEnoughCoin;
    return std::nullopt;
}

bool OnlineTableSupport::ReserveSeat(int seat) {
    net::Client& client = net::Client::Get();
    for (const net::Player& p : client.PlayerList()) {
        // The player's own earlier reservation is passed over, so it cannot block a repeated
        // request.
        if (p.IsLocal) continue;
        const auto held = RoomProperty::ReadSeat(p.CustomProperties, PhotonVar::RESERVE);
        if (held && *held == seat) return false;
    }
    net::Hashtable change;
    change[PhotonVar::RESERVE] = static_cast<std::int32_t>(seat);
    client.SetLocalPlayerProperties(change);
    return true;
}

bool OnlineTableSupport::ApplyRecord(AbstractDataManager& data, const std::vector<std::uint8_t>& record) {
    if (!data.ApplyData(record, true)) {
        engine::Debug::LogError("Restore refused: " + std::to_string(record.size()) + " bytes are no game record");
        return false;
    }
    // A record of another deck cannot be played at this table.
    const int deck = data.TOTAL_NUMBER_OF_CARDS;
    // The lists are read from the data just filled, so this check must follow ApplyData. It covers
    // the draw pool and the four hands; a null hand counts as empty.
    std::vector<const std::vector<std::uint8_t>*> lists{&data.DrawPoolOfCards(true)};
    for (int seat = 0; seat < 4; ++seat) lists.push_back(data.PlayerCards(seat, true));
    for (const auto* list : lists)
        for (std::uint8_t c : list ? *list : std::vector<std::uint8_t>{})
            if (c >= deck) {
                engine::Debug::LogError("Restore refused: card " + std::to_string(c) + " is not in this deck");
                return false;
            }
    return true;
}
