// The definitions of OnlineTable, included once by each game's online table, which instantiates it.
#pragma once

#include <string>

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/OnlineTable.h"
#include "core/online/RoomProperty.h"
#include "core/online/RoomSession.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/TranslateKey.h"
#include "core/seats/CardPlayer.h"
#include "core/services/LevelLoader.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/util/Utils.h"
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

// ---------------------------------------------------------------- helpers

template <class Table>
bool OnlineTable<Table>::IsMaster() const {
    return InRoom() && net::Client::Get().IsMasterClient();
}

template <class Table>
bool OnlineTable<Table>::SenderMayActFor(const net::RpcCall& call, int seat) {
    return OnlineTableSupport::SenderMayActFor(call, seat);
}

template <class Table>
void OnlineTable<Table>::Refuse(const net::RpcCall& call, const std::string& why) {
    engine::Debug::LogWarning("\"" + call.Name + "\" from " + call.Sender.NickName + " ignored: " + why);
}

template <class Table>
void OnlineTable<Table>::StateFinished(GameState state, float delay) {
    if (MyStateManager) MyStateManager->StateFinished(state, delay);
}

template <class Table>
void OnlineTable<Table>::BroadCastModifiedData() {
    if (!InRoom() || !DataManager) return;
    auto data = DataManager->GetSerializedData();
    if (!data) {
        engine::Debug::LogError("No server record to broadcast");
        return;
    }
    SendRpc("BroadCastGameData", net::RpcTarget::All, {net::Value(std::move(*data))});
}

template <class Table>
void OnlineTable<Table>::TakeSnapShot() {
    OnlineTableSupport::TakeSnapShot(DataManager.get(), MyStateManager.get(), SnapshotQueued);
}

template <class Table>
void OnlineTable<Table>::CancelAction() {
    if (MyTimeManager) MyTimeManager->CancelTiming();
    CanDoAction = false;
}

template <class Table>
void OnlineTable<Table>::TimeAllowance(int seat, bool reset_time_reduction) {
    if (!MyTimeManager) return;
    if (reset_time_reduction) MyTimeManager->ResetReductionCoef(seat);
    else MyTimeManager->ReduceTime(seat);
}

template <class Table>
void OnlineTable<Table>::UpdatePlayersNextRound() {
    engine::Debug::Log("Update Players Next Round");
    ShouldUpdatePlayers = true;
}

template <class Table>
void OnlineTable<Table>::UpdatePlayersIfAsked() {
    if (!ShouldUpdatePlayers) return;
    UpdatePlayerPositions();
    if (NetworkManager) NetworkManager->CheckPlayersStatus();
}

template <class Table>
void OnlineTable<Table>::StartRoundForPlayer() {
    AFK = !AmISpectator;
    if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->RefreshNextReset();
}

template <class Table>
void OnlineTable<Table>::PublishProgress(std::uint8_t progress) {
    net::Hashtable props;
    props[LobbyVar::Started] = true;
    props[PhotonVar::Progress] = progress;
    net::Client::Get().SetRoomProperties(props);
}

template <class Table>
void OnlineTable<Table>::SendModeChoice(GameMode mode, Suits suit, int seat) {
    SendRpc("OnGameModeReceived", net::RpcTarget::AllViaServer,
            {net::Value(static_cast<std::uint8_t>(mode)), net::Value(static_cast<std::uint8_t>(suit)),
             net::Value(static_cast<std::int32_t>(seat))});
}

// ---------------------------------------------------------------- remote calls

