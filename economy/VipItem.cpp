/*
 * Labels a duration button when it wakes, keeps a placeholder until a price is written in, and
 * passes a press on as its index, leaving the purchase itself to the listener.
 */
#include "economy/VipItem.h"

#include "backend/TextFormat.h"
#include "core/presentation/Localization.h"
#include "platform/ui/widgets/Text.h"

void VipItem::Awake() {
    Localization& words = Translator ? *Translator : Localization::Default();
    if (DurationText) DurationText->SetText(TextFormat::Format(words.Translate("VipDuration"), {Duration}), true);
    ShowNoPrice();
}

void VipItem::ClickOnButton() { BuyFunction.Raise(Index); }

void VipItem::ShowPrice(int price) {
    if (PriceText) PriceText->text = std::to_string(price);
}

void VipItem::ShowNoPrice() {
    if (PriceText) PriceText->text = "...";
}
