/*
 * Builds the lobby's store, VIP, sale, profile, settings, wallet, rewards and leaderboard screens
 * and connects them to the lobby. Register hands Build to the lobby scene as a builder; Build
 * makes the screens from the context it is given and registers openers under names such as
 * "Store", the name the wallet later passes to OpenPanel. Callbacks that reach a screen hold a Ref
 * and do nothing, or give a default answer, once it is gone.
 */
#include "lobby/LobbyEconomy.h"

#include "backend/PlayFabGateway.h"
#include "core/util/Utils.h"
#include "economy/CoinManager.h"
#include "economy/ItemManager.h"
#include "economy/LeaderBoardManager.h"
#include "core/presentation/Localization.h"
#include "economy/ProfileCardScreen.h"
#include "economy/ReferralScript.h"
#include "economy/RewardsPanels.h"
#include "economy/TierBoardPanels.h"
#include "economy/TrophyManager.h"
#include "economy/WalletPanels.h"
#include "economy/ProfilePanelOperations.h"
#include "economy/SaleOperations.h"
#include "economy/SaleScreen.h"
#include "economy/SettingsScreen.h"
#include "economy/ScreenKit.h"
#include "economy/StoreScreen.h"
#include "economy/VipOperations.h"
#include "economy/VipScreen.h"
#include "lobby/LobbyBottomPanel.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "lobby/LobbyTopPanel.h"
#include "lobby/LobbyWidgets.h"
#include "lobby/NameValidator.h"
#include "platform/engine/App.h"

