/*
 * Builds the basic widgets of the social panels from one primitive: a builder makes a rect through
 * ui::CreateRect, adds components to it and returns the part its caller goes on wiring. Translated
 * text is not written directly; a LocalizationKey names the phrase and points at the text or
 * button to fill, so these widgets start out empty. Badges and the bodies handed to OpenClose
 * start hidden and are shown later by the caller or by the animator's state event. No state is
 * kept between calls.
 */
#include "social/panels/PanelBuilder.h"

#include "core/presentation/LocalizationKey.h"
#include "platform/ui/animation/Animator.h"
#include "platform/ui/layout/RectBuilder.h"
#include "platform/ui/layout/RectTransform.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/Image.h"
#include "platform/ui/widgets/InputField.h"
#include "platform/ui/widgets/ScrollList.h"
#include "platform/ui/widgets/Text.h"

engine::GameObject* PanelBuilder::Rect(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                       engine::Vec2 pos, engine::Vec2 size) {
    return ui::CreateRect(name, parent, anchor, pos, size);
}

engine::GameObject* PanelBuilder::Panel(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                        engine::Vec2 pos, engine::Vec2 size, engine::Color fill) {
    engine::GameObject* go = Rect(name, parent, anchor, pos, size);
    go->AddComponent<ui::Image>()->color = fill;
    return go;
}

ui::Text* PanelBuilder::Label(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                              engine::Vec2 pos, engine::Vec2 size, const std::string& text, float fontSize,
                              engine::Color ink, bool bold) {
    return ui::AddText(Rect(name, parent, anchor, pos, size), text, fontSize, ink, bold);
}

ui::Text* PanelBuilder::Phrase(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                               engine::Vec2 pos, engine::Vec2 size, const std::string& phrase, float fontSize,
                               engine::Color ink, bool bold) {
    ui::Text* t = Label(name, parent, anchor, pos, size, "", fontSize, ink, bold);
    auto* key = t->gameObject()->AddComponent<LocalizationKey>();
    key->Name = phrase;
    key->TranslatableText = t;
    return t;
}

ui::Button* PanelBuilder::Button(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                 engine::Vec2 pos, engine::Vec2 size, const std::string& phrase,
                                 std::function<void()> onClick) {
    engine::GameObject* go = Rect(name, parent, anchor, pos, size);
    go->AddComponent<ui::Image>()->color = {0.27f, 0.33f, 0.48f, 1};
    auto* b = go->AddComponent<ui::Button>();
    b->label = ui::AddText(Rect("Label", go, {0.5f, 0.5f}, {0, 0}, size), "", 16, Ink, true);
    // An empty phrase leaves the button without a key, so the caller can write a fixed label such
    // as "X" that is tied to no translation.
    if (!phrase.empty()) {
        auto* key = go->AddComponent<LocalizationKey>();
        key->Name = phrase;
        key->TranslatableButton2 = b;
    }
    // An empty std::function is left out, because calling one when the button is clicked would
    // throw std::bad_function_call.
    if (onClick) b->onClick.Add(std::move(onClick));
    return b;
}

ui::Image* PanelBuilder::Picture(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                 engine::Vec2 pos, engine::Vec2 size, const std::string& sprite, engine::Color tint) {
    auto* img = Rect(name, parent, anchor, pos, size)->AddComponent<ui::Image>(sprite);
    img->color = tint;
    img->preserveAspect = true;
    return img;
}

ui::InputField* PanelBuilder::Input(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                    engine::Vec2 pos, engine::Vec2 size, const std::string& placeholder) {
    engine::GameObject* go = Rect(name, parent, anchor, pos, size);
    go->AddComponent<ui::Image>()->color = {0.93f, 0.94f, 0.96f, 1};
    auto* f = go->AddComponent<ui::InputField>();
    f->placeholder = placeholder;
    return f;
}

ui::ScrollList* PanelBuilder::List(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                                   engine::Vec2 pos, engine::Vec2 size, float rowHeight, float spacing) {
    auto* list = Rect(name, parent, anchor, pos, size)->AddComponent<ui::ScrollList>();
    list->rowHeight = rowHeight;
    list->spacing = spacing;
    // Taken from the rect's height so that the list and its rect agree on how much is visible at
    // once.
    list->viewportHeight = size.y;
    return list;
}

// Returns the count text and not the badge itself. Whoever shows or hides the badge must go one
// step up, to t->gameObject()->parent(), since that red background is what gets switched off here.
ui::Text* PanelBuilder::Badge(const std::string& name, engine::GameObject* parent, engine::Vec2 anchor,
                              engine::Vec2 pos) {
    engine::GameObject* go = Panel(name, parent, anchor, pos, {34, 26}, {0.85f, 0.15f, 0.15f, 1});
    ui::Text* t = Label("Count", go, {0.5f, 0.5f}, {0, 0}, {34, 26}, "", 15, Ink, true);
    go->SetActive(false);
    return t;
}

// The animator sits on the holder while the body is what gets switched, so the two must be
// different objects: with one object for both, hiding the body would switch off the animator's own
// object as well.
ui::Animator* PanelBuilder::OpenClose(engine::GameObject* holder, engine::GameObject* body) {
    auto* a = holder->AddComponent<ui::Animator>();
    a->AddState("Closed", 0.2f);
    a->AddState("Opened", 0.2f);
    a->AddTransition("", "Opened", "Open");
    a->AddTransition("", "Closed", "Close");
    // The handler keeps a Ref and tests it, since the animator belongs to the holder and may still
    // enter states after the body is gone.
    engine::Ref<engine::GameObject> shown(body);
    a->onStateEntered.Add([shown](const std::string& s) {
        // Entering "Opened" shows the body and entering a state of another name, here "Closed",
        // hides it. Renaming a state means changing this comparison too.
        if (shown) shown->SetActive(s == "Opened");
    });
    body->SetActive(false);
    return a;
}
