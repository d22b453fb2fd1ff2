/*
 * Runs a solo Hokm table as a chain of states. GameFlow looks up the turn seat and the hakem, then
 * DispatchState acts on gameState; the steps change the records through DataManager, set the next
 * gameState and come back to GameFlow directly, after a delay or when an animation coroutine ends.
 * Two steps can wait for a choice instead: trump comes in through SetGameModeAndTrump, a card
 * through PlaySelectedCard. A hand runs from OnRoundStarted to OnRoundFinished, which leads to
 * another hand or to the end of the game.
 */
#include "modes/hokm/HokmGame.h"

#include <algorithm>
#include <memory>

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/Constants.h"
#include "core/constants/LobbyVar.h"
#include "core/constants/Log.h"
#include "core/data/AbstractDataManager.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/GameConfigurationNormal.h"
#include "core/rules/Var.h"
#include "core/seats/CardPlayer.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/services/SinglePlayerOptions.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/graphics/Camera.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace Hokm {

namespace {

constexpr int kTricksToWin = Constants::HOKM_POINT_NEEDED;
const engine::Color kWhite{1, 1, 1, 1};
const engine::Color kRed{1, 0, 0, 1};
const engine::Color kGreen{0, 1, 0, 1};

std::string SeatText(const CardPlayer* p) { return p ? p->ToString() : std::string("none"); }

// A debug line built only when it would be written: the flow writes one at every step.
template <class Make>
void DebugLine(Make make) {
    if (Log::level() <= LogLevel::Debug && engine::Debug::Enabled(engine::LogType::Log)) Log::Debug(make());
}

}  // namespace

// ---------------------------------------------------------------- lifecycle

void Game::Awake() {
    AbstractGame::Awake();
    Constants::CARD_SCALE_DOWN() = 0.4f;
    Constants::CARD_POSITION_OFFSET_WIDE() = 2.165f;
    GameModeState = GameState::SelectHokm;
    AfterGameModeState = GameState::DealCards;
}

void Game::Start() {
    engine::App& app = engine::App::Current();
    if (ui::Camera* cam = ui::Camera::main())
        cam->fieldOfView = FieldOfViewFor(app.device().screenWidth, app.device().screenHeight);
    ZoomCamera();

    LocalPlayer()->IsLocal = true;
    LocalPlayer()->IsBot = false;
    Var::Config() = std::make_shared<GameConfigurationNormal>();

    IsNares = SinglePlayerOptions::IsNares();
    GAME_END_SCORE = LobbyVar::HokmScore[static_cast<std::size_t>(SinglePlayerOptions::EndScoreIndex())];

    gameTypeText_ = Translate("GameNormal");
    if (IsNares) {
        for (auto& b : NaresButtons) SetShown(b, true);
        gameTypeText_ = Translate("NaresLobby");
    }

    if (PlayFabOperation::instance()) {
        if (ProfileImages[0]) Images().UpdateProfilePic(ProfileImages[0].get(), PlayFabOperation::ID());
        LocalPlayer()->PlayerName = net::Client::Get().NickName();
    }

    if (!DataManager) {
        engine::Debug::LogError("The Hokm table has no data manager");
        return;
    }
    // True asks for solo play: HokmDataManager then uses one record as both server and client
    // copy, so a read with server = false sees a write to the server record at once. The call has
    // to come before GameFlow, which refuses to run without records.
    DataManager->initialize(Constants::TOTAL_NUMBER_OF_CARDS, true);

    for (int i = 1; i < 4; ++i)
        if (PlayerNames[i]) PlayerNames[i]->text = "Bot" + std::to_string(i);
    for (int i = 0; i < 4; ++i)
        if (TeamColor[i]) TeamColor[i]->color = IsItBlueTeam(GamePlayers[i]->PlayerId) ? Images().Blue : Images().Red;
    if (TeamText[0]) TeamText[0]->text = Translate("PointsUs");
    if (TeamText[1]) TeamText[1]->text = Translate("PointsThem");

    gameState = GameState::GameStarted;
    GameFlow();
    SetCurrentGameConfig(GAME_END_SCORE, gameTypeText_);
}

