/*
 * Turns the highest bid so far into a row of bid buttons and a stepper, passes the local choice to
 * the table, and shows the seats' bids as text, sound and movement. ActivateElements sets MinBid
 * and Value, which OnBid, Step and OnBidSelected rely on, so it has to run before them in a turn.
 * A choice that is not refused closes the controls and reaches the table only while LocalTurnToBid
 * holds. FadeCo holds one fade per seat, and StopFade ends it before another starts on the same
 * label and shadow.
 */
#include "modes/shelem/Bidding.h"

#include <algorithm>
#include <vector>

#include "core/cards/CardEnums.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "core/presentation/TranslateKey.h"
#include "core/rules/AbstratGameConfiguration.h"
#include "core/rules/Var.h"
#include "core/util/Utils.h"
#include "modes/shelem/ShelemGame.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/tween/Tweener.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/Text.h"

namespace {

void Play(const std::string& name) {
    if (AudioManger* audio = AudioManger::instance()) audio->PlaySound(name);
}

// The icon wobble is scaled against the 52-card total, whichever rule set is in play.
constexpr float kPunchBase = 165.0f;

}  // namespace

// ---------------------------------------------------------------- helpers

const AbstratGameConfiguration* Bidding::Rules() const {
    if (Shelem::Game* g = game.get(); g && g->GameConfig) return g->GameConfig.get();
    return Var::Config().get();
}

const Localization& Bidding::Texts() const { return Translator ? *Translator : Localization::Default(); }

std::string Bidding::Translate(const std::string& name) const { return Texts().Translate(name); }

bool Bidding::ControlsShown() const { return MyBidTools && MyBidTools->activeSelf(); }

bool Bidding::LocalTurnToBid() const {
    Shelem::Game* g = game.get();
    return g && g->gameState == GameState::TurnSelectingBid && g->IsLocalPlayer();
}

std::string Bidding::Bid2Text(int bid) const {
    // The named values are tested before the plain number, so a bid equal to the total reads as
    // Shelem and not as its points. NoBid gives an empty label, and without a rule set a bid other
    // than NoBid or a pass shows as digits.
    if (bid == BidValues::NoBid) return "";
    if (Utils::IsItPassBid(bid)) return Texts().Translate(TranslateKey::GamePass);
    if (const AbstratGameConfiguration* rules = Rules()) {
        if (rules->IsShelem(bid)) return Texts().Translate(TranslateKey::Shelem);
        if (rules->IsSuperShelem(bid)) return Texts().Translate(TranslateKey::SuperShelem);
    }
    return std::to_string(bid);
}

// ---------------------------------------------------------------- table calls

void Bidding::ResetRound() { NumberOfBidding = {1, 1, 1, 1}; }