namespace {

// The wallet in the header, the rewards screen after a game, and the tier board from the footer.
void BuildWalletAndBoards(LobbyBuildContext& c, const std::function<void(const std::string&, const std::string&, int)>& openCard) {
    LobbyMainPanel& lobby = c.lobby;
    engine::Ref<LobbyMainPanel> self(&lobby);
    WalletPanels::Options wallet;
    wallet.counterParent = c.header;
    wallet.counterAnchor = {1, 0.5f};
    wallet.counterPos = {-764, 0};
    // The wallet goes through the lobby by name and needs no reference to the store screen; Build
    // registers the "Store" opener before it calls this function.
    wallet.OpenStore = [self] {
        if (self) self->OpenPanel("Store");
    };
    // Below the overlay: the lobby's own dialogs (quit, errors) stay on top of the wallet's.
    WalletPanels::WalletView w = WalletPanels::Build(c.content, wallet);
    engine::Ref<CoinManager> coins(w.coins);
    // Without a coin manager the answer is yes, so a missing wallet does not keep the player from
    // a game; UseCoin then takes nothing.
    lobby.HasEnoughCoinForGame = [coins] { return !coins || coins->HasEnoughCoinForGame(); };
    lobby.UseCoin = [coins](int value) {
        if (coins) coins->UseCoin(value, false);
    };
    engine::Ref<engine::GameObject> daily(w.dailyPanel);
    // One callable serves both the lobby's opener and the footer button, so the two cannot drift
    // apart.
    auto openDaily = [daily] {
        if (daily) daily->SetActive(true);
    };
    lobby.RegisterOpener("DailyRewards", openDaily);
    engine::Ref<engine::GameObject> referral(w.referral->gameObject());
    lobby.RegisterOpener("Referral", [referral] {
        if (referral) referral->SetActive(true);
    });
    engine::Ref<ItemManager> items(w.items);
    // Runs on every joining of the lobby, not just once at build time.
    lobby.LobbyJoined.Add([items] {
        if (items) items->HandleItems();
    });
    // A lobby without a footer gets no button and DailyRewardsObject stays unset, but the
    // "DailyRewards" opener registered above still works.
    if (c.footer) {
        auto* button = LobbyUi::FittedButton(c.footer, "DailyRewardsButton", {0, 0.5f}, {482, 0}, {160, 48}, "DailyReward", 18,
                                             openDaily);
        lobby.DailyRewardsObject = engine::Ref<engine::GameObject>(button->gameObject());
    }

    TrophyManager* rewards = RewardsPanels::Build(c.content);
    TierBoardPanels::Options boardOptions;
    boardOptions.roomListPanel = lobby.RoomListPanel.get();
    boardOptions.openProfile = openCard;
    LeaderBoardManager* board = TierBoardPanels::Build(c.overlay, boardOptions);
    engine::Ref<TrophyManager> rewardsRef(rewards);
    // Stars the board reports are passed on to the rewards screen, which is why that screen is
    // built first.
    board->ReceiveStars.Add([rewardsRef](int xp) {
        if (rewardsRef) rewardsRef->ReceiveStars(xp);
    });
    // The footer's leaderboard button opens it, outside the board's maintenance window.
    if (c.bottom) {
        // The footer component must already be in the context when this runs; otherwise the board
        // gets no button target and no "LeaderBoard" opener.
        c.bottom->LeaderBoardPanel = engine::Ref<engine::GameObject>(board->gameObject());
        engine::Ref<LobbyBottomPanel> bottom(c.bottom);
        // Goes through the button's own handler instead of showing the board directly, so the
        // maintenance check holds for this way in too.
        lobby.RegisterOpener("LeaderBoard", [bottom] {
            if (bottom) bottom->OnLeaderBoardClick();
        });
    }
}

// The store comes first because the VIP and sale screens are built on its store object, and the
// profile card comes before the boards, whose rows open it.
void Build(LobbyBuildContext& c) {
    StoreScreen store = StoreScreen::Build(c.overlay, 1);
    VipOperations* vip = VipScreen::Build(c.overlay, store.store);
    SaleOperations* sales = SaleScreen::Build(c.overlay, store.store);
    // Made active right here, since no opener is registered for the sale screen.
    sales->gameObject()->SetActive(true);
    economy::ProfilePanelOperations* card = ProfileCardScreen::Build(c.overlay);

    engine::Ref<engine::GameObject> storeRef(store.root), vipRef(vip->gameObject());
    engine::Ref<economy::ProfilePanelOperations> cardRef(card);
    auto openStore = [storeRef] {
        if (storeRef) storeRef->SetActive(true);
    };
    auto openVip = [vipRef] {
        if (vipRef) vipRef->SetActive(true);
    };
    // The card is opened by a call of its own, not by SetActive, because it serves both the
    // player's own profile and, through the callback given to the boards below, other players'.
    auto openProfile = [cardRef] {
        if (cardRef) cardRef->OpenPanelForMeInLobby();
    };
    c.lobby.RegisterOpener("Store", openStore);
    c.lobby.RegisterOpener("VIP", openVip);
    c.lobby.RegisterOpener("Profile", openProfile);
    // The settings button goes beside the first main menu button entry; with an empty list the
    // parent is null, and the test keeps front() from being called on an empty container. The
    // screen's own `open` becomes the opener.
    c.lobby.RegisterOpener("Settings", SettingsScreen::Build(c.overlay, {.OpenPanel = [lobby = engine::Ref<LobbyMainPanel>(&c.lobby)](const std::string& name) {
                                                                     if (lobby) lobby->OpenPanel(name);
                                                                 },
                                                                 // With the lobby's main buttons, above the account's.
                                                                 .buttonParent = c.lobby.MainMenuButtons.empty() ? nullptr : c.lobby.MainMenuButtons.front().get(),
                                                                 .buttonAnchor = {0.5f, 0},
                                                                 .buttonPos = {0, 100},
                                                                 .buttonSize = {380, 50},
                                                                 .nameValidator = [](const std::string& text, int at, char32_t c) {
                                                                     // Here c is the typed character; it hides the build
                                                                     // context of the same name.
                                                                     return NameValidator::Validate(text, at, c);
                                                                 }})
                                           .open);
    BuildWalletAndBoards(c, [cardRef](const std::string& name, const std::string& id, int level) {
        if (cardRef) cardRef->OpenPanelLeaderBoard(name, id, level);
    });
    // The header's store and VIP buttons open these.
    if (c.top) {
        // The header gets the same objects the "Store" and "VIP" openers show, so either way leads
        // to one screen.
        c.top->StoreObject = storeRef;
        c.top->VipPanel = vipRef;
    }
    if (c.header) {
        // The button has no caption; the picture added below is its face, and a click opens the
        // player's own card.
        auto* own = TableScene::Button(c.header, "ProfileHeaderButton", {0, 0.5f}, {50, 0}, {64, 64}, "", openProfile);
        own->gameObject()->AddComponent<ui::Image>("Picture/Default")->preserveAspect = true;
    }
}

}  // namespace

void LobbyEconomy::Register(engine::App& app) {
    // Build is handed over, not called: it needs a build context, which does not exist at
    // registration.
    LobbyScene::AddBuilder(app, "Economy", Build);
    economy::ProfilePanelOperations::Install(app);
}