template <class Table>
void OnlineTable<Table>::RegisterCalls() {
    net::Client& client = net::Client::Get();
    client.RegisterRpc<std::vector<std::uint8_t>>(
        "BroadCastGameData",
        [this](const net::RpcCall& call, std::vector<std::uint8_t> data) {
            if (!call.Sender.IsMasterClient) return Refuse(call, "not the master");
            BroadCastGameData(data);
        },
        this);
    client.RegisterRpc<std::uint8_t, std::uint8_t, std::int32_t>(
        "OnGameModeReceived",
        [this](const net::RpcCall& call, std::uint8_t mode, std::uint8_t trump, std::int32_t seat) {
            if (!DataManager || !DataManager->Data) return Refuse(call, "no record yet");
            if (!SenderMayActFor(call, DataManager->GetCurrentLeader(true)))
                return Refuse(call, std::string("neither the ") + LeaderTitle() + " nor the master");
            OnGameModeReceived(mode, trump, seat);
        },
        this);
    RegisterGameCalls(client);
    client.RegisterRpc<std::uint8_t, std::uint8_t, bool>(
        "OnCardReceived",
        [this](const net::RpcCall& call, std::uint8_t card, std::uint8_t seat, bool reset) {
            if (!SenderMayActFor(call, seat)) return Refuse(call, "neither the seat's player nor the master");
            OnCardReceived(card, seat, reset);
        },
        this);
    client.RegisterRpc<std::int32_t, bool>(
        "UpdateGiveUpRPC",
        [this](const net::RpcCall& call, std::int32_t seat, bool status) {
            if (!SenderMayActFor(call, seat)) return Refuse(call, "not the sender's seat");
            UpdateGiveUpRPC(seat, status);
        },
        this);
    client.RegisterRpc<std::string>(
        "KickPlayerRPC",
        [this](const net::RpcCall& call, std::string id) {
            if (!call.Sender.IsMasterClient) return Refuse(call, "not the master");
            KickPlayerRPC(id);
        },
        this);
}

template <class Table>
void OnlineTable<Table>::BroadCastGameData(const std::vector<std::uint8_t>& data) {
    DataConsumption += static_cast<int>(data.size());
    EnsureRecords();
    // Checked whole before any of it is applied: a refused record leaves the one before.
    std::string why;
    if (!CheckRecord(data, why)) {
        engine::Debug::LogError("A record of " + std::to_string(data.size()) + " bytes from the master was refused: " + why);
        return;
    }
    if (!DataManager || !DataManager->ApplyData(data, true)) {
        engine::Debug::LogError("A record of " + std::to_string(data.size()) + " bytes from the master was refused");
        return;
    }
    SnapshotQueued.Raise(data);
    if (MyStateManager) MyStateManager->AddState(data);
    engine::Debug::Log("<color=yellow>Received New Data: " + ToString(DataManager->GetGameState(true)) + " " +
                       std::to_string(DataConsumption) + "</color>");
}

template <class Table>
void OnlineTable<Table>::UpdateGiveUpRPC(int playerId, bool status) {
    for (int i = 0; i < 4; ++i)
        if (GamePlayers[i] && GamePlayers[i]->PlayerId == playerId) GiveUpStatus[i] = status;
    CheckFinishPremature();
}

template <class Table>
void OnlineTable<Table>::KickPlayerRPC(const std::string& id) {
    engine::Debug::Log("kick " + id);
    // A watcher's bottom seat is somebody else's.
    if (AmISpectator || id.empty() || id != LocalPlayer()->PlayFabID) return;
    PlaySound("Punch");
    if (ErrorDialog) ErrorDialog->Show("", Translate(TranslateKey::KickFromRoom));
    OnlineTableSupport::DeleteSeatMarks();
    QuitWithDelay(2);
}

// ---------------------------------------------------------------- dispatcher

template <class Table>
void OnlineTable<Table>::GameFlow() {
    if (!DataManager || !DataManager->ClientData) {
        engine::Debug::LogError(std::string("The online ") + TableName() + " table runs without game records");
        return;
    }
    if (MyTimeManager) MyTimeManager->ResetTimer();
    DataManager->ShowBackendLog(false);
    gameState = DataManager->GetGameState(false);
    currentTurnPlayer = SeatOf(DataManager->GetCurrentTurnPlayer(false));
    if (static_cast<int>(gameState) > static_cast<int>(GameState::RoundStarted) && !ReadyToPlay) {
        // The snapshot stays unfinished until the restore clears the queue.
        if (NetworkManager) NetworkManager->NeedFreshData();
        return;
    }
    SetShown(WaitingForTheHost, false);
    if (gameState == GameState::Idle && IsMaster()) OnMasterIdle();
    if (SimulateDisconnect && gameState == SimulateDisconnectState && currentTurnPlayer &&
        (DisconnectedPlayer == -1 || DisconnectedPlayer == currentTurnPlayer->index))
        net::Client::Get().Disconnect();
    ReplaySnapshot();
}

// ---------------------------------------------------------------- game and round start

