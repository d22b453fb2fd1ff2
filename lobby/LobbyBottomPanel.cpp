/*
 * Builds the lobby's footer with its pop-ups and runs the language choice, the leaderboard button
 * and the tier change. Build makes the widgets and gives the component references to them; Start
 * then applies the stored language or asks for one. Each joining of the networking lobby restarts
 * a delayed check that compares the stored tier with the gateway's, animates a difference and
 * stores the current tier. OnEnable and OnDisable pair the subscriptions.
 */
#include "lobby/LobbyBottomPanel.h"

#include <utility>

#include "backend/PlayFabGateway.h"
#include "core/constants/Keys.h"
#include "core/constants/PhotonVar.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Language.h"
#include "core/presentation/Localization.h"
#include "core/services/LevelLoader.h"
#include "core/util/Utils.h"
#include "economy/ScreenKit.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/LobbyWidgets.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/net/Client.h"
#include "platform/ui/UI.h"

namespace {

using namespace LobbyUi;

const engine::Color kBadgeRed(0.86f, 0.16f, 0.16f, 1);

// World units to the canvas's units, as the camera shows them.
float UnitsToCanvas() {
    ui::Camera* cam = ui::Camera::main();
    // Without an orthographic main camera of positive size, 5 stands in, which also keeps the
    // division below from meeting zero.
    const float half = cam && cam->orthographic && cam->orthographicSize > 0 ? cam->orthographicSize : 5.0f;
    // orthographicSize is half the visible height, so size 5 gives 720 / 10 = 72 canvas units per
    // world unit.
    return 720.0f / (2 * half);
}

// Both tier captions are built at the same place, so only one may be active at a time;
// CheckTierChange sees to that.
engine::GameObject* Caption(engine::GameObject* parent, const std::string& name, const std::string& phrase) {
    ui::Text* t = Translated(Label(parent, name, {0.5f, 0}, {0, 120}, {560, 56}, phrase, 20, Style().title, true), phrase);
    return t->gameObject();
}

}  // namespace

Localization& LobbyBottomPanel::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& LobbyBottomPanel::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

// The game's name is part of the key, so each game remembers its own last shown tier.
std::string LobbyBottomPanel::TierKey() { return Utils::GetCurrentGame() + Keys::MyTier; }