void Game::SetCurrentGameConfig(int end_score, const std::string& game_type) {
    if (ConfigText) ConfigText->text = std::to_string(end_score) + "x - " + game_type;
}

// ---------------------------------------------------------------- flow

void Game::GameFlow() {
    if (!DataManager || !DataManager->Data) {
        engine::Debug::LogError("The Hokm table runs without game records");
        return;
    }
    // Both seats are looked up anew on each pass, so a value put into currentTurnPlayer or Leader
    // alone lasts only until the next one. A step that means to change them also tells
    // DataManager, as OnRoundStarted and RotateLeader do.
    currentTurnPlayer = GetCurrentTurnPlayer();
    DebugLine([&] { return ToString(gameState) + " " + SeatText(currentTurnPlayer); });
    Leader = GetLeader(false);
    if (!Leader) Leader = LocalPlayer();
    // Compares the enumerators' numbers, so the order of GameState matters: SelectHokm and the
    // states below it skip this call.
    if (static_cast<int>(gameState) > static_cast<int>(GameState::SelectHokm)) ShowCurrentTrump();
    DispatchState();
}

void Game::AllAnimationsFinished() {
    Log::Debug("AllAnimationsFinished");
    GameFlow();
}

void Game::OnGameStarted() {
    gameState = GameState::FirstRound;
    DataManager->RiffleShuffle = true;
    DataManager->Shuffle(-1);
    GameFlow();
}

void Game::OnFirstRound() {
    PlaySound("Swoosh");
    DataManager->RiffleShuffle = true;
    const std::vector<std::uint8_t> pool = DataManager->DrawPoolOfCards(false);
    // The pool counts as dealt round the table from seat 0, so the first ace's position mod 4 is
    // its seat: an ace at position 6, the seventh card, makes seat 2 the hakem. Without an ace the
    // record keeps its hakem.
    auto ace = std::find_if(pool.begin(), pool.end(),
                            [](std::uint8_t c) { return Card::IsCardValue(c) && Card::GetRank(c) == Ranks::Ace; });
    if (ace != pool.end()) DataManager->SetCurrentLeader(static_cast<int>((ace - pool.begin()) % 4));
    else engine::Debug::LogError("No ace in the deck; the hakem stays seat " + std::to_string(DataManager->GetCurrentLeader(true)));
    // Set before the coroutine starts, since without an animator it has nothing to wait for and
    // goes straight to GameFlow.
    gameState = GameState::RoundStarted;
    StartCoroutine(DetermineHakem(pool));
}

// The pool is taken by value so that the coroutine keeps its own copy: a reference to
// OnFirstRound's vector would dangle once that method returns. The hakem is already settled; this
// only shows how.
engine::Routine Game::DetermineHakem(std::vector<std::uint8_t> pool) {
    if (CardAnimator* animator = Animator.get()) co_await animator->DetermineHakemCoroutine(PlayersInScreenOrder(), pool);
    GameFlow();
}

void Game::OnRoundStarted() {
    ClearTable();
    UpdateGameScoreBoard(false);
    gameState = GameState::SelectHokm;
    DataManager->ResetRoundData();
    DataManager->RiffleShuffle = true;
    DataManager->Shuffle(-1);
    // Five cards go to each of the four seats, 20 of 52; the other 32 stay in the pool until trump
    // is chosen.
    for (auto& seat : GamePlayers) DataManager->DealCardsToPlayer(seat.get(), Constants::HOKM_INITIAL_CARDS, true);
    currentTurnPlayer = Leader;
    DataManager->SetCurrentTurnPlayer(Leader);
    StartCoroutine(DealFive(GetCurrentDealer()));
    if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->RefreshNextReset();
}

engine::Routine Game::DealFive(CardPlayer* dealer) {
    ResetAllPlayers();
    if (CardAnimator* animator = Animator.get()) co_await animator->DealCardsCoroutine(PlayersInScreenOrder(), dealer);
    GameFlow();
}

void Game::OnSelectHokm() {
    // For a local hakem the step ends without a GameFlow call: the table waits until
    // SetGameModeAndTrump gets the player's choice, made from the five cards shown here.
    if (AmITheLeader()) {
        if (const auto* hand = DataManager->PlayerCards(LocalPlayer(), false)) LocalPlayer()->ShowPlayerCards(*hand);
        SetShown(GameModes, true);
        return;
    }
    StartCoroutine(BotSelectHokm());
}

