// The table calls and the hand flow of the online Hokm table.
#include "modes/hokm/MultiplayerGame.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/online/RoomProperty.h"
#include "core/online/RoomSession.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/presentation/TranslateKey.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/util/Utils.h"
#include "core/widgets/ChatPanel.h"
#include "core/widgets/MessageManager.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/NotificationDialog.h"

namespace Hokm {

namespace {

bool IsSeat(int seat) { return seat >= 0 && seat <= 3; }
net::Value Byte(int v) { return net::Value(static_cast<std::uint8_t>(v)); }

}  // namespace

// ---------------------------------------------------------------- helpers

bool MultiplayerGame::IsMaster() const { return InRoom() && net::Client::Get().IsMasterClient(); }

bool MultiplayerGame::SenderMayActFor(const net::RpcCall& call, int seat) {
    return OnlineTableSupport::SenderMayActFor(call, seat);
}

std::uint8_t MultiplayerGame::Progress(int a, int b, int end_score) {
    if (end_score <= 0) return 0;
    return static_cast<std::uint8_t>(std::clamp(100 * std::max(a, b) / end_score, 0, 100));
}

int MultiplayerGame::HandPoints(int loserTricks, bool hakemLost) {
    if (loserTricks > 0) return 1;
    return hakemLost ? 3 : 2;
}

void MultiplayerGame::StateFinished(GameState state, float delay) {
    if (MyStateManager) MyStateManager->StateFinished(state, delay);
}

void MultiplayerGame::BroadCastModifiedData() {
    if (!InRoom() || !DataManager) return;
    auto data = DataManager->GetSerializedData();
    if (!data) {
        engine::Debug::LogError("No server record to broadcast");
        return;
    }
    SendRpc("BroadCastGameData", net::RpcTarget::All, {net::Value(std::move(*data))});
}

void MultiplayerGame::TakeSnapShot() {
    OnlineTableSupport::TakeSnapShot(DataManager.get(), MyStateManager.get(), SnapshotQueued);
}

void MultiplayerGame::CancelAction() {
    if (MyTimeManager) MyTimeManager->CancelTiming();
    CanDoAction = false;
}

void MultiplayerGame::TimeAllowance(int seat, bool reset_time_reduction) {
    if (!MyTimeManager) return;
    if (reset_time_reduction) MyTimeManager->ResetReductionCoef(seat);
    else MyTimeManager->ReduceTime(seat);
}

void MultiplayerGame::UpdatePlayersNextRound() {
    engine::Debug::Log("Update Players Next Round");
    ShouldUpdatePlayers = true;
}

bool MultiplayerGame::ValidModeChoice(std::uint8_t mode, std::uint8_t trump) {
    if (mode > static_cast<std::uint8_t>(GameMode::Saras)) {
        engine::Debug::LogError("Trump choice refused: no mode " + std::to_string(mode));
        return false;
    }
    const auto m = static_cast<GameMode>(mode);
    if (m != GameMode::Normal) {
        if (IsNares) return true;
        engine::Debug::LogError("Trump choice refused: " + ToString(m) + " is not played at this table");
        return false;
    }
    const int hakem = DataManager->GetCurrentLeader(true);
    if (trump > static_cast<std::uint8_t>(Suits::Hearts) || !IsSeat(hakem) ||
        !DataManager->HasSuit(hakem, static_cast<Suits>(trump))) {
        engine::Debug::LogError("Trump choice refused: the hakem holds no " + std::to_string(trump));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- remote calls

void MultiplayerGame::RegisterCalls() {
    net::Client& client = net::Client::Get();
    auto refuse = [](const net::RpcCall& call, const char* why) {
        engine::Debug::LogWarning("\"" + call.Name + "\" from " + call.Sender.NickName + " ignored: " + why);
    };
    client.RegisterRpc<std::vector<std::uint8_t>>(
        "BroadCastGameData",
        [this, refuse](const net::RpcCall& call, std::vector<std::uint8_t> data) {
            if (!call.Sender.IsMasterClient) return refuse(call, "not the master");
            BroadCastGameData(data);
        },
        this);
    client.RegisterRpc<std::uint8_t, std::uint8_t, std::int32_t>(
        "OnGameModeReceived",
        [this, refuse](const net::RpcCall& call, std::uint8_t mode, std::uint8_t trump, std::int32_t seat) {
            if (!DataManager || !DataManager->Data) return refuse(call, "no record yet");
            if (!SenderMayActFor(call, DataManager->GetCurrentLeader(true)))
                return refuse(call, "neither the hakem nor the master");
            OnGameModeReceived(mode, trump, seat);
        },
        this);
    client.RegisterRpc<std::uint8_t, std::uint8_t, bool>(
        "OnCardReceived",
        [this, refuse](const net::RpcCall& call, std::uint8_t card, std::uint8_t seat, bool reset) {
            if (!SenderMayActFor(call, seat)) return refuse(call, "neither the seat's player nor the master");
            OnCardReceived(card, seat, reset);
        },
        this);
    client.RegisterRpc<std::int32_t, bool>(
        "UpdateGiveUpRPC",
        [this, refuse](const net::RpcCall& call, std::int32_t seat, bool status) {
            if (!SenderMayActFor(call, seat)) return refuse(call, "not the sender's seat");
            UpdateGiveUpRPC(seat, status);
        },
        this);
    client.RegisterRpc<std::string>(
        "KickPlayerRPC",
        [this, refuse](const net::RpcCall& call, std::string id) {
            if (!call.Sender.IsMasterClient) return refuse(call, "not the master");
            KickPlayerRPC(id);
        },
        this);
}

void MultiplayerGame::BroadCastGameData(const std::vector<std::uint8_t>& data) {
    DataConsumption += static_cast<int>(data.size());
    EnsureRecords();
    if (!DataManager || !DataManager->ApplyData(data, true)) {
        engine::Debug::LogError("A record of " + std::to_string(data.size()) + " bytes from the master was refused");
        return;
    }
    SnapshotQueued.Raise(data);
    if (MyStateManager) MyStateManager->AddState(data);
    engine::Debug::Log("<color=yellow>Received New Data: " + ToString(DataManager->GetGameState(true)) + " " +
                       std::to_string(DataConsumption) + "</color>");
}

// ---------------------------------------------------------------- dispatcher

void MultiplayerGame::GameFlow() {
    if (!DataManager || !DataManager->ClientData) {
        engine::Debug::LogError("The online Hokm table runs without game records");
        return;
    }
    if (MyTimeManager) MyTimeManager->ResetTimer();
    DataManager->ShowBackendLog(false);
    gameState = DataManager->GetGameState(false);
    currentTurnPlayer = SeatOf(DataManager->GetCurrentTurnPlayer(false));
    if (static_cast<int>(gameState) > static_cast<int>(GameState::RoundStarted) && !ReadyToPlay) {
        if (NetworkManager) NetworkManager->NeedFreshData();
        return;
    }
    SetShown(WaitingForTheHost, false);
    if (gameState == GameState::Idle && IsMaster()) {
        engine::Debug::LogError("Master is in Idle state");
        gameState = GameState::RoundStarted;
    }
    if (SimulateDisconnect && gameState == SimulateDisconnectState && currentTurnPlayer &&
        (DisconnectedPlayer == -1 || DisconnectedPlayer == currentTurnPlayer->index))
        net::Client::Get().Disconnect();
    Game::GameFlow();
    // Here after the state's handler, unlike the Shelem table.
    CheckFinishPremature();
}

// ---------------------------------------------------------------- game and hand start

void MultiplayerGame::OnGameStarted() {
    FirstRound = true;
    engine::App::Current().prefs().DeleteKey(Keys::GameData);
    engine::Debug::Log("Ping: " + std::to_string(net::Client::Get().GetPing()));
    if (!AmISpectator)
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->AddCoin(-Utils::GameCoin());
    if (IsMaster()) {
        net::Client::Get().SetRoomMaxPlayers(LobbyVar::MaxPlayers);
        DataManager->RiffleShuffle = true;
        DataManager->Shuffle(-1);
        DataManager->SetGameState(GameState::FirstRound);
        BroadCastModifiedData();
    }
    StateFinished(GameState::GameStarted, 2.5f);
}

void MultiplayerGame::OnFirstRound() {
    PlaySound("Swoosh");
    const std::vector<std::uint8_t> pool = DataManager->DrawPoolOfCards(false);
    DataManager->SetGameState(GameState::RoundStarted);
    auto ace = std::find_if(pool.begin(), pool.end(),
                            [](std::uint8_t c) { return Card::IsCardValue(c) && Card::GetRank(c) == Ranks::Ace; });
    if (ace != pool.end()) DataManager->SetCurrentLeader(static_cast<int>((ace - pool.begin()) % 4));
    else engine::Debug::LogError("No ace in the deck; the hakem stays seat " +
                                 std::to_string(DataManager->GetCurrentLeader(true)));
    stepCO_ = StartCoroutine(FinishAfterHakem(pool));
    if (IsMaster()) BroadCastModifiedData();
}

engine::Routine MultiplayerGame::FinishAfterHakem(std::vector<std::uint8_t> pool) {
    if (CardAnimator* animator = Animator.get()) co_await animator->DetermineHakemCoroutine(PlayersInScreenOrder(), pool);
    StateFinished(GameState::FirstRound, 0);
}

void MultiplayerGame::OnRoundStarted() {
    ClearTable();
    ReadyToPlay = true;
    UpdateGameScoreBoard(false);
    if (ShouldUpdatePlayers) {
        UpdatePlayerPositions();
        if (NetworkManager) NetworkManager->CheckPlayersStatus();
    }
    if (IsMaster()) {
        DataManager->ResetRoundData();
        DataManager->RiffleShuffle = true;
        DataManager->Shuffle(-1);
        for (auto& seat : GamePlayers) DataManager->DealCardsToPlayer(seat.get(), Constants::HOKM_INITIAL_CARDS, true);
        DataManager->SetCurrentTurnPlayer(DataManager->GetCurrentLeader(true));
        DataManager->SetGameState(GameState::SelectHokm);
        BroadCastModifiedData();
    }
    stepCO_.Stop();
    stepCO_ = StartCoroutine(FinishAfterDeal());
    if (!AmISpectator) StartCoroutine(ShowChatButton(5));
    AFK = !AmISpectator;
    if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->RefreshNextReset();
}

engine::Routine MultiplayerGame::FinishAfterDeal() {
    ResetAllPlayers();
    if (CardAnimator* animator = Animator.get())
        co_await animator->DealCardsCoroutine(PlayersInScreenOrder(), GetCurrentDealer());
    StateFinished(GameState::RoundStarted, 0);
}

engine::Routine MultiplayerGame::ShowChatButton(float duration) {
    co_await engine::WaitForSeconds(0.2);
    const PlayFabOperation* gateway = PlayFabOperation::instance();
    if ((gateway && gateway->Mute) || (MyMessageManager && !MyMessageManager->ChatAllowed) || !GameChatPanel) co_return;
    GameChatPanel->OpenChatPanel();
    co_await engine::WaitForSeconds(duration);
    if (GameChatPanel) GameChatPanel->CloseChatPanel();
}

void MultiplayerGame::TestChat() {
    if (GameChatPanel) GameChatPanel->OpenChatPanel();
}

// ---------------------------------------------------------------- trump

void MultiplayerGame::OnSelectHokm() {
    if (MyTimeManager) MyTimeManager->StartTheTiming();
    if (Leader && Leader->IsBot && IsMaster()) StartCoroutine(BotSelectHokm());
    if (AmITheLeader()) {
        if (const auto* hand = DataManager->PlayerCards(LocalPlayer(), false)) LocalPlayer()->ShowPlayerCards(*hand);
        SetShown(GameModes, true);
        if (AutoPlay) {
            AFK = false;
            SetGameModeAndTrump(GameMode::Normal, DataManager->BestSuit(LocalPlayer()));
        }
    }
    StateFinished(GameState::SelectHokm, 0);
}

void MultiplayerGame::SetGameModeAndTrump(GameMode mode, Suits suit) {
    if (gameState != GameState::SelectHokm) {
        SetShown(GameModes, false);
        return;
    }
    if (!DataManager) return;
    const int hakem = DataManager->GetCurrentLeader(true);
    if (mode == GameMode::Normal && (!IsSeat(hakem) || !DataManager->HasSuit(hakem, suit))) {
        PlaySound("Error");
        return;
    }
    CancelAction();
    SetShown(GameModes, false);
    if (InRoom())
        SendRpc("OnGameModeReceived", net::RpcTarget::AllViaServer,
                {Byte(static_cast<int>(mode)), Byte(static_cast<int>(suit)), net::Value(static_cast<std::int32_t>(hakem))});
}

void MultiplayerGame::OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int /*seat*/) {
    engine::Debug::Log("<color=yellow>RPC: GameModeReceived " + std::to_string(mode) + " " + std::to_string(trump) +
                       "</color>");
    if (!ReadyToPlay || !DataManager || !DataManager->Data) return;
    SetShown(GameModes, false);
    if (DataManager->GetGameState(true) != GameState::SelectHokm) return;
    // Every member holds the same record, so all refuse alike and the timers keep running.
    if (!ValidModeChoice(mode, trump)) return;
    CancelAction();
    if (!IsMaster()) return;
    const auto m = static_cast<GameMode>(mode);
    DataManager->SetGameMode(m);
    DataManager->SetCurrentTrump(m == GameMode::Normal ? static_cast<Suits>(trump) : Suits::NoSuits);
    DataManager->DealCardsToPlayers();
    DataManager->SetGameState(GameState::DealCards);
    BroadCastModifiedData();
}

void MultiplayerGame::OnDealCards() {
    CancelAction();
    DisplayCards(false);
    SetShown(GameModes, false);
    SetShown(WaitingForTheLeader, false);
    ShowCurrentTrump();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("Emphasize");
    std::vector<std::uint8_t> added;
    if (const auto* hand = DataManager->PlayerCards(LocalPlayer(), false); hand && hand->size() > 5)
        added.assign(hand->begin() + 5, hand->end());
    stepCO_.Stop();
    stepCO_ = StartCoroutine(FinishAfterRest(std::move(added)));
    if (IsMaster()) {
        DataManager->SortCards();
        DataManager->SetGameState(GameState::TurnSelectingCard);
        BroadCastModifiedData();
    }
}

engine::Routine MultiplayerGame::FinishAfterRest(std::vector<std::uint8_t> values) {
    co_await engine::WaitForSeconds(2);
    if (CardAnimator* animator = Animator.get())
        co_await animator->DealRestOfCardsCoroutine(PlayersInScreenOrder(), values, AmISpectator);
    RepositionAllCards();
    StateFinished(GameState::DealCards, 0);
}

// ---------------------------------------------------------------- card play

void MultiplayerGame::OnTurnSelectingCard() {
    SetShown(WaitingForTheLeader, false);
    if (currentTurnPlayer && !currentTurnPlayer->IsBot) {
        if (MyTimeManager) MyTimeManager->StartTheTiming();
        if (IsLocalPlayer()) PlayLocalTurn();
    } else if (currentTurnPlayer && IsMaster()) {
        if (MyRuleBasedPlayer) MyRuleBasedPlayer->RequestDecision();
        else engine::Debug::LogError("The Hokm table has no card-play bot");
    }
    StateFinished(GameState::TurnSelectingCard, 0);
}

void MultiplayerGame::PlaySelectedCard(std::uint8_t card, bool resetTimeReduction) {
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
        AnimateSelectedCard(card);
        selectedCard.reset();
    }
    CancelAction();
    SendRpc("OnCardReceived", net::RpcTarget::AllViaServer, {net::Value(card), Byte(seat), net::Value(resetTimeReduction)});
}

void MultiplayerGame::OnCardReceived(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction) {
    engine::Debug::Log("<color=yellow>RPC: " + Card::GetDescription(card) + " (" + std::to_string(card) +
                       ") has been recieved for " + std::to_string(seat) + "</color>");
    // Applied at once when ready, so calls keep their relayed order; otherwise after the restore.
    if (ReadyToPlay) ApplyCard(card, seat, reset_time_reduction);
    else StartCoroutine(CardWhenReady(card, seat, reset_time_reduction));
}

engine::Routine MultiplayerGame::CardWhenReady(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction) {
    co_await engine::WaitUntil([this] { return ReadyToPlay; });
    ApplyCard(card, seat, reset_time_reduction);
}

void MultiplayerGame::ApplyCard(std::uint8_t card, std::uint8_t seat, bool reset_time_reduction) {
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

    CardPlayer* shown = currentTurnPlayer;  // the trick checks move it; the display follows snapshots
    auto play = [this](std::uint8_t c) {
        const int s = DataManager->GetCurrentTurnPlayer(true);
        SetBackEndForPlayCard(c);
        DataManager->SetGameState(GameState::TurnConfirmedSelectedCard);
        TakeSnapShot();
        if (!PostCardEvent.Empty()) PostCardEvent.Raise(DataManager->GetPlayedCard(s, true));
        DataManager->SwitchTurn();
    };
    play(card);
    const bool trickDone = CheckIfTrickHasEnded(true);
    GameState next = GameState::TurnSelectingCard;
    if (DataManager->RoundFinished()) {
        next = GameState::SkipTheRest;
    } else if (trickDone) {
        const auto* hand = DataManager->PlayerCards(DataManager->GetCurrentTurnPlayer(true), true);
        if (hand && hand->size() == 1) {
            // Six tricks each: the thirteenth plays itself.
            for (int k = 0; k < 4; ++k) play(DataManager->SelectFirstCard(true));
            CheckIfTrickHasEnded(true);
            next = GameState::SkipTheRest;
        }
    }
    DataManager->SetGameState(next);
    TakeSnapShot();
    currentTurnPlayer = shown;
}

void MultiplayerGame::OnConfirmedCard() {
    HighlightEligibleCards(true);
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to confirm a card");
        StateFinished(GameState::TurnConfirmedSelectedCard, 0);
        return;
    }
    AnimateSelectedCard(DataManager->GetPlayedCard(currentTurnPlayer, false));
    if (CheckIfTrickHasEnded(false)) {
        SetShown(LastTrickButton, true);
        if (Animator) Animator->SetTagForLastHandCards(currentTurnPlayer);
        for (auto& seat : GamePlayers) seat->ResetPlayedCard();
        // The snapshot still holds the count before this trick.
        const int n = DataManager->GetScore(currentTurnPlayer->PlayerId, false) + 1;
        engine::Debug::Log("all people have played " + std::to_string(n));
        if (CardAnimator* animator = Animator.get()) animator->StartCoroutine(animator->CleanPlayedCards(n));
    }
    // The all-finished event ends this snapshot; when no move asks for it (the card flew when it
    // was clicked, or there is no animator), nothing would, so end it here.
    if (!Animator || !Animator->InvokeState) StateFinished(GameState::TurnConfirmedSelectedCard, 0);
}

