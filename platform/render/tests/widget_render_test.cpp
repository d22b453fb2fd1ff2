/*
 * Builds one screen with many kinds of widget, draws it off screen and checks that a control's
 * state can be read from its colours. SetUp places the widgets at fixed spots and keeps pointers
 * to those the test changes or measures. The test then repeats one pattern: take a widget's
 * rectangle from the layout, sample points inside it, change the state, draw again and sample the
 * same points. Colours must be read before the next Draw, which replaces the picture. The slider,
 * selector, badge, dialog and list have no checks of their own and appear in the saved picture.
 */
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/OffscreenCanvas.h"
#include "platform/ui/UI.h"

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// Anchor and pivot at (0, 0) make pos the widget's lower left corner, measured from the parent's
// lower left corner. A child at (300, 20) in a dialog at (40, 20) therefore starts at (340, 40).
GameObject* Widget(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<ui::RectTransform>();
    rt->anchor = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

// Runs from 0 for black to 3 for white; the limits in the test are on this scale.
float Brightness(Color c) { return c.r + c.g + c.b; }

class WidgetRenderTest : public ::testing::Test {
protected:
    engine::App app{{.name = "widgets", .echoLog = false}};
    // Lives as long as the fixture, so SetUp and the test body can create objects without a scope
    // of their own. Members are built in the order written and destroyed in reverse, so it must
    // stay below app.
    engine::App::Scope scope{app};
    render::OffscreenCanvas canvas{800, 450};
    ui::Button *enabled = nullptr, *disabled = nullptr;
    ui::Toggle* toggle = nullptr;
    ui::ProgressBar* bar = nullptr;
    ui::Image* timer = nullptr;
    ui::InputField* field = nullptr;

    void SetUp() override {
        auto* camGo = GameObject::Create("Camera");
        // This background sums to 0.65, dark enough for a faded button to come out clearly darker
        // than a full one.
        camGo->AddComponent<ui::Camera>()->backgroundColor = Color(0.15f, 0.2f, 0.3f, 1);
        auto make = [&](const char* name, Vec2 at, const char* text) {
            auto* b = Widget(name, at, {160, 50})->AddComponent<ui::Button>();
            b->buttonText = text;
            return b;
        };
        enabled = make("Enabled", {20, 380}, "Play");
        disabled = make("Disabled", {200, 380}, "\u0628\u0627\u0632\u06CC");
        disabled->interactable = false;
        toggle = Widget("Toggle", {20, 320}, {160, 40})->AddComponent<ui::Toggle>();
        // Starts on; the test reads this state first and then switches it off.
        toggle->SetIsOn(true);
        auto* slider = Widget("Slider", {200, 325}, {200, 30})->AddComponent<ui::Slider>(0.0f, 1.0f, 0.3f);
        (void)slider;
        auto* sel = Widget("Selector", {420, 380}, {220, 50})->AddComponent<ui::HorizontalSelector>();
        sel->CreateNewItem("Classic");
        sel->CreateNewItem("Modern");
        field = Widget("Field", {420, 320}, {220, 46})->AddComponent<ui::InputField>();
        field->placeholder = "Your name";
        bar = Widget("Bar", {20, 270}, {380, 24})->AddComponent<ui::ProgressBar>();
        bar->showPercent = true;
        // Half full, so the test can sample on both sides of the middle.
        bar->SetValue(50);
        timer = Widget("Timer", {660, 300}, {100, 100})->AddComponent<ui::Image>("Picture/Default");
        timer->type = ui::ImageType::Filled;
        timer->fillMethod = ui::FillMethod::Radial360;
        timer->SetFillAmount(0.25f);
        auto* badge = Widget("Badge", {680, 200}, {64, 64})->AddComponent<ui::Image>("Rank/2");
        badge->material = std::make_shared<ui::Material>("UI/Outline");
        badge->material->SetFloat("_OutlineAlpha", 1);
        badge->material->SetColor("_OutlineColor", Color(1, 0.84f, 0, 1));
        auto* dialogGo = Widget("Dialog", {40, 20}, {560, 220});
        auto* dialog = dialogGo->AddComponent<ui::ModalWindow>();
        dialog->titleText = "Leave the table?";
        dialog->descriptionText = "\u0622\u06CC\u0627 \u0645\u06CC \u062E\u0648\u0627\u0647\u06CC\u062F "
                                  "\u0645\u06CC\u0632 \u0631\u0627 \u062A\u0631\u06A9 \u06A9\u0646\u06CC\u062F\u061F";
        auto* yes = Widget("Yes", {300, 20}, {120, 44}, dialogGo)->AddComponent<ui::Button>();
        yes->buttonText = "Yes";
        auto* listGo = Widget("List", {640, 20}, {140, 160});
        auto* list = listGo->AddComponent<ui::ScrollList>();
        list->rowHeight = 36;
        list->spacing = 4;
        list->viewportHeight = 160;
        // Eight rows of 36 with gaps of 4 need 8 * 36 + 7 * 4 = 316, about twice the viewport of
        // 160, so part of the list has to be cut off.
        for (int i = 0; i < 8; ++i) {
            auto* row = GameObject::Create("Row", listGo);
            row->AddComponent<ui::RectTransform>()->sizeDelta = {130, 36};
            auto* img = row->AddComponent<ui::Image>();
            img->color = i % 2 ? Color(0.9f, 0.9f, 0.95f, 1) : Color(0.8f, 0.85f, 0.95f, 1);
            auto* t = GameObject::Create("Text", row);
            t->AddComponent<ui::Text>("Player " + std::to_string(i + 1))->fontSize = 18;
        }
        list->SetScrollPosition(20);
    }
    // Turns fractions of a rectangle into a screen point, with u to the right and v upwards. For a
    // rectangle at (20, 270) of 380 by 24, (0.3, 0.2) is the point (134, 274.8).
    Color At(ui::Rect r, float u, float v) { return canvas.PixelAt({r.x + r.width * u, r.y + r.height * v}); }
};

TEST_F(WidgetRenderTest, ControlsShowTheirState) {
    canvas.Draw(app);
    auto dir = std::filesystem::temp_directory_path() / ("cardtable-render-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    canvas.SavePng((dir / "widgets.png").string());
    const auto& layout = *canvas.layout();

    // A button that cannot be pressed is faded towards the background.
    const Color on = At(layout.RectOf(enabled->gameObject()), 0.1f, 0.5f);
    const Color off = At(layout.RectOf(disabled->gameObject()), 0.1f, 0.5f);
    EXPECT_GT(Brightness(on), Brightness(off) + 0.5f);

    // The toggle's box is filled while on and white when off.
    const ui::Rect tr = layout.RectOf(toggle->gameObject());
    // A point 20 in from the left edge and 10 above the middle. For a toggle at (20, 320) of 160
    // by 40 that is (40, 350).
    const Vec2 box{tr.x + 4 + 16, tr.center().y + 10};
    const Color ticked = canvas.PixelAt(box);
    toggle->SetIsOn(false);
    canvas.Draw(app);
    const Color clear = canvas.PixelAt(box);
    // The filled box is bluish, so blue has to stand well above red; without the fill, the sum is
    // close to the 3 of pure white.
    EXPECT_GT(ticked.b, ticked.r + 0.3f);
    EXPECT_GT(Brightness(clear), 2.8f);

    // Half a bar is filled.
    const ui::Rect br = layout.RectOf(bar->gameObject());
    // One point on each side of the 50% mark, at the same height.
    const Color filled = At(br, 0.3f, 0.2f), empty = At(br, 0.7f, 0.2f);
    EXPECT_GT(filled.b, empty.b + 0.3f);

    // A quarter of the radial timer shows: the top-right quadrant, clockwise from the top.
    const ui::Rect ir = layout.RectOf(timer->gameObject());
    // Clockwise from the top, the first point lies at about 68 degrees, or 0.19 of the turn,
    // inside the fill of 0.25. The second lies at about 292 degrees, or 0.81, well outside it.
    const Color shown = At(ir, 0.75f, 0.6f), cut = At(ir, 0.25f, 0.6f);
    EXPECT_GT(Brightness(shown), Brightness(cut) + 0.5f);

    // An empty field shows its placeholder; typed text replaces it.
    const ui::Rect fr = layout.RectOf(field->gameObject());
    // Counts dark samples on a grid inside the field. The margins keep the border out of the
    // count, and since the steps are fractions of the same rectangle, two counts can be compared.
    auto inkIn = [&](ui::Rect r) {
        int dark = 0;
        for (float u = 0.02f; u < 0.98f; u += 0.01f)
            for (float v = 0.3f; v < 0.7f; v += 0.05f)
                if (Brightness(At(r, u, v)) < 2.0f) ++dark;
        return dark;
    };
    const int placeholderInk = inkIn(fr);
    EXPECT_GT(placeholderInk, 0);
    field->SetText("W");
    canvas.Draw(app);
    // A single letter has less ink than the placeholder's two words. Had the placeholder stayed
    // under the typed text, the count would not have dropped.
    EXPECT_LT(inkIn(fr), placeholderInk);
}

}  // namespace
