#pragma once
// The start screen: waits for the gateway's sign-in (first look 2.2 s after start, the spinner
// after about 6.2 s), shows the player's code, gates the app's version against the title data,
// offers the terms of use and the interface language, and lets the player choose the game. The
// choice fixes the networking app version for the run and moves to the lobby a second later.
// Offline, it offers the single-player tables instead.
#include <functional>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class Localization;
namespace engine {
class GameObject;
}
namespace ui {
class Animator;
class Text;
}  // namespace ui

class SelectGame : public engine::Component {
public:
    static constexpr const char* SceneName = "StartScene";
    static constexpr float FirstWait = 2;
    static constexpr float CheckEvery = 0.2f;
    static constexpr float SpinnerBudget = 4;

    // ---- scene references and settings ----
    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::Animator> LogoAnimator;  // "Show", "Shelem", "Hokm"
    // Appended to the game's name to form the networking app version; empty: the app's version.
    std::string PhotonGameVersion;
    engine::Ref<engine::GameObject> UpdatePanel, LanguagePanel, DirectDownloadButton, ErrorPanel, DeletePanel,
        LoadingRotate, TermsAndConditionsObject;
    engine::Ref<ui::Text> ErrorText, PlayerID;
    std::string TermsAndConditionsURL;
    // The two games' buttons, shown once the sign-in is done; the single-player offer offline.
    engine::Ref<engine::GameObject> GameChoice, OfflinePanel;
    // The store pages (settings).
    std::string StorePage, OtherStorePage;
    // Opens a web page; none: logged only.
    std::function<void(const std::string&)> OpenURL;

    // ---- operations bound to the buttons ----
    void ChangeGame(const std::string& game);
    void ChangeLanguage(int language);
    void TermsAndConditionAccepted();
    void TermsAndConditionURL();
    void OnDownloadClick();
    void OnGooglePlayClick();
    void OnAppStoreClick();
    void OnExitClick();
    // Offline: the single-player table of a game.
    void PlaySinglePlayer(const std::string& game);

    // ---- the gateway's callbacks ----
    void HandleTitleVersion(const std::string& versions);
    void CheckNameEmpty();
    void ShowPanel(const std::string& message);
    void DeleteRequest();

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    engine::Routine WaitForPlayFab();
    engine::Routine LoadLobbyLater();
    void Open(const std::string& url);
    std::vector<std::uint64_t> handlers_;
    bool chosen_ = false;
};
