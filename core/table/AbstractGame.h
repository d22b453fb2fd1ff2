#pragma once
// The table controller: the base of the four game tables. It owns the four seats (by screen
// index), the table state and its dispatch, and the handlers every table shares: seating from the
// room, showing hands, card-play helpers and sounds, mode and trump, the leader's crown, the last
// trick, the camera, messages and invitations during a game, presence, leaving, and the round
// scoring and rewards (AbstractGameScoring.cpp).
//
// Scene builders create the table object inactive, set the references below, then activate it:
// the creation step (Awake) already needs `Animator`. Every reference may be missing; what it
// would show is then skipped. Remote calls go through SendRpc, so a table without a room (the
// single-player tables) never touches the network.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/constants/Callbacks.h"
#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Random.h"
#include "platform/engine/Routine.h"
#include "platform/net/RpcTarget.h"
#include "platform/net/Value.h"

class AbstractDataManager;
class AbstractRuleBasedPlayer;
class AbstratGameConfiguration;
class Card;
class CardAnimator;
class CardPlayer;
class ChatPanel;
class ImageManager;
class Localization;
class ProfilePanelOperations;
class ScoreEffect;
enum class TranslateKey : int;
namespace engine {
class GameObject;
}
namespace ui {
class Animator;
class Image;
class ModalWindow;
class NotificationDialog;
class Text;
}  // namespace ui

class AbstractGame : public engine::Component {
public:
    AbstractGame();
    ~AbstractGame() override;

    // ---- scene references ----
    Localization* Translator = nullptr;      // null: the app's translation asset
    ImageManager* MyImageManager = nullptr;  // null: the app's image asset
    engine::Ref<ProfilePanelOperations> ProfilePanelOpr;
    engine::Ref<ChatPanel> GameChatPanel;
    engine::Ref<AbstractDataManager> DataManager;
    engine::Ref<ui::NotificationDialog> MessageDialog, ErrorDialog;
    engine::Ref<CardAnimator> Animator;
    engine::Ref<engine::GameObject> SettingCanvas;
    engine::Ref<engine::GameObject> Celebration;
    engine::Ref<ui::Animator> ScreenAnimation;  // triggers "Emphasize" and "EndGame"
    engine::Ref<engine::GameObject> AdButton;
    engine::Ref<engine::GameObject> WaitingForTheLeader;
    std::array<engine::Ref<ui::Image>, 4> ProfileImages{};
    std::array<engine::Ref<ui::Text>, 4> PlayerNames{};
    std::array<engine::Ref<ui::Image>, 4> TeamColor{};
    engine::Ref<engine::GameObject> Crown;
    std::array<engine::Ref<engine::GameObject>, 4> Players{};  // seat anchors
    std::array<engine::Ref<engine::GameObject>, 4> Crowns{};   // crown anchors
    // 0..3 one per suit (Spades, Diamonds, Clubs, Hearts), 4 Naras, 5 AceNaras, 6 Saras.
    std::array<engine::Ref<engine::GameObject>, 7> TrumpSigns{};
    engine::Ref<engine::GameObject> GameModes;
    std::vector<engine::Ref<engine::GameObject>> NaresButtons;
    // 0 for seats 0 and 2, 1 for seats 1 and 3.
    std::array<engine::Ref<ui::Text>, 2> TeamText{};
    engine::Ref<engine::GameObject> ResumeButton, GiveUpButton, LastTrickButton, SettingButton, ExitButton;
    engine::Ref<ui::Text> ExitMessage;
    engine::Ref<ui::Text> ConfigText;

    // ---- score and reward widgets ----
    engine::Ref<ScoreEffect> ScoreEffectManager;
    engine::Ref<ui::ModalWindow> ScoreWindow;  // its description states the round's outcome
    engine::Ref<ui::Text> ScoreDescription, ScoreLeaderName;
    std::array<engine::Ref<ui::Text>, 4> PlayerScores{};
    engine::Ref<engine::GameObject> PlayerScoresObject;
    std::array<engine::Ref<ui::Text>, 2> TotalScore{};
    std::array<engine::Ref<ui::Text>, 4> ScoreEffectValue{};
    engine::Ref<engine::GameObject> SummeryButton;
    engine::Ref<engine::GameObject> SummeryEntryPrefab;  // carries a SummeryEntry
    engine::Ref<engine::GameObject> SummeryEntryContent;
    engine::Ref<engine::GameObject> originalPosition;
    engine::Ref<engine::GameObject> RewardPanel, TrophyPrefab, TrohpyIcon;
    engine::Ref<ui::Text> TotalTrophyGain, TotalXpGain;
    std::array<engine::Ref<engine::GameObject>, 4> TrophyPositions{};