void Bidding::ActivateElements(int highest_bid) {
    const AbstratGameConfiguration* rules = Rules();
    if (!rules) {
        engine::Debug::LogError("Bidding has no rule set");
        return;
    }
    Play("Bell");
    engine::GameObject* parent = ButtonParent.get();

    // A button from the last row that was copied from the same template for the same bid is kept:
    // it is what a new copy would be. Only the buttons that change are made again.
    std::vector<MadeButton> row;
    engine::Ref<Bidding> self(this);
    // Adds one button to the row, either taken over from madeButtons_ or copied from the template.
    // A button taken over keeps the click handler it got when it was made, which is right only
    // because its bid has to match.
    auto make = [&](const engine::Ref<engine::GameObject>& templ, int bid, const std::string& text) {
        engine::GameObject* t = templ.get();
        if (!t) return;
        if (parent)
            for (MadeButton& m : madeButtons_) {
                engine::GameObject* kept = m.button.get();
                if (m.bid != bid || m.templ.get() != t || !kept || kept->IsDestroying() || kept->parent() != parent)
                    continue;
                // Emptying the old entry keeps the same button from being matched twice in one
                // row.
                m.button.reset();
                if (!kept->activeSelf()) kept->SetActive(true);
                if (auto* button = kept->GetComponent<ui::Button>(); button && button->buttonText != text) {
                    button->buttonText = text;
                    button->UpdateUI();
                }
                row.push_back({kept, templ, bid});
                return;
            }
        engine::GameObject* go = engine::GameObject::Instantiate(t, parent);
        if (!go) return;
        go->SetActive(true);
        go->name = std::to_string(bid);
        if (auto* button = go->GetComponent<ui::Button>()) {
            button->buttonText = text;
            button->UpdateUI();
            const auto value = static_cast<std::uint8_t>(bid);
            // The handler holds a Ref and not a bare this, so a click after the panel is gone does
            // nothing.
            button->onClick.Add([self, value] {
                if (Bidding* b = self.get()) b->OnBid(value);
            });
        }
        row.push_back({go, templ, bid});
    };

    make(ButtonPass, BidValues::Pass, Bid2Text(BidValues::Pass));
    // With a minimum of 100, a total of 165 and a highest bid of 110, the buttons 100 to 110 are
    // disabled and 115 to 165 are active. At a highest bid of 165 all of them are disabled and
    // MinBid becomes 170, the one case that adds the Super Shelem button below.
    for (int b = rules->MIN_BID; b <= rules->TOTAL_SCORE; b += 5)
        make(b < highest_bid + 5 ? ButtonDisable : ButtonActive, b, Bid2Text(b));

    MinBid = Value = static_cast<std::uint8_t>(highest_bid >= rules->MIN_BID ? highest_bid + 5 : rules->MIN_BID);
    if (MinBid == rules->TOTAL_SCORE + 5) make(ButtonActive, MinBid, Bid2Text(MinBid));

    if (parent) {
        // Everything else under the parent goes; the row keeps its order.
        auto inRow = [&row](const engine::GameObject* go) {
            return std::any_of(row.begin(), row.end(), [go](const MadeButton& m) { return m.button.get() == go; });
        };
        for (auto& child : parent->children())
            if (!inRow(child.get())) engine::GameObject::Destroy(child.get());
        std::size_t k = 0;
        bool ordered = true;
        for (auto& child : parent->children()) {
            if (child->IsDestroying()) continue;
            if (k >= row.size() || child.get() != row[k].button.get()) {
                ordered = false;
                break;
            }
            ++k;
        }
        // Moving each button to the end in row order leaves the whole row sorted; this is skipped
        // when the children already match.
        if (!ordered || k != row.size())
            for (const MadeButton& m : row)
                if (engine::GameObject* go = m.button.get()) go->transform().SetAsLastSibling();
    }
    madeButtons_ = std::move(row);
    if (MyBidTools) MyBidTools->SetActive(true);
}

void Bidding::DeActivateElements() {
    if (MyBidTools) MyBidTools->SetActive(false);
}

void Bidding::StopFade(int index) {
    if (index < 0 || index > 3) return;
    FadeCo[index].Stop();
    FadeCo[index] = {};
}

void Bidding::ShowBid(int index, int bid) {
    if (index < 0 || index > 3) return;
    // A fade-out still running would go on lowering the alpha that ShowBidValue sets back to 1.
    StopFade(index);
    // A shadow that is already in has nothing to fade (the table shows every bid on each turn).
    const ui::Image* shadow = BidShadow[index].get();
    if (shadow && shadow->color.a < 0.75f && isActiveAndEnabled()) FadeCo[index] = StartCoroutine(FadeIn(index));
    ShowBidValue(index, bid);
}

void Bidding::ShowBidValue(int index, int bid) {
    if (index < 0 || index > 3 || !BidText[index]) return;
    ui::Text* label = BidText[index].get();
    std::string shown = Bid2Text(bid);
    const bool changed = label->text != shown;
    label->text = std::move(shown);
    label->color = Utils::IsItPassBid(bid) ? engine::Color{1, 1, 1, 1} : engine::Color{0, 1, 0, 1};
    if (changed) LabelsChanged();
}

void Bidding::LabelsChanged() {
    if (Shelem::Game* g = game.get()) g->LabelsChanged();
}

void Bidding::HidePlacedBids() {
    DeActivateElements();
    for (int i = 0; i < 4; ++i) {
        StopFade(i);
        if (isActiveAndEnabled()) FadeCo[i] = StartCoroutine(FadeOut(i));
    }
}