template <class Table>
void OnlineTable<Table>::OnGameStarted() {
    this->FirstRound = true;
    engine::App::Current().prefs().DeleteKey(Keys::GameData);
    engine::Debug::Log("Ping: " + std::to_string(net::Client::Get().GetPing()));
    if (!AmISpectator)
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->AddCoin(-Utils::GameCoin());
    if (IsMaster()) {
        net::Client::Get().SetRoomMaxPlayers(LobbyVar::MaxPlayers);
        MasterStartsGame();
        BroadCastModifiedData();
    }
    StateFinished(GameState::GameStarted, 2.5f);
}

template <class Table>
void OnlineTable<Table>::StartDeal() {
    stepCO_.Stop();
    stepCO_ = StartCoroutine(FinishAfterDeal());
}

template <class Table>
engine::Routine OnlineTable<Table>::FinishAfterDeal() {
    ResetAllPlayers();
    if (CardAnimator* animator = Animator.get())
        co_await animator->DealCardsCoroutine(this->PlayersInScreenOrder(), this->GetCurrentDealer());
    StateFinished(GameState::RoundStarted, 0);
}

// ---------------------------------------------------------------- card play

template <class Table>
void OnlineTable<Table>::OnTurnSelectingCard() {
    SetShown(this->WaitingForTheLeader, false);
    if (currentTurnPlayer && !currentTurnPlayer->IsBot) {
        if (MyTimeManager) MyTimeManager->StartTheTiming();
        if (IsLocalPlayer()) this->PlayLocalTurn();
    } else if (currentTurnPlayer && IsMaster()) {
        if (MyRuleBasedPlayer) MyRuleBasedPlayer->RequestDecision();
        else engine::Debug::LogError(std::string("The ") + TableName() + " table has no card-play bot");
    }
    StateFinished(GameState::TurnSelectingCard, 0);
}

template <class Table>
void OnlineTable<Table>::PlaySelectedCard(std::uint8_t card, bool resetTimeReduction) {
    if (!InRoom() || !DataManager || !DataManager->Data) return;
    const int seat = DataManager->GetCurrentTurnPlayer(true);
    // A click that the record has already overtaken (the master played for this seat) is dropped
    // rather than treated as a broken record.
    if (IsLocalPlayer() && seat != LocalPlayer()->PlayerId) {
        engine::Debug::LogWarning("The turn has moved on; " + Card::GetDescription(card) + " not sent");
        CancelAction();
        return;
    }
    if (!DataManager->CanPlayThisCard(card)) {
        engine::Debug::LogError(std::to_string(seat) + " Played an invalid card: " + Card::GetDescription(card));
        net::Client::Get().Disconnect();
        return;
    }
    if (IsLocalPlayer()) {
        this->AnimateSelectedCard(card);
        selectedCard.reset();
    }
    CancelAction();
    SendRpc("OnCardReceived", net::RpcTarget::AllViaServer,
            {net::Value(card), net::Value(static_cast<std::uint8_t>(seat)), net::Value(resetTimeReduction)});
}

template <class Table>
void OnlineTable<Table>::OnCardReceived(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction) {
    engine::Debug::Log("<color=yellow>RPC: " + Card::GetDescription(card) + " (" + std::to_string(card) +
                       ") has been recieved for " + std::to_string(seat) + "</color>");
    // Applied at once when ready, so calls keep their relayed order; otherwise after the restore.
    if (ReadyToPlay) ApplyCard(card, seat, reset_time_reduction);
    else StartCoroutine(CardWhenReady(card, seat, reset_time_reduction));
}

template <class Table>
engine::Routine OnlineTable<Table>::CardWhenReady(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction) {
    co_await engine::WaitUntil([this] { return ReadyToPlay; });
    ApplyCard(card, seat, reset_time_reduction);
}

template <class Table>
void OnlineTable<Table>::ApplyCard(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction) {
    if (!DataManager || !DataManager->Data) return;
    const GameState state = DataManager->GetGameState(true);
    const int turn = DataManager->GetCurrentTurnPlayer(true);
    if (state != GameState::TurnSelectingCard || turn != seat) {
        engine::Debug::LogWarning("The host ignored card " + Card::GetDescription(card) + " in " + ToString(state) +
                                  ". Player should be " + std::to_string(seat) + " but it was " +
                                  std::to_string(turn));
        return;
    }
    TimeAllowance(seat, reset_time_reduction);
    DataManager->ShowBackendLog(true);
    if (DataManager->IsThisCardPlayed(card)) {
        engine::Debug::Log(Card::GetDescription(card) + " already played");
        return;
    }
    CancelAction();

    // The trick checks below move the display's seat on turn; the display follows the snapshots.
    CardPlayer* shown = currentTurnPlayer;
    PlayOnServer(card);
    const bool trickDone = CheckIfTrickHasEnded(true);
    DataManager->SetGameState(StateAfterCard(trickDone));
    TakeSnapShot();
    currentTurnPlayer = shown;
}