engine::Routine Game::BotSelectHokm() {
    co_await engine::WaitForSeconds(2);
    CardPlayer* hakem = currentTurnPlayer ? currentTurnPlayer : Leader;
    SetGameModeAndTrump(GameMode::Normal, DataManager->BestSuit(hakem));
}

void Game::SetGameModeAndTrump(GameMode mode, Suits suit) {
    // Trump is set once per hand: gameState moves on to DealCards as soon as a choice is taken, so
    // a second call during the two-second pause only hides the panel.
    if (gameState != GameState::SelectHokm) {
        SetShown(GameModes, false);
        return;
    }
    if (!DataManager) return;
    // In normal mode the hakem may only name a suit from the hand. A refused choice leaves the
    // panel and the state as they are, so another can follow.
    if (mode == GameMode::Normal && !(Leader && DataManager->HasSuit(Leader, suit))) {
        PlaySound("Error");
        return;
    }
    SetShown(GameModes, false);
    DataManager->SetGameMode(mode);
    DataManager->SetCurrentTrump(mode == GameMode::Normal ? suit : Suits::NoSuits);
    ShowCurrentTrump();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("Emphasize");
    SetShown(WaitingForTheLeader, false);
    gameState = GameState::DealCards;
    GameFlowWithDelay(2);
}

void Game::OnDealCards() {
    DisplayCards(false);
    DataManager->DealCardsToPlayers();
    // DealCardsToPlayers adds new cards at the end of the hand, so with 13 cards entries 0 to 4
    // are those already on show and 5 to 12 the eight new ones. They have to be copied before
    // SortCards mixes old and new.
    std::vector<std::uint8_t> added;
    if (const auto* hand = DataManager->PlayerCards(LocalPlayer(), false); hand && hand->size() > 5)
        added.assign(hand->begin() + 5, hand->end());
    StartCoroutine(DealRest(std::move(added)));
    DataManager->SortCards();
    gameState = GameState::TurnSelectingCard;
}

engine::Routine Game::DealRest(std::vector<std::uint8_t> values) {
    if (CardAnimator* animator = Animator.get())
        co_await animator->DealRestOfCardsCoroutine(PlayersInScreenOrder(), values, AmISpectator);
    RepositionAllCards();
    GameFlow();
}

// ---------------------------------------------------------------- card play

int Game::ShownCards(CardPlayer* seat) {
    if (!seat) return 0;
    return static_cast<int>(std::count_if(seat->DisplayingCards.begin(), seat->DisplayingCards.end(),
                                          [](const engine::Ref<Card>& c) { return c.get() != nullptr; }));
}

void Game::OnTurnSelectingCard() {
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat has the turn");
        return;
    }
    // A last card leaves no choice, so it is played at once for human and bot alike. The count is
    // of cards on display, while the card itself comes from the record.
    if (ShownCards(currentTurnPlayer) == 1) {
        PlaySelectedCard(DataManager->SelectRandomCard(currentTurnPlayer->PlayerId), true);
        return;
    }
    if (currentTurnPlayer->IsBot) {
        if (AbstractRuleBasedPlayer* bot = MyRuleBasedPlayer.get()) {
            bot->RequestDecision();
        } else {
            engine::Debug::LogError("No bot at the table; a random card is played for " + SeatText(currentTurnPlayer));
            PlaySelectedCard(DataManager->SelectRandomCard(currentTurnPlayer->PlayerId), false);
        }
        return;
    }
    if (!IsLocalPlayer()) return;

    DisplayCards(false);
    CanDoAction = true;
    HighlightEligibleCards(false);
    // A card picked ahead of the turn was accepted without a suit check, so it is tested now that
    // the led suit is known: with hearts led and a heart in hand, a raised diamond is put down
    // again and the player chooses afresh. selectedCard is emptied either way.
    Card* pre = selectedCard.get();
    selectedCard.reset();
    if (CanPlayOutOfTurn && pre) {
        if (IsItEligableToPlay(pre, true)) {
            CanDoAction = false;
            PlaySelectedCard(pre->card_value, false);
        } else {
            pre->OnSelected(false);
        }
    }
}

