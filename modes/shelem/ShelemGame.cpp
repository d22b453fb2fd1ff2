/*
 * Drives a Shelem table as a state machine, from the deal through bidding, widow, discards, trump
 * and tricks to the score. GameFlow reads the seat on turn from the data manager, refreshes the
 * labels and dispatches on gameState. A handler stores the next state before it re-enters
 * GameFlow, or the same handler would run again. Where a player, bot or animation must act first,
 * the handler returns, and PlaceBid, SendDiscardValues or PlaySelectedCard resumes the flow. Start
 * comes first, since it sets the config and the records that the rounds use.
 */
#include "modes/shelem/ShelemGame.h"

#include <algorithm>
#include <sstream>

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/LobbyVar.h"
#include "core/data/AbstractDataManager.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/GameConfigurationJoker.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/services/SinglePlayerOptions.h"
#include "core/util/Utils.h"
#include "modes/shelem/Bidding.h"
#include "modes/shelem/RuleBasedReader.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace Shelem {

namespace {

// The translated texts carry "{0}" where a number goes.
std::string WithNumber(std::string text, int value) {
    const std::string mark = "{0}";
    const std::string number = std::to_string(value);
    // The search resumes behind the inserted digits, so each mark is replaced once and the loop
    // ends. "{0} of {0}" with 4 becomes "4 of 4", and a text without the mark comes back
    // unchanged.
    for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + number.size()))
        text.replace(at, mark.size(), number);
    return text;
}

std::string SeatName(const CardPlayer* seat) { return seat ? seat->ToString() : std::string("(no seat)"); }

// Empty pieces between commas are kept, so positions still match the option index, but a trailing
// comma adds nothing: "a,,b" gives three parts and "a,b," gives two. An empty text gives an empty
// list.
std::vector<std::string> SplitAtComma(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    return parts;
}

void SetText(const engine::Ref<ui::Text>& t, const std::string& text) {
    if (t) t->text = text;
}

}  // namespace

// ---------------------------------------------------------------- helpers

void Game::SetShownText(const engine::Ref<ui::Text>& label, const std::string& text) {
    // GameFlow sets these labels again at many steps, so an unchanged text returns early and
    // LabelsChanged runs only for a real change.
    if (!label || label->text == text) return;
    label->text = text;
    LabelsChanged();
}

// Until Start has chosen a config, this and MinBid answer 0 instead of reading through a null
// pointer.
int Game::NumberOfDiscards() const { return GameConfig ? GameConfig->NUMBER_OF_DISCARDS : 0; }
int Game::MinBid() const { return GameConfig ? GameConfig->MIN_BID : 0; }

std::string Game::DiscardInfoText() const { return WithNumber(Translate(TranslateKey::DiscardInfo), NumberOfDiscards()); }

bool Game::IsSuperShelemContract() {
    return GameConfig && DataManager && GameConfig->IsSuperShelem(DataManager->GetHighestBid(false));
}

// Even seats, 0 and 2, are the local side. Without a holder the answer is false, which
// ScoreTheContract would read as the other side holding the contract, so OnRoundFinished checks
// Leader before it scores.
bool Game::MyTeamHoldsContract() const { return Leader && Leader->index % 2 == 0; }

// Besides finished tricks this also values the holder's discards, which count as one trick of
// their own. An empty list still gives TRICK_SCORE.
int Game::GetTrickScore(const std::vector<std::uint8_t>& cards) {
    int score = Constants::TRICK_SCORE;
    for (std::uint8_t c : cards) score += Card::GetScore(c);
    return score;
}

// ---------------------------------------------------------------- lifecycle

void Game::Awake() {
    AbstractGame::Awake();
    Constants::CARD_SCALE_DOWN() = 0.7f;
    Constants::CARD_POSITION_OFFSET_WIDE() = 2.37f;
    GameModeState = GameState::SelectGameMode;
    AfterGameModeState = GameState::TurnSelectingCard;
}

