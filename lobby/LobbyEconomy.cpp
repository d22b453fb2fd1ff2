#include "lobby/LobbyEconomy.h"

#include "economy/ProfileCardScreen.h"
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