bool Game::IsItEligableToPlay(Card* card, bool should_follow_suit) {
    if (!card || card->card_value == 255) return false;
    if (card->Owner != LocalPlayer() || !card->gameObject() || card->gameObject()->tag != CardTag::NotPlayed) return false;
    if (!should_follow_suit || !DataManager) return true;
    const Suits led = DataManager->GetCurrentSuit(true);
    if (led == Suits::NoSuits) return true;
    // A card off the led suit is allowed only when the hand has none of that suit. CanPlayThisCard
    // applies the same rule to the record when the card is played.
    return Card::GetSuit(card->card_value) == led || !DataManager->HasSuit(LocalPlayer(), led);
}

void Game::OnCardSelected(Card* card) {
    if (ProfilePanelOpr) ProfilePanelOpr->ClosePanel();
    if (!card) return;
    if (gameState == GameState::TurnSelectingCard && IsLocalPlayer() && CanDoAction) {
        if (IsItEligableToPlay(card, true)) {
            AFK = false;
            selectedCard = card;
            CanDoAction = false;
            HighlightEligibleCards(true);
            PlaySelectedCard(card->card_value, true);
        } else if (card->Owner == LocalPlayer() && card->gameObject() && card->gameObject()->tag == CardTag::NotPlayed) {
            CardError(card);
        }
        return;
    }
    if ((gameState == GameState::TurnSelectingCard || gameState == GameState::TurnConfirmedSelectedCard) &&
        CanPlayOutOfTurn && IsItEligableToPlay(card, false)) {
        AFK = false;
        // A raised card is only lowered here, whichever card was clicked: with one card up, a
        // click on a second puts the first down, and it takes another click to raise the second.
        if (Card* pre = selectedCard.get(); pre && pre->Selected) {
            pre->OnSelected(false);
            selectedCard.reset();
            return;
        }
        selectedCard = card;
        card->OnSelected(true);
    }
}

void Game::PlaySelectedCard(std::uint8_t card, bool /*resetTimeReduction*/) {
    if (!DataManager) return;
    // A card the rules refuse is replaced by a random one from the turn seat's hand, of the led
    // suit if it holds one, so a bad choice does not stall the hand.
    if (!DataManager->CanPlayThisCard(card)) {
        const int seat = DataManager->GetCurrentTurnPlayer(true);
        engine::Debug::LogError(std::to_string(seat) + " Played an invalid card: " + Card::GetDescription(card));
        card = DataManager->SelectRandomCard(seat);
        engine::Debug::Log(std::to_string(seat) + " instead play this: " + Card::GetDescription(card));
        if (!Card::IsCardValue(card)) {
            engine::Debug::LogError("Seat " + std::to_string(seat) + " has no card to play");
            return;
        }
    }
    if (IsLocalPlayer()) {
        AnimateSelectedCard(card);
        selectedCard.reset();
    }
    SetBackEndForPlayCard(card);
    gameState = GameState::TurnConfirmedSelectedCard;
    GameFlow();
}

void Game::AnimateSelectedCard(std::uint8_t card) {
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to play " + Card::GetDescription(card));
        return;
    }
    std::string sound = "CardFlip";
    if (IsItTavorn(card)) sound = IsThereAcePlayed() ? "Slam" : "Dagger";
    currentTurnPlayer->PlayThisCard(card, sound, false);
}

void Game::OnConfirmedCard() {
    const std::uint8_t card = DataManager->GetPlayedCard(currentTurnPlayer, false);
    HighlightEligibleCards(true);
    PostCardEvent.Raise(card);
    AnimateSelectedCard(card);

    DataManager->SwitchTurn();
    // The default next step; a hand that is decided replaces it with SkipTheRest. The record gets
    // the state only at the end, once that is settled.
    gameState = GameState::TurnSelectingCard;
    if (CheckIfTrickHasEnded(true)) {
        // From here currentTurnPlayer is the trick's winner, set by CheckIfTrickHasEnded, and the
        // trick is already counted: n is the winning side's tricks including this one.
        SetShown(LastTrickButton, true);
        if (Animator) Animator->SetTagForLastHandCards(currentTurnPlayer);
        for (auto& seat : GamePlayers) seat->ResetPlayedCard();
        const int n = DataManager->GetScore(currentTurnPlayer->PlayerId, false);
        DebugLine([n] { return "all people have played " + std::to_string(n); });
        if (CardAnimator* animator = Animator.get()) animator->StartCoroutine(animator->CleanPlayedCards(n));
        if (DataManager->RoundFinished()) gameState = GameState::SkipTheRest;
    }
    DataManager->SetGameState(gameState);
}