void Game::Start() {
    ZoomCamera();
    LocalPlayer()->IsLocal = true;
    LocalPlayer()->IsBot = false;

    IsJoker = SinglePlayerOptions::IsJoker();
    IsNares = SinglePlayerOptions::IsNares();
    GameScoreType = SinglePlayerOptions::GetScoreType();
    const int index = SinglePlayerOptions::EndScoreIndex();

    std::string gameType;
    if (IsJoker) {
        GAME_END_SCORE = LobbyVar::JokerScore[index];
        GameConfig = std::make_shared<GameConfigurationJoker>();
        // The joker game wins when both options are set: the Nares flag is dropped, and its
        // buttons and lobby name belong to the other branch.
        IsNares = false;
        gameType = Translate("JokerLobby");
    } else {
        GAME_END_SCORE = LobbyVar::NormalScore[index];
        GameConfig = std::make_shared<GameConfigurationNormal>();
        if (IsNares) {
            for (auto& button : NaresButtons) SetShown(button, true);
            gameType = Translate("NaresLobby");
        } else {
            gameType = Translate("GameNormal");
        }
    }
    // Publishes the same config object for code that reads it through Var, as OnSelectGameMode
    // does for the number of discards.
    Var::Config() = GameConfig;

    if (PlayFabOperation::instance()) {
        Images().UpdateProfilePic(ProfileImages[0].get(), PlayFabOperation::ID());
        LocalPlayer()->PlayerName = net::Client::Get().NickName();
    }

    if (!DataManager) {
        engine::Debug::LogError("The Shelem table has no data manager");
        return;
    }
    // The second argument asks for solo play. With ShelemDataManager the server and client records
    // are then one object, which is why reads with true and with false can be mixed below and
    // still agree.
    DataManager->initialize(GameConfig->TOTAL_NUMBER_OF_CARDS, true);

    for (int i = 0; i < 4; ++i) {
        if (i > 0) SetText(PlayerNames[i], "Bot" + std::to_string(i));  // the own seat keeps its name
        if (TeamColor[i]) TeamColor[i]->color = IsItBlueTeam(i) ? Images().Blue : Images().Red;
    }
    SetText(TeamText[0], Translate("PointsUs"));
    SetText(TeamText[1], Translate("PointsThem"));

    gameState = GameState::GameStarted;
    GameFlow();
    SetCurrentGameConfig(GAME_END_SCORE, gameType, GameScoreType);
}

void Game::SetCurrentGameConfig(int end_score, const std::string& game_type, ScoreType score_type) {
    const auto options = SplitAtComma(Translate("PropertyGameScoreTypeOptions"));
    const auto i = static_cast<std::size_t>(score_type);
    // The enum value is the position in the comma-separated option text. A translation with too
    // few options leaves the name blank instead of reading past the list.
    const std::string scoreText = Translate("GameScoreType") + " " + (i < options.size() ? options[i] : "");
    SetText(ConfigText, std::to_string(end_score) + " - " + game_type + " - " + scoreText);
}

void Game::SetOutcome(const std::string& text, engine::Color color) {
    if (ScoreDescription) {
        ScoreDescription->text = text;
        ScoreDescription->color = color;
    }
    // The window writes its own description text into its description widget when it opens.
    if (ScoreWindow) ScoreWindow->descriptionText = text;
}

// ---------------------------------------------------------------- dispatcher

void Game::GameFlow() {
    if (!DataManager) return;
    // The record decides whose turn it is. A handler that changes only currentTurnPlayer loses
    // that change at the next GameFlow, so a lasting change has to reach the data manager too.
    currentTurnPlayer = SeatOf(DataManager->GetCurrentTurnPlayer(false));
    ++counter;
    engine::Debug::Log([&] {
        return std::to_string(counter) + " " + ToString(gameState) + " " +
               std::to_string(DataManager->GetCurrentTurnPlayer(false));
    });
    // These tests rely on the order of the GameState enumerators. States after TurnPlacingBid
    // refresh the highest bid and Leader, and those after SelectGameMode also show the trump, so a
    // new state has to be placed with both limits in mind.
    if (static_cast<int>(gameState) > static_cast<int>(GameState::TurnPlacingBid)) {
        if (bidding) SetShownText(HighestBid, bidding->Bid2Text(DataManager->GetHighestBid(false)));
        Leader = GetLeader(false);
        if (static_cast<int>(gameState) > static_cast<int>(GameState::SelectGameMode)) ShowCurrentTrump();
    }
    DispatchState();
}

// ---------------------------------------------------------------- round start

void Game::OnGameStarted() {
    PlaySound("Swoosh");
    gameState = GameState::RoundStarted;
    GameFlow();
}

