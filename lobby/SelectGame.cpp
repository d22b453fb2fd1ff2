/*
 * Runs the start screen from sign-in to the scene of the chosen game. OnEnable subscribes to the
 * gateway, whose callbacks raise the update, terms, error and delete panels, while Start launches
 * a coroutine that polls until the gateway is ready and then shows the game buttons. Online and
 * single-player choices both set the app version before they load a scene, and they share chosen_,
 * so only the first choice is acted on.
 */
#include "lobby/SelectGame.h"

#include <sstream>

#include "backend/PlayFabGateway.h"
#include "core/constants/Keys.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"

namespace {
void SetShown(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}
}  // namespace

void SelectGame::Awake() { gameObject()->app().time().targetFrameRate = 120; }

void SelectGame::OnEnable() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    // Without a gateway nothing is subscribed until the next OnEnable, so the gateway has to be
    // created before this component.
    if (!gw) return;
    // The handlers capture a checked reference instead of this, so a callback that comes after the
    // screen is gone does nothing.
    engine::Ref<SelectGame> self(this);
    handlers_.push_back(gw->TitleDataCallBack.Add([self](const std::string& v) {
        if (self) self->HandleTitleVersion(v);
    }));
    handlers_.push_back(gw->LoginSuccessCallBack.Add([self] {
        if (self) self->CheckNameEmpty();
    }));
    handlers_.push_back(gw->ShowPanel.Add([self](const std::string& m) {
        if (self) self->ShowPanel(m);
    }));
    handlers_.push_back(gw->DeleteRequest.Add([self] {
        if (self) self->DeleteRequest();
    }));
}

void SelectGame::OnDisable() {
    // handlers_ keeps bare ids without their event, so each id is offered to all four events.
    if (PlayFabGateway* gw = PlayFabGateway::Get())
        for (auto id : handlers_) {
            gw->TitleDataCallBack.Remove(id);
            gw->LoginSuccessCallBack.Remove(id);
            gw->ShowPanel.Remove(id);
            gw->DeleteRequest.Remove(id);
        }
    handlers_.clear();
}

void SelectGame::Start() {
    StartCoroutine(WaitForPlayFab());
    Localization& words = Translator ? *Translator : Localization::Default();
    if (Utils::HaveValidLanguage()) words.UpdateLanguage(gameObject()->app().prefs().GetInt(Keys::Language));
    else SetShown(LanguagePanel, true);
    ImageManager::Default().InitializeVipEffects();
}

engine::Routine SelectGame::WaitForPlayFab() {
    co_await engine::WaitForSeconds(FirstWait);
    // In tenths of a second, so the spinner's moment does not drift with float sums.
    int budget = static_cast<int>(SpinnerBudget * 10 + 0.5f);
    const int step = static_cast<int>(CheckEvery * 10 + 0.5f);
    for (;;) {
        co_await engine::WaitForSeconds(CheckEvery);
        PlayFabGateway* gw = PlayFabGateway::Get();
        // This is the only way out of the loop, which has no time limit. Until then each check
        // refreshes the offline panel, so it goes away again when the connection returns.
        if (gw && gw->Ready) {
            if (PlayerID) PlayerID->text = PlayFabOperation::ID();
            SetShown(LoadingRotate, false);
            SetShown(OfflinePanel, false);
            if (LogoAnimator) LogoAnimator->SetTrigger("Show");
            SetShown(GameChoice, true);
            co_return;
        }
        // Offline the sign-in cannot finish: the tables against the bots need no account.
        SetShown(OfflinePanel, !Utils::CanConnectToInternet());
        // The budget starts at 40 and loses 2 per check. It reaches 0 at check 20 and -2 at check
        // 21, which shows the spinner 2 + 21 * 0.2 = 6.2 seconds after the start.
        budget -= step;
        if (budget < 0) SetShown(LoadingRotate, true);
    }
}