template <class Table>
void OnlineTable<Table>::PlayOnServer(std::uint8_t card) {
    const int seat = DataManager->GetCurrentTurnPlayer(true);
    SetBackEndForPlayCard(card);
    DataManager->SetGameState(GameState::TurnConfirmedSelectedCard);
    TakeSnapShot();
    if (!PostCardEvent.Empty()) PostCardEvent.Raise(DataManager->GetPlayedCard(seat, true));
    DataManager->SwitchTurn();
}

template <class Table>
bool OnlineTable<Table>::OneCardLeft() const {
    const auto* hand = DataManager->PlayerCards(DataManager->GetCurrentTurnPlayer(true), true);
    return hand && hand->size() == 1;
}

template <class Table>
void OnlineTable<Table>::PlayLastTrick() {
    for (int k = 0; k < 4; ++k) PlayOnServer(DataManager->SelectFirstCard(true));
    CheckIfTrickHasEnded(true);
}

template <class Table>
void OnlineTable<Table>::OnConfirmedCard() {
    HighlightEligibleCards(true);
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to confirm a card");
        StateFinished(GameState::TurnConfirmedSelectedCard, 0);
        return;
    }
    this->AnimateSelectedCard(DataManager->GetPlayedCard(currentTurnPlayer, false));
    if (CheckIfTrickHasEnded(false)) {
        SetShown(LastTrickButton, true);
        CleanTrick();
    }
    // The all-finished event ends this snapshot; when no move asks for it (the card flew when it
    // was clicked, or there is no animator), nothing would, so end it here.
    if (!Animator || !Animator->InvokeState) StateFinished(GameState::TurnConfirmedSelectedCard, 0);
}

template <class Table>
void OnlineTable<Table>::AllAnimationsFinished() {
    if (!DataManager || !DataManager->ClientData) return;
    engine::Debug::Log("AllAnimationsFinished in " + ToString(DataManager->GetGameState(false)));
    StateFinished(DataManager->GetGameState(false), 0);
}

// ---------------------------------------------------------------- lifecycle

template <class Table>
void OnlineTable<Table>::Awake() {
    Table::Awake();
    RegisterCalls();
    wakeId_ = engine::App::Current().AddWakeSource([this] { return NextWake(); });
}

template <class Table>
void OnlineTable<Table>::OnDestroy() {
    net::Client::Get().UnregisterRpcs(this);
    engine::App::Current().RemoveWakeSource(wakeId_);
    Table::OnDestroy();
}

template <class Table>
std::optional<double> OnlineTable<Table>::NextWake() const {
    return OnlineTableSupport::NextWake(
        gameObject()->app(), MyStateManager.get(), MyTimeManager.get(),
        [this] { return SeatOf(DataManager ? DataManager->GetCurrentTurnPlayer(false) : 4); });
}

template <class Table>
void OnlineTable<Table>::Update() {
    Table::Update();
    for (int i = 0; i < 4; ++i) SetShown(GiveUpSign[i], GiveUpStatus[i]);
    WatchForStall();
}

// ---------------------------------------------------------------- stalls

template <class Table>
void OnlineTable<Table>::WatchForStall() {
    StateManager* states = MyStateManager.get();
    TimeManager* timer = MyTimeManager.get();
    if (!states || !timer) return;
    if (states->Generation() != stallGeneration_) {
        stallGeneration_ = states->Generation();
        if (states->CurrentState) stall_.Shown(states->CurrentState->data);
    }
    // A paused table waits on purpose; a finished one has nothing more to show.
    const bool watching = InRoom() && !IsGameFinished && !timer->Pause;
    switch (stall_.Tick(engine::App::Current().time().deltaTime, watching, timer->StallLimit())) {
        case StallWatch::Verdict::Fine: break;
        case StallWatch::Verdict::Recover: RecoverFromStall(); break;
        case StallWatch::Verdict::GiveUp: EndAsLostMaster(); break;
    }
}

