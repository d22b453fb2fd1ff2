#include "core/table/AbstractGame.h"

#include <algorithm>
#include <exception>
#include <sstream>

#include "core/animation/CardAnimator.h"
#include "core/bot/AbstractRuleBasedPlayer.h"
#include "core/cards/Card.h"
#include "core/constants/Keys.h"
#include "core/data/AbstractDataManager.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/seats/CardPlayer.h"
#include "core/services/LevelLoader.h"
#include "core/services/PlayFabOperation.h"
#include "core/services/ProfilePanelOperations.h"
#include "core/services/RizaDuzi.h"
#include "core/util/Utils.h"
#include "core/widgets/ScoreEffect.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/graphics/Camera.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace {

std::vector<std::string> SplitAtComma(const std::string& text) {
    std::vector<std::string> parts;
    std::stringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) parts.push_back(part);
    return parts;
}

// The entry at position i of a comma-separated option list; empty for a position it lacks.
std::string OptionAt(const std::string& list, int i) {
    const auto parts = SplitAtComma(list);
    if (i < 0 || i >= static_cast<int>(parts.size())) {
        engine::Debug::LogWarning("Option " + std::to_string(i) + " is not in \"" + list + "\"");
        return "";
    }
    return parts[i];
}

}  // namespace

AbstractGame::AbstractGame() = default;
AbstractGame::~AbstractGame() = default;

// ---------------------------------------------------------------- helpers

Localization& AbstractGame::Texts() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& AbstractGame::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }
std::string AbstractGame::Translate(const std::string& name) const { return Texts().Translate(name); }
std::string AbstractGame::Translate(TranslateKey key) const { return Texts().Translate(key); }

void AbstractGame::PlaySound(const std::string& name) {
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound(name);
}

void AbstractGame::SetShown(const engine::Ref<engine::GameObject>& go, bool shown) {
    if (go) go->SetActive(shown);
}

void AbstractGame::LabelsChanged() {
    if (!OnLabelsChanged.Empty()) OnLabelsChanged.Raise();
}

float AbstractGame::FieldOfViewFor(int width, int height) {
    if (height <= 0) return 60;
    // Floating-point on purpose: an integer ratio would snap every portrait screen to the same view.
    const float fov = static_cast<float>(width) / static_cast<float>(height) * -43.47f + 124.0f;
    return std::clamp(fov, 60.0f, 100.0f);
}

// ---------------------------------------------------------------- lifecycle

void AbstractGame::Awake() {
    engine::App& app = engine::App::Current();
    if (ui::Camera* cam = ui::Camera::main())
        cam->fieldOfView = FieldOfViewFor(app.device().screenWidth, app.device().screenHeight);

    for (int i = 0; i < 4; ++i) {
        GamePlayers[i] = std::make_unique<CardPlayer>(Animator.get());
        GamePlayers[i]->ResetPlayerAttributes(i);
    }
    CanPlayOutOfTurn = app.prefs().HasKey(Keys::PrePlay);
    if (PlayFabOperation* gateway = PlayFabOperation::instance()) {
        gateway->InGame = true;
        gateway->GetLeaderboardAroundMe();
    }
}

void AbstractGame::OnEnable() {
    // The back key opens the settings while the table is on.
    engine::Input::Of(gameObject()->app()).backPressed.Add([this] { SetShown(SettingCanvas, true); }, this);
    PlayFabOperation* gateway = PlayFabOperation::instance();
    if (!gateway) return;
    gateway->ShowMessage.Add([this](const std::string& m, bool ok) { ShowMessage(m, ok); }, this);
    subscribedGateway_ = gateway;
    if (RizaDuzi* hub = RizaDuzi::instance()) {
        hub->InviteFriends.Add(
            [this](const std::string& name, const std::string& id, const std::string& room, int mode, int score,
                   int speed, int type) { InvitedToGame(name, id, room, mode, score, speed, type); },
            this);
        subscribedHub_ = hub;
        hub->SendStatusUpdate(static_cast<int>(UserStatus::Playing), InRoom() ? RoomName() : "1");
    }
}

void AbstractGame::OnDisable() { StopSubscriptions(); }

void AbstractGame::StopSubscriptions() {
    if (engine::GameObject* go = gameObject()) engine::Input::Of(go->app()).backPressed.RemoveOwner(this);
    // Only a gateway or hub that is still the live instance can be touched: a destroyed one has
    // already stopped being it.
    if (PlayFabOperation* gateway = PlayFabOperation::instance(); gateway && gateway == subscribedGateway_)
        gateway->ShowMessage.RemoveOwner(this);
    if (RizaDuzi* hub = RizaDuzi::instance(); hub && hub == subscribedHub_) hub->InviteFriends.RemoveOwner(this);
    subscribedGateway_ = nullptr;
    subscribedHub_ = nullptr;
}

