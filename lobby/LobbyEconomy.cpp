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
#include "economy/ScreenKit.h"
#include "economy/StoreScreen.h"
#include "economy/VipOperations.h"
#include "economy/VipScreen.h"
#include "lobby/LobbyMainPanel.h"
#include "lobby/LobbyScene.h"
#include "platform/engine/App.h"

namespace {

// The wallet in the header, the rewards screen after a game, and the tier board from the footer.
void BuildWalletAndBoards(LobbyBuildContext& c, const std::function<void(const std::string&, const std::string&, int)>& openCard) {
    LobbyMainPanel& lobby = c.lobby;
    engine::Ref<LobbyMainPanel> self(&lobby);
    WalletPanels::Options wallet;
    wallet.counterParent = c.header;
    wallet.counterAnchor = {1, 0.5f};
    wallet.counterPos = {-520, 0};
    wallet.OpenStore = [self] {
        if (self) self->OpenPanel("Store");
    };
    // Below the overlay: the lobby's own dialogs (quit, errors) stay on top of the wallet's.
    WalletPanels::WalletView w = WalletPanels::Build(c.content, wallet);
    engine::Ref<CoinManager> coins(w.coins);
    lobby.HasEnoughCoinForGame = [coins] { return !coins || coins->HasEnoughCoinForGame(); };
    lobby.UseCoin = [coins](int value) {
        if (coins) coins->UseCoin(value, false);
    };
    engine::Ref<engine::GameObject> daily(w.dailyPanel);
    auto openDaily = [daily] {
        if (daily) daily->SetActive(true);
    };
    lobby.RegisterOpener("DailyRewards", openDaily);
    engine::Ref<engine::GameObject> referral(w.referral->gameObject());
    lobby.RegisterOpener("Referral", [referral] {
        if (referral) referral->SetActive(true);
    });
    engine::Ref<ItemManager> items(w.items);
    lobby.LobbyJoined.Add([items] {
        if (items) items->HandleItems();
    });
    if (c.header) {
        auto* button = ScreenKit::WordButton(c.header, "DailyRewardsButton", {1, 0.5f}, {-720, 0}, {160, 56}, "DailyReward", openDaily);
        lobby.DailyRewardsObject = engine::Ref<engine::GameObject>(button->gameObject());
    }

    TrophyManager* rewards = RewardsPanels::Build(c.content);
    TierBoardPanels::Options boardOptions;
    boardOptions.roomListPanel = lobby.RoomListPanel.get();
    boardOptions.openProfile = openCard;
    LeaderBoardManager* board = TierBoardPanels::Build(c.overlay, boardOptions);
    engine::Ref<TrophyManager> rewardsRef(rewards);
    board->ReceiveStars.Add([rewardsRef](int xp) {
        if (rewardsRef) rewardsRef->ReceiveStars(xp);
    });
    engine::Ref<engine::GameObject> boardRef(board->gameObject());
    auto openBoard = [self, boardRef] {
        PlayFabGateway* g = PlayFabGateway::Get();
        if (g && g->IsMaintainanceWindowLeaderBoard()) {
            if (self && self->ErrorDialog) self->ErrorDialog->Show("", Localization::Default().Translate("MaintainanceLeaderBoard"));
            return;
        }
        if (boardRef) boardRef->SetActive(true);
    };
    lobby.RegisterOpener("LeaderBoard", openBoard);
    if (c.footer) {
        auto* button = ScreenKit::WordButton(c.footer, "LeaderBoardButton", {0, 0.5f}, {130, 0}, {220, 56}, "League", openBoard);
        lobby.LeaderBoardObjects.emplace_back(button->gameObject());
    }
}

void Build(LobbyBuildContext& c) {
    StoreScreen store = StoreScreen::Build(c.overlay, 1);
    VipOperations* vip = VipScreen::Build(c.overlay, store.store);
    SaleOperations* sales = SaleScreen::Build(c.overlay, store.store);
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
    auto openProfile = [cardRef] {
        if (cardRef) cardRef->OpenPanelForMeInLobby();
    };
    c.lobby.RegisterOpener("Store", openStore);
    c.lobby.RegisterOpener("VIP", openVip);
    c.lobby.RegisterOpener("Profile", openProfile);
    BuildWalletAndBoards(c, [cardRef](const std::string& name, const std::string& id, int level) {
        if (cardRef) cardRef->OpenPanelLeaderBoard(name, id, level);
    });
    if (c.header) {
        ScreenKit::WordButton(c.header, "StoreHeaderButton", {1, 0.5f}, {-110, 0}, {180, 56}, "LobbyStore", openStore);
        ScreenKit::WordButton(c.header, "VipHeaderButton", {1, 0.5f}, {-300, 0}, {160, 56}, "VipTitle", openVip);
        auto* own = TableScene::Button(c.header, "ProfileHeaderButton", {0, 0.5f}, {50, 0}, {64, 64}, "", openProfile);
        own->gameObject()->AddComponent<ui::Image>("Picture/Default")->preserveAspect = true;
    }
}

}  // namespace

void LobbyEconomy::Register(engine::App& app) {
    LobbyScene::AddBuilder(app, "Economy", Build);
    economy::ProfilePanelOperations::Install(app);
}
