// The online Hokm table at the edges of a game: the start in the room with the saved game of a
// rejoining master, the restore from a record, surrender and the premature finish, the game end,
// the table lock and the watchers' seat requests.
#include <string>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/OnlineTableSupport.h"
#include "core/online/RoomProperty.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "core/seats/CardPlayer.h"
#include "core/services/LevelLoader.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "platform/ui/kit/ModalWindow.h"
#include "core/util/Utils.h"
#include "core/online/RoomSession.h"
#include "modes/hokm/MultiplayerGame.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/graphics/Camera.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Text.h"

namespace Hokm {

using Support = OnlineTableSupport;

// ---------------------------------------------------------------- lifecycle

void MultiplayerGame::Awake() {
    Game::Awake();
    RegisterCalls();
    // The wake source captures this object, so its id is kept for OnDestroy to remove it.
    wakeId_ = engine::App::Current().AddWakeSource([this] { return NextWake(); });
}

void MultiplayerGame::OnDestroy() {
    // Both registrations refer to this object and are taken back before the base class tears down;
    // otherwise a late call or wake check would reach a destroyed table.
    net::Client::Get().UnregisterRpcs(this);
    engine::App::Current().RemoveWakeSource(wakeId_);
    Game::OnDestroy();
}

std::optional<double> MultiplayerGame::NextWake() const {
    // The turn is looked up when asked, from the snapshot in play. Without a data manager the
    // number 4 is used, which is none of the seats 0 to 3.
    return Support::NextWake(gameObject()->app(), MyStateManager.get(), MyTimeManager.get(),
                             [this] { return SeatOf(DataManager ? DataManager->GetCurrentTurnPlayer(false) : 4); });
}

void MultiplayerGame::Update() {
    Game::Update();
    // The signs follow GiveUpStatus on each update, so code that changes a mark need not touch the
    // sign.
    for (int i = 0; i < 4; ++i) SetShown(GiveUpSign[i], GiveUpStatus[i]);
}

void MultiplayerGame::ZoomCamera() {
    ui::Camera* cam = ui::Camera::main();
    if (!cam) return;
    // A watcher gets the table view almost at once, within a second; a player's camera waits 3
    // seconds and then moves for 3.
    if (AmISpectator)
        ui::Tweener::Move(cam->gameObject(), CameraDestination, 1).SetDelay(0.01f).SetEase(ui::EaseType::StrongInOut);
    else
        ui::Tweener::Move(cam->gameObject(), CameraDestination, 3).SetDelay(3).SetEase(ui::EaseType::StrongInOut);
}

void MultiplayerGame::EnsureRecords() {
    // Start and Restore both call this, and a record can arrive before Start has run. The work is
    // done once, so a later call does not initialize the data manager over a restored record.
    if (recordsReady_) return;
    recordsReady_ = true;
    const net::Hashtable props = Support::RoomProps();
    // One index picks the end score and both trophy amounts, so the three tables must stay in
    // step. It is bounded by the number of scores; an unreadable score falls back to index 2.
    int index = 2;
    if (auto sc = RoomProperty::ReadIndex(props, LobbyVar::Score, LobbyVar::HokmScore.size())) index = *sc;
    else engine::Debug::LogWarning("The room gives no end score; index " + std::to_string(index) + " is used");
    GAME_END_SCORE = LobbyVar::HokmScore[index];
    VictoryGameTrophy = LobbyVar::VictoryTrophy[index];
    DefeatGameTrophy = LobbyVar::DefeatTrophy[index];
    // No Joker Hokm: any other type plays Normal.
    IsNares = RoomProperty::ReadIndex(props, LobbyVar::GameType, 3).value_or(0) == static_cast<int>(GameType::Nares);
    gameTypeText_ = Translate(IsNares ? "NaresLobby" : "GameNormal");
    Var::Config() = std::make_shared<GameConfigurationNormal>();
    if (DataManager) DataManager->initialize(Constants::TOTAL_NUMBER_OF_CARDS, false);
}

void MultiplayerGame::Start() {
    if (LevelLoader* loader = LevelLoader::main()) loader->UnLoadMultiPlayer();
    engine::App::Current().time().keepAwake = true;
    net::Client& client = net::Client::Get();
    // Without a room there is nothing to build: the player sees the message and the scene is left
    // after 4 seconds.
    if (!InRoom()) {
        ShowMessage(Translate("FailedStart"), false);
        QuitWithDelay(4);
        return;
    }
    auto& prefs = engine::App::Current().prefs();
    // Read before the seating further down, together with the saved room.
    const bool rejoin = prefs.HasKey(Keys::IsItReJoin);
    // The room of the table this player last sat at: the saved game's room. Seating below
    // overwrites the mark with this room.
    const std::string savedRoom = prefs.GetString(Keys::RoomName, "");
    client.SetAutomaticallySyncScene(false);

    const net::Hashtable props = Support::RoomProps();
    const Support::RoomOptions options = Support::ReadRoomOptions(props);
    RoomLevel = options.RoomLevel;
    FriendlyTable = options.FriendlyTable;
    OpenTable = options.OpenTable;
    const std::string& creator = options.Creator;
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (gateway && !creator.empty() && gateway->BeefWithThisPlayerById(creator)) {
        ShowMessage(Translate("TableBan"), false);
        OnQuit();
        // Nothing more: a master going on would start a game at a table it is leaving.
        return;
    }

    // One of the two buttons is visible to show whether the table is open. They react to clicks
    // only for the creator of a friendly table, through the condition below.
    SetShown(UnlockButton, OpenTable);
    SetShown(LockButton, !OpenTable);
    if (FriendlyTable && !creator.empty() && creator == PlayFabOperation::ID())
        for (auto* go : {LockButton.get(), UnlockButton.get()})
            if (auto* b = go ? go->GetComponent<ui::Button>() : nullptr) b->interactable = true;

    UpdatePlayerPositions();
    ZoomCamera();

    // Needed before the Nares buttons and before a game is started or resumed, since it sets the
    // table's mode and end score and prepares the data manager.
    EnsureRecords();
    if (IsNares)
        for (auto& button : NaresButtons) SetShown(button, true);

    // Only the master starts or resumes a game here; the other members get their record from it.
    if (IsMaster()) {
        SetShown(ResumeButton, true);
        StartOrResume(rejoin, savedRoom);
    }
    SetCurrentGameConfig(GAME_END_SCORE, gameTypeText_);
}

void MultiplayerGame::StartOrResume(bool rejoin, const std::string& savedRoom) {
    LastSavedGame = SavedGame::None;
    // The saved bytes go through the same Restore as a record from the room, so both are checked
    // and shown alike.
    LastSavedGame = Support::ResumeSavedGame(rejoin, savedRoom, RoomName(), AmISpectator,
                                             [this](const auto& bytes) { return Restore(bytes); });
    // A restored game has already been put on the table, and after a damaged one no new game is
    // begun here. Any other result starts a fresh game and tells the room.
    if (LastSavedGame == SavedGame::Restored || LastSavedGame == SavedGame::Damaged) return;
    DataManager->SetGameState(GameState::GameStarted);
    BroadCastModifiedData();
}

// ---------------------------------------------------------------- restore

void MultiplayerGame::LetTheGameBegin(std::vector<std::uint8_t> data) {
    // Empty data means that the record already held is to be shown, so no bytes are handed to
    // Restore.
    std::optional<std::vector<std::uint8_t>> given;
    if (!data.empty()) given = std::move(data);
    // Fresh data is requested only when a given record was refused. A failure without given bytes
    // asks for nothing.
    if (!Restore(given) && given && NetworkManager) NetworkManager->NeedFreshData();
}

bool MultiplayerGame::Restore(const std::optional<std::vector<std::uint8_t>>& data) {
    // The end score and the card data must be ready before a record can be applied.
    EnsureRecords();
    if (!DataManager || !DataManager->Data) return false;
    // A refused record ends the restore here, before the queue, the animations or the cards on the
    // table are touched.
    if (data && !Support::ApplyRecord(*DataManager, *data)) return false;
    // Snapshots still queued belong to the time before this record and would play over the
    // restored table.
    if (MyStateManager) MyStateManager->ClearStates();
    // A deal or hakem animation still running would finish the restored snapshot.
    stepCO_.Stop();
    gameState = DataManager->GetGameState(true);
    UpdateGameScoreBoard(true);
    // A watcher has nothing to see in a finished game and leaves. The result is still true, as the
    // record itself was good, so LetTheGameBegin does not ask for another.
    if (AmISpectator && gameState == GameState::GameFinished) {
        OnQuit();
        return true;
    }
    engine::Debug::Log("Restore Game: " + ToString(gameState));
    DataManager->ShowBackendLog(true);
    SetShown(WaitingForTheLeader, false);
    if (MyTimeManager) {
        MyTimeManager->ResetTimeBars();
        MyTimeManager->SetTimerBar();
    }
    if (!ResetEvent.Empty()) ResetEvent.Raise();
    SetShown(GameModes, false);
    // The old cards go first, so the synced hands and tricks are not laid over them.
    if (Animator) Animator->ClearAllCards();
    ResetAllPlayers();
    // During the deal the hands are left out, because OnDealCards brings the cards in when the
    // state is replayed.
    if (gameState != GameState::DealCards) {
        SyncLastTrick(true);
        SyncCards(true);
    }
    ShowTheCrown(true, true);
    RepositionAllCards();
    // Taken from the record, as the snapshot of the restored state is made only at the end.
    currentTurnPlayer = SeatOf(DataManager->GetCurrentTurnPlayer(true));
    DisplayCards(true);
    // Set once the table is rebuilt; until then OnGameModeReceived drops trump choices.
    ReadyToPlay = true;
    // A master in the middle of the deal sends its record, so every member replays the deal of the
    // remaining cards.
    if (gameState == GameState::DealCards && IsMaster()) BroadCastModifiedData();
    else TakeSnapShot();
    return true;
}

void MultiplayerGame::SyncCards(bool server) {
    if (!DataManager) return;
    for (auto& seat : GamePlayers) {
        const auto* hand = DataManager->PlayerCards(*seat, server);
        // A seat without a hand in the data shows no cards.
        seat->SyncDisplayingCards(hand ? static_cast<int>(hand->size()) : 0);
        seat->UpdatePlayedCard(DataManager->GetPlayedCard(*seat, server));
    }
}

void MultiplayerGame::SyncLastTrick(bool server) {
    if (!DataManager) return;
    const int winner = DataManager->GetLastTrickWinner(server);
    const int ours = DataManager->GetScore(GamePlayers[0]->PlayerId, server);
    const int theirs = DataManager->GetScore(GamePlayers[1]->PlayerId, server);
    // Even screen indexes are the local team: a winner at index 2 is the partner and counts as
    // ours, one at index 3 does not. Without a valid winner the last trick is not ours.
    const bool ourLast = winner >= 0 && winner <= 3 && GetPlayerIndexFromID(winner) % 2 == 0;
    if (Animator) {
        if (winner >= 0 && winner <= 3) Animator->LastTrickScore = DataManager->GetScore(winner, server);
        Animator->SyncWonTricks(ours, theirs, ourLast);
    }
    const std::vector<std::uint8_t> trick = DataManager->GetLastTrick(LocalPlayer()->PlayerId, server);
    // Before the first trick of a hand there is nothing to show again. The won-trick counts above
    // have been synced by then, so only the cards and their button are skipped.
    if (trick.empty() || trick[0] == Constants::NO_CARD || winner < 0 || winner > 3) return;
    SetShown(LastTrickButton, true);
    if (!Animator) return;
    // Four cards, one for each seat, are made and tagged as the last trick before they are hidden
    // at the winner's place.
    for (int k = 0; k < 4; ++k)
        if (Card* c = Animator->NewCard({0, 0}, engine::Quat::Identity(), k)) c->gameObject()->tag = "LastHand";
    Animator->HideLastTrickWithID(GetPlayerIndexFromID(winner));
}

// ---------------------------------------------------------------- surrender

void MultiplayerGame::IGiveUp() {
    // Watchers have no team to surrender for.
    if (!InRoom() || AmISpectator) return;
    // The call sends the opposite of the current mark, so a second press takes the surrender back.
    // It goes to all members including the sender, and the local mark is not changed here.
    SendRpc("UpdateGiveUpRPC", net::RpcTarget::All,
            {net::Value(static_cast<std::int32_t>(LocalPlayer()->PlayerId)), net::Value(!GiveUpStatus[0])});
}

bool MultiplayerGame::AnyTeamSurrendered() const {
    return Support::AnyTeamSurrendered(GamePlayers, GiveUpStatus);
}

void MultiplayerGame::CheckFinishPremature() {
    if (!DataManager || !DataManager->ClientData) return;
    // The local state follows the snapshot for every member, even though only the master goes on
    // from here.
    gameState = DataManager->GetGameState(false);
    // The comparison relies on the order of the enum: the states in which a game can be given up
    // must lie between RoundStarted and RoundFinished.
    const int s = static_cast<int>(gameState);
    if (!IsMaster() || s < static_cast<int>(GameState::RoundStarted) || s > static_cast<int>(GameState::RoundFinished))
        return;
    // Once sent, the older snapshots still queued do not send it again.
    if (DataManager->GetGameState(true) == GameState::PrematureFinished) return;
    // A game already decided by its score ends in the normal way, even when a team has given up.
    if (AnyTeamSurrendered() && !GameFinished(0, 0)) FinishGamePremature();
}

void MultiplayerGame::FinishGamePremature() {
    // State and broadcast go together: the record's new state is what stops CheckFinishPremature
    // from sending this twice.
    gameState = GameState::PrematureFinished;
    DataManager->SetGameState(gameState);
    BroadCastModifiedData();
}

// ---------------------------------------------------------------- game end

void MultiplayerGame::OnGameFinished() {
    // The room leaves the public list once its game is over. The seat marks go as well, so a
    // player is not led back to a finished table.
    if (IsMaster()) net::Client::Get().SetRoomIsVisible(false);
    if (!AmISpectator) Support::DeleteSeatMarks();
    FinishForPlayer();
}

void MultiplayerGame::FinishForPlayer() {
    if (ScoreLeaderName) ScoreLeaderName->text.clear();
    SetShown(PlayerScoresObject, false);
    // The state can be shown more than once; this guard keeps trophies and result from being given
    // again.
    if (IsGameFinished) return;
    IsGameFinished = true;
    UpdateGameScoreBoard(false);
    if (AmISpectator) {
        Support::Describe(ScoreDescription, Translate(TranslateKey::ErrorGameEnd), engine::Color::white());
        PlaySound("Defeat");
    } else {
        // Seats 0 and 1 on the screen give the totals of the local team and the opponents, as at
        // the hand end.
        const int mine = DataManager->GetTotalScore(GamePlayers[0]->PlayerId, false);
        const int theirs = DataManager->GetTotalScore(GamePlayers[1]->PlayerId, false);
        if (mine < theirs) {
            PlaySound("Defeat");
            Support::Describe(ScoreDescription, Translate(TranslateKey::GameLose), engine::Color{1, 0, 0, 1});
            EarnTrophy(DefeatGameTrophy);
        } else {
            SetShown(Celebration, true);
            // The bonus gathered over the hands is paid only to the winners; losers get the defeat
            // amount alone.
            EarnTrophy(BonusTrophy);
            PlaySound("Victory");
            Support::Describe(ScoreDescription, Translate(TranslateKey::GameWin), engine::Color{0, 1, 0, 1});
            EarnTrophy(VictoryGameTrophy);
        }
        // Released after the game's own trophies, so they are marked and stored with the rest.
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->ReleaseRewards();
    }
    if (ScoreWindow) {
        // The window is refreshed after the result text is set and before it opens.
        ScoreWindow->UpdateUI();
        ScoreWindow->OpenWindow();
    }
    if (ScreenAnimation) ScreenAnimation->SetTrigger("EndGame");
}

void MultiplayerGame::OnPrematureFinish() {
    if (IsMaster()) net::Client::Get().SetRoomIsVisible(false);
    Support::DeleteSeatMarks();
    if (ScoreLeaderName) ScoreLeaderName->text.clear();
    // Stops a repeated call before the rewards are released or reset a second time.
    if (IsGameFinished) return;
    // No turn follows, so the timer must not run on behind the result.
    if (MyTimeManager) MyTimeManager->StartTiming = false;
    IsGameFinished = true;
    UpdateGameScoreBoard(false);
    if (AudioManger* audio = AudioManger::instance()) audio->StopAllMusics();
    SetShown(PlayerScoresObject, false);
    if (AmISpectator) {
        Support::Describe(ScoreDescription, Translate(TranslateKey::ErrorGameEnd), engine::Color::white());
        PlaySound("Defeat");
    } else {
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) {
            // Each member looks at its own mark: one who gave up loses the trophies and XP
            // gathered in this game, the others receive theirs. Neither the victory nor the defeat
            // amount is added.
            if (GiveUpStatus[0]) gateway->ResetTrophyAndXP();
            else gateway->ReleaseRewards();
        }
        PlaySound("Defeat");
        Support::Describe(ScoreDescription, Translate("GamePrematureFinish"), engine::Color{1, 0, 0, 1});
    }
    if (ScoreWindow) {
        ScoreWindow->UpdateUI();
        ScoreWindow->OpenWindow();
    }
    if (ScreenAnimation) ScreenAnimation->SetTrigger("EndGame");
}