void MultiplayerGame::AllAnimationsFinished() {
    if (!DataManager || !DataManager->ClientData) return;
    engine::Debug::Log("AllAnimationsFinished in " + ToString(DataManager->GetGameState(false)));
    StateFinished(DataManager->GetGameState(false), 0);
}

void MultiplayerGame::OnSkipTheRest() {
    const float delay = ShowTheRemainingHands();
    if (IsMaster()) {
        DataManager->SetGameState(GameState::RoundFinished);
        BroadCastModifiedData();
    }
    StateFinished(GameState::SkipTheRest, delay);
}

// ---------------------------------------------------------------- hand end

void MultiplayerGame::OnRoundFinished() {
    SetShown(LastTrickButton, false);
    SetShown(MessageButton, !AmISpectator);
    CardPlayer* us = GamePlayers[0].get();
    CardPlayer* them = GamePlayers[1].get();
    const int ourTricks = DataManager->GetScore(us->PlayerId, false);
    const int theirTricks = DataManager->GetScore(them->PlayerId, false);
    const int ourTotal = DataManager->GetTotalScore(us, false);
    const int theirTotal = DataManager->GetTotalScore(them, false);
    Leader = GetLeader(false);
    const bool hakemOurs = Leader && Leader->index % 2 == 0;
    const int seated = NetworkManager ? NetworkManager->SeatedMembers() : 0;

    int points = 0;
    int newTotal = 0;
    const bool weWon = ourTricks >= Constants::HOKM_POINT_NEEDED;
    const bool theyWon = !weWon && theirTricks >= Constants::HOKM_POINT_NEEDED;
    if (weWon) {
        points = HandPoints(theirTricks, !hakemOurs);
        EarnTrophy(GetTotalTrophy() * (2 * points - 1));
        const int xp = seated * 2 * points;
        EarnXP(xp);
        ShowOffTrophyGain(2 * points - 1, xp);
        newTotal = ourTotal + points;
        if (theirTotal == 0 && newTotal >= 7) BonusTrophy += 10;
        else if (theirTotal == 6) BonusTrophy += 4;
        if (Animator) Animator->EarnCardsForPoint(static_cast<float>(newTotal), 0, IsItBlueTeam(us->PlayerId));
    } else if (theyWon) {
        points = HandPoints(ourTricks, hakemOurs);
        EarnXP(1);
        newTotal = theirTotal + points;
        if (Animator) Animator->EarnCardsForPoint(static_cast<float>(newTotal), 1, IsItBlueTeam(them->PlayerId));
    } else {
        engine::Debug::LogError("A hand ended without a side holding seven tricks: " + std::to_string(ourTricks) +
                                " to " + std::to_string(theirTricks));
    }
    if ((weWon || theyWon) && newTotal < GAME_END_SCORE) SitOnSpot();

    if (IsMaster()) {
        if (weWon) {
            if (!hakemOurs) RotateLeader();
            DataManager->AddToTotalScore(LocalPlayer(), points);
        } else if (theyWon) {
            if (hakemOurs) RotateLeader();
            DataManager->AddToTotalScore(them, points);
        }
        DataManager->SetCurrentTrump(Suits::NoSuits);
        DataManager->SetGameMode(GameMode::Normal);
        gameState = GameFinished(0, 0) ? GameState::GameFinished : GameState::RoundStarted;
        DataManager->SetGameState(gameState);
        BroadCastModifiedData();
        net::Hashtable props;
        props[LobbyVar::Started] = true;
        props[PhotonVar::Progress] =
            Progress(DataManager->GetTotalScore(0, true), DataManager->GetTotalScore(1, true), GAME_END_SCORE);
        net::Client::Get().SetRoomProperties(props);
    }
    if (AFK) OnQuit();
    else StateFinished(GameState::RoundFinished, 3);
    if (InRoom()) engine::Debug::Log("CurrentRoom:" + RoomName());
}

// ---------------------------------------------------------------- other receivers

void MultiplayerGame::UpdateGiveUpRPC(int playerId, bool status) {
    for (int i = 0; i < 4; ++i)
        if (GamePlayers[i] && GamePlayers[i]->PlayerId == playerId) GiveUpStatus[i] = status;
    CheckFinishPremature();
}

void MultiplayerGame::KickPlayerRPC(const std::string& id) {
    engine::Debug::Log("kick " + id);
    // A watcher's bottom seat is somebody else's.
    if (AmISpectator || id.empty() || id != LocalPlayer()->PlayFabID) return;
    PlaySound("Punch");
    if (ErrorDialog) ErrorDialog->Show("", Translate(TranslateKey::KickFromRoom));
    OnlineTableSupport::DeleteSeatMarks();
    QuitWithDelay(2);
}

}  // namespace Hokm
