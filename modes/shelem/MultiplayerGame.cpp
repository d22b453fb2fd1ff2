// The table protocol of the online Shelem table: the remote calls and their sender checks, the
// dispatcher and the state handlers of a round, and what the master adds to each.
#include "modes/shelem/MultiplayerGame.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/Keys.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/PhotonVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/diagnostics/NetworkStats.h"
#include "core/online/RoomProperty.h"
#include "core/online/StateManager.h"
#include "core/online/TimeManager.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/util/Utils.h"
#include "core/widgets/ChatPanel.h"
#include "core/online/RoomSession.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Text.h"

namespace Shelem {

namespace {

std::string Join(const std::vector<std::uint8_t>& cards) {
    std::string s;
    for (std::uint8_t c : cards) s += (s.empty() ? "" : ",") + std::to_string(c);
    return s;
}

bool IsSeat(int seat) { return seat >= 0 && seat <= 3; }

net::Value Byte(int v) { return net::Value(static_cast<std::uint8_t>(v)); }
net::Value Short(int v) { return net::Value(static_cast<std::int16_t>(std::clamp(v, -32768, 32767))); }

}  // namespace

// ---------------------------------------------------------------- helpers

bool MultiplayerGame::IsMaster() const { return InRoom() && net::Client::Get().IsMasterClient(); }

bool MultiplayerGame::SenderMayActFor(const net::RpcCall& call, int seat) {
    return OnlineTableSupport::SenderMayActFor(call, seat);
}

std::uint8_t MultiplayerGame::Progress(int a, int b, int end_score) {
    if (end_score <= 0) return 0;
    const long long lead = std::max<long long>(std::max(a, b), std::abs(static_cast<long long>(a) - b));
    return static_cast<std::uint8_t>(std::clamp<long long>(100 * lead / end_score, 0, 100));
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

bool MultiplayerGame::ValidDiscards(const std::vector<std::uint8_t>& discards) {
    const int leader = DataManager->GetCurrentLeader(true);
    const auto* hand = IsSeat(leader) ? DataManager->PlayerCards(leader, true) : nullptr;
    if (!hand) {
        engine::Debug::LogError("Discards refused: no contract holder");
        return false;
    }
    if (static_cast<int>(discards.size()) != NumberOfDiscards()) {
        engine::Debug::LogError("Discards refused: " + std::to_string(discards.size()) + " cards instead of " +
                                std::to_string(NumberOfDiscards()));
        return false;
    }
    std::set<std::uint8_t> seen;
    for (std::uint8_t c : discards) {
        if (!seen.insert(c).second) {
            engine::Debug::LogError("Discards refused: " + Card::GetDescription(c) + " twice");
            return false;
        }
        if (std::find(hand->begin(), hand->end(), c) == hand->end()) {
            engine::Debug::LogError("Discards refused: the contract holder does not hold " + Card::GetDescription(c));
            return false;
        }
    }
    return true;
}

bool MultiplayerGame::ValidModeChoice(std::uint8_t mode, std::uint8_t trump) {
    if (mode > static_cast<std::uint8_t>(GameMode::Saras)) {
        engine::Debug::LogError("Mode choice refused: no mode " + std::to_string(mode));
        return false;
    }
    const auto m = static_cast<GameMode>(mode);
    // Naras and AceNaras rank no jokers and are offered only at a Nares table.
    if ((m == GameMode::Naras || m == GameMode::AceNaras) && !IsNares) {
        engine::Debug::LogError("Mode choice refused: " + ToString(m) + " is not played at this table");
        return false;
    }
    if (m != GameMode::Normal) return true;
    if (trump > static_cast<std::uint8_t>(Suits::Hearts)) {
        engine::Debug::LogError("Mode choice refused: no suit " + std::to_string(trump) + " for Normal");
        return false;
    }
    const int leader = DataManager->GetCurrentLeader(true);
    if (!IsSeat(leader) || !DataManager->HasSuit(leader, static_cast<Suits>(trump))) {
        engine::Debug::LogError("Mode choice refused: the contract holder holds no " +
                                ToString(static_cast<Suits>(trump)));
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
    client.RegisterRpc<std::uint8_t, std::uint8_t, bool>(
        "OnBidReceived",
        [this, refuse](const net::RpcCall& call, std::uint8_t bid, std::uint8_t seat, bool reset) {
            if (!SenderMayActFor(call, seat)) return refuse(call, "neither the seat's player nor the master");
            OnBidReceived(bid, seat, reset);
        },
        this);
    client.RegisterRpc<std::vector<std::uint8_t>>(
        "OnCardsDiscarded",
        [this, refuse](const net::RpcCall& call, std::vector<std::uint8_t> discards) {
            if (!DataManager || !DataManager->Data) return refuse(call, "no record yet");
            if (!SenderMayActFor(call, DataManager->GetCurrentLeader(true)))
                return refuse(call, "neither the contract holder nor the master");
            OnCardsDiscarded(std::move(discards));
        },
        this);
    client.RegisterRpc<std::uint8_t, std::uint8_t, std::int32_t>(
        "OnGameModeReceived",
        [this, refuse](const net::RpcCall& call, std::uint8_t mode, std::uint8_t trump, std::int32_t seat) {
            if (!DataManager || !DataManager->Data) return refuse(call, "no record yet");
            if (!SenderMayActFor(call, DataManager->GetCurrentLeader(true)))
                return refuse(call, "neither the contract holder nor the master");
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
    client.RegisterRpc<std::uint8_t, std::uint8_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t>(
        "CreateSummeryRPC",
        [this, refuse](const net::RpcCall& call, std::uint8_t leader, std::uint8_t bid, std::int16_t earned,
                       std::int16_t lost, std::int16_t t02, std::int16_t t13) {
            if (!call.Sender.IsMasterClient) return refuse(call, "not the master");
            CreateSummeryRPC(leader, bid, earned, lost, t02, t13);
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
    engine::Debug::Log("<color=yellow>New Data: " + ToString(DataManager->GetGameState(true)) + " " +
                       std::to_string(DataConsumption) + "</color>");
}

// ---------------------------------------------------------------- dispatcher

void MultiplayerGame::GameFlow() {
    if (!DataManager || !DataManager->ClientData) {
        engine::Debug::LogError("The online Shelem table runs without game records");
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
    if (gameState == GameState::Idle && IsMaster()) {
        engine::Debug::Log("Master is in Idle state");
        net::Client::Get().LoadLevel("Lobby");
    }
    if (SimulateDisconnect && gameState == SimulateDisconnectState && currentTurnPlayer &&
        (DisconnectedPlayer == -1 || DisconnectedPlayer == currentTurnPlayer->index))
        net::Client::Get().Disconnect();
    if (gameState == GameState::TurnSelectingCard) SyncCards(false);
    CheckFinishPremature();
    const GameState replayed = gameState;
    Game::GameFlow();
    // The highest bid shown is the newest one, from the server record.
    if (static_cast<int>(replayed) > static_cast<int>(GameState::TurnPlacingBid) && bidding && HighestBid)
        HighestBid->text = bidding->Bid2Text(DataManager->GetHighestBid(true));
}

// ---------------------------------------------------------------- round start

void MultiplayerGame::OnGameStarted() {
    FirstRound = true;
    engine::App::Current().prefs().DeleteKey(Keys::GameData);
    engine::Debug::Log("Ping: " + std::to_string(net::Client::Get().GetPing()));
    if (!AmISpectator)
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->AddCoin(-Utils::GameCoin());
    if (IsMaster()) {
        net::Client::Get().SetRoomMaxPlayers(LobbyVar::MaxPlayers);
        DataManager->SetGameState(GameState::RoundStarted);
        BroadCastModifiedData();
    }
    StateFinished(GameState::GameStarted, 2.5f);
}

void MultiplayerGame::OnRoundStarted() {
    if (FirstRound) PlaySound("Swoosh");
    counter = 0;
    ReadyToPlay = true;
    RoundTrophy = 0;
    if (ShouldUpdateScoreRoundStart) UpdateGameScoreBoard(false);
    if (ShouldUpdatePlayers) {
        UpdatePlayerPositions();
        if (NetworkManager) NetworkManager->CheckPlayersStatus();
    }
    if (DataManager->GetNumberOfPasses(false) > 2 && DataManager->GetHighestBid(false) < MinBid()) {
        DataManager->RiffleShuffle = true;
        FirstRound = false;
        ShowMessage(Translate(TranslateKey::ThreePasses), true);
    }
    ClearTable();
    RoundStartAnimationCo.Stop();
    RoundStartAnimationCo = StartCoroutine(RoundStart());

    if (IsMaster()) {
        DataManager->ResetRoundData();
        DataManager->Shuffle(-1);
        CardPlayer* dealer = SeatOf(DataManager->GetCurrentDealer(true));
        const int first = dealer ? dealer->index : 0;
        for (int i = 0; i < 4; ++i) DataManager->DealCardsToPlayer(*GamePlayers[(first + i) % 4], 12, true);
        // The first bidder moves one seat per deal, redeals included.
        DataManager->RotateDealer();
        DataManager->SetGameState(GameState::TurnSelectingBid);
        BroadCastModifiedData();
    }
    AFK = !AmISpectator;
    if (ShelemStat) ShelemStat->LogStats();
    if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->RefreshNextReset();
}

engine::Routine MultiplayerGame::RoundStart() {
    ResetAllPlayers();
    if (CardAnimator* animator = Animator.get())
        co_await animator->DealCardsCoroutine(PlayersInScreenOrder(), GetCurrentDealer());
    StateFinished(GameState::RoundStarted, 0);
}

// ---------------------------------------------------------------- bidding

void MultiplayerGame::OnBidSelectingNumber() {
    DisplayCards(false);
    ShowPlacedBids();
    if (MyTimeManager) MyTimeManager->StartTheTiming();
    if (IsLocalPlayer()) {
        CanDoAction = true;
        if (bidding && !AutoPlay) bidding->ActivateElements(DataManager->GetHighestBid(false));
    } else if (bidding) {
        bidding->DeActivateElements();
    }
    if (currentTurnPlayer && currentTurnPlayer->IsBot && IsMaster()) {
        if (BotReader) BotReader->RequestBet();
        else engine::Debug::LogError("The Shelem table has no bidding bot");
    } else if (AutoActs() && BotReader) {
        AFK = false;
        BotReader->RequestBet();
    }
    StateFinished(GameState::TurnSelectingBid, 0);
}

void MultiplayerGame::PlaceBid(int value) {
    if (gameState != GameState::TurnSelectingBid) return;
    const int seat = currentTurnPlayer ? currentTurnPlayer->PlayerId : DataManager->GetCurrentTurnPlayer(false);
    StartCoroutine(SendBidLater(value, seat));
}

engine::Routine MultiplayerGame::SendBidLater(int value, int seat) {
    co_await engine::WaitForSeconds(0.5);
    if (!InRoom()) co_return;
    if (value < 0 || value > 255 || !IsSeat(seat)) {
        engine::Debug::LogError("Bid " + std::to_string(value) + " for seat " + std::to_string(seat) + " not sent");
        co_return;
    }
    SendRpc("OnBidReceived", net::RpcTarget::AllViaServer, {Byte(value), Byte(seat), net::Value(true)});
}

void MultiplayerGame::OnBidReceived(std::uint8_t bid, std::uint8_t player_id, bool reset_time_reduction) {
    engine::Debug::Log("<color=yellow>RPC: Bid " + std::to_string(bid) + " has been received for " +
                       std::to_string(player_id) + "</color>");
    if (!ReadyToPlay || !DataManager || !DataManager->Data) return;
    const int turn = DataManager->GetCurrentTurnPlayer(true);
    const GameState state = DataManager->GetGameState(true);
    if (turn != player_id || state != GameState::TurnSelectingBid) {
        engine::Debug::LogWarning("The host ignored bid " + std::to_string(bid) + " in " + ToString(state) +
                                  ". Player should be " + std::to_string(player_id) + " but it was " +
                                  std::to_string(turn));
        return;
    }
    TimeAllowance(player_id, reset_time_reduction);
    CancelAction();
    DataManager->ShowBackendLog(true);

    // A value that is no bid of this rule set counts as a pass on every member alike.
    int value = bid;
    const int top = GameConfig ? GameConfig->TOTAL_SCORE + 5 : 0;
    if (!Utils::IsItPassBid(value) && (value < MinBid() || value > top || value % 5 != 0)) {
        engine::Debug::LogWarning("Bid " + std::to_string(value) + " is no bid of this table; taken as a pass");
        value = BidValues::Pass;
    }
    SetBidForPlayer(value);
    DataManager->SetGameState(GameState::TurnPlacingBid);
    TakeSnapShot();

    const int highest = DataManager->GetHighestBid(true);
    if (GameConfig && GameConfig->IsSuperShelem(highest)) {
        for (int k = 0; k < 3; ++k) {
            DataManager->SwitchTurn();
            DataManager->PassPlayer();
        }
        DataManager->SetGameState(GameState::AddWidowCards);
    } else if (DataManager->GetNumberOfPasses(true) > 2) {
        DataManager->SetGameState(highest < MinBid() ? GameState::RoundStarted : GameState::AddWidowCards);
    } else {
        DataManager->SwitchTurn();
        for (int k = 0; k < 3 && Utils::IsItPassBid(DataManager->GetBid(DataManager->GetCurrentTurnPlayer(true), true));
             ++k)
            DataManager->SwitchTurn();
        DataManager->SetGameState(GameState::TurnSelectingBid);
    }
    TakeSnapShot();
}

void MultiplayerGame::OnPlacingValidBid() {
    CancelAction();
    if (currentTurnPlayer) {
        SelectedBid = DataManager->GetBid(*currentTurnPlayer, false);
        if ((!IsLocalPlayer() || AutoPlay) && bidding) bidding->BidAnimation(currentTurnPlayer->index, SelectedBid);
    } else {
        engine::Debug::LogError("No seat on turn placed the bid");
    }
    StateFinished(GameState::TurnPlacingBid, 0.2f);
}

// ---------------------------------------------------------------- widow and discards

void MultiplayerGame::OnAddWidowCards() {
    if (ScoreWindow && ScoreWindow->isOn()) ScoreWindow->CloseWindow();
    if (GameChatPanel) GameChatPanel->CloseChatPanel();
    UpdateGameScoreBoard(false);
    if (AudioManger* audio = AudioManger::instance()) audio->Stop("Deal");
    if (bidding) bidding->HidePlacedBids();

    Leader = GetLeader(false);
    const std::vector<std::uint8_t> widow = DataManager->DrawPoolOfCards(false);
    if (Animator && Leader) {
        if (AmITheLeader()) Animator->DrawWidowCardsForLeader(LocalPlayer(), widow);
        else Animator->DrawWidowCards(Leader);
    }
    if (IsMaster()) {
        const int leader = DataManager->GetCurrentLeader(true);
        if (IsSeat(leader)) {
            DataManager->SetCurrentTurnPlayer(leader);
            DataManager->AddWidowCardsValuesToPlayer(leader, NumberOfDiscards());
            DataManager->SetGameState(GameState::WaitForLeader);
            BroadCastModifiedData();
        } else {
            engine::Debug::LogError("No contract holder to take the widow");
        }
    }
    StateFinished(GameState::AddWidowCards, 0);
}

void MultiplayerGame::OnWaitForLeader() {
    if (MyTimeManager) MyTimeManager->StartTheTiming();
    ShowTheCrown(false, false);
    if (AmITheLeader()) {
        DisplayCards(false);
        CanDoAction = true;
        if (DiscardInfo) DiscardInfo->text = DiscardInfoText();
        SetShown(DiscardButton, true);
        if (AutoPlay) {
            AFK = false;
            SendDiscardValues(IsSuperShelemContract() ? DataManager->DrawPoolOfCards(true)
                                                      : (BotReader ? BotReader->RequestDiscard(GameMode::Normal)
                                                                   : std::vector<std::uint8_t>{}));
        }
    } else if (IsMaster() && Leader && Leader->IsBot) {
        StartCoroutine(DiscardCardsForBot());
    }
    StateFinished(GameState::WaitForLeader, 0);
}

void MultiplayerGame::OnDiscardClicked() {
    if (!AmITheLeader() || gameState != GameState::WaitForLeader || !CanDoAction) {
        SetShown(DiscardButton, false);
        return;
    }
    if (GameConfig && GameConfig->IsSuperShelem(DataManager->GetHighestBid(true))) {
        SendDiscardValues(DataManager->DrawPoolOfCards(true));
        return;
    }
    std::vector<std::uint8_t> chosen;
    for (const auto& ref : discardCards)
        if (Card* c = ref.get()) chosen.push_back(c->card_value);
    if (static_cast<int>(chosen.size()) != NumberOfDiscards()) {
        PlaySound("Error");
        if (ErrorDialog) ErrorDialog->Show("", DiscardInfoText());
        return;
    }
    const int leader = DataManager->GetCurrentLeader(true);
    const auto* hand = IsSeat(leader) ? DataManager->PlayerCards(leader, false) : nullptr;
    const bool held = hand && std::all_of(chosen.begin(), chosen.end(), [hand](std::uint8_t c) {
                          return std::find(hand->begin(), hand->end(), c) != hand->end();
                      });
    if (held) {
        SendDiscardValues(chosen);
        return;
    }
    PlaySound("Error");
    for (const auto& ref : discardCards)
        if (Card* c = ref.get()) c->OnHighlight(false);
    discardCards.clear();
    GameFlow();
}

void MultiplayerGame::SendDiscardValues(std::vector<std::uint8_t> discard_values) {
    CancelAction();
    if (Animator && Leader) Animator->DiscardCards(Leader, discard_values);
    SetShown(DiscardButton, false);
    if (InRoom()) SendRpc("OnCardsDiscarded", net::RpcTarget::AllViaServer, {net::Value(std::move(discard_values))});
}

void MultiplayerGame::OnCardsDiscarded(std::vector<std::uint8_t> discards) {
    engine::Debug::Log("<color=yellow>RPC: Discards received -> " + Join(discards) + "</color>");
    if (!ReadyToPlay || !DataManager || DataManager->GetGameState(true) != GameState::WaitForLeader) return;
    // Every member holds the same record, so all refuse alike; the master's timer still runs and
    // discards for the contract holder at its deadline.
    if (!ValidDiscards(discards)) return;
    CancelAction();
    if (!IsMaster()) return;
    const int leader = DataManager->GetCurrentLeader(true);
    DataManager->RemoveCardsFromLeader(discards);
    DataManager->SetScore(leader, GetTrickScore(discards));
    DataManager->SetGameState(GameState::SelectGameMode);
    BroadCastModifiedData();
}

// ---------------------------------------------------------------- mode and trump

void MultiplayerGame::OnSelectGameMode() {
    if (MyTimeManager) MyTimeManager->StartTheTiming();
    if (AudioManger* audio = AudioManger::instance()) audio->FadeOut(audio->BiddingMusic.get());
    Leader = GetLeader(false);
    if (AmITheLeader()) {
        CanDoAction = true;
        DisplayCards(false);
        SetShown(GameModes, true);
        if (AutoPlay) {
            AFK = false;
            SetGameModeAndTrump(GameMode::Normal, DataManager->BestSuit(LocalPlayer()->PlayerId));
        }
    } else if (Leader && Animator) {
        const int n = NumberOfDiscards();
        if (static_cast<int>(Leader->DisplayingCards.size()) == n + Constants::SHELEM_INITIAL_CARDS) {
            std::vector<Card*> shown;
            for (const auto& ref : Leader->DisplayingCards) {
                if (static_cast<int>(shown.size()) >= n) break;
                if (Card* c = ref.get()) shown.push_back(c);
            }
            Animator->DiscardCards(Leader, shown);
        }
    }
    if (IsMaster() && Leader && Leader->IsBot) {
        const int seat = DataManager->GetCurrentLeader(true);
        if (IsSeat(seat))
            SendRpc("OnGameModeReceived", net::RpcTarget::AllViaServer,
                    {Byte(static_cast<int>(GameMode::Normal)), Byte(static_cast<int>(DataManager->BestSuit(seat))),
                     net::Value(static_cast<std::int32_t>(seat))});
    }
    StateFinished(GameState::SelectGameMode, 0);
}

void MultiplayerGame::SetGameModeAndTrump(GameMode SelectedMode, Suits SelectedSuit) {
    if (gameState != GameModeState) {
        SetShown(GameModes, false);
        return;
    }
    if (!DataManager) return;
    if (SelectedMode == GameMode::Normal) {
        const int leader = DataManager->GetCurrentLeader(true);
        if (!IsSeat(leader) || !DataManager->HasSuit(leader, SelectedSuit)) {
            PlaySound("Error");
            return;
        }
    }
    CancelAction();
    SetShown(GameModes, false);
    if (InRoom())
        SendRpc("OnGameModeReceived", net::RpcTarget::AllViaServer,
                {Byte(static_cast<int>(SelectedMode)), Byte(static_cast<int>(SelectedSuit)),
                 net::Value(static_cast<std::int32_t>(LocalPlayer()->PlayerId))});
}

void MultiplayerGame::OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int /*playerId*/) {
    engine::Debug::Log("<color=yellow>RPC: GameModeReceived " + std::to_string(mode) + " " + std::to_string(trump) +
                       "</color>");
    // Applied at once when ready, so calls keep their relayed order; otherwise after the restore.
    if (ReadyToPlay) ApplyGameMode(mode, trump);
    else StartCoroutine(GameModeWhenReady(mode, trump));
}

engine::Routine MultiplayerGame::GameModeWhenReady(std::uint8_t mode, std::uint8_t trump) {
    co_await engine::WaitUntil([this] { return ReadyToPlay; });
    ApplyGameMode(mode, trump);
}

void MultiplayerGame::ApplyGameMode(std::uint8_t mode, std::uint8_t trump) {
    SetShown(GameModes, false);
    if (!DataManager || !DataManager->Data || DataManager->GetGameState(true) != GameState::SelectGameMode) return;
    if (!ValidModeChoice(mode, trump)) return;
    CancelAction();
    const auto m = static_cast<GameMode>(mode);
    const Suits suit = m == GameMode::Normal ? static_cast<Suits>(trump) : Suits::NoSuits;
    DataManager->SetGameMode(m);
    DataManager->SetCurrentTrump(suit);
    engine::Debug::Log("GameModeReceived -> " + ToString(suit) + " " + ToString(m));
    DataManager->SetGameState(GameState::SelectHokm);
    TakeSnapShot();
    DataManager->SetGameState(GameState::TurnSelectingCard);
    TakeSnapShot();
}

void MultiplayerGame::OnSelectHokm() {
    SetShown(WaitingForTheLeader, false);
    DisplayCards(false);
    ShowCurrentTrump();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("Emphasize");
    StateFinished(GameState::SelectHokm, 0.66f);
}

// ---------------------------------------------------------------- card play

void MultiplayerGame::OnTurnSelectingCard() {
    SetShown(WaitingForTheLeader, false);
    if (bidding) bidding->HidePlacedBids();
    if (currentTurnPlayer && !currentTurnPlayer->IsBot) {
        if (MyTimeManager) MyTimeManager->StartTheTiming();
        if (IsLocalPlayer()) PlayLocalTurn();
    } else if (currentTurnPlayer && IsMaster()) {
        if (MyRuleBasedPlayer) MyRuleBasedPlayer->RequestDecision();
        else engine::Debug::LogError("The Shelem table has no card-play bot");
    }
    StateFinished(GameState::TurnSelectingCard, 0);
}

void MultiplayerGame::PlaySelectedCard(std::uint8_t ChosenCard, bool ResetTimeReduction) {
    if (!InRoom() || !DataManager || !DataManager->Data) return;
    const int seat = DataManager->GetCurrentTurnPlayer(true);
    // A click that the record has already overtaken (the master played for this seat) is dropped
    // rather than treated as a broken record.
    if (IsLocalPlayer() && seat != LocalPlayer()->PlayerId) {
        engine::Debug::LogWarning("The turn has moved on; " + Card::GetDescription(ChosenCard) + " not sent");
        CancelAction();
        return;
    }
    if (!DataManager->CanPlayThisCard(ChosenCard)) {
        engine::Debug::LogError(std::to_string(seat) + " Played an invalid card: " + Card::GetDescription(ChosenCard));
        net::Client::Get().Disconnect();
        return;
    }
    if (IsLocalPlayer()) {
        AnimateSelectedCard(ChosenCard);
        selectedCard.reset();
    }
    CancelAction();
    SendRpc("OnCardReceived", net::RpcTarget::AllViaServer,
            {net::Value(ChosenCard), Byte(seat), net::Value(ResetTimeReduction)});
}

void MultiplayerGame::OnCardReceived(std::uint8_t card, std::uint8_t player_id, bool reset_time_reduction) {
    engine::Debug::Log("<color=yellow>RPC: " + Card::GetDescription(card) + " (" + std::to_string(card) +
                       ") has been recieved for " + std::to_string(player_id) + "</color>");
    // Applied at once when ready, so calls keep their relayed order; otherwise after the restore.
    if (ReadyToPlay) ApplyCard(card, player_id, reset_time_reduction);
    else StartCoroutine(CardWhenReady(card, player_id, reset_time_reduction));
}

engine::Routine MultiplayerGame::CardWhenReady(std::uint8_t card, std::uint8_t player_id, bool reset_time_reduction) {
    co_await engine::WaitUntil([this] { return ReadyToPlay; });
    ApplyCard(card, player_id, reset_time_reduction);
}

void MultiplayerGame::ApplyCard(std::uint8_t card, std::uint8_t player_id, bool reset_time_reduction) {
    if (!DataManager || !DataManager->Data) return;
    const GameState state = DataManager->GetGameState(true);
    const int turn = DataManager->GetCurrentTurnPlayer(true);
    if (state != GameState::TurnSelectingCard || turn != player_id) {
        engine::Debug::LogWarning("The host ignored card " + Card::GetDescription(card) + " in " + ToString(state) +
                                  ". Player should be " + std::to_string(player_id) + " but it was " +
                                  std::to_string(turn));
        return;
    }
    TimeAllowance(player_id, reset_time_reduction);
    DataManager->ShowBackendLog(true);
    if (DataManager->IsThisCardPlayed(card)) {
        engine::Debug::Log(Card::GetDescription(card) + " already played");
        return;
    }
    CancelAction();

    // The trick checks below move the display's seat on turn; the display follows the snapshots.
    CardPlayer* shown = currentTurnPlayer;
    auto play = [this](std::uint8_t c) {
        const int seat = DataManager->GetCurrentTurnPlayer(true);
        SetBackEndForPlayCard(c);
        DataManager->SetGameState(GameState::TurnConfirmedSelectedCard);
        TakeSnapShot();
        if (!PostCardEvent.Empty()) PostCardEvent.Raise(DataManager->GetPlayedCard(seat, true));
        DataManager->SwitchTurn();
    };
    play(card);
    GameState next = GameState::TurnSelectingCard;
    if (CheckIfTrickHasEnded(true)) {
        const auto* hand = DataManager->PlayerCards(DataManager->GetCurrentTurnPlayer(true), true);
        if (hand && hand->size() == 1) {
            // The last trick plays itself.
            for (int k = 0; k < 4; ++k) play(DataManager->SelectFirstCard(true));
            CheckIfTrickHasEnded(true);
            next = GameState::RoundFinished;
        } else {
            next = DataManager->CheckIfTheWinnerGetsTheRest() ? GameState::SkipTheRest : GameState::TurnSelectingCard;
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
    AnimateSelectedCard(DataManager->GetPlayedCard(*currentTurnPlayer, false));
    if (CheckIfTrickHasEnded(false)) {
        SetShown(LastTrickButton, true);
        for (auto& seat : GamePlayers) seat->ResetPlayedCard();
        if (Animator) {
            Animator->SetTagForLastHandCards(currentTurnPlayer);
            Animator->StartCoroutine(Animator->CleanPlayedCards());
        }
    }
    // The all-finished event ends this snapshot; when no move asks for it (the card flew when it
    // was clicked, or there is no animator), nothing would, so end it here.
    if (!Animator || !Animator->InvokeState) StateFinished(GameState::TurnConfirmedSelectedCard, 0);
}

void MultiplayerGame::AllAnimationsFinished() {
    if (!DataManager || !DataManager->ClientData) return;
    StateFinished(DataManager->GetGameState(false), 0);
}

void MultiplayerGame::OnSkipTheRest() {
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to take the rest");
        StateFinished(GameState::SkipTheRest, 3);
        return;
    }
    for (auto& seat : GamePlayers) seat->ShowAllCards(DataManager->PlayerCardsSorted(*seat));
    if (IsMaster()) {
        const std::vector<std::uint8_t> rest = DataManager->CollectAllCards();
        DataManager->AddToPoolOfCards(rest);
        int score = 0;
        for (std::size_t k = 0; k < rest.size(); ++k) {
            score += Card::GetScore(rest[k]);
            if (k % 4 == 0) score += Constants::TRICK_SCORE;
        }
        DataManager->AddToScore(currentTurnPlayer->PlayerId, score);
        DataManager->SetGameState(GameState::RoundFinished);
        BroadCastModifiedData();
    }
    const float delay = static_cast<float>(currentTurnPlayer->DisplayingCards.size()) / 6.0f + 3.0f;
    if (Animator) {
        bool first = true;
        for (auto& seat : GamePlayers) {
            std::vector<Card*> shownCards;
            for (const auto& ref : seat->DisplayingCards)
                if (Card* c = ref.get()) shownCards.push_back(c);
            Animator->StoreOtherCards(shownCards, currentTurnPlayer->index, first ? delay : 0);
            first = false;
        }
    }
    StateFinished(GameState::SkipTheRest, delay);
}

// ---------------------------------------------------------------- round end

void MultiplayerGame::OnRoundFinished() {
    SitOnSpot();
    if (ProfilePanelOpr) ProfilePanelOpr->ClosePanel();
    SetShown(LastTrickButton, false);
    SetShown(MessageButton, !AmISpectator);
    UpdateGameScoreBoard(false);

    CardPlayer* mySide = GamePlayers[0].get();
    CardPlayer* theirSide = GamePlayers[1].get();
    const int mine = DataManager->GetScore(mySide->PlayerId, false);
    const int theirs = DataManager->GetScore(theirSide->PlayerId, false);
    const int xp = 2 * (NetworkManager ? NetworkManager->SeatedMembers() : 0) + 1;
    RoundTrophy = 0;
    Leader = GetLeader(false);

    bool won = false;
    int myShown = 0, theirShown = 0;
    if (!Leader) {
        engine::Debug::LogError("A round ended without a contract holder");
        MyRoundScore = TheirRoundScore = 0;
    } else {
        won = ScoreTheContract(mine, theirs, myShown, theirShown);
    }
    if (Leader && won) {
        EarnTrophy(GetTotalTrophy());
        EarnXP(xp);
        ShowOffTrophyGain(1, xp);
    }
    ShowScore(0, won, myShown, MyRoundScore);
    ShowScore(2, won, myShown, MyRoundScore);
    ShowScore(1, !won, theirShown, TheirRoundScore);
    ShowScore(3, !won, theirShown, TheirRoundScore);

    const bool mineHeld = MyTeamHoldsContract();
    const int earned = mineHeld ? MyRoundScore : TheirRoundScore;
    const int lost = mineHeld ? TheirRoundScore : MyRoundScore;
    if (Leader && !RoundScored.Empty()) {
        RoundResult result;
        result.leaderSeat = Leader->PlayerId;
        result.bid = DataManager->GetHighestBid(false);
        result.contractPoints = mineHeld ? mine : theirs;
        result.otherPoints = mineHeld ? theirs : mine;
        result.contractScore = earned;
        result.otherScore = lost;
        result.made = earned > 0;
        RoundScored.Raise(result);
    }
    FirstRound = false;
    OpenScoreWindow();
    const bool over = GameFinished(MyRoundScore, TheirRoundScore);

    if (IsMaster()) {
        const int a = DataManager->AddToTotalScore(mySide->PlayerId, MyRoundScore);
        const int b = DataManager->AddToTotalScore(theirSide->PlayerId, TheirRoundScore);
        if (!FriendlyTable)
            SendRpc("CreateSummeryRPC", net::RpcTarget::All,
                    {Byte(std::max(0, DataManager->GetCurrentLeader(true))),
                     Byte(std::clamp(DataManager->GetHighestBid(true), 0, 255)), Short(earned), Short(lost),
                     Short(DataManager->GetTotalScore(0, true)), Short(DataManager->GetTotalScore(1, true))});
        DataManager->SetCurrentTrump(Suits::NoSuits);
        DataManager->SetGameMode(GameMode::Normal);
        gameState = GameFinished(0, 0) ? GameState::GameFinished : GameState::RoundStarted;
        DataManager->SetGameState(gameState);
        // Also an away master broadcasts first: the next master then starts from this round end
        // instead of running it again.
        BroadCastModifiedData();
        net::Hashtable props;
        props[LobbyVar::Started] = true;
        props[PhotonVar::Progress] = Progress(a, b, GAME_END_SCORE);
        net::Client::Get().SetRoomProperties(props);
        if (AFK) OnQuit();
    } else if (AFK) {
        OnQuit();
    }
    StateFinished(GameState::RoundFinished, over ? 0.0f : 3.0f);

    if (AmISpectator) {
        ShouldUpdateScoreRoundStart = true;
        MyRoundScore = 0;
        TheirRoundScore = 0;
    } else {
        ShouldUpdateScoreRoundStart = false;
    }
    if (InRoom()) engine::Debug::Log("CurrentRoom:" + RoomName());
}

// ---------------------------------------------------------------- other receivers

void MultiplayerGame::UpdateGiveUpRPC(int playerId, bool status) {
    for (int i = 0; i < 4; ++i)
        if (GamePlayers[i] && GamePlayers[i]->PlayerId == playerId) GiveUpStatus[i] = status;
    CheckFinishPremature();
}

void MultiplayerGame::CreateSummeryRPC(std::uint8_t leader_id, std::uint8_t bid, std::int16_t earned,
                                       std::int16_t lost, std::int16_t total_02, std::int16_t total_13) {
    CardPlayer* seat = SeatOf(leader_id);
    if (!seat) {
        engine::Debug::LogWarning("Summary for seat " + std::to_string(leader_id) + " ignored: no such seat");
        return;
    }
    const bool evenSide = AmISpectator || LocalPlayer()->PlayerId % 2 == 0;
    CreateSummeryEntry(seat->index % 2, seat->PlayerName, bid, earned, lost, evenSide ? total_02 : total_13,
                       evenSide ? total_13 : total_02);
    SetShown(SummeryButton, true);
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

}  // namespace Shelem