void Game::OnRoundStarted() {
    RoundTrophy = 0;
    // The bidding state is stored now but entered only when RoundStartAnimation calls GameFlow at
    // its end, after the cards have been dealt on screen.
    gameState = GameState::TurnSelectingBid;
    ClearTable();
    DataManager->ResetRoundData();
    DataManager->Shuffle(-1);

    CardPlayer* dealer = GetCurrentDealer();
    const int first = dealer ? dealer->index : 0;
    // Dealing starts at the dealer and wraps round the table: with the dealer at seat 2 the order
    // is 2, 3, 0, 1. Each seat gets 12 cards, 48 in all, and a missing dealer means a start at
    // seat 0.
    for (int i = 0; i < 4; ++i) DataManager->DealCardsToPlayer(*GamePlayers[(first + i) % 4], 12, true);
    DataManager->SwitchTurn();

    StartCoroutine(RoundStartAnimation());
    if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->RefreshNextReset();
}

engine::Routine Game::RoundStartAnimation() {
    ResetAllPlayers();
    // Waiting here keeps the bidding from opening while the deal is still being shown. Without an
    // animator the bidding opens at once.
    if (CardAnimator* animator = Animator.get()) co_await animator->DealCardsCoroutine(PlayersInScreenOrder(), GetCurrentDealer());
    GameFlow();
}

// ---------------------------------------------------------------- bidding

void Game::ShowPlacedBids() {
    if (!bidding) return;
    for (int i = 0; i < 4; ++i) bidding->ShowBid(i, DataManager->GetBid(*GamePlayers[i], false));
}

void Game::OnBidSelectingNumber() {
    DisplayCards(false);
    ShowPlacedBids();

    const int highest = DataManager->GetHighestBid(false);
    // Three passes end the bidding. If the highest bid is still below the minimum, nobody took the
    // contract and the round starts over with a new deal, with RiffleShuffle set for it. Otherwise
    // the widow goes to the holder.
    if (DataManager->GetNumberOfPasses(false) > 2) {
        if (highest < MinBid()) {
            DataManager->RiffleShuffle = true;
            ShowMessage(Translate(TranslateKey::ThreePasses), true);
            gameState = GameState::RoundStarted;
        } else {
            gameState = GameState::AddWidowCards;
        }
        GameFlow();
        return;
    }

    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to bid");
        return;
    }
    // Nothing can follow a super Shelem bid, and a seat that has passed stays out, so in both
    // cases a pass is placed without asking. The count of passes is tested above this, so once
    // three are in, the flow leaves the bidding before the bidder could be made to pass as well.
    if ((GameConfig && GameConfig->IsSuperShelem(highest)) ||
        Utils::IsItPassBid(DataManager->GetBid(*currentTurnPlayer, false))) {
        SelectedBid = BidValues::Pass;
        gameState = GameState::TurnPlacingBid;
        GameFlow();
        return;
    }

    if (bidding) {
        if (IsLocalPlayer()) bidding->ActivateElements(highest);
        else bidding->DeActivateElements();
    }
    if (currentTurnPlayer->IsBot) {
        if (BotReader) BotReader->RequestBet();
        else engine::Debug::LogError("The Shelem table has no bidding bot");
    }
}

void Game::PlaceBid(int value) {
    // The state changes as soon as a bid is taken, before the delay runs, so a second bid arriving
    // in the meantime is ignored. SelectedBid carries the value over to OnPlacingValidBid.
    if (gameState != GameState::TurnSelectingBid) return;
    SelectedBid = value;
    gameState = GameState::TurnPlacingBid;
    DataManager->SetGameState(gameState);
    GameFlowWithDelay(IsLocalPlayer() ? 0.1f : 0.5f);
}

void Game::OnPlacingValidBid() {
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to place a bid");
        return;
    }
    if (currentTurnPlayer == LocalPlayer()) AFK = false;
    // The bid is stored first because the animation reads it back from the record. Both steps need
    // the bidder, so they come before SwitchTurn and before GameFlow reads the next seat.
    SetBidForPlayer(SelectedBid);
    if (bidding) bidding->BidAnimation(currentTurnPlayer->index, DataManager->GetBid(*currentTurnPlayer, false));
    DataManager->SwitchTurn();
    gameState = GameState::TurnSelectingBid;
    GameFlow();
}

// ---------------------------------------------------------------- widow and discards

