/*
 * Sends pointer, wheel and key events through the dispatcher and checks which handlers run and how
 * the widgets change. The fixture builds the table before each test; a test then adds its own
 * widgets, draws a frame off screen and takes press points from that frame's layout. Hits are
 * tested against the drawn layout, so an object that was moved is found at its new place only
 * after another draw. Counters in the scene or in local variables, raised by the handlers, tell
 * what was hit.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/render/OffscreenCanvas.h"
#include "platform/render/input/InputDispatcher.h"
#include "platform/render/tests/TestScene.h"

namespace {

using engine::GameObject;
using engine::Vec2;

// Anchor and pivot at zero make pos the widget's bottom left corner, measured from that of its
// parent or of the screen.
GameObject* Widget(const std::string& name, Vec2 pos, Vec2 size, GameObject* parent = nullptr) {
    auto* go = GameObject::Create(name, parent);
    auto* rt = go->AddComponent<ui::RectTransform>();
    rt->anchor = {0, 0};
    rt->pivot = {0, 0};
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return go;
}

class InputTest : public ::testing::Test {
protected:
    engine::App app{{.name = "input", .echoLog = false}};
    rendertest::TableScene scene;
    render::OffscreenCanvas canvas{800, 450};
    render::InputDispatcher input;
    // Opened before SetUp builds the scene, which needs a current app, and closed before app is
    // destroyed, as members are destroyed in reverse order.
    engine::App::Scope scope{app};

    void SetUp() override { rendertest::BuildTable(scene); }
    const render::SceneLayout& Draw() {
        canvas.Draw(app);
        return *canvas.layout();
    }
    // The point at fractions u and v of the object's own width and height, following its turn. The
    // object must have an item in the last drawn frame.
    Vec2 At(GameObject* go, float u, float v) { return canvas.layout()->ItemOf(go)->quad.At(u, v); }
    void Click(Vec2 p) { input.Click(app, *canvas.layout(), p); }
};

TEST_F(InputTest, AClickAtADrawnCardRaisesThatCardsEvent) {
    Draw();
    struct Case {
        const char* what;
        Vec2 point;
        int ace, queen;
    };
    // The ace is 67.5 pixels wide: a u of 0.9 is world x -1.4, past the queen's left edge at
    // -1.75, and -0.02 misses the ace by 1.35 pixels.
    const std::vector<Case> cases = {
        {"the ace's uncovered left side", At(scene.aceOfSpades, 0.2f, 0.5f), 1, 0},
        {"where the queen lies over the ace", At(scene.aceOfSpades, 0.9f, 0.5f), 0, 1},
        {"the queen's right side", At(scene.queenOfHearts, 0.9f, 0.1f), 0, 1},
        {"a card back without a click event", At(scene.back, 0.5f, 0.5f), 0, 0},
        {"the felt", {700, 300}, 0, 0},
        {"just outside the ace", At(scene.aceOfSpades, -0.02f, 0.5f), 0, 0},
    };
    for (const auto& c : cases) {
        scene.aceClicks = scene.queenClicks = 0;
        Click(c.point);
        EXPECT_EQ(scene.aceClicks, c.ace) << c.what;
        EXPECT_EQ(scene.queenClicks, c.queen) << c.what;
    }
}

TEST_F(InputTest, TheHitFollowsACardsTurnAndMove) {
    // Turned a quarter, the ace is tall sideways: a point beyond its old width but within its height now hits.
    scene.aceOfSpades->transform().SetLocalEulerAngles({0, 0, 90});
    // The queen would lie over the first point and take its press.
    scene.queenOfHearts->SetActive(false);
    Draw();
    const float ppu = canvas.layout()->pixelsPerUnit();
    const Vec2 centre = canvas.layout()->WorldToScreen({-2, -1, 0});
    // The offset is 1.9 / 2 * 45 * 0.9, about 38.5 pixels: more than half the ace's width (33.75)
    // but less than half its height (44.1), so it tells a turned card from an unturned one.
    Click(centre + Vec2(1.9f / 2 * ppu * 0.9f, 0));
    EXPECT_EQ(scene.aceClicks, 1);
    Click(centre + Vec2(0, 1.9f / 2 * ppu * 0.9f));
    EXPECT_EQ(scene.aceClicks, 1) << "the card's long side now lies along x";

    // The press is tested against what was drawn last: after a move, the next frame's layout counts.
    scene.aceOfSpades->transform().SetPosition({4, -3, 0});
    Click(centre);
    EXPECT_EQ(scene.aceClicks, 2);
    Draw();
    Click(centre);
    EXPECT_EQ(scene.aceClicks, 2);
    Click(canvas.layout()->WorldToScreen({4, -3, 0}));
    EXPECT_EQ(scene.aceClicks, 3);
}

TEST_F(InputTest, ButtonsTakeClicksOnlyWhileTheyCanBePressed) {
    auto* button = scene.button->GetComponent<ui::Button>();
    auto* group = GameObject::Create("Group");
    struct Case {
        const char* what;
        bool interactable, groupInteractable, enabled;
        int clicks;
    };
    const std::vector<Case> cases = {
        {"interactable", true, true, true, 1},
        {"not interactable", false, true, true, 0},
        {"under a group that locks it", true, false, true, 0},
        {"disabled component", true, true, false, 0},
    };
    auto* cg = group->AddComponent<ui::CanvasGroup>();
    // The group's flag reaches the button through its parent, so the button has to hang under the
    // group.
    scene.button->transform().SetParent(&group->transform());
    for (const auto& c : cases) {
        button->interactable = c.interactable;
        cg->interactable = c.groupInteractable;
        button->SetEnabled(c.enabled);
        scene.buttonClicks = 0;
        Draw();
        Click(canvas.layout()->RectOf(scene.button).center());
        EXPECT_EQ(scene.buttonClicks, c.clicks) << c.what;
    }
}

TEST_F(InputTest, ANonInteractableButtonSwallowsThePressOverACard) {
    // A button over the ace: while it cannot be pressed, the card below does not get the press either.
    auto* b = Widget("Over", {0, 0}, {0, 0});
    // Drawn once while the button has no size, because the ace's place on the screen is read from
    // a layout.
    Draw();
    const Vec2 p = At(scene.aceOfSpades, 0.2f, 0.5f);
    auto* rt = b->GetComponent<ui::RectTransform>();
    rt->anchoredPosition = {p.x - 20, p.y - 20};
    rt->sizeDelta = {40, 40};
    int clicks = 0;
    auto* button = b->AddComponent<ui::Button>();
    button->onClick.Add([&] { ++clicks; });
    button->interactable = false;
    Draw();
    Click(p);
    EXPECT_EQ(clicks, 0);
    EXPECT_EQ(scene.aceClicks, 0);
    button->interactable = true;
    Draw();
    Click(p);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(scene.aceClicks, 0);
}

TEST_F(InputTest, WidgetsOverTheTableBlockOnlyWhenTheyTakePresses) {
    auto* cover = Widget("Cover", {0, 0}, {800, 450});
    auto* img = cover->AddComponent<ui::Image>();
    // Fully transparent, so the cases show that presses go by the flags and not by what can be
    // seen.
    img->color = engine::Color::clear();
    auto* group = cover->AddComponent<ui::CanvasGroup>();
    struct Case {
        const char* what;
        bool raycastTarget, blocksRaycasts, active;
        int ace;
    };
    const std::vector<Case> cases = {
        {"an invisible picture still catches presses", true, true, true, 0},
        {"a picture that is no press target", false, true, true, 1},
        {"a group that lets presses through", true, false, true, 1},
        {"a hidden cover", true, true, false, 1},
    };
    for (const auto& c : cases) {
        img->raycastTarget = c.raycastTarget;
        group->blocksRaycasts = c.blocksRaycasts;
        cover->SetActive(c.active);
        scene.aceClicks = 0;
        Draw();
        Click(At(scene.aceOfSpades, 0.2f, 0.5f));
        EXPECT_EQ(scene.aceClicks, c.ace) << c.what;
    }
}

TEST_F(InputTest, APressGoesToTheNearestHandlerAboveAndNeedsItsReleaseThere) {
    auto* b = Widget("IconButton", {20, 200}, {100, 100});
    int clicks = 0;
    b->AddComponent<ui::Button>()->onClick.Add([&] { ++clicks; });
    // The icon has a picture but no handler of its own, so a press on it has to climb to the
    // parent button.
    auto* icon = Widget("Icon", {10, 10}, {30, 30}, b);
    icon->AddComponent<ui::Image>("Lobby/Coin");
    const render::SceneLayout& layout = Draw();
    const Vec2 onIcon = layout.RectOf(icon).center();
    Click(onIcon);
    EXPECT_EQ(clicks, 1) << "the icon's press belongs to its button";
    // Press and release must both find the same handler; either one alone does nothing.
    input.PointerDown(app, layout, onIcon);
    input.PointerUp(app, layout, {700, 300});
    EXPECT_EQ(clicks, 1) << "released elsewhere";
    input.PointerDown(app, layout, {700, 300});
    input.PointerUp(app, layout, onIcon);
    EXPECT_EQ(clicks, 1) << "pressed elsewhere";

    auto* clickable = scene.aceOfSpades->GetComponent<ui::Clickable>();
    // No frame is drawn after this change, so the flag has to be read when the click is handled,
    // not taken from the layout.
    clickable->interactable = false;
    Click(At(scene.aceOfSpades, 0.2f, 0.5f));
    EXPECT_EQ(scene.aceClicks, 0);
}

TEST_F(InputTest, ControlsFollowPressesAndDrags) {
    auto* t = Widget("Toggle", {20, 20}, {200, 40})->AddComponent<ui::Toggle>();
    auto* s = Widget("Slider", {300, 20}, {200, 30})->AddComponent<ui::Slider>(0.0f, 10.0f, 5.0f);
    auto* sel = Widget("Selector", {20, 380}, {240, 50})->AddComponent<ui::HorizontalSelector>();
    for (auto* title : {"Classic", "Modern", "Joker"}) sel->CreateNewItem(title);
    const render::SceneLayout& layout = Draw();

    Click(layout.RectOf(t->gameObject()).center());
    EXPECT_TRUE(t->isOn());
    Click(layout.RectOf(t->gameObject()).center());
    EXPECT_FALSE(t->isOn());

    const ui::Rect sr = layout.RectOf(s->gameObject());
    // Three quarters along a range of 0 to 10 is 7.5, and the press itself sets it, before any
    // move.
    input.PointerDown(app, layout, {sr.x + sr.width * 0.75f, sr.center().y});
    EXPECT_FLOAT_EQ(s->value(), 7.5f);
    // The pointer has left the slider on both axes, yet the drag goes on and the value stops at
    // the low end.
    input.PointerMove(app, layout, {sr.x - 50, sr.center().y + 40});
    EXPECT_FLOAT_EQ(s->value(), 0);
    input.PointerUp(app, layout, {sr.x - 50, sr.center().y + 40});
    input.PointerMove(app, layout, {sr.x + sr.width, sr.center().y});
    EXPECT_FLOAT_EQ(s->value(), 0) << "no drag after the release";

    const ui::Rect selr = layout.RectOf(sel->gameObject());
    // The right part steps forward, from 0 to 1; the two clicks on the left part then go from 1 to
    // 0 and from 0 to 2.
    Click({selr.x + selr.width * 0.9f, selr.center().y});
    EXPECT_EQ(sel->index(), 1);
    Click({selr.x + selr.width * 0.1f, selr.center().y});
    Click({selr.x + selr.width * 0.1f, selr.center().y});
    EXPECT_EQ(sel->index(), 2) << "wraps from the first to the last";
}

TEST_F(InputTest, TypedTextGoesToTheFocusedFieldUntilItEnds) {
    auto* field = Widget("Name", {300, 380}, {250, 50})->AddComponent<ui::InputField>();
    field->characterLimit = 5;
    std::vector<std::string> submitted, ended;
    field->onSubmit.Add([&](const std::string& s) { submitted.push_back(s); });
    field->onEndEdit.Add([&](const std::string& s) { ended.push_back(s); });
    const render::SceneLayout& layout = Draw();

    input.TextInput(app, "x");
    EXPECT_EQ(field->text(), "") << "no field has the focus yet";
    Click(layout.RectOf(field->gameObject()).center());
    ASSERT_EQ(input.focused(), field);
    EXPECT_TRUE(field->isFocused());
    // Five characters fill the limit, so the letter typed next is dropped.
    input.TextInput(app, "Hokm!");
    input.TextInput(app, "\u0634");
    EXPECT_EQ(field->text(), "Hokm!") << "the character limit holds";
    // Removes the exclamation mark and leaves room for one letter. The Persian letter takes two
    // bytes in UTF-8, so the text ends with 5 characters in 6 bytes: the limit counts characters.
    input.KeyDown(app, engine::Key::Backspace);
    input.TextInput(app, "\u0634");
    EXPECT_EQ(field->text(), "Hokm\u0634");
    input.KeyDown(app, engine::Key::Return);
    EXPECT_EQ(submitted, std::vector<std::string>{"Hokm\u0634"});
    EXPECT_EQ(input.focused(), nullptr);
    input.TextInput(app, "z");
    EXPECT_EQ(field->text(), "Hokm\u0634");

    // A press elsewhere ends editing without submitting.
    Click(layout.RectOf(field->gameObject()).center());
    Click({700, 300});
    EXPECT_FALSE(field->isFocused());
    EXPECT_EQ(submitted.size(), 1u);
    // One end came from Return and one from the press outside; only the first also submitted.
    EXPECT_EQ(ended.size(), 2u);
}

struct BackProbe : engine::Component {
    int seen = 0;
    void Update() override {
        if (engine::Input::GetKeyDown(engine::Key::Escape)) ++seen;
    }
};

TEST_F(InputTest, EscapeIsTheBackKeyForOneFrame) {
    auto* probe = GameObject::Create("Probe")->AddComponent<BackProbe>();
    int backs = 0;
    engine::Input::Of(app).backPressed.Add([&] { ++backs; });
    // BeginFrame ends the key presses of the frame before, so it has to come ahead of a frame's
    // keys, and the tick after them.
    auto frame = [&] {
        engine::Input::Of(app).BeginFrame();
        app.tick(1.0f / 60);
    };
    frame();
    // The two steps are written out here so that the key falls between them. The back event fires
    // at once in KeyDown, while the probe sees the key only when the tick runs its Update.
    engine::Input::Of(app).BeginFrame();
    input.KeyDown(app, engine::Key::Escape);
    EXPECT_EQ(backs, 1);
    app.tick(1.0f / 60);
    EXPECT_EQ(probe->seen, 1);
    frame();
    EXPECT_EQ(probe->seen, 1) << "the key counts in one frame only";
}

TEST_F(InputTest, ScrollListRowsAreLaidOutClippedAndScrolled) {
    auto* listGo = Widget("List", {500, 50}, {200, 250});
    auto* list = listGo->AddComponent<ui::ScrollList>();
    // A row takes 50 plus 10 of spacing, so row i starts 60 * i below the list's top, which is at
    // 50 + 250 = 300.
    list->rowHeight = 50;
    list->spacing = 10;
    list->viewportHeight = 250;
    std::vector<int> clicks(10, 0);
    for (int i = 0; i < 10; ++i) {
        auto* row = GameObject::Create("Row" + std::to_string(i), listGo);
        auto* rrt = row->AddComponent<ui::RectTransform>();
        rrt->stretch = true;
        rrt->sizeDelta = {0, 0};
        auto* b = row->AddComponent<ui::Button>();
        b->buttonText = "Row " + std::to_string(i);
        b->onClick.Add([&clicks, i] { ++clicks[i]; });
    }
    const render::SceneLayout& layout = Draw();
    const ui::Rect r1 = layout.RectOf(listGo->children()[1].get());
    EXPECT_FLOAT_EQ(r1.y + r1.height, 300 - 60);
    EXPECT_FLOAT_EQ(r1.height, 50);
    EXPECT_FLOAT_EQ(r1.x, 500);

    // Row 5 lies below the list's bottom: clipped away, its press falls through.
    const ui::Rect r5 = layout.RectOf(listGo->children()[5].get());
    EXPECT_LT(r5.y + r5.height, 50.0f);
    Click(r5.center());
    EXPECT_EQ(clicks[5], 0);

    // Scrolled by five rows, row 5 sits at the top.
    input.Wheel(app, layout, {600, 200}, -5);
    // Five steps of wheelStep 60 make 300, within the 590 - 250 = 340 that ten rows leave to
    // scroll.
    EXPECT_FLOAT_EQ(list->scrollPosition(), 300);
    Draw();
    const ui::Rect top = canvas.layout()->RectOf(listGo->children()[5].get());
    EXPECT_FLOAT_EQ(top.y + top.height, 300);
    Click(top.center());
    EXPECT_EQ(clicks[5], 1);

    // Dragging moves the rows with the pointer and is no click.
    const float before = list->scrollPosition();
    input.PointerDown(app, *canvas.layout(), top.center());
    // A move of 40 pixels is past the dragThreshold of 10, so the release raises no click. Moving
    // down scrolls back towards the top, from 300 to 260.
    input.PointerMove(app, *canvas.layout(), top.center() + Vec2(0, -40));
    input.PointerUp(app, *canvas.layout(), top.center() + Vec2(0, -40));
    EXPECT_FLOAT_EQ(list->scrollPosition(), before - 40);
    EXPECT_EQ(clicks[5], 1);
}

TEST_F(InputTest, AThrowingHandlerIsLoggedNotThrown) {
    // Joins the counting handler that the scene already added, and throws while the dispatcher is
    // handling the click.
    scene.aceOfSpades->GetComponent<ui::Clickable>()->onClick.Add(
        [](GameObject*) { throw std::runtime_error("boom"); });
    Draw();
    EXPECT_NO_THROW(Click(At(scene.aceOfSpades, 0.2f, 0.5f)));
    EXPECT_EQ(app.log().Count(engine::LogType::Exception), 1u);
}

}  // namespace