template <class Table>
void OnlineTable<Table>::RecoverFromStall() {
    const bool master = IsMaster();
    engine::Debug::LogError(std::string("The online ") + TableName() + " table has shown no new record in " +
                            ToString(gameState) + " for longer than " +
                            std::to_string(static_cast<int>(MyTimeManager->StallLimit())) + " s; " +
                            (master ? "broadcasting the record again" : "asking the master for its record"));
    if (master) {
        // A snapshot that never finished would hold the broadcast back behind it.
        MyStateManager->ClearStates();
        stepCO_.Stop();
        BroadCastModifiedData();
    } else if (NetworkManager) {
        NetworkManager->NeedFreshData();
    }
}

template <class Table>
void OnlineTable<Table>::EndAsLostMaster() {
    engine::Debug::LogError(std::string("The online ") + TableName() + " table still shows no new record in " +
                            ToString(gameState) + (IsMaster() ? "; no member answers" : "; the master does not answer") +
                            ": leaving the table as on a lost master");
    CancelAction();
    LevelLoader::ReturnToLobby();
}

template <class Table>
void OnlineTable<Table>::ZoomCamera() {
    ui::Camera* cam = ui::Camera::main();
    if (!cam) return;
    if (AmISpectator)
        ui::Tweener::Move(cam->gameObject(), CameraDestination, 1).SetDelay(0.01f).SetEase(ui::EaseType::StrongInOut);
    else
        ui::Tweener::Move(cam->gameObject(), CameraDestination, 3).SetDelay(3).SetEase(ui::EaseType::StrongInOut);
}

template <class Table>
void OnlineTable<Table>::EnsureRecords() {
    if (recordsReady_) return;
    recordsReady_ = true;
    const net::Hashtable props = OnlineTableSupport::RoomProps();
    int index = 2;
    if (auto sc = RoomProperty::ReadIndex(props, LobbyVar::Score, ScoreChoices())) index = *sc;
    else engine::Debug::LogWarning("The room gives no end score; index " + std::to_string(index) + " is used");
    VictoryGameTrophy = LobbyVar::VictoryTrophy[index];
    DefeatGameTrophy = LobbyVar::DefeatTrophy[index];
    ReadGameType(props, index);
}

template <class Table>
void OnlineTable<Table>::Start() {
    if (LevelLoader* loader = LevelLoader::main()) loader->UnLoadMultiPlayer();
    engine::App::Current().time().keepAwake = true;
    net::Client& client = net::Client::Get();
    if (!InRoom()) {
        ShowMessage(Translate("FailedStart"), false);
        QuitWithDelay(4);
        return;
    }
    auto& prefs = engine::App::Current().prefs();
    const bool rejoin = prefs.HasKey(Keys::IsItReJoin);
    // The room of the table this player last sat at: the saved game's room. Seating below
    // overwrites the mark with this room.
    const std::string savedRoom = prefs.GetString(Keys::RoomName, "");
    client.SetAutomaticallySyncScene(false);

    const net::Hashtable props = OnlineTableSupport::RoomProps();
    const OnlineTableSupport::RoomOptions options = OnlineTableSupport::ReadRoomOptions(props);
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
    ReadTableOptions(props);

    SetShown(UnlockButton, OpenTable);
    SetShown(LockButton, !OpenTable);
    if (FriendlyTable && !creator.empty() && creator == PlayFabOperation::ID())
        for (auto* go : {LockButton.get(), UnlockButton.get()})
            if (auto* b = go ? go->template GetComponent<ui::Button>() : nullptr) b->interactable = true;

    UpdatePlayerPositions();
    ZoomCamera();

    EnsureRecords();
    if (IsNares)
        for (auto& button : NaresButtons) SetShown(button, true);

    if (IsMaster()) {
        SetShown(ResumeButton, true);
        StartOrResume(rejoin, savedRoom);
    }
    ShowTableConfig();
}

template <class Table>
void OnlineTable<Table>::StartOrResume(bool rejoin, const std::string& savedRoom) {
    LastSavedGame = SavedGame::None;
    LastSavedGame = OnlineTableSupport::ResumeSavedGame(rejoin, savedRoom, RoomName(), AmISpectator,
                                                        [this](const auto& bytes) { return Restore(bytes); });
    if (LastSavedGame == SavedGame::Restored || LastSavedGame == SavedGame::Damaged) return;
    DataManager->SetGameState(GameState::GameStarted);
    BroadCastModifiedData();
}