// ---------------------------------------------------------------- remote calls

bool AbstractGame::InRoom() const { return net::Client::Get().InRoom(); }

std::string AbstractGame::RoomName() const {
    const net::Room* room = net::Client::Get().CurrentRoom();
    return room ? room->Name : std::string();
}

bool AbstractGame::SendRpc(const std::string& name, net::RpcTarget target, std::vector<net::Value> args) {
    if (!InRoom()) {
        engine::Debug::LogWarning("Remote call \"" + name + "\" not sent: not in a room");
        return false;
    }
    return net::Client::Get().Rpc(name, target, std::move(args));
}

// ---------------------------------------------------------------- seats

std::vector<CardPlayer*> AbstractGame::PlayersInScreenOrder() const {
    std::vector<CardPlayer*> out;
    for (const auto& p : GamePlayers) out.push_back(p.get());
    return out;
}

int AbstractGame::GetPlayerIndexFromID(int seat) const {
    for (int i = 0; i < 4; ++i)
        if (GamePlayers[i] && GamePlayers[i]->PlayerId == seat) return i;
    return 0;
}

CardPlayer* AbstractGame::SeatOf(int seat) const {
    for (const auto& p : GamePlayers)
        if (p && p->PlayerId == seat) return p.get();
    return nullptr;
}

std::array<int, 4> AbstractGame::GetPlayerIDs() const {
    std::array<int, 4> ids{};
    for (int i = 0; i < 4; ++i) ids[i] = GamePlayers[i] ? GamePlayers[i]->PlayerId : i;
    return ids;
}

CardPlayer* AbstractGame::GetLeader(bool server) {
    if (!DataManager) return nullptr;
    return SeatOf(DataManager->GetCurrentLeader(server));
}

CardPlayer* AbstractGame::GetCurrentTurnPlayer() {
    if (!DataManager) return nullptr;
    return SeatOf(DataManager->GetCurrentTurnPlayer(false));
}

bool AbstractGame::IsLocalPlayer() const { return !AmISpectator && currentTurnPlayer && currentTurnPlayer == LocalPlayer(); }

bool AbstractGame::AmITheLeader() const {
    return !AmISpectator && Leader && Leader == LocalPlayer() && !LocalPlayer()->IsBot;
}

void AbstractGame::ResetAllPlayers() {
    for (auto& p : GamePlayers)
        if (p) p->ResetPlayerCards();
}

void AbstractGame::RepositionAllCards() {
    if (!Animator) return;
    for (auto& p : GamePlayers) Animator->RepositionCards(p.get(), true, 2, 0);
}

// ---------------------------------------------------------------- flow

engine::RoutineHandle AbstractGame::GameFlowWithDelay(float delay) { return StartCoroutine(DelayedFlow(delay)); }

engine::Routine AbstractGame::DelayedFlow(float delay) {
    co_await engine::WaitForSeconds(delay);
    GameFlow();
}

engine::RoutineHandle AbstractGame::QuitWithDelay(float delay) { return StartCoroutine(DelayedQuit(delay)); }

engine::Routine AbstractGame::DelayedQuit(float delay) {
    co_await engine::WaitForSeconds(delay);
    OnQuit();
}

void AbstractGame::DispatchState() {
    switch (gameState) {
        case GameState::GameStarted: OnGameStarted(); break;
        case GameState::FirstRound: OnFirstRound(); break;
        case GameState::RoundStarted: OnRoundStarted(); break;
        case GameState::TurnSelectingBid: OnBidSelectingNumber(); break;
        case GameState::TurnPlacingBid: OnPlacingValidBid(); break;
        case GameState::AddWidowCards: OnAddWidowCards(); break;
        case GameState::WaitForLeader: OnWaitForLeader(); break;
        case GameState::SelectGameMode: OnSelectGameMode(); break;
        case GameState::SelectHokm: OnSelectHokm(); break;
        case GameState::DealCards: OnDealCards(); break;
        case GameState::TurnSelectingCard: OnTurnSelectingCard(); break;
        case GameState::TurnConfirmedSelectedCard: OnConfirmedCard(); break;
        case GameState::SkipTheRest: OnSkipTheRest(); break;
        case GameState::RoundFinished: OnRoundFinished(); break;
        case GameState::GameFinished: OnGameFinished(); break;
        case GameState::PrematureFinished: OnPrematureFinish(); break;
        case GameState::Idle:
        case GameState::SortCards: break;
        default: engine::Debug::LogError("No handler for state " + ToString(gameState)); break;
    }
}