LobbyBottomPanel* LobbyBottomPanel::Build(LobbyBuildContext& c) {
    LobbyMainPanel& lobby = c.lobby;
    auto* bottom = engine::GameObject::Create("LobbyBottomPanel")->AddComponent<LobbyBottomPanel>();
    // The buttons sit on other objects than this component, so their callbacks hold a Ref and
    // check it before each call.
    engine::Ref<LobbyBottomPanel> self(bottom);
    bottom->LoadingImageAnimator = lobby.LoadingImageAnimator;
    bottom->LoadingRotate = lobby.LoadingBarLoop;

    // The footer: the leaderboard (from level 5, as the lobby decides) with its prize notice, and
    // the language at the right end.
    ui::Button* board = FittedButton(c.footer, "LeaderBoardButton", {0, 0.5f}, {310, 0}, {160, 48}, "League", 18, [self] {
        if (self) self->OnLeaderBoardClick();
    });
    lobby.LeaderBoardObjects.emplace_back(board->gameObject());
    auto* reward = Rect("LeaderBoardReward", board->gameObject(), {1, 1}, {-4, -4}, {24, 24});
    Label(reward, "Dot", {0.5f, 0.5f}, {0, 0}, {30, 30}, "\u25CF", 30, kBadgeRed);
    Label(reward, "Mark", {0.5f, 0.5f}, {0, 0}, {24, 22}, "!", 15, engine::Color::white(), true);
    // Hidden until Start learns of a prize. As a child of the button, the notice also disappears
    // with it.
    reward->SetActive(false);
    bottom->LeaderBoardReward = engine::Ref<engine::GameObject>(reward);
    FittedButton(c.footer, "LanguageButton", {1, 0.5f}, {-88, 0}, {150, 48}, "Language", 18, [self] {
        if (self) self->OpenLanguagePanel();
    });

    // The language choice.
    engine::GameObject* languages = Panel(c.overlay, "LanguageChoice", {0.5f, 0.5f}, {0, 0}, {620, 240}, Style());
    Translated(Label(languages, "Title", {0.5f, 1}, {0, -40}, {560, 44}, "Language", 26, Style().title, true), "Language");
    // Each language's button reads in that language, whatever the lobby shows.
    Button(languages, "EnglishButton", {0.5f, 0.5f}, {-140, -5}, {240, 60}, "English", [self] {
        if (self) self->ChangeLanguage(static_cast<int>(Language::English));
    });
    Button(languages, "FarsiButton", {0.5f, 0.5f}, {140, -5}, {240, 60}, "فارسی", [self] {
        if (self) self->ChangeLanguage(static_cast<int>(Language::Farsi));
    });
    engine::Ref<engine::GameObject> languagesRef(languages);
    FittedButton(languages, "LanguageCloseButton", {0.5f, 0}, {0, 36}, {160, 44}, "Close", 18, [languagesRef] {
        if (languagesRef) languagesRef->SetActive(false);
    });
    languages->SetActive(false);
    bottom->LanguagePanel = languagesRef;

    // The league-tier change: the new badge takes the old one's place.
    auto* tierRoot = Rect("TierPanel", c.overlay, {0.5f, 0.5f}, {0, 0}, {0, 0});
    tierRoot->GetComponent<ui::RectTransform>()->stretch = true;
    ScreenKit::Dim(tierRoot, "TierDim");
    // Tall enough for the old badge's two units up or down from the middle.
    engine::GameObject* box = Panel(tierRoot, "TierBox", {0.5f, 0.5f}, {0, 0}, {600, 560}, Style());
    // Both badges start at the same spot with the same placeholder picture; CheckTierChange draws
    // the real tiers before it shows the panel.
    for (auto [name, target] : {std::pair{"OldTier", &bottom->OldTier}, std::pair{"NewTier", &bottom->NewTier}}) {
        auto* img = Rect(name, box, {0.5f, 0.5f}, {0, 70}, {110, 110})->AddComponent<ui::Image>("Tier/8");
        img->preserveAspect = true;
        img->raycastTarget = false;
        *target = engine::Ref<ui::Image>(img);
    }
    bottom->UpgradeText = engine::Ref<engine::GameObject>(Caption(box, "UpgradeText", "TierUpgrade"));
    bottom->DowngradeText = engine::Ref<engine::GameObject>(Caption(box, "DowngradeText", "TierDowngrade"));
    engine::Ref<engine::GameObject> tierRef(tierRoot);
    FittedButton(box, "TierOkButton", {0.5f, 0}, {0, 50}, {160, 48}, "OK", 20, [tierRef] {
        if (tierRef) tierRef->SetActive(false);
    });
    tierRoot->SetActive(false);
    bottom->TierPanel = tierRef;

    // The debug log box, shown only with the setting.
    engine::GameObject* log = Panel(c.overlay, "ErrorBox", {0, 0.5f}, {330, 0}, {620, 400}, Style());
    bottom->ErrorText = engine::Ref<ui::Text>(Label(log, "ErrorText", {0.5f, 0.5f}, {-10, 0}, {580, 380}, "", 14));
    bottom->ErrorText->alignment = ui::TextAlignment::TopLeft;
    auto* scroll = Rect("Scrollbar", log, {1, 0.5f}, {-12, 0}, {16, 380})->AddComponent<ui::Slider>(0.0f, 1.0f, 1.0f);
    bottom->listScrollbar = engine::Ref<ui::Slider>(scroll);
    log->SetActive(false);
    bottom->ErrorBox = engine::Ref<engine::GameObject>(log);

    // Read once, before any tween has moved the badges: MoveBadge places their rectangles relative
    // to these points.
    bottom->newRest_ = bottom->NewTier->gameObject()->GetComponent<ui::RectTransform>()->anchoredPosition;
    bottom->oldRest_ = bottom->OldTier->gameObject()->GetComponent<ui::RectTransform>()->anchoredPosition;
    return bottom;
}