    // ---- events connected in the scene ----
    engine::Event<std::uint8_t> PostCardEvent;  // a confirmed card play
    VoidFunc ResetEvent;                        // the table resets for a round or a restore
    // The table wrote a label or turned a trump sign that the scene's captions and backdrops
    // follow: they are brought up to date then rather than checked every frame.
    VoidFunc OnLabelsChanged;
    engine::Ref<AbstractRuleBasedPlayer> MyRuleBasedPlayer;

    // ---- table state ----
    GameState gameState = GameState::Idle;
    // The seats by screen index; made at creation.
    std::array<std::unique_ptr<CardPlayer>, 4> GamePlayers;
    bool AmISpectator = false;
    CardPlayer* Leader = nullptr;
    CardPlayer* currentTurnPlayer = nullptr;
    bool CanDoAction = false;
    bool AutoPlay = false;
    engine::Ref<Card> selectedCard;
    std::vector<engine::Ref<Card>> discardCards;
    int SelectedBid = 95;
    bool CanPlayOutOfTurn = false;
    bool FirstRound = false, IsGameFinished = false, ReadyToPlay = false, AFK = false;
    bool IsJoker = false, IsNares = false, FriendlyTable = false, OpenTable = false;
    std::uint8_t RoomLevel = 0;
    std::shared_ptr<AbstratGameConfiguration> GameConfig;
    ScoreType GameScoreType = ScoreType::Modern;
    int GAME_END_SCORE = 0;
    int VictoryGameTrophy = 0, DefeatGameTrophy = 0, BonusTrophy = 0, RoundTrophy = 0;
    int MyRoundScore = 0, TheirRoundScore = 0;
    bool ShouldUpdateScoreRoundStart = false;
    GameState GameModeState = GameState::SelectGameMode;
    GameState AfterGameModeState = GameState::TurnSelectingCard;
    engine::Vec3 CameraDestination{0, -1, -17};
    int CrownPosition = -1;
    engine::Vec3 PunchRotationVector{0.5f, 0, 0};

    // ---- lifecycle ----
    // The creation step: camera, four bot seats, the pre-selection flag, the league board.
    void Awake() override;
    // Subscriptions to the gateway and the chat hub, and presence Playing.
    void OnEnable() override;
    void OnDisable() override;

    // ---- virtual operations ----
    virtual void GameFlow() = 0;
    virtual void ZoomCamera();
    virtual void ClearTable() = 0;
    virtual void DisplayCards(bool server);
    virtual void AnimateSelectedCard(std::uint8_t card);
    virtual void ShowCurrentTrump();
    // Raises OnLabelsChanged; for the table's panels that write such labels.
    void LabelsChanged();
    virtual CardPlayer* GetCurrentDealer();
    virtual void SetGameModeAndTrump(GameMode mode, Suits suit);
    virtual void OnNormalModeSelected(int suit);
    virtual void OnNaresModeSelected();
    virtual void OnAceNaresModeSelected();
    virtual void OnSarasModeSelected();
    virtual void PlaySelectedCard(std::uint8_t card, bool ResetTimeReduction) = 0;
    virtual bool IsItEligableToPlay(Card* card, bool should_follow_suit) = 0;
    virtual void OnCardSelected(Card* card) = 0;
    virtual bool CheckIfTrickHasEnded(bool server) = 0;
    virtual void LetTheGameBegin(std::vector<std::uint8_t> data) { (void)data; }
    virtual void UpdatePlayersNextRound() {}
    virtual void UpdateTableLock(bool open) { (void)open; }
    virtual void OnBidReceived(std::uint8_t bid, std::uint8_t player_id, bool reset_time_reduction) {
        (void)bid, (void)player_id, (void)reset_time_reduction;
    }
    virtual void OnCardsDiscarded(std::vector<std::uint8_t> discards) { (void)discards; }
    virtual void SendDiscardValues(std::vector<std::uint8_t> DiscardValues) { (void)DiscardValues; }
    virtual void SetBidForPlayer(int bid);
    virtual void UpdateProfilePic(int i);

    // ---- per-state handlers (the games fill the ones they use; DispatchState calls them) ----
    virtual void OnGameStarted() {}
    virtual void OnFirstRound() {}
    virtual void OnRoundStarted() {}
    virtual void OnBidSelectingNumber() {}
    virtual void OnPlacingValidBid() {}
    virtual void OnAddWidowCards() {}
    virtual void OnWaitForLeader() {}
    virtual void OnSelectGameMode() {}
    virtual void OnSelectHokm() {}
    virtual void OnDealCards() {}
    virtual void OnTurnSelectingCard() {}
    virtual void OnConfirmedCard() {}
    virtual void OnSkipTheRest() {}
    virtual void OnRoundFinished() {}
    virtual void OnGameFinished() {}
    virtual void OnPrematureFinish() {}
    // A bid or pass (90) for the seat on turn, from the bidding panel or the bidding bot.
    virtual void PlaceBid(int value) { (void)value; }
    // The card animator's all-finished event.
    virtual void AllAnimationsFinished() { GameFlow(); }