void Game::OnAddWidowCards() {
    gameState = GameState::WaitForLeader;
    if (bidding) bidding->HidePlacedBids();
    ShowTheCrown(true, false);
    if (!Leader) {
        engine::Debug::LogError("No contract holder to take the widow");
        return;
    }
    const std::vector<std::uint8_t> widow = DataManager->DrawPoolOfCards(false);
    if (Animator) {
        // Only the local holder's animation is given the widow's card values. For another holder
        // the animator learns just the seat.
        if (AmITheLeader()) Animator->DrawWidowCardsForLeader(LocalPlayer(), widow);
        else Animator->DrawWidowCards(Leader);
    }
    DataManager->AddWidowCardsValuesToPlayer(*Leader, NumberOfDiscards());
    // The holder discards next, whoever was on turn when the bidding ended. The record is set as
    // well, because GameFlow reads the seat back from there.
    currentTurnPlayer = Leader;
    DataManager->SetCurrentTurnPlayer(*Leader);
    GameFlow();
}

void Game::OnWaitForLeader() {
    if (AmITheLeader()) {
        DisplayCards(false);
        // Opens the hand for picking: both OnCardSelected and OnDiscardClicked refuse discards
        // while CanDoAction is false. The flow then rests until the button sends the cards.
        CanDoAction = true;
        SetText(DiscardInfo, DiscardInfoText());
        SetShown(DiscardButton, true);
        return;
    }
    StartCoroutine(DiscardCardsForBot());
}

engine::Routine Game::DiscardCardsForBot() {
    co_await engine::WaitForSeconds(4);
    std::vector<std::uint8_t> discards;
    // Under a super Shelem contract the pool itself is the discard, so the bot is not asked to
    // choose. OnDiscardClicked follows the same rule for the local player.
    if (IsSuperShelemContract()) discards = DataManager->DrawPoolOfCards(false);
    else if (BotReader) discards = BotReader->RequestDiscard(GameMode::Normal);
    else engine::Debug::LogError("The Shelem table has no discarding bot");
    SendDiscardValues(discards);
}

bool Game::IsItEligableToDiscard(Card* card) {
    if (!Leader) engine::Debug::LogError("Leader is not decided to discard cards");
    if (!card || card->card_value == Constants::NO_CARD) return false;
    const bool inHand = card->gameObject() && card->gameObject()->tag == CardTag::NotPlayed;
    // A card without an owner is accepted like one of the holder's own, while a card owned by
    // another seat is refused. The tag test also rules out cards that have left the hand.
    return (card->Owner == Leader || card->Owner == nullptr) && inHand && AmITheLeader();
}

void Game::OnDiscardClicked() {
    if (!AmITheLeader() || gameState != GameState::WaitForLeader || !CanDoAction) {
        SetShown(DiscardButton, false);
        return;
    }
    if (IsSuperShelemContract()) {
        SendDiscardValues(DataManager->DrawPoolOfCards(false));
        return;
    }
    std::vector<std::uint8_t> chosen;
    for (const auto& ref : discardCards)
        if (Card* c = ref.get()) chosen.push_back(c->card_value);
    // chosen leaves out picks whose card object is gone, so both counts have to match. If four
    // discards are required and one of four picks has vanished, chosen holds 3 and the player gets
    // the error instead of a short discard.
    if (static_cast<int>(chosen.size()) == NumberOfDiscards() && chosen.size() == discardCards.size()) {
        SendDiscardValues(chosen);
        return;
    }
    PlaySound("Error");
    if (ErrorDialog) ErrorDialog->Show("", DiscardInfoText());
}

void Game::SendDiscardValues(std::vector<std::uint8_t> DiscardValues) {
    SetShown(DiscardButton, false);
    if (!Leader) {
        engine::Debug::LogError("No contract holder to discard");
        return;
    }
    if (Animator) Animator->DiscardCards(Leader, DiscardValues);
    DataManager->RemoveCardsFromLeader(DiscardValues);
    // SetScore, not AddToScore, makes the discards the starting score of the round: one
    // TRICK_SCORE plus the points on the cards. The tricks won later are added on top.
    DataManager->SetScore(Leader->PlayerId, GetTrickScore(DiscardValues));
    gameState = GameState::SelectGameMode;
    DataManager->SetGameState(gameState);
    GameFlowWithDelay(0.5f);
}

// ---------------------------------------------------------------- mode and trump