void LobbyBottomPanel::OnEnable() {
    if (PlayFabGateway* gw = PlayFabGateway::Get()) {
        // The gateway subscribed to is remembered, so OnDisable unsubscribes from that same one
        // even if Get() returns another or none by then.
        subscribed_ = engine::Ref<PlayFabGateway>(gw);
        gw->PurchaseItemCallback.Add([this](const std::string& item, int price) { OnVipPurchaseItem(item, price); }, this);
    }
    net::Client::Get().OnJoinedLobby.Add([this] { OnJoinedLobby(); }, this);
}

void LobbyBottomPanel::OnDisable() {
    // The callbacks capture a bare this, so they have to be removed here; left in place, they
    // could run on a destroyed component.
    if (PlayFabGateway* gw = subscribed_.get()) gw->PurchaseItemCallback.RemoveOwner(this);
    subscribed_.reset();
    net::Client::Get().OnJoinedLobby.RemoveOwner(this);
}

void LobbyBottomPanel::Start() {
    if (ShowDebugLog && ErrorBox) ErrorBox->SetActive(true);
    engine::App& app = gameObject()->app();
    if (Utils::HaveValidLanguage()) {
        Words().UpdateLanguage(app.prefs().GetInt(Keys::Language));
    } else {
        // With no valid language stored, the loading display makes way for the language choice; a
        // pending "Reset" trigger is cleared before "fade" is set.
        if (LoadingRotate) LoadingRotate->SetActive(false);
        OpenLanguagePanel();
        if (LoadingImageAnimator) {
            LoadingImageAnimator->ResetTrigger("Reset");
            LoadingImageAnimator->SetTrigger("fade");
        }
    }
    PlayFabGateway* gw = PlayFabGateway::Get();
    if (gw && gw->DidIWinAnyPrize() && LeaderBoardReward) LeaderBoardReward->SetActive(true);
    if (gw) gw->ResetQuickMessages();
}

void LobbyBottomPanel::OpenLanguagePanel() {
    if (!LanguagePanel) return;
    // Until a valid language is stored the close button is hidden, so the panel offers the player
    // nothing but the two languages.
    if (auto* close = LanguagePanel->transform().Find("LanguageCloseButton"))
        close->gameObject()->SetActive(Utils::HaveValidLanguage());
    LanguagePanel->SetActive(true);
}

void LobbyBottomPanel::ChangeLanguage(int language) {
    Words().UpdateLanguage(language);
    if (LanguagePanel) LanguagePanel->SetActive(false);
    net::Client& client = net::Client::Get();
    // The networking lobby is left only when the client is in it; the return to the lobby scene
    // happens either way.
    if (client.InLobby()) client.LeaveLobby();
    LevelLoader::ReturnToLobby();
}

void LobbyBottomPanel::OnLeaderBoardClick() {
    PlayFabGateway* gw = PlayFabGateway::Get();
    // During maintenance the board stays closed even when there is no dialog to say so.
    if (gw && gw->IsMaintainanceWindowLeaderBoard()) {
        if (MessageDialog) MessageDialog->Show("", Words().Translate("MaintainanceLeaderBoard"));
        return;
    }
    if (LeaderBoardPanel) LeaderBoardPanel->SetActive(true);
}

void LobbyBottomPanel::ShowLog(const std::string& log) {
    if (ErrorText) ErrorText->text = log;
    if (listScrollbar) listScrollbar->SetValue(1);
}

void LobbyBottomPanel::OnVipPurchaseItem(const std::string& item_id, int /*price*/) {
    // Only the start of the id counts: "VIP30" passes, "SuperVIP" does not.
    if (item_id.rfind("VIP", 0) != 0) return;
    net::Client::Get().SetLocalPlayerProperties({{PhotonVar::VIP, true}});
}

