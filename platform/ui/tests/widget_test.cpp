/*
 * Puts single widgets through clicks, typing, stepping and layout, and checks both the state they
 * end in and the events they send. Objects are built in the fixture's App, and handlers count
 * calls or record values in locals that they capture by reference. No frame is ticked between an
 * action and its check, so the result has to be in place when the call returns. Many tests walk a
 * table of cases and build a new widget for each, so that no state carries over.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/ui/UI.h"

using namespace engine;

namespace {

class WidgetTest : public ::testing::Test {
protected:
    App app{{.name = "w", .echoLog = false}};
    App::Scope scope{app};
    void Tick(int n = 1) {
        for (int i = 0; i < n; ++i) app.tick(1.0f / 60);
    }
};

TEST_F(WidgetTest, ButtonTakesClicksOnlyWhenInteractable) {
    struct Case {
        const char* name;
        std::function<void(GameObject* panel, ui::Button* b)> block;
    };
    // Each entry blocks the button in one way, on the button itself or on the panel above it.
    const std::vector<Case> cases = {
        {"not interactable", [](GameObject*, ui::Button* b) { b->interactable = false; }},
        {"disabled", [](GameObject*, ui::Button* b) { b->SetEnabled(false); }},
        {"object inactive", [](GameObject*, ui::Button* b) { b->gameObject()->SetActive(false); }},
        {"panel inactive", [](GameObject* p, ui::Button*) { p->SetActive(false); }},
        {"group locks the panel", [](GameObject* p, ui::Button*) { p->AddComponent<ui::CanvasGroup>()->interactable = false; }},
    };
    for (const auto& c : cases) {
        auto* panel = GameObject::Create("panel");
        auto* b = GameObject::Create("button", panel)->AddComponent<ui::Button>();
        int clicks = 0;
        b->onClick.Add([&] { ++clicks; });
        // The click works before the block is applied, so the refusal that follows can only come
        // from the block.
        EXPECT_TRUE(b->Click()) << c.name;
        c.block(panel, b);
        EXPECT_FALSE(b->Click()) << c.name;
        // Still the one click from before: a refused click must not reach onClick.
        EXPECT_EQ(clicks, 1) << c.name;
    }
    // A group that ignores its parents is not locked by them.
    auto* panel = GameObject::Create("panel");
    panel->AddComponent<ui::CanvasGroup>()->interactable = false;
    auto* inner = GameObject::Create("inner", panel);
    inner->AddComponent<ui::CanvasGroup>()->ignoreParentGroups = true;
    EXPECT_TRUE(GameObject::Create("b", inner)->AddComponent<ui::Button>()->Click());
}

TEST_F(WidgetTest, ButtonUpdateUiWritesItsTextAndIcon) {
    auto* b = GameObject::Create("button")->AddComponent<ui::Button>();
    auto* label = GameObject::Create("label", b->gameObject())->AddComponent<ui::Text>();
    auto* icon = GameObject::Create("icon", b->gameObject())->AddComponent<ui::Image>("old");
    b->buttonText = "Play";
    b->buttonIcon = "play_icon";
    // Neither child was handed to the button; the label and the icon are found among the objects
    // below it.
    b->UpdateUI();
    EXPECT_EQ(label->text, "Play");
    EXPECT_EQ(icon->sprite, "play_icon");
}

TEST_F(WidgetTest, ToggleAndSliderNotifyOnChangeOnly) {
    auto* t = GameObject::Create("t")->AddComponent<ui::Toggle>();
    std::vector<bool> seen;
    t->onValueChanged.Add([&](bool v) { seen.push_back(v); });
    t->SetIsOn(false);  // unchanged
    // The click turns the toggle on and is the only notified change. Setting it to true again
    // changes nothing, and the silent setter does not report.
    EXPECT_TRUE(t->Click());
    t->SetIsOn(true);
    t->SetIsOnWithoutNotify(false);
    t->interactable = false;
    EXPECT_FALSE(t->Click());
    EXPECT_EQ(seen, (std::vector<bool>{true}));

    auto* s = GameObject::Create("s")->AddComponent<ui::Slider>(0.0f, 100.0f, 50.0f);
    std::vector<float> values;
    s->onValueChanged.Add([&](float v) { values.push_back(v); });
    // Clamped to 100 and reported; the repeat clamps to 100 again and is no change. Then -3
    // becomes 0, and with whole numbers on, 12.6 rounds to 13.
    s->SetValue(150);
    s->SetValue(150);
    s->SetValue(-3);
    s->wholeNumbers = true;
    s->SetValue(12.6f);
    EXPECT_EQ(values, (std::vector<float>{100, 0, 13}));
    EXPECT_NEAR(s->normalizedValue(), 0.13f, 1e-6);
    s->SetRange(20, 10);  // reversed: swapped, value clamped into it
    // The range is now 10 to 20. The value 13 already lies inside it, so it stays.
    EXPECT_EQ(s->minValue(), 10);
    EXPECT_EQ(s->value(), 13);
}

TEST_F(WidgetTest, InputFieldFiltersTypedText) {
    struct Case {
        const char* name;
        ui::ContentType type;
        int limit;
        ui::InputField::Validator validator;
        std::string typed;
        std::string text;
        std::string shown;
    };
    // A validator returns the letter to insert, or 0 to refuse it. Subtracting 32 turns a lower
    // case ASCII letter into its capital, such as 97 into 65.
    auto upper = [](const std::string&, int, char32_t c) -> char32_t { return c >= 'a' && c <= 'z' ? c - 32 : c; };
    auto noDigits = [](const std::string&, int, char32_t c) -> char32_t { return c >= '0' && c <= '9' ? 0 : c; };
    // The type's filter runs before the limit is used up: the pin skips "ab" and still takes six
    // digits, and the refused digits in "a1b2c3d" leave room for all of "abc". A mask shows one
    // star for each letter, so "pä ss" gives five although it is six bytes long.
    const std::vector<Case> cases = {
        {"standard", ui::ContentType::Standard, 0, nullptr, "Ali 42", "Ali 42", "Ali 42"},
        {"limit counts letters, not bytes", ui::ContentType::Standard, 4, nullptr, "سلام دنیا", "سلام", "سلام"},
        {"integer", ui::ContentType::IntegerNumber, 0, nullptr, "-12a-3", "-123", "-123"},
        {"decimal", ui::ContentType::DecimalNumber, 0, nullptr, "1.2.5", "1.25", "1.25"},
        {"pin masked", ui::ContentType::Pin, 6, nullptr, "12ab345678", "123456", "******"},
        {"password masked", ui::ContentType::Password, 0, nullptr, "pä ss", "pä ss", "*****"},
        {"email has no spaces", ui::ContentType::EmailAddress, 0, nullptr, "a b@c.d", "ab@c.d", "ab@c.d"},
        {"alphanumeric", ui::ContentType::Alphanumeric, 0, nullptr, "a_b-9", "ab9", "ab9"},
        {"validator rewrites", ui::ContentType::Standard, 0, upper, "abc", "ABC", "ABC"},
        {"validator refuses", ui::ContentType::Standard, 3, noDigits, "a1b2c3d", "abc", "abc"},
        {"control characters", ui::ContentType::Standard, 0, nullptr, "a\tb\n", "ab", "ab"},
    };
    for (const auto& c : cases) {
        auto* f = GameObject::Create("field")->AddComponent<ui::InputField>();
        f->contentType = c.type;
        f->characterLimit = c.limit;
        f->onValidateInput = c.validator;
        int changes = 0;
        f->onValueChanged.Add([&](const std::string&) { ++changes; });
        f->Type(c.typed);
        EXPECT_EQ(f->text(), c.text) << c.name;
        EXPECT_EQ(f->displayText(), c.shown) << c.name;
        EXPECT_EQ(f->isPassword(), c.type == ui::ContentType::Password || c.type == ui::ContentType::Pin) << c.name;
        // One notification for the whole typed string, not one per letter.
        EXPECT_EQ(changes, 1) << c.name;
    }
}

TEST_F(WidgetTest, InputFieldEditingAndCodeSetText) {
    auto* f = GameObject::Create("field")->AddComponent<ui::InputField>();
    f->characterLimit = 3;
    std::vector<std::string> changed, ended;
    f->onValueChanged.Add([&](const std::string& t) { changed.push_back(t); });
    f->onEndEdit.Add([&](const std::string& t) { ended.push_back(t); });
    f->SetText("abcdef");  // code: only the limit applies
    EXPECT_EQ(f->text(), "abc");
    // Type returns how many letters it took. A refused letter is no change either, so "x" is
    // missing from the list checked below.
    EXPECT_EQ(f->Type("x"), 0);  // full
    f->Backspace();
    f->Type("ک");
    EXPECT_EQ(f->text(), "abک");
    f->Backspace();  // one letter, not one byte
    EXPECT_EQ(f->text(), "ab");
    f->DeactivateInputField();
    f->DeactivateInputField();  // not editing any more: nothing
    // Four real changes: the code's SetText, a Backspace, the typed letter and the second
    // Backspace.
    EXPECT_EQ(changed, (std::vector<std::string>{"abc", "ab", "abک", "ab"}));
    EXPECT_EQ(ended, (std::vector<std::string>{"ab"}));
    // The two switches are tried one at a time, to show that either is enough to refuse typing.
    f->interactable = false;
    EXPECT_EQ(f->Type("z"), 0);
    f->interactable = true;
    f->readOnly = true;
    EXPECT_EQ(f->Type("z"), 0);
    EXPECT_EQ(f->text(), "ab");
    // A validator that throws refuses the letter and is logged.
    f->readOnly = false;
    f->onValidateInput = [](const std::string&, int, char32_t) -> char32_t { throw std::runtime_error("bad"); };
    EXPECT_EQ(f->Type("q"), 0);
    // The exception does not leave Type; it is logged once, for the one letter tried.
    EXPECT_EQ(app.log().Count(LogType::Exception), 1u);
}

TEST_F(WidgetTest, SelectorWrapsWithLoopSelectionAndClampsWithout) {
    struct Case {
        bool loop;
        int start;
        bool forward;
        int expected;
        int notifications;
    };
    const std::vector<Case> cases = {
        {true, 2, true, 0, 1},  {true, 0, false, 2, 1},  {true, 1, true, 2, 1},
        {false, 2, true, 2, 0}, {false, 0, false, 0, 0}, {false, 1, false, 0, 1},
    };
    for (const auto& c : cases) {
        auto* go = GameObject::Create("sel");
        auto* label = GameObject::Create("label", go)->AddComponent<ui::Text>();
        auto* s = go->AddComponent<ui::HorizontalSelector>();
        s->loopSelection = c.loop;
        for (auto* t : {"52", "54", "Nares"}) s->CreateNewItem(t);
        int itemSelects = 0;
        // Runs after the items are created and takes them by reference, since a handler added to a
        // copy would never be called.
        for (auto& it : s->items) it.onItemSelect.Add([&] { ++itemSelects; });
        // Set silently and before the listeners are checked, so the counts cover the single step
        // that follows.
        s->SetIndexWithoutNotify(c.start);
        std::vector<int> seen;
        s->onValueChanged.Add([&](int i) { seen.push_back(i); });
        c.forward ? s->Next() : s->Previous();
        EXPECT_EQ(s->index(), c.expected);
        EXPECT_EQ(static_cast<int>(seen.size()), c.notifications);
        // The item's own event goes with the change of index. A step stopped at the end of the
        // list changes nothing and therefore fires neither.
        EXPECT_EQ(itemSelects, c.notifications);
        EXPECT_EQ(label->text, s->items[c.expected].itemTitle);
    }
    auto* s = GameObject::Create("empty")->AddComponent<ui::HorizontalSelector>();
    // With no items there is nothing to step to: the index stays 0 and the current title is empty.
    s->Next();
    s->SetIndex(5);
    EXPECT_EQ(s->index(), 0);
    EXPECT_EQ(s->current(), "");
    s->CreateNewItem("a");
    s->CreateNewItem("b");
    s->SetIndex(9);  // out of range: clamped
    EXPECT_EQ(s->index(), 1);
}

TEST_F(WidgetTest, ProgressBarClampsAndFillsItsImage) {
    auto* go = GameObject::Create("bar");
    auto* bar = go->AddComponent<ui::ProgressBar>();
    bar->loadingBar = GameObject::Create("fill", go)->AddComponent<ui::Image>();
    bar->textPercent = GameObject::Create("pct", go)->AddComponent<ui::Text>();
    bar->showPercent = true;
    bar->SetValue(40);
    // 40 of the default maximum of 100 fills 0.4 of the image.
    EXPECT_NEAR(bar->loadingBar->fillAmount(), 0.4f, 1e-6);
    EXPECT_EQ(bar->textPercent->text, "40%");
    bar->SetValue(250);
    EXPECT_EQ(bar->currentValue(), 100);
    bar->SetMaxValue(0);  // refused
    EXPECT_EQ(bar->maxValue(), 100);
    // Lowering the maximum pulls the current value down with it, from 100 to 50.
    bar->SetMaxValue(50);
    EXPECT_EQ(bar->currentValue(), 50);
    bar->SetValue(-1);
    EXPECT_EQ(bar->fill(), 0);
    auto* img = go->AddComponent<ui::Image>();
    img->SetFillAmount(3);
    EXPECT_EQ(img->fillAmount(), 1);
}

TEST_F(WidgetTest, ScrollListKeepsItsPositionInRange) {
    auto* go = GameObject::Create("list");
    auto* list = go->AddComponent<ui::ScrollList>();
    list->rowHeight = 100;
    list->viewportHeight = 250;
    for (int i = 0; i < 6; ++i) GameObject::Create("row" + std::to_string(i), go);
    go->children()[5]->SetActive(false);  // hidden rows do not count
    EXPECT_EQ(list->rowCount(), 5);
    // Five visible rows of 100 make 500, less the 250 of the viewport. The normalised position
    // runs the other way: 1 is the top and 0 the bottom.
    EXPECT_EQ(list->maxScroll(), 250);
    EXPECT_EQ(list->verticalNormalizedPosition(), 1);
    // Row 4 starts at 400, which is past the end, so the list stops at 250.
    list->ScrollTo(4);
    EXPECT_EQ(list->scrollPosition(), 250);
    // The view covers 250 to 500: row 2 is half in sight and row 4 is the last. Both ends of the
    // pair are inclusive.
    EXPECT_EQ(list->VisibleRows(), (std::pair<int, int>{2, 4}));
    list->ScrollTo(1);
    EXPECT_EQ(list->scrollPosition(), 100);
    list->SetScrollPosition(-40);
    EXPECT_EQ(list->scrollPosition(), 0);
    list->SetVerticalNormalizedPosition(0);
    EXPECT_EQ(list->scrollPosition(), 250);
    // The higher row goes first, so that removing it does not shift the index of the other.
    GameObject::DestroyImmediate(list->Row(4));
    GameObject::DestroyImmediate(list->Row(3));
    // Three rows leave 300 - 250 = 50 to scroll, and the old position of 250 is cut down to that.
    EXPECT_EQ(list->scrollPosition(), 50);  // fewer rows: still in range
}

TEST_F(WidgetTest, RectTransformNestsInsideItsParents) {
    app.device().screenWidth = 1000;
    app.device().screenHeight = 500;
    auto* panel = GameObject::Create("panel");
    auto* prt = panel->AddComponent<ui::RectTransform>();
    prt->sizeDelta = {400, 200};  // centred on the screen
    auto* btn = GameObject::Create("btn", panel);
    auto* brt = btn->AddComponent<ui::RectTransform>();
    // Anchor and pivot at 0 place the button from the panel's own corner, (300, 150), so its
    // offset of (10, 20) gives (310, 170).
    brt->anchor = {0, 0};
    brt->pivot = {0, 0};
    brt->anchoredPosition = {10, 20};
    brt->sizeDelta = {50, 30};
    EXPECT_EQ(prt->ScreenRect(), (ui::Rect{300, 150, 400, 200}));
    EXPECT_EQ(brt->ScreenRect(), (ui::Rect{310, 170, 50, 30}));
    EXPECT_TRUE(brt->Contains({320, 180}));
    // Inside the panel, which starts at 300, but left of the button, which starts at 310.
    EXPECT_FALSE(brt->Contains({300, 180}));
    auto* fill = GameObject::Create("fill", panel)->AddComponent<ui::RectTransform>();
    // When stretched, the size is taken off the parent's instead of being used as it is: 400 - 20
    // = 380 wide, with 10 left free on either side.
    fill->stretch = true;
    fill->sizeDelta = {20, 20};
    EXPECT_EQ(fill->ScreenRect(), (ui::Rect{310, 160, 380, 180}));
}

TEST_F(WidgetTest, RightToLeftTextIsRecognised) {
    struct Case {
        std::string text;
        bool contains;
        bool starts;
    };
    // The start is judged by the first letter, so digits and spaces before it are passed over.
    // Digits alone do not count as right-to-left, and bytes that are not valid UTF-8 must give
    // false and not fail.
    const std::vector<Case> cases = {
        {"سلام", true, true},  {"Hello", false, false}, {"OK سلام", true, false},
        {"۱۲ بازی", true, true}, {"۱۲۳", false, false},  {"", false, false},
        {"\xff\xfe", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ui::RtlText::ContainsRtl(c.text), c.contains) << c.text;
        EXPECT_EQ(ui::RtlText::StartsRtl(c.text), c.starts) << c.text;
    }
    auto* t = GameObject::Create("t")->AddComponent<ui::Text>();
    t->SetText("شلم", true);
    EXPECT_TRUE(t->rightToLeft);
    // Three letters, although each takes two bytes.
    EXPECT_EQ(ui::Utf8::Length("شلم"), 3u);
    EXPECT_EQ(ui::Utf8::Encode(ui::Utf8::Decode("a\xc3")), "a\xef\xbf\xbd");  // a cut letter reads as U+FFFD
}

}  // namespace