// ---------------------------------------------------------------- table lock and seats

void MultiplayerGame::LockTheTable() {
    if (!InRoom()) return;
    // Works as a toggle. The new value goes to the room, and the local buttons change at once
    // without waiting for the room's answer.
    const bool open = !OpenTable;
    net::Hashtable change;
    change[LobbyVar::OpenTable] = open;
    net::Client::Get().SetRoomProperties(change);
    UpdateTableLock(open);
}

void MultiplayerGame::UpdateTableLock(bool open) {
    OpenTable = open;
    SetShown(UnlockButton, open);
    SetShown(LockButton, !open);
    // Watchers have their seat pictures redrawn, because a free seat can be asked for only while
    // the table is open.
    if (AmISpectator)
        for (int i = 0; i < 4; ++i) UpdateProfilePic(i);
}

void MultiplayerGame::ClickOnPosition(int idx) {
    // The index is tested before it is used on the seats, and an empty place does nothing.
    if (idx < 0 || idx > 3 || !GamePlayers[idx]) return;
    CardPlayer* seat = GamePlayers[idx].get();
    // A watcher clicking a free seat at an open table asks for it; in the other cases the click
    // opens a profile.
    if (AmISpectator && seat->IsAvailableToSit() && OpenTable) {
        RequestPosition(idx);
        return;
    }
    if (!ProfilePanelOpr) return;
    // Seat 0 is the local player only for someone who plays. For a watcher it belongs to somebody
    // else, so the normal profile opens.
    if (idx == 0 && !AmISpectator) ProfilePanelOpr->OpenPanelForMe();
    else ProfilePanelOpr->OpenPanelGame(idx, seat->PlayerName, seat->PlayFabID, seat->PlayerLevel);
}

void MultiplayerGame::RequestPosition(int player_id) {
    // A refusal comes with its own text, which tells the watcher why the seat cannot be requested.
    if (const auto refusal = Support::SeatRefusal(RoomLevel)) {
        ShowMessage(Translate(*refusal), false);
        return;
    }
    if (!AmISpectator || !InRoom()) return;
    // The confirmation appears only when the reservation was accepted for sending; otherwise
    // nothing is shown.
    if (Support::ReserveSeat(player_id)) ShowMessage(Translate(TranslateKey::RequestSpotMessage), true);
}

}  // namespace Hokm