void Game::OnSelectGameMode() {
    if (AudioManger* audio = AudioManger::instance()) audio->FadeOut(audio->BiddingMusic.get());
    // The local holder chooses with the buttons, so the flow stops here. For another holder the
    // rest of the method chooses at once.
    if (AmITheLeader()) {
        SetShown(GameModes, true);
        return;
    }
    if (!Leader || !currentTurnPlayer) {
        engine::Debug::LogError("No contract holder to choose the mode");
        return;
    }
    if (Animator) {
        const int n = Var::Config() ? Var::Config()->NUMBER_OF_DISCARDS : NumberOfDiscards();
        // Collects at most n live card objects from the front of the shown hand, for the animation
        // only. The discarded values already left the record in SendDiscardValues.
        std::vector<Card*> shown;
        for (const auto& ref : Leader->DisplayingCards) {
            if (static_cast<int>(shown.size()) >= n) break;
            if (Card* c = ref.get()) shown.push_back(c);
        }
        Animator->DiscardCards(Leader, shown);
    }
    // A holder other than the local player gets Normal mode every time, with the suit that
    // BestSuit finds for the seat on turn.
    SetGameModeAndTrump(GameMode::Normal, DataManager->BestSuit(*currentTurnPlayer));
}

// ---------------------------------------------------------------- card play

void Game::OnTurnSelectingCard() {
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to play");
        return;
    }
    // Tested before anyone is asked for a card, so a lead that cannot be beaten ends the round
    // without playing out the tricks. SkipTheRest then scores what is left.
    if (DataManager->CheckIfTheWinnerGetsTheRest()) {
        gameState = GameState::SkipTheRest;
        GameFlow();
        return;
    }
    // The last card leaves no choice, so it is played for bots and the local player alike without
    // waiting.
    if (currentTurnPlayer->DisplayingCards.size() == 1) {
        PlaySelectedCard(DataManager->SelectRandomCard(currentTurnPlayer->PlayerId), true);
        return;
    }
    if (currentTurnPlayer->IsBot) {
        if (MyRuleBasedPlayer) MyRuleBasedPlayer->RequestDecision();
        else engine::Debug::LogError("The Shelem table has no card-play bot");
        return;
    }
    if (!IsLocalPlayer()) return;
    DisplayCards(false);
    CanDoAction = true;
    HighlightEligibleCards(false);
    // A card picked ahead of the turn was accepted before the led suit was known, so it is tested
    // again with the suit rule. The reference is cleared first, so a refused pick does not stay
    // stored for a later turn.
    if (CanPlayOutOfTurn && selectedCard) {
        Card* chosen = selectedCard.get();
        selectedCard.reset();
        if (IsItEligableToPlay(chosen, true)) {
            CanDoAction = false;
            PlaySelectedCard(chosen->card_value, true);
        } else {
            // The player keeps the turn and picks again.
            chosen->OnSelected(false);
        }
    }
}

// With should_follow_suit false this answers whether a card may be picked ahead of the turn, when
// the led suit may still change. The opening lead of a Normal round is strict either way: the
// holder needs a trump that is not a joker. PlaySelectedCard asks the data manager again before
// the card counts.
bool Game::IsItEligableToPlay(Card* card, bool should_follow_suit) {
    if (!card || card->card_value == Constants::NO_CARD || !DataManager) return false;
    CardPlayer* bottom = LocalPlayer();
    if (card->Owner != bottom || !card->gameObject() || card->gameObject()->tag != CardTag::NotPlayed) return false;

    const std::uint8_t value = card->card_value;
    if (DataManager->GetGameMode(false) == GameMode::Normal &&
        DataManager->GetCurrentLeader(false) == bottom->PlayerId && DataManager->IsItFirstCard(*bottom)) {
        const Suits trump = DataManager->GetCurrentTrump(true);
        if (Card::IsJoker(value) || Card::GetSuit(value) != trump) return false;
        if (!should_follow_suit) return true;
    } else if (!should_follow_suit) {
        return true;
    }
    const Suits led = DataManager->GetCurrentSuit(false);
    if (led == Suits::NoSuits || Card::GetSuit(value) == led) return true;
    return !DataManager->HasSuit(*bottom, led);
}