void LobbyBottomPanel::OnJoinedLobby() {
    // Joining again stops a check still waiting or animating, so two never run side by side, and
    // the delay starts over. The tier is stored at the check's end, so a change cut short here is
    // still a change for the next check.
    tierCheck_.Stop();
    tierCheck_ = StartCoroutine(CheckTierChange());
}

void LobbyBottomPanel::MoveBadge(ui::Image* badge, engine::Vec3 from, engine::Vec3 to, float seconds, bool easeOutBack) {
    if (!badge) return;
    engine::GameObject* go = badge->gameObject();
    // Must be read before place(from) below moves the transform; the rectangle's offset is
    // measured from it.
    const engine::Vec3 rest = go->transform().position();
    auto* rt = go->GetComponent<ui::RectTransform>();
    const engine::Vec2 restRect = badge == NewTier.get() ? newRest_ : oldRest_;
    const float k = UnitsToCanvas();
    engine::Ref<engine::GameObject> ref(go);
    // Moves the transform in world units and the rectangle by the same distance in canvas units:
    // with the badge resting at y 0 and a factor of 72, a point at y 2 puts the rectangle 144
    // above its rest. The rectangle pointer is used only after ref shows that its object still
    // exists.
    auto place = [ref, rt, rest, restRect, k](engine::Vec3 p) {
        if (!ref) return;
        ref->transform().SetPosition(p);
        if (rt) rt->anchoredPosition = {restRect.x + (p.x - rest.x) * k, restRect.y + (p.y - rest.y) * k};
    };
    // Puts the badge at its starting point at once instead of leaving that to the tween's first
    // step.
    place(from);
    ui::Tweener::Value(from, to, seconds, place, go).SetEase(easeOutBack ? ui::EaseType::OutBack : ui::EaseType::Linear);
}

engine::Routine LobbyBottomPanel::CheckTierChange() {
    co_await engine::WaitForSeconds(TierCheckDelay);
    PlayFabGateway* gw = PlayFabGateway::Get();
    // Without a gateway the stored tier stays as it is, so a later check can still show the
    // change.
    if (!gw) co_return;
    auto& prefs = gameObject()->app().prefs();
    const std::string key = TierKey();
    const Tier current = gw->GetTier();
    // Taken before the animation, because MoveBadge shifts the new badge to its starting point
    // straight away; this is where it must land.
    const engine::Vec3 end = NewTier ? NewTier->gameObject()->transform().position() : engine::Vec3{};
    // A first visit has no stored tier and reads -1: no warning and no animation, only the store
    // at the end. A stored value out of range is logged and then replaced there.
    const int old = prefs.GetInt(key, -1);
    if (prefs.HasKey(key) && (old < 0 || old >= TierCount)) engine::Debug::LogWarning("Stored tier " + std::to_string(old) + " is no tier");
    if (old >= 0 && old < TierCount && old != static_cast<int>(current)) {
        const bool relegated = old < static_cast<int>(current);  // 0, Diamond, is the best tier
        Images().DrawTier(NewTier.get(), current);
        Images().DrawTier(OldTier.get(), static_cast<Tier>(old));
        if (TierPanel) TierPanel->SetActive(true);
        if (DowngradeText) DowngradeText->SetActive(relegated);
        if (UpgradeText) UpgradeText->SetActive(!relegated);
        // A rise from tier 3 to 2 gives side 2: the new badge comes down from y 2 and the old one
        // leaves to y -2. A drop turns both directions round.
        const float side = relegated ? -2.0f : 2.0f;
        MoveBadge(NewTier.get(), {0, side, 0}, end, 1.5f, true);
        // The old badge starts to leave while the new one is still moving: it goes from 0.7 to 1.7
        // seconds, and the new one arrives at 1.5.
        co_await engine::WaitForSeconds(0.7);
        if (AudioManger* audio = AudioManger::instance()) audio->PlaySound(relegated ? "Fail" : "RankUp");
        MoveBadge(OldTier.get(), OldTier ? OldTier->gameObject()->transform().position() : engine::Vec3{}, {0, -side, 0}, 1,
                  false);
    }
    prefs.SetInt(key, static_cast<int>(current));
}
