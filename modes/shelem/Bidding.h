#pragma once
// The Shelem table's bidding panel: on the local player's turn one button per bid from the rule
// set's minimum up to its total points in steps of 5 (those below the current minimum disabled),
// a pass button and, over a Shelem bid, a Super Shelem button; a stepper (Higher / Lower) over the
// same values. It also shows each seat's last bid under the seat's icon with a fading shadow,
// plays the bid sounds and wobbles the icon. Bids are bid bytes: 90 pass, 95 no bid yet, the total
// points a Shelem bid, total + 5 a Super Shelem bid.
//
// This panel hands the local bid straight to the table (`Shelem::Game::PlaceBid`); the online
// panel derives from it and overrides OnBid and OnBidSelected.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/Component.h"
#include "platform/engine/Math.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

class AbstratGameConfiguration;
class Localization;
namespace Shelem {
class Game;
}
namespace engine {
class GameObject;
}
namespace ui {
class Image;
class NotificationDialog;
class Text;
}  // namespace ui

class Bidding : public engine::Component {
public:
    // ---- scene references ----
    Localization* Translator = nullptr;  // null: the app's translation asset
    engine::Ref<ui::NotificationDialog> ErrorDialog;
    std::array<engine::Ref<engine::GameObject>, 4> PlayerIcon{};  // by screen index
    std::array<engine::Ref<ui::Image>, 4> BidShadow{};
    // Templates, each a ui::Button with a Text below it.
    engine::Ref<engine::GameObject> ButtonActive, ButtonDisable, ButtonPass;
    engine::Ref<engine::GameObject> ButtonParent;
    std::array<engine::Ref<ui::Text>, 4> BidText{};  // index 0 is the local player
    engine::Ref<engine::GameObject> MyBidTools;
    engine::Ref<Shelem::Game> game;

    // ---- state ----
    std::uint8_t MinBid = 0;
    std::uint8_t Value = 0;
    engine::Vec3 PunchVector{0.5f, 0.5f, 0};
    std::array<int, 4> NumberOfBidding{1, 1, 1, 1};
    std::array<engine::RoutineHandle, 4> FadeCo{};

    // ---- called by the tables ----
    void ResetRound();
    void ActivateElements(int highest_bid);
    void DeActivateElements();
    void ShowBid(int index, int bid);
    void ShowBidValue(int index, int bid);
    void HidePlacedBids();
    void BidAnimation(int index, int bid);
    std::string Bid2Text(int bid) const;

    // ---- bound to the panel's controls ----
    virtual void OnBid(std::uint8_t value);
    virtual void OnBidSelected();
    virtual void OnPassSelected();
    virtual void Higher();
    virtual void Lower();

    // The rule set of the table (the shared one while no table is set).
    const AbstratGameConfiguration* Rules() const;
    // Whether MyBidTools is shown.
    bool ControlsShown() const;

protected:
    const Localization& Texts() const;
    std::string Translate(const std::string& name) const;
    // The bid is too low to be made now (a pass never is); shows the minimum-bid message.
    bool RefusedAsTooLow(std::uint8_t value);
    // In the bidding state with the local player on turn.
    bool LocalTurnToBid() const;
    void Step(int delta);
    engine::Routine FadeIn(int index);
    engine::Routine FadeOut(int index);
    void StopFade(int index);
    // Tells the table that a bid label changed (its backdrop follows).
    void LabelsChanged();

private:
    // The buttons of the last row, each with the template it was copied from and its bid.
    struct MadeButton {
        engine::Ref<engine::GameObject> button;
        engine::Ref<engine::GameObject> templ;
        int bid = 0;
    };
    std::vector<MadeButton> madeButtons_;
};