bool Game::CheckIfTrickHasEnded(bool server) {
    for (auto& seat : GamePlayers)
        if (DataManager->GetPlayedCard(seat.get(), server) == 255) return false;
    // Only a higher value replaces the best so far, so equal values stay with the lower seat: 5,
    // 9, 9, 2 gives seat 1. The values are read before ResetTrickData runs.
    CardPlayer* winner = GamePlayers[0].get();
    int best = DataManager->GetCardValue(winner, server);
    for (int i = 1; i < 4; ++i) {
        const int v = DataManager->GetCardValue(GamePlayers[i].get(), server);
        if (v > best) {
            best = v;
            winner = GamePlayers[i].get();
        }
    }
    currentTurnPlayer = winner;
    DebugLine([winner] { return "Tricker winner " + SeatText(winner); });
    if (server) {
        DataManager->AddToScore(winner->PlayerId, 1);
        DataManager->ResetTrickData(winner->PlayerId);
    }
    return true;
}

// ---------------------------------------------------------------- end of a hand and of the game

float Game::ShowTheRemainingHands() {
    float delay = 1;
    bool left = false;
    for (auto& seat : GamePlayers) {
        const auto* hand = DataManager->PlayerCards(seat.get(), false);
        if (hand && !hand->empty()) left = true;
    }
    if (left) {
        int shownAtTurn = 0;
        for (auto& seat : GamePlayers) {
            const std::vector<std::uint8_t> cards = DataManager->PlayerCardsSorted(seat.get());
            seat->ShowAllCards(cards);
            if (seat.get() == currentTurnPlayer) shownAtTurn = static_cast<int>(cards.size());
        }
        // The pause grows with the cards of the turn seat: after a 7-0 hand six are left, giving 6
        // / 6 + 2 = 3 seconds. With all hands empty it stays at 1.
        delay = static_cast<float>(shownAtTurn) / 6.0f + 2;
    }
    return delay;
}

void Game::OnSkipTheRest() {
    const float delay = ShowTheRemainingHands();
    gameState = GameState::RoundFinished;
    DataManager->SetGameState(gameState);
    GameFlowWithDelay(delay);
}

CardPlayer* Game::RotateLeader() {
    // The role passes to the next index, 3 going round to 0. Partners sit two apart, so one step
    // takes it to the other side.
    CardPlayer* next = Leader ? GamePlayers[static_cast<std::size_t>((Leader->index + 1) % 4)].get() : LocalPlayer();
    DataManager->SetCurrentLeader(next);
    Leader = next;
    return next;
}