void SelectGame::ChangeGame(const std::string& game) {
    // A refused version keeps the update panel up and goes nowhere.
    if (chosen_ || (UpdatePanel && UpdatePanel->activeSelf())) return;
    // Set before the delayed load, so a second click during the one-second wait is ignored.
    chosen_ = true;
    const std::string suffix = PhotonGameVersion.empty() ? gameObject()->app().device().appVersion : PhotonGameVersion;
    // The game's name leads the version, so the two games never share one: with the suffix "7"
    // they become "Shelem7" and "Hokm7".
    Utils::AppVersion() = game + suffix;
    if (LogoAnimator) LogoAnimator->SetTrigger(game);
    StartCoroutine(LoadLobbyLater());
}

engine::Routine SelectGame::LoadLobbyLater() {
    co_await engine::WaitForSeconds(1);
    net::Client::Get().LoadLevel("Lobby");
}

void SelectGame::PlaySinglePlayer(const std::string& game) {
    if (chosen_) return;
    chosen_ = true;
    const std::string suffix = PhotonGameVersion.empty() ? gameObject()->app().device().appVersion : PhotonGameVersion;
    Utils::AppVersion() = game + suffix;
    // The scene name is put together from the argument, "Hokm" giving "SinglePlayerHokm", so the
    // argument has to match the scene's spelling exactly.
    const std::string scene = "SinglePlayer" + game;
    if (LevelLoader* loader = LevelLoader::main()) loader->LoadSinglePlayer(scene);
    else gameObject()->app().LoadScene(scene);
}

void SelectGame::ChangeLanguage(int language) {
    Localization& words = Translator ? *Translator : Localization::Default();
    words.UpdateLanguage(language);
    SetShown(LanguagePanel, false);
}

void SelectGame::TermsAndConditionAccepted() {
    gameObject()->app().prefs().SetString(Keys::TermsAndCondition, "Accepted");
    SetShown(TermsAndConditionsObject, false);
}

// An empty address is ignored, so a page that is not configured opens nothing. The store and
// download buttons quit the app in that case too.
void SelectGame::Open(const std::string& url) {
    if (url.empty()) return;
    if (OpenURL) OpenURL(url);
    else engine::Debug::Log("Open " + url);
}

void SelectGame::TermsAndConditionURL() { Open(TermsAndConditionsURL); }

void SelectGame::OnDownloadClick() {
    if (PlayFabGateway* gw = PlayFabGateway::Get()) Open(gw->TitleValue("DownloadURL").value_or(""));
    gameObject()->app().Quit();
}

void SelectGame::OnGooglePlayClick() {
    Open(StorePage);
    gameObject()->app().Quit();
}

void SelectGame::OnAppStoreClick() {
    Open(OtherStorePage);
    gameObject()->app().Quit();
}

void SelectGame::OnExitClick() { gameObject()->app().Quit(); }

// Takes a comma-separated list of accepted versions and looks for an exact match after trimming.
// "1.2, 1.3" accepts an app at 1.3 despite the space, but not one at 1.30. An empty list matches
// nothing and raises the update panel, which then blocks ChangeGame.
void SelectGame::HandleTitleVersion(const std::string& versions) {
    const std::string own = gameObject()->app().device().appVersion;
    std::stringstream in(versions);
    std::string piece;
    while (std::getline(in, piece, ','))
        if (Trim(piece) == own) return;
    PlayFabGateway* gw = PlayFabGateway::Get();
    SetShown(DirectDownloadButton, gw && gw->TitleValue("DownloadURL").has_value());
    SetShown(UpdatePanel, true);
}

void SelectGame::CheckNameEmpty() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (!gw) return;
    if (PlayFabOperation::UserName().empty()) engine::Debug::Log("No display name yet; the lobby names the player");
    // The terms are offered from level 10 on, until the key exists. Its presence counts, not its
    // value, and TermsAndConditionAccepted creates it.
    if (gw->GetMaxLevel() > 9 && !gameObject()->app().prefs().HasKey(Keys::TermsAndCondition))
        SetShown(TermsAndConditionsObject, true);
}

void SelectGame::ShowPanel(const std::string& message) {
    if (ErrorText) ErrorText->text = message;
    SetShown(ErrorPanel, true);
}

void SelectGame::DeleteRequest() { SetShown(DeletePanel, true); }