// ---------------------------------------------------------------- hands and cards

void AbstractGame::ZoomCamera() {
    ui::Camera* cam = ui::Camera::main();
    if (!cam) return;
    ui::Tweener::Move(cam->gameObject(), CameraDestination, 3).SetDelay(1).SetEase(ui::EaseType::StrongInOut);
}

void AbstractGame::DisplayCards(bool server) {
    if (!DataManager) return;
    if (!AmISpectator) {
        CardPlayer* local = LocalPlayer();
        if (const auto* hand = DataManager->PlayerCards(local, server)) {
            // Dealing shows the first five; otherwise the hand as it stands, without a copy.
            if (gameState == GameState::DealCards && hand->size() > 5)
                local->ShowPlayerCards(std::vector<std::uint8_t>(hand->begin(), hand->begin() + 5));
            else
                local->ShowPlayerCards(*hand);
        }
        if (gameState == GameState::WaitForLeader && Animator)
            Animator->RepositionCardsForLeader(local, DataManager->DrawPoolOfCards(false), false, 2);
    }
    for (int i = AmISpectator ? 0 : 1; i < 4; ++i) GamePlayers[i]->HideCardValues();
}

void AbstractGame::HighlightEligibleCards(bool reset) {
    for (const auto& ref : LocalPlayer()->DisplayingCards) {
        Card* card = ref.get();
        if (!card) continue;
        card->OnHighlight(!(reset || IsItEligableToPlay(card, true)));
    }
}

void AbstractGame::CardError(Card* card) {
    if (card && card->gameObject())
        ui::Tweener::Shake(card->gameObject(), ui::Tweener::Channel::Position, PunchRotationVector, 0.2f);
    PlaySound("Error");
}

void AbstractGame::SetBackEndForPlayCard(std::uint8_t card) {
    if (!DataManager) return;
    engine::Debug::Log([&] { return "Set this card in backend: " + Card::GetDescription(card); });
    if (!DataManager->CanPlayThisCard(card)) {
        engine::Debug::LogError("Played an invalid card -> " + Card::GetDescription(card));
        card = DataManager->SelectFirstCard(true);
        if (!Card::IsCardValue(card)) {
            engine::Debug::LogError("The seat on turn has no card to play");
            return;
        }
    }
    DataManager->AddToPoolOfCards(card);
    DataManager->PlayCard(card);
    if (DataManager->GetCurrentSuit(true) == Suits::NoSuits) DataManager->SetCurrentSuit(Card::GetSuit(card));
}

bool AbstractGame::IsItTavorn(std::uint8_t card) {
    if (!DataManager) return false;
    const Suits led = DataManager->GetCurrentSuit(false);
    const Suits trump = DataManager->GetCurrentTrump(false);
    return led != Suits::NoSuits && led != trump && Card::GetSuit(card) == trump;
}

bool AbstractGame::IsItLastTavorn(std::uint8_t card) {
    if (!DataManager) return false;
    const Suits led = DataManager->GetCurrentSuit(false);
    const Suits trump = DataManager->GetCurrentTrump(false);
    return DataManager->GetTurn(false) == 4 && led != trump && Card::GetSuit(card) == trump;
}

bool AbstractGame::IsItAceFat(std::uint8_t card) {
    if (!DataManager) return false;
    const Suits led = DataManager->GetCurrentSuit(false);
    return led != Suits::NoSuits && Card::GetRank(card) == Ranks::Ace && Card::GetSuit(card) != led;
}

bool AbstractGame::IsItTenFat(std::uint8_t card) {
    if (!DataManager) return false;
    return DataManager->GetCurrentSuit(false) != Suits::NoSuits && Card::GetRank(card) == Ranks::Ten;
}

bool AbstractGame::IsThereAcePlayed() {
    if (!DataManager) return false;
    for (int seat = 0; seat < 4; ++seat) {
        const std::uint8_t c = DataManager->GetPlayedCard(seat, false);
        if (Card::IsCardValue(c) && Card::GetRank(c) == Ranks::Ace) return true;
    }
    return false;
}

void AbstractGame::AnimateSelectedCard(std::uint8_t card) {
    if (!currentTurnPlayer) {
        engine::Debug::LogError("No seat on turn to play " + Card::GetDescription(card));
        return;
    }
    std::string sound = "CardFlip";
    if (IsItLastTavorn(card)) sound = currentTurnPlayer == Leader ? "CardFlip" : "Dagger";
    else if (IsItAceFat(card)) sound = "Slam";
    else if (IsItTenFat(card)) sound = "Fat";
    currentTurnPlayer->PlayThisCard(card, sound, IsItAceFat(card));
}

