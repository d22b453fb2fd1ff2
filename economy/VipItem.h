#pragma once
// One duration button of the VIP panel; its price is the service's, written in when it is known.
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/Event.h"
#include "platform/engine/Object.h"

class Localization;
namespace ui {
class Text;
}

class VipItem : public engine::Cloneable<VipItem> {
public:
    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::Text> PriceText, DurationText;
    std::string Duration;  // the number of days shown
    int Index = 0;         // the duration index 0..3
    engine::Event<int> BuyFunction;

    void Awake() override;
    void ClickOnButton();
    // The service's price of this duration; none known yet shows a placeholder.
    void ShowPrice(int price);
    void ShowNoPrice();
};
