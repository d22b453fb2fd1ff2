/*
 * Runs the store: it switches panels, shows previews, confirms purchases in coins and leads to the
 * web shop where coins are bought. A coin purchase takes two steps that share CurrentItemId and
 * Price: PreparePurchaseItem sets them and asks, PurchaseItem sends them to the gateway. When
 * coins are short, NeedToPurchaseCoin keeps the amount in AmountOfCoinNeeded, WebShopAddress
 * writes it into the address, and OnApplicationFocus clears it when the app regains focus. The web
 * shop opens only with a gateway and a max level above 1.
 */
#include "economy/Store.h"

#include <spawn.h>
#include <sys/wait.h>

#include "backend/PlayFabGateway.h"
#include "backend/TextFormat.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/ImageManager.h"
#include "core/presentation/Localization.h"
#include "core/util/Utils.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

// POSIX leaves this declaration to the program. Passing it on gives the opener the app's own
// environment, from which it learns about the desktop session.
extern char** environ;

namespace {
using engine::Debug;

void Show(const engine::Ref<engine::GameObject>& go, bool on) {
    if (go) go->SetActive(on);
}
void PlaySfx(const char* name) {
    if (auto* audio = AudioManger::instance()) audio->PlaySound(name);
}

// Hands an http(s) address to the desktop's opener as one argument, never through a shell.
void OpenInBrowser(const std::string& url) {
    // Searching back from position 0 can match only at the start, so this is a prefix test. It is
    // case-sensitive: an address in capitals is turned down.
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) {
        Debug::LogWarning("Not opening an address that is not http(s): " + url);
        return;
    }
    std::string opener = "xdg-open";
    char* argv[] = {opener.data(), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // Failure comes back as the return value, not through errno; the opener is looked up in PATH.
    if (posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ) != 0) {
        Debug::LogWarning("No browser could be opened for the web shop");
        return;
    }
    int status = 0;
    // WNOHANG returns at once, so the app does not stand still while the opener runs.
    waitpid(pid, &status, WNOHANG);
}
}  // namespace

Localization& Store::Words() const { return Translator ? *Translator : Localization::Default(); }
ImageManager& Store::Images() const { return MyImageManager ? *MyImageManager : ImageManager::Default(); }

void Store::OnEnable() {
    auto* g = PlayFabGateway::Get();
    const bool grown = g && g->GetMaxLevel() > 1;
    const bool fromIR = g && g->IsLoginFromIR();
    // Only the presence of the DualCurrency key counts; its value is not read.
    Show(PurchaseType, g && g->TitleValue("DualCurrency").has_value() && grown);
    Show(TomanPanel, grown && fromIR);
    // The exact opposite of the line above, so one of the two panels is shown. A max level of 1
    // gives the dollar panel wherever the login came from, and so does a missing gateway.
    Show(DollarPanel, !(grown && fromIR));
    if (PlayerID && g && !g->PlayFabID.empty()) {
        // A failure here leaves the label as it was and the rest of the store usable.
        try {
            PlayerID->text = Utils::DecodeEncodeID(g->PlayFabID, true);
        } catch (const std::exception& e) {
            Debug::LogError(std::string("The player code cannot be made: ") + e.what());
        }
    }
}

void Store::OnApplicationFocus(bool focus) {
    if (focus) AmountOfCoinNeeded = 0;
}

void Store::PreparePurchaseItem(const std::string& item_class, int index, int price) {
    // Class and index are joined without a separator: class "X" with index 3 gives "X3". The
    // result must match the item's id in the catalogue.
    CurrentItemId = item_class + std::to_string(index);
    Price = price;
    if (PurchaseConfirmationText)
        PurchaseConfirmationText->SetText(
            TextFormat::Format(Words().Translate("PurchaseConfirmation"), {std::to_string(price)}), true);
    Show(PurchaseConfirmation, true);
}

void Store::PurchaseItem() {
    // Uses what the last PreparePurchaseItem stored. The confirmation closes right after the call,
    // whatever comes of the purchase.
    if (auto* g = PlayFabGateway::Get()) g->PurchaseItemWithCoin(CurrentItemId, Price, "ShopItems");
    Show(PurchaseConfirmation, false);
}

void Store::CancelPurchase() { Show(PurchaseConfirmation, false); }

void Store::NeedToPurchaseCoin(int amount) {
    // The VIP panel and the sales ask from outside the store: the offer leads into it.
    gameObject()->SetActive(true);
    AmountOfCoinNeeded = amount;
    auto* g = PlayFabGateway::Get();
    // A player whose max level is still 1 gets a plain notice instead of the offer to buy coins.
    if (g && g->GetMaxLevel() > 1) {
        Show(GoToCoinConfirmation, true);
    } else if (ErrorDialog) {
        ErrorDialog->Show("", Words().Translate("NotEnoughCoin"));
    }
}

void Store::GoToCoins() {
    Show(GoToCoinConfirmation, false);
    ClickOnButton(0);
}