// One tap can mean three things, chosen by the state: play a card on the own turn, mark one ahead
// of the turn, or pick a discard. The branches are tried in that order, and the first two return,
// so a tap is handled once.
void Game::OnCardSelected(Card* card) {
    if (ProfilePanelOpr) ProfilePanelOpr->ClosePanel();
    if (!card) return;
    const bool inMyHand = card->Owner == LocalPlayer() && card->gameObject() && card->gameObject()->tag == CardTag::NotPlayed;

    if (gameState == GameState::TurnSelectingCard && IsLocalPlayer() && CanDoAction) {
        if (IsItEligableToPlay(card, true)) {
            AFK = false;
            selectedCard = card;
            HighlightEligibleCards(true);
            // Closed before the card is played, so a quick second tap cannot play another one in
            // the same turn.
            CanDoAction = false;
            PlaySelectedCard(card->card_value, true);
        } else if (inMyHand) {
            CardError(card);
        }
        return;
    }

    if ((gameState == GameState::TurnSelectingCard || gameState == GameState::TurnConfirmedSelectedCard) &&
        CanPlayOutOfTurn && IsItEligableToPlay(card, false)) {
        AFK = false;
        // Read before the old pick is deselected, because the old pick may be this very card.
        // Tapping the marked card again therefore clears it, while tapping another card moves the
        // mark.
        const bool wasSelected = card->Selected;
        if (Card* before = selectedCard.get()) before->OnSelected(false);
        if (wasSelected) {
            selectedCard.reset();
            return;
        }
        selectedCard = card;
        card->OnSelected(true);
        return;
    }

    if (gameState == GameState::WaitForLeader && CanDoAction) {
        if (!IsItEligableToDiscard(card)) {
            CardError(card);
            return;
        }
        if (IsSuperShelemContract()) {
            if (ErrorDialog) ErrorDialog->Show("", Translate("SuperShelemDiscard"));
            PlaySound("Error");
            return;
        }
        auto it = std::find_if(discardCards.begin(), discardCards.end(),
                               [card](const engine::Ref<Card>& r) { return r.get() == card; });
        // Removal is tried before the limit, so a player who has picked the full number can still
        // take a card back and choose another. Picks are compared by object, not by card value.
        if (it != discardCards.end()) {
            discardCards.erase(it);
            card->OnHighlight(false);
        } else if (static_cast<int>(discardCards.size()) >= NumberOfDiscards()) {
            CardError(card);
        } else {
            discardCards.emplace_back(card);
            card->OnHighlight(true);
        }
    }
}

void Game::PlaySelectedCard(std::uint8_t ChosenCard, bool /*ResetTimeReduction*/) {
    if (!DataManager) return;
    // A refused card does not stop the round. It is logged and replaced by the one
    // SelectRandomCard gives for the seat on turn, so a bad choice by a bot cannot hang the table.
    if (!DataManager->CanPlayThisCard(ChosenCard)) {
        engine::Debug::LogError(SeatName(currentTurnPlayer) + " Played an invalid card: " +
                                Card::GetDescription(ChosenCard));
        ChosenCard = DataManager->SelectRandomCard(DataManager->GetCurrentTurnPlayer(true));
        engine::Debug::Log(SeatName(currentTurnPlayer) + " instead play this: " + Card::GetDescription(ChosenCard));
    }
    if (IsLocalPlayer()) {
        AnimateSelectedCard(ChosenCard);
        selectedCard.reset();
    }
    // The card has to be in the record before the state moves on, because OnConfirmedCard reads it
    // back from there.
    SetBackEndForPlayCard(ChosenCard);
    gameState = GameState::TurnConfirmedSelectedCard;
    GameFlow();
}

void Game::OnConfirmedCard() {
    HighlightEligibleCards(true);
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to confirm a card");
        return;
    }
    const std::uint8_t card = DataManager->GetPlayedCard(*currentTurnPlayer, false);
    if (!PostCardEvent.Empty()) PostCardEvent.Raise(card);
    AnimateSelectedCard(card);
    DataManager->SwitchTurn();
    gameState = GameState::TurnSelectingCard;

    // On success the check has replaced currentTurnPlayer with the trick's winner, and the tagging
    // of the cards below depends on that. The last trick then changes the state stored above from
    // TurnSelectingCard to RoundFinished.
    if (CheckIfTrickHasEnded(true)) {
        for (auto& seat : GamePlayers) seat->ResetPlayedCard();
        if (Animator) Animator->SetTagForLastHandCards(currentTurnPlayer);
        if (DataManager->RoundFinished()) gameState = GameState::RoundFinished;
        else SetShown(LastTrickButton, true);
        if (Animator) Animator->StartCoroutine(Animator->CleanPlayedCards());
    }
    // This handler does not call GameFlow itself. It leaves the state in the record for the step
    // that follows.
    DataManager->SetGameState(gameState);
}