// ---------------------------------------------------------------- restore

template <class Table>
void OnlineTable<Table>::LetTheGameBegin(std::vector<std::uint8_t> data) {
    std::optional<std::vector<std::uint8_t>> given;
    if (!data.empty()) given = std::move(data);
    if (!Restore(given) && given && NetworkManager) NetworkManager->NeedFreshData();
}

template <class Table>
bool OnlineTable<Table>::Restore(const std::optional<std::vector<std::uint8_t>>& data) {
    EnsureRecords();
    if (!DataManager || !DataManager->Data) return false;
    if (std::string why; data && !CheckRecord(*data, why)) {
        engine::Debug::LogError("Restore refused: " + why);
        return false;
    }
    if (data && !OnlineTableSupport::ApplyRecord(*DataManager, *data)) return false;
    if (MyStateManager) MyStateManager->ClearStates();
    // A deal animation still running would finish the restored snapshot.
    stepCO_.Stop();
    gameState = DataManager->GetGameState(true);
    UpdateGameScoreBoard(true);
    MyRoundScore = 0;
    TheirRoundScore = 0;
    if (AmISpectator && gameState == GameState::GameFinished) {
        OnQuit();
        return true;
    }
    engine::Debug::Log("Restore Game: " + ToString(gameState));
    DataManager->ShowBackendLog(true);
    if (MyTimeManager) {
        MyTimeManager->ResetTimeBars();
        MyTimeManager->SetTimerBar();
    }
    if (!ResetEvent.Empty()) ResetEvent.Raise();
    SetShown(GameModes, false);
    RestoreTable();
    ReadyToPlay = true;
    if (BroadcastOnRestore()) BroadCastModifiedData();
    else TakeSnapShot();
    return true;
}

template <class Table>
void OnlineTable<Table>::SyncCards(bool server) {
    if (!DataManager) return;
    for (auto& seat : GamePlayers) {
        const auto* hand = DataManager->PlayerCards(*seat, server);
        seat->SyncDisplayingCards(hand ? static_cast<int>(hand->size()) : 0);
        seat->UpdatePlayedCard(DataManager->GetPlayedCard(*seat, server));
    }
}

template <class Table>
void OnlineTable<Table>::SyncLastTrick(bool server) {
    if (!DataManager) return;
    SyncWonTricks(server);
    const std::vector<std::uint8_t> trick = DataManager->GetLastTrick(LocalPlayer()->PlayerId, server);
    const int winner = DataManager->GetLastTrickWinner(server);
    if (trick.empty() || trick[0] == Constants::NO_CARD || winner < 0 || winner > 3) return;
    SetShown(LastTrickButton, true);
    if (!Animator) return;
    for (int k = 0; k < 4; ++k)
        if (Card* c = Animator->NewCard({0, 0}, engine::Quat::Identity(), k)) c->gameObject()->tag = CardTag::LastHand;
    Animator->HideLastTrickWithID(GetPlayerIndexFromID(winner));
}

// ---------------------------------------------------------------- surrender

template <class Table>
void OnlineTable<Table>::IGiveUp() {
    if (!InRoom() || AmISpectator) return;
    SendRpc("UpdateGiveUpRPC", net::RpcTarget::All,
            {net::Value(static_cast<std::int32_t>(LocalPlayer()->PlayerId)), net::Value(!GiveUpStatus[0])});
}

template <class Table>
bool OnlineTable<Table>::AnyTeamSurrendered() const {
    return OnlineTableSupport::AnyTeamSurrendered(GamePlayers, GiveUpStatus);
}

template <class Table>
void OnlineTable<Table>::CheckFinishPremature() {
    if (!DataManager || !DataManager->ClientData) return;
    gameState = DataManager->GetGameState(false);
    const int s = static_cast<int>(gameState);
    if (!IsMaster() || s < static_cast<int>(GameState::RoundStarted) || s > static_cast<int>(GameState::RoundFinished))
        return;
    // Once sent, the older snapshots still queued do not send it again.
    if (DataManager->GetGameState(true) == GameState::PrematureFinished) return;
    if (AnyTeamSurrendered() && !GameFinished(0, 0)) FinishGamePremature();
}