void Game::OnRoundFinished() {
    SetShown(LastTrickButton, false);
    CardPlayer* us = LocalPlayer();
    CardPlayer* them = GamePlayers[1].get();
    const int ourTricks = DataManager->GetScore(us->PlayerId, false);
    const int theirTricks = DataManager->GetScore(them->PlayerId, false);
    const int ourTotal = DataManager->GetTotalScore(us, false);
    const int theirTotal = DataManager->GetTotalScore(them, false);
    const bool hakemOnOurSide = Leader && Leader->index % 2 == 0;

    if (ourTricks >= kTricksToWin) {
        // A win by the hakem's side keeps the hakem and pays 1 point, or 2 for a 7-0 hand. A win
        // against the hakem moves the role on and pays 1, or 3 for 7-0.
        int points = theirTricks == 0 ? 2 : 1;
        if (!hakemOnOurSide) {
            RotateLeader();
            points = theirTricks == 0 ? 3 : 1;
        }
        if (Animator) Animator->EarnCardsForPoint(static_cast<float>(ourTotal + points), 0, true);
        DataManager->AddToTotalScore(us, points);
        // For 1, 2 or 3 points this gives 1, 3 or 5 trophies and 2, 4 or 6 XP; a lost hand gives 1
        // XP and leaves the trophies alone.
        EarnTrophy(2 * points - 1);
        EarnXP(2 * points);
    } else if (theirTricks >= kTricksToWin) {
        int points = ourTricks == 0 ? 2 : 1;
        if (hakemOnOurSide) {
            RotateLeader();
            points = ourTricks == 0 ? 3 : 1;
        }
        if (Animator) Animator->EarnCardsForPoint(static_cast<float>(theirTotal + points), 1, false);
        DataManager->AddToTotalScore(them, points);
        EarnXP(1);
    } else {
        engine::Debug::LogError("A hand ended without a side holding seven tricks: " + std::to_string(ourTricks) +
                                " to " + std::to_string(theirTricks));
    }
    DataManager->SetCurrentTrump(Suits::NoSuits);
    DataManager->SetGameMode(GameMode::Normal);
    // Asked after the totals were updated, so the hand just played can end the game.
    gameState = GameFinished(0, 0) ? GameState::GameFinished : GameState::RoundStarted;
    GameFlowWithDelay(3);
}

void Game::OnGameFinished() {
    if (ScoreLeaderName) ScoreLeaderName->text.clear();
    SetShown(PlayerScoresObject, false);
    // Stops a second pass from releasing rewards and paying trophies again.
    if (IsGameFinished) return;
    IsGameFinished = true;
    UpdateGameScoreBoard(false);

    auto describe = [this](const std::string& text, engine::Color colour) {
        if (ScoreDescription) {
            ScoreDescription->text = text;
            ScoreDescription->color = colour;
        }
        if (ScoreWindow) ScoreWindow->descriptionText = text;
    };
    if (AmISpectator) {
        describe(Translate(TranslateKey::ErrorGameEnd), kWhite);
        PlaySound("Defeat");
    } else {
        if (PlayFabOperation* gateway = PlayFabOperation::instance()) gateway->ReleaseRewards();
        // Only a lower total loses; equal totals take the winning branch.
        if (DataManager->GetTotalScore(LocalPlayer(), true) < DataManager->GetTotalScore(GamePlayers[1].get(), true)) {
            PlaySound("Defeat");
            describe(Translate(TranslateKey::GameLose), kRed);
            EarnTrophy(DefeatGameTrophy);
        } else {
            SetShown(Celebration, true);
            EarnTrophy(BonusTrophy);
            PlaySound("Victory");
            describe(Translate(TranslateKey::GameWin), kGreen);
            EarnTrophy(VictoryGameTrophy);
        }
    }
    if (ScoreWindow) {
        ScoreWindow->UpdateUI();
        ScoreWindow->OpenWindow();
    }
    if (ScreenAnimation) ScreenAnimation->SetTrigger("EndGame");
    QuitWithDelay(10);
}

// ---------------------------------------------------------------- table

CardPlayer* Game::GetCurrentDealer() {
    if (!DataManager) return nullptr;
    const int hakem = DataManager->GetCurrentLeader(false);
    // The dealer is the seat before the hakem: +3 mod 4 is one step back without a negative index,
    // so hakem index 0 has dealer index 3. The result is null when no seat has the hakem's id.
    for (auto& seat : GamePlayers)
        if (seat->PlayerId == hakem) return GamePlayers[static_cast<std::size_t>((seat->index + 3) % 4)].get();
    return nullptr;
}

void Game::ClearTable() {
    if (Animator) Animator->ClearAllCardsForReuse();
    SetShown(LastTrickButton, false);
    currentTurnPlayer = nullptr;
    selectedCard.reset();
    // This trump is held by Card, not by the game records, and Card::GetSuit gives a joker this
    // suit. Left over from the last hand, it would still decide the jokers' suit while the new
    // hand is dealt.
    Card::TrumpSuit() = Suits::NoSuits;
    for (auto& crown : Crowns) SetShown(crown, false);
    ShowCurrentTrump();
    ShowTheCrown(false, false);
    ResetEvent.Raise();
}

}  // namespace Hokm