// A seat without a played card means the trick is still open, and nothing has been changed by
// then. The highest value wins, and an equal one later in seat order does not replace it: values
// 5, 9, 9, 2 give the trick to seat 1. The winner becomes currentTurnPlayer in any case, but only
// a server call adds the score and resets the trick.
bool Game::CheckIfTrickHasEnded(bool server) {
    CardPlayer* winner = nullptr;
    int best = -1;
    std::vector<std::uint8_t> cards;
    for (const auto& seat : GamePlayers) {
        const std::uint8_t played = DataManager->GetPlayedCard(*seat, server);
        if (played == Constants::NO_CARD) return false;
        cards.push_back(played);
        const int value = DataManager->GetCardValue(*seat, server);
        if (value > best) {
            best = value;
            winner = seat.get();
        }
    }
    if (!winner) {
        engine::Debug::LogError("NoBody won the trick");
        return false;
    }
    engine::Debug::Log([&] { return "Tricker winner " + winner->ToString(); });
    currentTurnPlayer = winner;
    if (server) {
        DataManager->AddToScore(winner->PlayerId, GetTrickScore(cards));
        DataManager->ResetTrickData(winner->PlayerId);
    }
    return true;
}

void Game::OnSkipTheRest() {
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to take the rest");
        return;
    }
    const std::vector<std::uint8_t> rest = DataManager->CollectAllCards();
    DataManager->AddToPoolOfCards(rest);
    int score = 0;
    // Each group of four cards stands for one trick, so TRICK_SCORE is added at k = 0, 4, 8 and so
    // on. Twelve cards left, three in each hand, earn their card points plus three trick scores.
    for (std::size_t k = 0; k < rest.size(); ++k) {
        score += Card::GetScore(rest[k]);
        if (k % 4 == 0) score += Constants::TRICK_SCORE;
    }
    DataManager->AddToScore(currentTurnPlayer->PlayerId, score);

    for (auto& seat : GamePlayers) seat->ShowAllCards(DataManager->PlayerCardsSorted(*seat));

    // The wait grows with the winner's shown hand, three seconds plus a sixth of a second per
    // card, so six cards give four seconds. Only the first call to the animator carries the delay,
    // and the round result waits equally long.
    const float delay = static_cast<float>(currentTurnPlayer->DisplayingCards.size()) / 6.0f + 3.0f;
    if (Animator) {
        bool first = true;
        for (auto& seat : GamePlayers) {
            std::vector<Card*> shown;
            for (const auto& ref : seat->DisplayingCards)
                if (Card* c = ref.get()) shown.push_back(c);
            Animator->StoreOtherCards(shown, currentTurnPlayer->index, first ? delay : 0);
            first = false;
        }
    }
    gameState = GameState::RoundFinished;
    GameFlowWithDelay(delay);
}

// ---------------------------------------------------------------- round and game end

bool Game::ScoreTheContract(int mine, int theirs, int& myShown, int& theirShown) {
    // CalculateRoundScore takes the contract side first, so arguments and results swap places when
    // the other side holds the contract.
    if (MyTeamHoldsContract()) {
        CalculateRoundScore(mine, theirs, MyRoundScore, TheirRoundScore);
        // The shown values are copied before the threshold rule can clear the defenders' score, so
        // the score display still has both numbers.
        myShown = MyRoundScore;
        theirShown = TheirRoundScore;
        // Defenders whose total has reached the threshold gain nothing from a contract that was
        // made. If the holders score 120 and the defenders 45, the 45 is still shown but 0 goes to
        // the total.
        if (DataManager->GetTotalScore(GamePlayers[1]->PlayerId, false) >= GET_SAFE_THRESHOLD() && MyRoundScore > 0)
            TheirRoundScore = 0;
        return MyRoundScore > 0;
    } else {
        CalculateRoundScore(theirs, mine, TheirRoundScore, MyRoundScore);
        myShown = MyRoundScore;
        theirShown = TheirRoundScore;
        if (DataManager->GetTotalScore(GamePlayers[0]->PlayerId, false) >= GET_SAFE_THRESHOLD() && TheirRoundScore > 0)
            MyRoundScore = 0;
        // For the defending side a round is won when the contract fails, and a contract score of
        // exactly 0 counts as failed.
        return TheirRoundScore <= 0;
    }
}