void Store::ClickOnButton(int index) {
    PlaySfx("Click");
    for (int i = 0; i < static_cast<int>(Panels.size()); ++i) Show(Panels[static_cast<std::size_t>(i)], i == index);
    // Panel 0, the coins, has no entry in Contents, so the lists are shifted by one: panel 3
    // scrolls Contents[2].
    if (index > 0 && index - 1 < static_cast<int>(Contents.size()))
        if (auto& content = Contents[static_cast<std::size_t>(index - 1)]) {
            // Back to the top of the page.
            if (auto* rt = content->GetComponent<ui::RectTransform>()) rt->anchoredPosition.y = 0;
        }
}

void Store::PreviewCards(int index) {
    const auto& decks = Images().CardFront;
    if (index < 0 || index >= static_cast<int>(decks.size())) return;
    const auto& cards = decks[static_cast<std::size_t>(index)].Cards;
    // The shorter list sets the end: with 8 preview sprites and 5 cards, the last three keep their
    // earlier picture.
    for (std::size_t k = 0; k < PreviewSprites.size() && k < cards.size(); ++k)
        if (PreviewSprites[k]) PreviewSprites[k]->SetSprite(cards[k]);
    Show(PreviewPanel, true);
    if (auto* rt = CardPanel ? CardPanel->GetComponent<ui::RectTransform>() : nullptr) {
        // The panel is put at Source before the tween starts, so it slides in from there on each
        // preview instead of staying where the last one ended.
        rt->anchoredPosition = Source;
        engine::Ref<ui::RectTransform> slide(rt);
        ui::Tweener::Value(
            engine::Vec3{Source.x, Source.y, 0}, engine::Vec3{0, 0, 0}, 0.5f,
            [slide](engine::Vec3 at) {
                if (slide) slide->anchoredPosition = {at.x, at.y};
            },
            CardPanel.get())
            .SetEase(ui::EaseType::StrongInOut);
    }
}

void Store::ClosePreview() { Show(PreviewPanel, false); }

void Store::SuccessfulCardFrontPurchase(int index) {
    const auto& decks = Images().CardFront;
    if (index >= 0 && index < static_cast<int>(decks.size())) {
        const auto& cards = decks[static_cast<std::size_t>(index)].Cards;
        // SoldCardBytes[k] is the card's place in the deck, so the sample shows chosen cards and
        // not the first seven. An index without a deck skips the pictures, but the success panel
        // still appears.
        for (std::size_t k = 0; k < SoldCards.size() && k < 7; ++k)
            if (SoldCards[k] && SoldCardBytes[k] < static_cast<int>(cards.size()))
                SoldCards[k]->SetSprite(cards[static_cast<std::size_t>(SoldCardBytes[k])]);
    }
    ShowSuccess(true);
}

void Store::SuccessfulCardBackPurchase(int index) {
    const auto& backs = Images().CardBack;
    if (index >= 0 && index < static_cast<int>(backs.size()))
        for (auto& img : SoldCards)
            if (img) img->SetSprite(backs[static_cast<std::size_t>(index)]);
    ShowSuccess(true);
}

void Store::SuccessfulBackGroundPurchase(int index) {
    // The store's own list wins; the image manager's backgrounds are used only when that list is
    // empty.
    const auto& all = AllBackGroundSprites.empty() ? Images().Backgrounds : AllBackGroundSprites;
    if (BackGround && index >= 0 && index < static_cast<int>(all.size()))
        BackGround->SetSprite(all[static_cast<std::size_t>(index)]);
    ShowSuccess(false);
}

void Store::ShowSuccess(bool cards) {
    Show(SoldCardsObject, cards);
    Show(BackGroundObject, !cards);
    Show(SuccessfulPurchase, true);
    PlaySfx("Successful");
}

void Store::CloseSuccess() { Show(SuccessfulPurchase, false); }

std::string Store::WebShopAddress() const {
    auto* g = PlayFabGateway::Get();
    if (!g) return {};
    auto shop = g->TitleValue("Foroushgah");
    if (!shop || shop->empty()) return {};
    // For a shop address S, player P and 250 coins missing this gives S?id=P&c=250; with no
    // shortfall recorded, c is 0.
    return TextFormat::Format("{0}?id={1}&c={2}", {*shop, g->PlayFabID, std::to_string(AmountOfCoinNeeded)});
}

void Store::OpenWebShop() {
    auto* g = PlayFabGateway::Get();
    if (!g) return;
    const std::string url = WebShopAddress();
    // The coins bought on the web arrive with the next refresh, on regaining focus.
    g->ResetLastUpdate();
    if (url.empty()) return;
    if (OpenURL) OpenURL(url);
    else OpenInBrowser(url);
}

void Store::RedirectToForoushgah() {
    auto* g = PlayFabGateway::Get();
    if (g && g->GetMaxLevel() > 1 && g->IsLoginFromIR()) OpenWebShop();
}

void Store::BoroForoushgah() {
    auto* g = PlayFabGateway::Get();
    // Wider than RedirectToForoushgah: a title with the DualCurrency key lets players from
    // elsewhere through as well.
    if (g && g->GetMaxLevel() > 1 && (g->IsLoginFromIR() || g->TitleValue("DualCurrency"))) OpenWebShop();
}