template <class Table>
void OnlineTable<Table>::FinishGamePremature() {
    gameState = GameState::PrematureFinished;
    DataManager->SetGameState(gameState);
    BroadCastModifiedData();
}

// ---------------------------------------------------------------- game end

template <class Table>
void OnlineTable<Table>::OnGameFinished() {
    if (IsMaster()) net::Client::Get().SetRoomIsVisible(false);
    if (!AmISpectator) OnlineTableSupport::DeleteSeatMarks();
    FinishForPlayer();
}

template <class Table>
void OnlineTable<Table>::FinishForPlayer() {
    using Support = OnlineTableSupport;
    if (ScoreLeaderName) ScoreLeaderName->text.clear();
    BeforeGameEnd();
    if (IsGameFinished) return;
    IsGameFinished = true;
    UpdateGameScoreBoard(false);
    if (AmISpectator) {
        PlaySound("Defeat");
        Support::Describe(ScoreDescription, Translate(TranslateKey::ErrorGameEnd), engine::Color::white());
    } else {
        const int mine = DataManager->GetTotalScore(GamePlayers[0]->PlayerId, false);
        const int theirs = DataManager->GetTotalScore(GamePlayers[1]->PlayerId, false);
        if (mine < theirs) {
            PlaySound("Defeat");
            Support::Describe(ScoreDescription, Translate(TranslateKey::GameLose), engine::Color{1, 0, 0, 1});
            EarnTrophy(DefeatGameTrophy);
        } else {
            SetShown(Celebration, true);
            EarnTrophy(BonusTrophy);
            PlaySound("Victory");
            Support::Describe(ScoreDescription, Translate(TranslateKey::GameWin), engine::Color{0, 1, 0, 1});
            EarnTrophy(VictoryGameTrophy);
        }
        // Released after the game's own trophies, so they are marked and stored with the rest.
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->ReleaseRewards();
    }
    OpenScoreWindow();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("EndGame");
}

template <class Table>
void OnlineTable<Table>::OnPrematureFinish() {
    using Support = OnlineTableSupport;
    if (IsMaster()) net::Client::Get().SetRoomIsVisible(false);
    Support::DeleteSeatMarks();
    if (ScoreLeaderName) ScoreLeaderName->text.clear();
    if (IsGameFinished) return;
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
            if (GiveUpStatus[0]) gateway->ResetTrophyAndXP();
            else gateway->ReleaseRewards();
        }
        PlaySound("Defeat");
        Support::Describe(ScoreDescription, Translate("GamePrematureFinish"), engine::Color{1, 0, 0, 1});
    }
    OpenScoreWindow();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("EndGame");
}

// ---------------------------------------------------------------- table lock and seats

template <class Table>
void OnlineTable<Table>::LockTheTable() {
    if (!InRoom()) return;
    const bool open = !OpenTable;
    net::Hashtable change;
    change[LobbyVar::OpenTable] = open;
    net::Client::Get().SetRoomProperties(change);
    UpdateTableLock(open);
}

template <class Table>
void OnlineTable<Table>::UpdateTableLock(bool open) {
    OpenTable = open;
    SetShown(UnlockButton, open);
    SetShown(LockButton, !open);
    if (AmISpectator)
        for (int i = 0; i < 4; ++i) UpdateProfilePic(i);
}

template <class Table>
void OnlineTable<Table>::ClickOnPosition(int idx) {
    if (idx < 0 || idx > 3 || !GamePlayers[idx]) return;
    CardPlayer* seat = GamePlayers[idx].get();
    if (AmISpectator && seat->IsAvailableToSit() && OpenTable) {
        RequestPosition(idx);
        return;
    }
    if (!ProfilePanelOpr) return;
    if (idx == 0 && !AmISpectator) ProfilePanelOpr->OpenPanelForMe();
    else ProfilePanelOpr->OpenPanelGame(idx, seat->PlayerName, seat->PlayFabID, seat->PlayerLevel);
}

template <class Table>
void OnlineTable<Table>::RequestPosition(int player_id) {
    if (const auto refusal = OnlineTableSupport::SeatRefusal(RoomLevel)) {
        ShowMessage(Translate(*refusal), false);
        return;
    }
    if (!AmISpectator || !InRoom()) return;
    if (OnlineTableSupport::ReserveSeat(player_id)) ShowMessage(Translate(TranslateKey::RequestSpotMessage), true);
}