// ---------------------------------------------------------------- bids, mode and trump

void AbstractGame::SetBidForPlayer(int bid) {
    if (!DataManager) return;
    if (bid == BidValues::Pass || DataManager->GetHighestBid(true) >= bid) DataManager->PassPlayer();
    else DataManager->PlaceBid(bid);
}

CardPlayer* AbstractGame::GetCurrentDealer() {
    if (!DataManager) return nullptr;
    return SeatOf(DataManager->GetCurrentDealer(false));
}

void AbstractGame::SetGameModeAndTrump(GameMode mode, Suits suit) {
    if (gameState != GameModeState) {
        SetShown(GameModes, false);
        return;
    }
    if (!DataManager) return;
    if (mode == GameMode::Normal && !(Leader && DataManager->HasSuit(Leader, suit))) {
        PlaySound("Error");
        return;
    }
    SetShown(GameModes, false);
    DataManager->SetGameMode(mode);
    DataManager->SetCurrentTrump(suit);
    ShowCurrentTrump();
    if (ScreenAnimation) ScreenAnimation->SetTrigger("Emphasize");
    SetShown(WaitingForTheLeader, false);
    DisplayCards(false);
    gameState = AfterGameModeState;
    GameFlowWithDelay(1);
}

void AbstractGame::OnNormalModeSelected(int suit) {
    if (suit < 0 || suit > 3) {
        engine::Debug::LogError("Normal mode needs a suit, got " + std::to_string(suit));
        PlaySound("Error");
        return;
    }
    SetGameModeAndTrump(GameMode::Normal, static_cast<Suits>(suit));
}
void AbstractGame::OnNaresModeSelected() { SetGameModeAndTrump(GameMode::Naras, Suits::NoSuits); }
void AbstractGame::OnAceNaresModeSelected() { SetGameModeAndTrump(GameMode::AceNaras, Suits::NoSuits); }
void AbstractGame::OnSarasModeSelected() { SetGameModeAndTrump(GameMode::Saras, Suits::NoSuits); }

void AbstractGame::ShowCurrentTrump() {
    int sign = -1;
    if (DataManager) {
        switch (DataManager->GetGameMode(false)) {
            case GameMode::Normal: {
                const Suits trump = DataManager->GetCurrentTrump(false);
                if (trump != Suits::NoSuits) sign = static_cast<int>(trump);
                break;
            }
            case GameMode::Naras: sign = 4; break;
            case GameMode::AceNaras: sign = 5; break;
            case GameMode::Saras: sign = 6; break;
        }
    }
    // Each sign is set once, so the one shown is not hidden and shown again on every call.
    bool changed = false;
    for (int i = 0; i < static_cast<int>(TrumpSigns.size()); ++i)
        if (engine::GameObject* go = TrumpSigns[i].get(); go && go->activeSelf() != (i == sign)) {
            go->SetActive(i == sign);
            changed = true;
        }
    if (changed) LabelsChanged();
}

// ---------------------------------------------------------------- crown

void AbstractGame::ShowTheCrown(bool server, bool rapid) {
    Leader = GetLeader(server);
    if (!Leader) {
        ResetTheCrown();
        return;
    }
    const int before = CrownPosition;
    CrownPosition = Leader->index;
    engine::GameObject* crown = Crown.get();
    engine::GameObject* anchor = CrownPosition >= 0 && CrownPosition < 4 ? Players[CrownPosition].get() : nullptr;
    if (!crown) return;
    if (anchor) {
        crown->transform().SetParent(&anchor->transform(), true);
        crown->transform().SetAsFirstSibling();
    }
    engine::GameObject* spot = CrownPosition >= 0 && CrownPosition < 4 ? Crowns[CrownPosition].get() : nullptr;
    if (rapid || before == CrownPosition) {
        if (spot) crown->transform().SetPosition(spot->transform().position());
        crown->SetActive(true);
        return;
    }
    crown->SetActive(true);
    StartCoroutine(CrownRoutine());
}

engine::Routine AbstractGame::CrownRoutine() {
    PlaySound("CrownStart");
    if (engine::GameObject* crown = Crown.get()) {
        engine::GameObject* spot = CrownPosition >= 0 && CrownPosition < 4 ? Crowns[CrownPosition].get() : nullptr;
        const engine::Vec3 to = spot ? spot->transform().position() : engine::Vec3{};
        ui::Tweener::Move(crown, to, 2).SetFrom(engine::Vec3{}).SetEase(ui::EaseType::StrongInOut);
        ui::Tweener::Scale(crown, {1, 1, 1}, 2).SetFrom(engine::Vec3{10, 10, 1}).SetEase(ui::EaseType::StrongOut);
    }
    co_await engine::WaitForSeconds(1.5);
    if (!AmITheLeader()) SetShown(WaitingForTheLeader, true);
}