void Bidding::BidAnimation(int index, int bid) {
    if (index < 0 || index > 3) return;
    ShowBidValue(index, bid);
    if (Utils::IsItPassBid(bid)) {
        Play("Pass");
        return;
    }
    const auto& shared = Var::Config();
    const AbstratGameConfiguration* rules = shared ? shared.get() : Rules();
    // The counter picks the sound from Bid1 to Bid4 and then stays there: after a seat's fourth
    // numbered bid it stands at 5 and is clamped to 4 here, so the fifth plays Bid4 again.
    const int n = std::clamp(NumberOfBidding[index], 1, 4);
    NumberOfBidding[index] = n;
    if (rules && rules->IsShelem(bid)) {
        Play("Shelem");
    } else if (rules && rules->IsSuperShelem(bid)) {
        Play("Shelem");
        Utils::Shake();
    } else if (rules && bid >= rules->MIN_BID) {
        NumberOfBidding[index] = n + 1;
        Play("Bid" + std::to_string(n));
    }
    // A bid of 110 gives 110 / 165, about 0.67, so higher bids wobble the icon more. A pass has
    // returned above and leaves it still.
    PunchVector.x = PunchVector.y = static_cast<float>(bid) / kPunchBase;
    if (engine::GameObject* icon = PlayerIcon[index].get())
        ui::Tweener::Scale(icon, PunchVector, 0.5f).SetEase(ui::EaseType::Wobble);
}

// ---------------------------------------------------------------- controls

bool Bidding::RefusedAsTooLow(std::uint8_t value) {
    // A pass is let through first, because its byte would otherwise be compared with MinBid like a
    // number of points.
    if (value == BidValues::Pass || value >= MinBid) return false;
    if (ErrorDialog) ErrorDialog->Show("", Translate("MinimumBid"));
    return true;
}

void Bidding::OnBid(std::uint8_t value) {
    if (RefusedAsTooLow(value)) return;
    DeActivateElements();
    if (LocalTurnToBid()) game->PlaceBid(value);
}

void Bidding::OnBidSelected() {
    DeActivateElements();
    // No minimum check is needed here: ActivateElements and Step keep Value at MinBid or above,
    // and OnPassSelected sets it to a pass.
    if (LocalTurnToBid()) game->PlaceBid(Value);
}

void Bidding::OnPassSelected() {
    Value = BidValues::Pass;
    // The call is virtual, so a derived panel's OnBidSelected sends the pass in its own way.
    OnBidSelected();
}

void Bidding::Step(int delta) {
    const AbstratGameConfiguration* rules = Rules();
    // When only Super Shelem is left, MinBid lies above TOTAL_SCORE, and std::clamp is undefined
    // for a lower bound above the upper one.
    if (!rules || MinBid == rules->TOTAL_SCORE + 5) return;
    const int next = std::clamp(static_cast<int>(Value) + delta, static_cast<int>(MinBid),
                                static_cast<int>(rules->TOTAL_SCORE));
    Value = static_cast<std::uint8_t>(next);
    if (BidText[0]) {
        BidText[0]->text = Bid2Text(Value);
        LabelsChanged();
    }
}

void Bidding::Higher() { Step(5); }
void Bidding::Lower() { Step(-5); }

// ---------------------------------------------------------------- fades

engine::Routine Bidding::FadeIn(int index) {
    ui::Image* shadow = BidShadow[index].get();
    if (!shadow) co_return;
    engine::Ref<ui::Image> keep(shadow);
    engine::Color c = shadow->color;
    // From a clear shadow, 0.05 every 0.03 seconds takes about 15 steps, a little under half a
    // second. The image can go away during a wait, so the Ref is tested after each one.
    while (c.a < 0.75f) {
        co_await engine::WaitForSeconds(0.03);
        if (!keep) co_return;
        c.a += 0.05f;
        keep->color = c;
    }
}

// Fades the label first and the shadow after it: from full alpha about 20 steps of 0.04 seconds,
// then from 0.75 about 15 steps of 0.02. The text itself stays in the label, so ShowBidValue has
// to restore the alpha.
engine::Routine Bidding::FadeOut(int index) {
    engine::Ref<ui::Text> label = BidText[index];
    engine::Ref<ui::Image> shadow = BidShadow[index];
    if (label) {
        engine::Color c = label->color;
        while (c.a > 0) {
            co_await engine::WaitForSeconds(0.04);
            if (!label) co_return;
            c.a -= 0.05f;
            label->color = c;
        }
    }
    if (shadow) {
        engine::Color c = shadow->color;
        while (c.a > 0) {
            co_await engine::WaitForSeconds(0.02);
            if (!shadow) co_return;
            c.a -= 0.05f;
            shadow->color = c;
        }
    }
}