void Game::OnRoundFinished() {
    SetShown(LastTrickButton, false);
    UpdateGameScoreBoard(false);
    CardPlayer* mySide = GamePlayers[0].get();
    CardPlayer* theirSide = GamePlayers[1].get();
    const int mine = DataManager->GetScore(mySide->PlayerId, false);
    const int theirs = DataManager->GetScore(theirSide->PlayerId, false);
    RoundTrophy = 0;
    if (!Leader) {
        engine::Debug::LogError("A round ended without a contract holder");
        return;
    }

    bool won = false;
    int myShown = 0, theirShown = 0;
    won = ScoreTheContract(mine, theirs, myShown, theirShown);
    if (won) {
        EarnTrophy(2);
        EarnXP(3);
    }

    ShowScore(0, won, myShown, MyRoundScore);
    ShowScore(2, won, myShown, MyRoundScore);
    ShowScore(1, !won, theirShown, TheirRoundScore);
    ShowScore(3, !won, theirShown, TheirRoundScore);

    // The totals are updated before the summary entry and the GameFinished test, since the entry
    // is given both new totals. Seats 0 and 1 stand for the two sides here.
    const int total02 = DataManager->AddToTotalScore(mySide->PlayerId, MyRoundScore);
    const int total13 = DataManager->AddToTotalScore(theirSide->PlayerId, TheirRoundScore);
    const bool mineHeld = MyTeamHoldsContract();
    CreateSummeryEntry(Leader->index % 2, Leader->PlayerName, DataManager->GetHighestBid(false),
                       mineHeld ? MyRoundScore : TheirRoundScore, mineHeld ? TheirRoundScore : MyRoundScore, total02,
                       total13);
    SetShown(SummeryButton, true);

    RoundResult result;
    result.leaderSeat = Leader->PlayerId;
    result.bid = DataManager->GetHighestBid(false);
    // Points are what the side collected in cards and tricks, while the score below is what the
    // contract made of them. Listeners get both, in contract and defender order rather than by
    // table side.
    result.contractPoints = mineHeld ? mine : theirs;
    result.otherPoints = mineHeld ? theirs : mine;
    result.contractScore = mineHeld ? MyRoundScore : TheirRoundScore;
    result.otherScore = mineHeld ? TheirRoundScore : MyRoundScore;
    result.made = result.contractScore > 0;
    if (!RoundScored.Empty()) RoundScored.Raise(result);

    // Trump and mode are cleared only after the round has been scored and reported, so listeners
    // of RoundScored still find them set.
    DataManager->SetCurrentTrump(Suits::NoSuits);
    DataManager->SetGameMode(GameMode::Normal);

    if (GameFinished(0, 0)) {
        gameState = GameState::GameFinished;
        GameFlow();
    } else {
        OpenScoreWindow();
        gameState = GameState::RoundStarted;
        GameFlowWithDelay(3);
    }
}

void Game::OnGameFinished() {
    SetText(ScoreLeaderName, "");
    // A second call stops here, so the rewards and trophies of one game are given only once.
    if (IsGameFinished) return;
    IsGameFinished = true;
    UpdateGameScoreBoard(false);

    if (AmISpectator) {
        PlaySound("Defeat");
        SetOutcome(Translate(TranslateKey::ErrorGameEnd), engine::Color::white());
    } else {
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->ReleaseRewards();
        const int mine = DataManager->GetTotalScore(GamePlayers[0]->PlayerId, false);
        const int theirs = DataManager->GetTotalScore(GamePlayers[1]->PlayerId, false);
        // Equal totals count as a win for the local side.
        if (mine < theirs) {
            PlaySound("Defeat");
            SetOutcome(Translate(TranslateKey::GameLose), engine::Color{1, 0, 0, 1});
            EarnTrophy(DefeatGameTrophy);
        } else {
            SetShown(Celebration, true);
            PlaySound("Victory");
            SetOutcome(Translate(TranslateKey::GameWin), engine::Color{0, 1, 0, 1});
            EarnTrophy(VictoryGameTrophy);
        }
    }
    OpenScoreWindow();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("EndGame");
}

// ---------------------------------------------------------------- table reset

void Game::ClearTable() {
    if (Animator) Animator->ClearAllCardsForReuse();
    SetShown(LastTrickButton, false);
    if (AudioManger* audio = AudioManger::instance()) audio->FadeIn(audio->BiddingMusic.get());
    if (bidding) bidding->ResetRound();
    // Drops what still points into the last round. OnRoundStarted calls this before the record is
    // reset and the new cards are dealt.
    currentTurnPlayer = nullptr;
    Leader = nullptr;
    selectedCard.reset();
    SelectedBid = BidValues::NoBid;
    SetShownText(HighestBid, "");
    Card::TrumpSuit() = Suits::NoSuits;
    for (auto& spot : Crowns) SetShown(spot, false);
    discardCards.clear();
    ShowCurrentTrump();
    ResetTheCrown();
    if (bidding) bidding->HidePlacedBids();
    // Raised last, so listeners find the table already cleared.
    if (!ResetEvent.Empty()) ResetEvent.Raise();
}

}  // namespace Shelem
