// Seating from the room's player properties, the reserved seat, and the seat pictures.
#include <array>
#include <optional>

#include "core/constants/Keys.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/TranslateKey.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/table/AbstractGame.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace {

// A seat number read from a player property: an integer 0..3, nothing otherwise.
std::optional<int> SeatValue(const net::Value& v) {
    int seat = 0;
    // The range test runs only on a value TryGet has read. The result is used as an index into
    // four-entry arrays, so -1 or 4 must end here as nullopt.
    if (!v.TryGet(seat) || seat < 0 || seat > 3) return std::nullopt;
    return seat;
}

// A label that is not set is skipped, so callers pass their references without testing them.
void SetText(const engine::Ref<ui::Text>& t, const std::string& s) {
    if (t) t->text = s;
}

}  // namespace

// Rebuilds the whole table view from the players' POSITION properties. The order matters: reset
// the seats, find the own seat, pick one holder per seat, and only then place the holders, because
// their screen index depends on the final value of own.
void AbstractGame::UpdatePlayerPositions() {
    engine::Debug::Log("UpdatePlayerPositions");
    for (int i = 0; i < 4; ++i) {
        if (ProfileImages[i]) ProfileImages[i]->color = engine::Color::white();
        GamePlayers[i]->ResetPlayerAttributes(i);
    }

    net::Client& client = net::Client::Get();
    const net::Player me = client.LocalPlayer();
    int own = 0;
    // Remembers the spectator flag as it was before this call. It is read only when a valid own
    // seat is found, so the charge at the end can tell a watcher who has just sat down from a
    // player who was already seated.
    bool wasWatching = false;
    if (me.CustomProperties.Contains(PhotonVar::POSITION)) {
        if (auto seat = SeatValue(me.CustomProperties.Get(PhotonVar::POSITION))) {
            own = *seat;
            wasWatching = AmISpectator;
            AmISpectator = false;
        } else {
            // An own seat outside the table would turn every screen index wrong: watch instead.
            engine::Debug::LogError("Invalid Position: " + me.NickName + ":" +
                                    me.CustomProperties.Get(PhotonVar::POSITION).ToString());
            AmISpectator = true;
        }
    } else {
        AmISpectator = true;
    }

    // Seat -> the first listed player who claims it.
    std::array<std::optional<net::Player>, 4> holders;
    for (const net::Player& p : client.PlayerList()) {
        if (!p.CustomProperties.Contains(PhotonVar::POSITION)) {
            engine::Debug::Log("Spectator: " + p.NickName);
            continue;
        }
        const net::Value& raw = p.CustomProperties.Get(PhotonVar::POSITION);
        engine::Debug::Log(p.NickName + " -> " + raw.ToString());
        auto seat = SeatValue(raw);
        if (!seat) {
            engine::Debug::LogError("Invalid Position: " + p.NickName + ":" + raw.ToString());
            continue;
        }
        // The first claimant in list order keeps the seat. A later remote claimant is passed over,
        // and only the local player reacts, by giving up the claim.
        if (!holders[*seat]) {
            holders[*seat] = p;
            engine::Debug::Log("Position of " + p.NickName + ": " + std::to_string(*seat));
        } else if (p.IsLocal && !AmISpectator) {
            engine::Debug::Log("Someone sitting in my position so I step aside -> " + p.NickName + " -> " +
                               std::to_string(own));
            if (MessageDialog) MessageDialog->Show("", Translate("PositionLost"));
            net::Hashtable change;
            change[PhotonVar::POSITION] = nullptr;
            client.SetLocalPlayerProperties(change);
            // The switch to watching happens in this same pass, so everything below already treats
            // this client as a spectator. With own back at 0, the screen index equals the seat
            // number.
            AmISpectator = true;
            own = 0;
        }
    }

    for (int seat = 0; seat < 4; ++seat) {
        if (!holders[seat]) continue;
        const net::Player& p = *holders[seat];
        // Rotates the table so that the own seat lands on index 0. With own = 3, seat 3 goes to 0,
        // seat 0 to 1 and seat 2 to 3. Adding 4 keeps the left side of % from going negative.
        CardPlayer* player = GamePlayers[(seat - own + 4) % 4].get();
        player->PlayerName = p.NickName;
        // Held seats are marked human here. For the others, the loop further down goes by what the
        // reset left in IsBot.
        player->IsBot = false;
        std::string id;
        // The id and the level are copied only if the property has the expected type. Otherwise
        // the player keeps the values from the reset.
        if (p.CustomProperties.Get(PhotonVar::PlayerID).TryGet(id)) player->PlayFabID = id;
        int level = 0;
        if (p.CustomProperties.Get(PhotonVar::PlayerLevel).TryGet(level)) player->PlayerLevel = level;
    }

    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (AmISpectator) {
        SetShown(ResumeButton, false);
        SetShown(GiveUpButton, false);
        SetText(ExitMessage, Translate(TranslateKey::QuitConfirmation));
        SetText(TeamText[0], Translate("TotalScore"));
        SetText(TeamText[1], Translate("TotalScore"));
        SetShown(SettingButton, false);
        SetShown(ExitButton, true);
        if (PlayerNames[0]) PlayerNames[0]->gameObject()->SetActive(true);
        own = 0;
    } else {
        if (PlayerNames[0]) PlayerNames[0]->gameObject()->SetActive(false);
        if (FriendlyTable) {
            SetShown(GiveUpButton, false);
            SetText(ExitMessage, Translate(TranslateKey::QuitConfirmation));
        } else {
            SetShown(GiveUpButton, true);
            SetText(ExitMessage, Translate(TranslateKey::WarningPenalty));
        }
        SetShown(ResumeButton, true);
        auto& prefs = engine::App::Current().prefs();
        // SitOnSpot stores its seat under the same key, so both ways of taking a seat leave the
        // same mark.
        prefs.SetInt(Keys::GamePosition, own);
        // Armed while seated at a running pro game: the game's end (or a kick) clears it with the
        // other seat marks, so a mark the lobby still finds means the player walked out.
        if (!FriendlyTable) prefs.SetString(Keys::Leaver, "1");
        if (InRoom()) {
            engine::Debug::Log("Setting room name to " + RoomName());
            prefs.SetString(Keys::RoomName, RoomName());
        }
        // Seats 0 and 2 form one team, 1 and 3 the other, and TeamText[0] belongs to the even
        // seats. A player on seat 2 therefore reads PointsUs in the first label, one on seat 3 in
        // the second.
        const bool even = own % 2 == 0;
        SetText(TeamText[0], Translate(even ? "PointsUs" : "PointsThem"));
        SetText(TeamText[1], Translate(even ? "PointsThem" : "PointsUs"));
        SetShown(SettingButton, true);
        SetShown(ExitButton, false);
        // Comes after the holders' ids were copied in; before that the entries would still carry
        // their reset values.
        if (gateway)
            for (auto& p : GamePlayers) gateway->AddNewOpponent(p->PlayFabID);
    }

    LocalPlayer()->IsLocal = !AmISpectator;

    const bool master = client.IsMasterClient();
    net::Hashtable names;
    bool anyHuman = false;
    for (int i = 0; i < 4; ++i) {
        CardPlayer* p = GamePlayers[i].get();
        // The inverse of the rotation above: with own = 3, index 1 is seat 0 again.
        const int seat = (own + i) % 4;
        p->PlayerId = seat;
        // The colour follows the seat and not the screen index, so a team has the same colour on
        // every client.
        if (TeamColor[i]) TeamColor[i]->color = seat % 2 == 1 ? Images().Red : Images().Blue;
        if (p->IsBot) {
            p->PlayerName = "Bot" + std::to_string(seat);
            // A watcher sees an empty label for a bot, while PlayerName still holds the name, for
            // example Bot2.
            SetText(PlayerNames[i], AmISpectator ? "" : p->PlayerName);
        } else {
            anyHuman = true;
            SetText(PlayerNames[i], p->PlayerName);
        }
        // The key uses the seat number, which means the same on all clients, unlike the screen
        // index. A bot is published as an empty string.
        names[PhotonVar::Players + std::to_string(seat)] = p->IsBot ? std::string() : p->PlayerName;
        p->index = i;
        UpdateProfilePic(i);
    }
    // Each client collects the names, but only the master writes them to the room.
    if (master) client.SetRoomProperties(names);

    // With no human in any seat the game is left, and the return also skips the charge below.
    if (!anyHuman) {
        OnQuit();
        return;
    }
    // Charges a watcher who has become a player. One who lost the seat to an earlier claimant is a
    // spectator again and pays nothing, and on a later call wasWatching is false, so the charge is
    // not repeated.
    if (wasWatching && !AmISpectator && gateway) gateway->AddCoin(-Utils::GameCoin());
}