void AbstractGame::ResetTheCrown() {
    SetShown(Crown, false);
    SetShown(WaitingForTheLeader, false);
    CrownPosition = -1;
    engine::GameObject* crown = Crown.get();
    if (!crown) return;
    if (engine::GameObject* first = Players[0].get()) {
        crown->transform().SetParent(first->transform().parent(), true);
        crown->transform().SetAsFirstSibling();
    }
    ui::Tweener::Move(crown, engine::Vec3{}, 0.01f);
}

// ---------------------------------------------------------------- last trick, messages, leaving

void AbstractGame::ShowLastTrick() {
    if (!DataManager || !Animator) return;
    const int winner = DataManager->GetLastTrickWinner(false);
    if (winner < 0 || winner > 3) {
        engine::Debug::LogWarning("No last trick to show");
        return;
    }
    Animator->RevealLastTrick(DataManager->GetLastTrick(LocalPlayer()->PlayerId, false), GetPlayerIndexFromID(winner));
}

void AbstractGame::ShowMessage(const std::string& Message, bool Success) {
    ui::NotificationDialog* dialog = Success ? MessageDialog.get() : ErrorDialog.get();
    if (dialog) dialog->Show("", Message);
}

void AbstractGame::InvitedToGame(const std::string& sender_name, const std::string& sender_id,
                                 const std::string& room_name, int game_mode, int game_end_score, int speed,
                                 int score_type) {
    std::string mode;
    switch (game_mode) {
        case 0: mode = Translate("GameNormal"); break;
        case 1: mode = Translate("JokerLobby"); break;
        case 2: mode = Translate("NaresLobby"); break;
        default: break;
    }
    // The option positions come from another player's message: out of range reads as empty.
    const std::string speedText = OptionAt(Translate(TranslateKey::PropertyGameSpeedOptions), speed);
    const std::string scoreType =
        Translate("GameScoreType") + " " + OptionAt(Translate("PropertyGameScoreTypeOptions"), score_type);
    std::string details;
    if (Utils::IsItShelem())
        details = std::to_string(game_end_score) + " - " + mode + " - " + speedText + " - " + scoreType;
    else
        details = std::to_string(game_end_score) + "x - " + mode + " - " + speedText;

    if (RizaDuzi* hub = RizaDuzi::instance())
        hub->BufferInvite(sender_name, sender_id, room_name, game_mode, game_end_score, speed, score_type);
    // The dialog shows plain text, so the line break is a real one.
    if (MessageDialog) MessageDialog->Show(sender_name, Translate(TranslateKey::InviteToRoom) + "\n" + details);
    PlaySound("Invite");
}

void AbstractGame::OnQuit() {
    if (InRoom() && DataManager) {
        try {
            Utils::SaveGameState(DataManager->GetSerializedData());
        } catch (const std::exception& e) {
            engine::Debug::LogException(e);
        }
    }
    LevelLoader::ReturnToLobby();
}

void AbstractGame::OnOkClicked() {
    if (GameFinished(0, 0)) {
        LevelLoader::ReturnToLobby();
        return;
    }
    if ((MyRoundScore > 0 || TheirRoundScore > 0) && ScoreEffectManager)
        ScoreEffectManager->AnimateScores(LocalPlayer()->PlayerId, MyRoundScore, TheirRoundScore);
    MyRoundScore = 0;
    TheirRoundScore = 0;
}

void AbstractGame::ShowAdvertisment() { SetShown(AdButton, false); }

void AbstractGame::OnSimulateDisconnect() { net::Client::Get().Disconnect(); }

void AbstractGame::PlayLocalTurn() {
    DisplayCards(false);
    CanDoAction = true;
    Card* chosen = selectedCard.get();
    selectedCard.reset();
    if (AutoPlay) {
        AFK = false;
        if (MyRuleBasedPlayer) MyRuleBasedPlayer->RequestDecision();
    } else if (CanPlayOutOfTurn && chosen) {
        if (IsItEligableToPlay(chosen, true)) {
            PlaySelectedCard(chosen->card_value, true);
        } else {
            chosen->OnSelected(false);
            HighlightEligibleCards(false);
        }
    } else {
        HighlightEligibleCards(false);
    }
}
