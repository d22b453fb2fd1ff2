// The online Shelem table: bids, the widow and the discards, the mode and trump choice, the round
// end and its summary; the rest of the table protocol is the shared online table.
#include "modes/shelem/MultiplayerGame.h"

#include <algorithm>
#include <set>
#include <string>

#include "core/diagnostics/NetworkStats.h"
#include "core/online/OnlineTable.inl"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "core/widgets/ChatPanel.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "modes/shelem/ShelemRecordCheck.h"
#include "platform/ui/kit/ModalWindow.h"

template class OnlineTable<Shelem::Game>;

namespace Shelem {

namespace {

std::string Join(const std::vector<std::uint8_t>& cards) {
    std::string s;
    for (std::uint8_t c : cards) s += (s.empty() ? "" : ",") + std::to_string(c);
    return s;
}

bool IsSeat(int seat) { return seat >= 0 && seat <= 3; }

// Byte keeps only the low eight bits, so 300 would go out as 44, and callers have to bring the
// value into range first. Short clamps by itself: 40000 goes out as 32767.
net::Value Byte(int v) { return net::Value(static_cast<std::uint8_t>(v)); }
net::Value Short(int v) { return net::Value(static_cast<std::int16_t>(std::clamp(v, -32768, 32767))); }

}  // namespace

// ---------------------------------------------------------------- helpers

bool MultiplayerGame::CheckRecord(const std::vector<std::uint8_t>& data, std::string& why) const {
    return ShelemRecordCheck::Decode(data, {GameConfig.get(), GAME_END_SCORE}, why).has_value();
}

// Gives the progress of the game in percent, from the higher total or the distance between the
// two, whichever is larger. With totals of 600 and -300 and an end score of 1000 the distance is
// 900, so the result is 90. The subtraction is done in long long so that it cannot overflow, and a
// zero or negative end score returns 0 before the division.
std::uint8_t MultiplayerGame::Progress(int a, int b, int end_score) {
    if (end_score <= 0) return 0;
    const long long lead = std::max<long long>(std::max(a, b), std::abs(static_cast<long long>(a) - b));
    return static_cast<std::uint8_t>(std::clamp<long long>(100 * lead / end_score, 0, 100));
}

// Checks the discards against the contract holder's hand in the server record, first the count,
// then each card. OnCardsDiscarded calls it on each member before the record is touched.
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
        // The hand check alone would accept one held card sent several times, since it finds that
        // card each time.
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
    // The other modes have no trump, so their trump byte is not looked at; ApplyGameMode stores
    // NoSuits for them.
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

// ---------------------------------------------------------------- what the online layer asks of Shelem

void MultiplayerGame::RegisterGameCalls(net::Client& client) {
    // The template types have to match the values given to SendRpc in number and order, here bid,
    // seat and reset flag. The seat is part of the call, so it is checked against the sender; the
    // master is accepted too, which the bids of bots rely on.
    client.RegisterRpc<std::uint8_t, std::uint8_t, bool>(
        "OnBidReceived",
        [this](const net::RpcCall& call, std::uint8_t bid, std::uint8_t seat, bool reset) {
            if (!SenderMayActFor(call, seat)) return Refuse(call, "neither the seat's player nor the master");
            OnBidReceived(bid, seat, reset);
        },
        this);
    client.RegisterRpc<std::vector<std::uint8_t>>(
        "OnCardsDiscarded",
        [this](const net::RpcCall& call, std::vector<std::uint8_t> discards) {
            // This call has no seat in it: the permitted seat is the contract holder in the
            // record, so the record has to exist before the sender can be judged.
            if (!DataManager || !DataManager->Data) return Refuse(call, "no record yet");
            if (!SenderMayActFor(call, DataManager->GetCurrentLeader(true)))
                return Refuse(call, "neither the contract holder nor the master");
            OnCardsDiscarded(std::move(discards));
        },
        this);
    client.RegisterRpc<std::uint8_t, std::uint8_t, std::int16_t, std::int16_t, std::int16_t, std::int16_t>(
        "CreateSummeryRPC",
        [this](const net::RpcCall& call, std::uint8_t leader, std::uint8_t bid, std::int16_t earned, std::int16_t lost,
               std::int16_t t02, std::int16_t t13) {
            if (!call.Sender.IsMasterClient) return Refuse(call, "not the master");
            CreateSummeryRPC(leader, bid, earned, lost, t02, t13);
        },
        this);
}

std::size_t MultiplayerGame::ScoreChoices() const { return LobbyVar::NormalScore.size(); }

void MultiplayerGame::ReadGameType(const net::Hashtable& props, int scoreIndex) {
    const int type = RoomProperty::ReadIndex(props, LobbyVar::GameType, 3).value_or(0);
    if (type == static_cast<int>(GameType::Joker)) {
        IsJoker = true;
        IsNares = false;
        GameConfig = std::make_shared<GameConfigurationJoker>();
        GAME_END_SCORE = LobbyVar::JokerScore[scoreIndex];
        gameTypeText_ = Translate("JokerLobby");
    } else {
        IsJoker = false;
        GameConfig = std::make_shared<GameConfigurationNormal>();
        GAME_END_SCORE = LobbyVar::NormalScore[scoreIndex];
        IsNares = type == static_cast<int>(GameType::Nares);
        gameTypeText_ = Translate(IsNares ? "NaresLobby" : "GameNormal");
    }
    // The shared rule set has to be the table's own: Bidding::BidAnimation reads Var::Config()
    // before it asks the table.
    Var::Config() = GameConfig;
    if (DataManager) DataManager->initialize(GameConfig->TOTAL_NUMBER_OF_CARDS, false);
}

void MultiplayerGame::ReadTableOptions(const net::Hashtable& props) {
    if (props.Contains(LobbyVar::ScoreType))
        if (auto st = RoomProperty::ReadIndex(props, LobbyVar::ScoreType, 2)) GameScoreType = static_cast<ScoreType>(*st);
}

void MultiplayerGame::ShowTableConfig() {
    engine::Debug::Log(std::string("Joker in game:") + (IsJoker ? "True" : "False") +
                       "/Nares in the game:" + (IsNares ? "True" : "False") +
                       "/FriendlyTable:" + (FriendlyTable ? "True" : "False"));
    SetCurrentGameConfig(GAME_END_SCORE, gameTypeText_, GameScoreType);
}

void MultiplayerGame::OnMasterIdle() {
    engine::Debug::Log("Master is in Idle state");
    net::Client::Get().LoadLevel("Lobby");
}

void MultiplayerGame::ReplaySnapshot() {
    if (gameState == GameState::TurnSelectingCard) SyncCards(false);
    CheckFinishPremature();
    // Kept because the state can move on while the flow runs: OnRoundFinished assigns gameState on
    // the master. The label below has to go by the state that was replayed.
    const GameState replayed = gameState;
    Game::GameFlow();
    // The highest bid shown is the newest one, from the server record.
    if (static_cast<int>(replayed) > static_cast<int>(GameState::TurnPlacingBid) && bidding)
        SetShownText(HighestBid, bidding->Bid2Text(DataManager->GetHighestBid(true)));
}

void MultiplayerGame::MasterStartsGame() { DataManager->SetGameState(GameState::RoundStarted); }

// Chooses the state after a played card. An unfinished trick goes on to the next card. After a
// finished one the last-card case is tested first, so a final single card is played out by
// PlayLastTrick and not swept up through SkipTheRest.
GameState MultiplayerGame::StateAfterCard(bool trickDone) {
    if (!trickDone) return GameState::TurnSelectingCard;
    if (OneCardLeft()) {
        PlayLastTrick();
        return GameState::RoundFinished;
    }
    return DataManager->CheckIfTheWinnerGetsTheRest() ? GameState::SkipTheRest : GameState::TurnSelectingCard;
}

void MultiplayerGame::CleanTrick() {
    for (auto& seat : GamePlayers) seat->ResetPlayedCard();
    if (!Animator) return;
    Animator->SetTagForLastHandCards(currentTurnPlayer);
    Animator->StartCoroutine(Animator->CleanPlayedCards());
}

void MultiplayerGame::RestoreTable() {
    ShowTheCrown(true, true);
    if (bidding) bidding->HidePlacedBids();
    SetShown(DiscardButton, false);
    if (Animator) Animator->ClearAllCardsForReuse();
    ResetAllPlayers();
    // The chosen cards refer to Card objects that were just cleared for reuse, so the choice must
    // not outlive them.
    discardCards.clear();
    DataManager->GetCurrentTrump(true);
    // The comparison relies on the declared order of GameState: TurnSelectingCard and the states
    // after it are taken to have a trick to restore.
    if (static_cast<int>(gameState) >= static_cast<int>(GameState::TurnSelectingCard)) SyncLastTrick(true);
    else if (gameState == GameState::TurnSelectingBid || gameState == GameState::TurnPlacingBid) ClearTable();
    SyncCards(true);
    DisplayCards(true);
}

// ---------------------------------------------------------------- round start

void MultiplayerGame::OnRoundStarted() {
    if (FirstRound) PlaySound("Swoosh");
    counter = 0;
    ReadyToPlay = true;
    RoundTrophy = 0;
    if (ShouldUpdateScoreRoundStart) UpdateGameScoreBoard(false);
    UpdatePlayersIfAsked();
    // Three passes without a valid bid mean that the last deal is played no further. This has to
    // be read before the master's ResetRoundData, and RiffleShuffle set before Shuffle. It matches
    // the condition under which OnBidReceived goes back to RoundStarted.
    if (DataManager->GetNumberOfPasses(false) > 2 && DataManager->GetHighestBid(false) < MinBid()) {
        DataManager->RiffleShuffle = true;
        FirstRound = false;
        ShowMessage(Translate(TranslateKey::ThreePasses), true);
    }
    ClearTable();
    StartDeal();

    // Only the master deals. The state is set before the single broadcast, so the hands, the new
    // dealer and TurnSelectingBid go out together.
    if (IsMaster()) {
        DataManager->ResetRoundData();
        DataManager->Shuffle(-1);
        CardPlayer* dealer = SeatOf(DataManager->GetCurrentDealer(true));
        // With the dealer at screen index 2 the order is 2, 3, 0, 1, twelve cards each and 48 in
        // all. An unknown dealer falls back to index 0.
        const int first = dealer ? dealer->index : 0;
        for (int i = 0; i < 4; ++i) DataManager->DealCardsToPlayer(*GamePlayers[(first + i) % 4], 12, true);
        // The first bidder moves one seat per deal, redeals included.
        DataManager->RotateDealer();
        DataManager->SetGameState(GameState::TurnSelectingBid);
        BroadCastModifiedData();
    }
    if (ShelemStat) ShelemStat->LogStats();
    StartRoundForPlayer();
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
    // Only the master asks for a bot's bet; if each member did, the same turn would get several
    // bids.
    if (currentTurnPlayer && currentTurnPlayer->IsBot && IsMaster()) {
        if (BotReader) BotReader->RequestBet();
        else engine::Debug::LogError("The Shelem table has no bidding bot");
    } else if (AutoActs() && BotReader) {
        AFK = false;
        BotReader->RequestBet();
    }
    StateFinished(GameState::TurnSelectingBid, 0);
}

// Takes a bid that does not come through MultiplayerBidding, which sends by itself. The seat is
// fixed now and not after the wait in SendBidLater: if the turn moves on in that half second,
// OnBidReceived sees a seat that is not on turn and drops the bid.
void MultiplayerGame::PlaceBid(int value) {
    if (gameState != GameState::TurnSelectingBid) return;
    const int seat = currentTurnPlayer ? currentTurnPlayer->PlayerId : DataManager->GetCurrentTurnPlayer(false);
    StartCoroutine(SendBidLater(value, seat));
}

engine::Routine MultiplayerGame::SendBidLater(int value, int seat) {
    co_await engine::WaitForSeconds(0.5);
    if (!InRoom()) co_return;
    // Tested before Byte narrows the numbers, since 256 would otherwise arrive as 0. The room is
    // tested after the wait because it can be left in the meantime.
    if (value < 0 || value > 255 || !IsSeat(seat)) {
        engine::Debug::LogError("Bid " + std::to_string(value) + " for seat " + std::to_string(seat) + " not sent");
        co_return;
    }
    SendRpc("OnBidReceived", net::RpcTarget::AllViaServer, {Byte(value), Byte(seat), net::Value(true)});
}

// Runs on each member, and each one changes its own copy of the record in the same way, so nothing
// is broadcast. This works only while the changes depend on the record and the call alone, and not
// on who the local player is.
void MultiplayerGame::OnBidReceived(std::uint8_t bid, std::uint8_t player_id, bool reset_time_reduction) {
    engine::Debug::Log("<color=yellow>RPC: Bid " + std::to_string(bid) + " has been received for " +
                       std::to_string(player_id) + "</color>");
    if (!ReadyToPlay || !DataManager || !DataManager->Data) return;
    const int turn = DataManager->GetCurrentTurnPlayer(true);
    const GameState state = DataManager->GetGameState(true);
    // A second copy of the same bid stops here: the first one has either moved the turn to another
    // seat or left TurnSelectingBid.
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
    // For a minimum of 100 and a total of 165, top is 170: 115 is kept, while 112 is no step of
    // five and 175 lies above the top, so both become passes.
    if (!Utils::IsItPassBid(value) && (value < MinBid() || value > top || value % 5 != 0)) {
        engine::Debug::LogWarning("Bid " + std::to_string(value) + " is no bid of this table; taken as a pass");
        value = BidValues::Pass;
    }
    SetBidForPlayer(value);
    DataManager->SetGameState(GameState::TurnPlacingBid);
    // This snapshot holds TurnPlacingBid with the bid in it; the state is replaced further down,
    // so a later one would miss this step.
    TakeSnapShot();

    const int highest = DataManager->GetHighestBid(true);
    if (GameConfig && GameConfig->IsSuperShelem(highest)) {
        // Nothing beats Super Shelem, so the other three seats pass in turn and the auction ends.
        // The turn is then on one of them, and OnAddWidowCards puts it on the contract holder.
        for (int k = 0; k < 3; ++k) {
            DataManager->SwitchTurn();
            DataManager->PassPlayer();
        }
        DataManager->SetGameState(GameState::AddWidowCards);
    } else if (DataManager->GetNumberOfPasses(true) > 2) {
        // Three passes end the auction. If nobody has bid, the fourth seat is not asked and the
        // round starts again with a new deal; otherwise the contract goes on to the widow.
        DataManager->SetGameState(highest < MinBid() ? GameState::RoundStarted : GameState::AddWidowCards);
    } else {
        // Moves to the next seat that is still bidding. If the next two have passed, this switch
        // and two more in the loop reach the third. At most two seats have passed here, so the
        // limit of three is only a stop against an endless loop.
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
        // The local player's own bid was already shown by MultiplayerBidding at the click, so
        // showing it again would repeat the sound and count it twice in NumberOfBidding. An
        // AutoPlay bid had no click and is shown here.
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
        // Only the contract holder's own screen hands the widow's values to the animation; on the
        // others just the receiving seat is passed.
        if (AmITheLeader()) Animator->DrawWidowCardsForLeader(LocalPlayer(), widow);
        else Animator->DrawWidowCards(Leader);
    }
    if (IsMaster()) {
        const int leader = DataManager->GetCurrentLeader(true);
        if (IsSeat(leader)) {
            // The auction can end with the turn on another seat, so the turn is set before the
            // widow is added and the new state goes out.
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
            // Under a Super Shelem contract the widow cards themselves are discarded, so there is
            // nothing to choose. OnDiscardClicked does the same.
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
    // A chosen card is not in the hand, so the whole choice is undone. The highlights go before
    // the list is cleared, as the list is the way to reach those cards, and GameFlow then runs
    // again.
    PlaySound("Error");
    for (const auto& ref : discardCards)
        if (Card* c = ref.get()) c->OnHighlight(false);
    discardCards.clear();
    GameFlow();
}

// Moves the cards on screen at once, while the record changes only when the call comes back to
// OnCardsDiscarded. The list is moved into the call last because the animation still needs it.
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
    // Unlike a bid, the discards are applied by the master alone and reach the others by
    // broadcast. The score is set and not added, so the holder's round score begins with the value
    // of the discards.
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
        // A hand above its initial size means that the discards are still on show at the holder's
        // seat. With 12 initial cards and 4 discards, 16 shown cards send the first 4 away, and 12
        // mean that this is already done.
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
            SendModeChoice(GameMode::Normal, DataManager->BestSuit(seat), seat);
    }
    StateFinished(GameState::SelectGameMode, 0);
}

void MultiplayerGame::SetGameModeAndTrump(GameMode SelectedMode, Suits SelectedSuit) {
    if (gameState != GameModeState) {
        SetShown(GameModes, false);
        return;
    }
    if (!DataManager) return;
    // The same suit test as in ValidModeChoice, made before anything is sent. A suit that the
    // holder lacks returns with the panel still open, so another can be chosen.
    if (SelectedMode == GameMode::Normal) {
        const int leader = DataManager->GetCurrentLeader(true);
        if (!IsSeat(leader) || !DataManager->HasSuit(leader, SelectedSuit)) {
            PlaySound("Error");
            return;
        }
    }
    CancelAction();
    SetShown(GameModes, false);
    if (InRoom()) SendModeChoice(SelectedMode, SelectedSuit, LocalPlayer()->PlayerId);
}

void MultiplayerGame::OnGameModeReceived(std::uint8_t mode, std::uint8_t trump, int /*playerId*/) {
    engine::Debug::Log("<color=yellow>RPC: GameModeReceived " + std::to_string(mode) + " " + std::to_string(trump) +
                       "</color>");
    // Applied at once when ready, so calls keep their relayed order; otherwise after the restore.
    if (ReadyToPlay) ApplyGameMode(mode, trump);
    else StartCoroutine(GameModeWhenReady(mode, trump));
}

engine::Routine MultiplayerGame::GameModeWhenReady(std::uint8_t mode, std::uint8_t trump) {
    // The call can be out of date when the wait ends; ApplyGameMode reads the state again and
    // drops it unless SelectGameMode still holds.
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
    // Both states are set one after the other in this call, so each needs its own snapshot, or
    // SelectHokm would be overwritten without having been kept. As with a bid, each member does
    // this to its own record.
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
    if (bidding) bidding->HidePlacedBids();
    OnlineTable::OnTurnSelectingCard();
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
            // One trick bonus for each four cards: 12 cards left count at k = 0, 4 and 8, which
            // makes three tricks.
            if (k % 4 == 0) score += Constants::TRICK_SCORE;
        }
        DataManager->AddToScore(currentTurnPlayer->PlayerId, score);
        DataManager->SetGameState(GameState::RoundFinished);
        BroadCastModifiedData();
    }
    // The pause grows with the cards still shown: 6 cards give 6 / 6 + 3 = 4 seconds.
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

    // Screen seats 0 and 2 are the local side and 1 and 3 the other, so one seat of each is enough
    // to read the pair's score. PlayerId is the seat number in the record, which can differ from
    // the screen index.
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
        // With no contract holder both round scores are zero, so the totals added below do not
        // change.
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

    // earned belongs to the side that holds the contract, whichever that is: if the others hold it
    // with a round score of 165 and the local side has 30, earned is 165 and lost is 30.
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
    // Asked with the round scores because the totals do not have them yet. After AddToTotalScore
    // the master asks again with zeros, since counting the round a second time could end the game
    // too early.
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
        PublishProgress(Progress(a, b, GAME_END_SCORE));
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

// ---------------------------------------------------------------- summary

void MultiplayerGame::CreateSummeryRPC(std::uint8_t leader_id, std::uint8_t bid, std::int16_t earned,
                                       std::int16_t lost, std::int16_t total_02, std::int16_t total_13) {
    CardPlayer* seat = SeatOf(leader_id);
    if (!seat) {
        engine::Debug::LogWarning("Summary for seat " + std::to_string(leader_id) + " ignored: no such seat");
        return;
    }
    // The master sends the totals by seat parity, seats 0 and 2 first. With 300 and 450, a player
    // in seat 1 gets 450 as the own total and 300 as the other. A spectator sees the even side as
    // the own one, and LocalPlayer() is then not called.
    const bool evenSide = AmISpectator || LocalPlayer()->PlayerId % 2 == 0;
    CreateSummeryEntry(seat->index % 2, seat->PlayerName, bid, earned, lost, evenSide ? total_02 : total_13,
                       evenSide ? total_13 : total_02);
    SetShown(SummeryButton, true);
}

}  // namespace Shelem