    // ---- remote calls ----
    // Sends a call to the room; false (logged) outside a room. Online tables may replace it.
    virtual bool SendRpc(const std::string& name, net::RpcTarget target, std::vector<net::Value> args);
    // The device is in a room of the networking service.
    virtual bool InRoom() const;
    // The room's name; empty outside a room.
    virtual std::string RoomName() const;

    // ---- seats ----
    CardPlayer* LocalPlayer() const { return GamePlayers[0].get(); }
    std::vector<CardPlayer*> PlayersInScreenOrder() const;
    // Screen index of the seat with that number; 0 when none has it.
    int GetPlayerIndexFromID(int seat) const;
    std::array<int, 4> GetPlayerIDs() const;
    static bool IsItBlueTeam(int seat) { return seat % 2 == 0; }
    // The seat with that number; null when none has it.
    CardPlayer* SeatOf(int seat) const;
    CardPlayer* GetLeader(bool server);
    CardPlayer* GetCurrentTurnPlayer();
    bool IsLocalPlayer() const;
    bool AmITheLeader() const;
    void ResetAllPlayers();
    void RepositionAllCards();
    void UpdatePlayerPositions();
    void SitOnSpot();

    // ---- flow ----
    // Runs GameFlow after delay seconds; an earlier wait is not cancelled.
    engine::RoutineHandle GameFlowWithDelay(float delay);
    engine::RoutineHandle QuitWithDelay(float delay);
    // Calls the handler of gameState (states without one do nothing).
    void DispatchState();

    // ---- cards ----
    void HighlightEligibleCards(bool reset);
    void CardError(Card* card);
    Card* GetSelectedCard() const { return selectedCard.get(); }
    void PlayBotCard(std::uint8_t card) { PlaySelectedCard(card, false); }
    void SetBackEndForPlayCard(std::uint8_t card);
    bool IsItTavorn(std::uint8_t card);
    bool IsItLastTavorn(std::uint8_t card);
    bool IsItAceFat(std::uint8_t card);
    bool IsItTenFat(std::uint8_t card);
    bool IsThereAcePlayed();

    // ---- crown, last trick, messages ----
    void ShowTheCrown(bool server, bool rapid);
    void ResetTheCrown();
    void ShowLastTrick();
    void ShowMessage(const std::string& Message, bool Success);
    void InvitedToGame(const std::string& sender_name, const std::string& sender_id, const std::string& room_name,
                       int game_mode, int game_end_score, int speed, int score_type);
    void OnQuit();
    void OnOkClicked();
    void ShowAdvertisment();
    void OnSimulateDisconnect();

    // ---- round scoring, game end and rewards (AbstractGameScoring.cpp) ----
    void CalculateRoundScore(int LeaderScore, int OppositeScore, int& LeaderRoundScore, int& OppositeRoundScore);
    int GET_SAFE_THRESHOLD() const;
    bool GameFinished(int score1, int score2);
    void ShowScore(int player, bool success, int ScoreToShow, int Score);
    void UpdateGameScoreBoard(bool server);
    void CreateSummeryEntry(int team, const std::string& leader, int bid, int earned, int lost, int total02,
                            int total13);
    void EarnTrophy(int trophy);
    void EarnXP(int xp);
    int GetTotalTrophy();
    void ShowOffTrophyGain(int pts, int xp);
    // Fills the score window from the records and opens it.
    void OpenScoreWindow();

    // ---- helpers for the games ----
    Localization& Texts() const;
    ImageManager& Images() const;
    std::string Translate(const std::string& name) const;
    std::string Translate(TranslateKey key) const;
    static void PlaySound(const std::string& name);
    static void SetShown(const engine::Ref<engine::GameObject>& go, bool shown);
    // Main camera field of view for a screen: width / height * -43.47 + 124, within 60..100.
    static float FieldOfViewFor(int width, int height);

protected:
    // The bottom seat's own turn at an online table: the bot plays for an auto-playing player, a
    // card picked before the turn is played when it may be, otherwise the playable cards light up.
    void PlayLocalTurn();
    engine::Routine DelayedFlow(float delay);
    engine::Routine DelayedQuit(float delay);
    engine::Routine CrownRoutine();
    // Seat-independent random draws of the reward effect, so it never shifts the game's draws.
    engine::Random effectRandom_{0x7120F1};

private:
    void StopSubscriptions();
    const void* subscribedGateway_ = nullptr;
    const void* subscribedHub_ = nullptr;
};