// Turns a reservation into a seat claim. AmISpectator is left alone here; UpdatePlayerPositions
// derives it from the new POSITION property.
void AbstractGame::SitOnSpot() {
    net::Client& client = net::Client::Get();
    const net::Player me = client.LocalPlayer();
    if (!me.CustomProperties.Contains(PhotonVar::RESERVE)) return;
    const net::Value& raw = me.CustomProperties.Get(PhotonVar::RESERVE);
    net::Hashtable change;
    change[PhotonVar::RESERVE] = nullptr;
    auto seat = SeatValue(raw);
    if (!seat) {
        engine::Debug::LogError("Invalid reserved seat: " + raw.ToString());
        // An unusable reservation is still cleared, so the next call does not run into it again.
        client.SetLocalPlayerProperties(change);
        return;
    }
    // The claim travels in the same update that clears the reservation, so the two changes are
    // sent together.
    change[PhotonVar::POSITION] = *seat;
    client.SetLocalPlayerProperties(change);
    engine::App::Current().prefs().SetInt(Keys::GamePosition, *seat);
}

// Takes a screen index, not a seat number. An index outside 0..3 or a missing picture is ignored.
void AbstractGame::UpdateProfilePic(int i) {
    if (i < 0 || i > 3) return;
    ui::Image* picture = ProfileImages[i].get();
    if (!picture) return;
    engine::GameObject* go = picture->gameObject();
    // The bobbing below repeats without end, so it has to be stopped here before the picture is
    // used for a seated player.
    ui::Tweener::Kill(go);
    if (AmISpectator && OpenTable && GamePlayers[i]->IsAvailableToSit()) {
        // A free seat the watcher may take bobs up and down.
        Images().EmptySpot(picture);
        ui::Tweener::MoveLocal(go, {0, -4, 0}, 1)
            .SetFrom(engine::Vec3{0, 4, 0})
            .SetEase(ui::EaseType::InOut)
            .SetLoops(-1, ui::LoopType::PingPong);
        return;
    }
    // A stopped tween can leave the picture anywhere between -4 and 4, so it is moved back to the
    // centre.
    go->transform().SetLocalPosition({0, 0, 0});
    Images().UpdateProfilePic(picture, GamePlayers[i]->PlayFabID);
}
