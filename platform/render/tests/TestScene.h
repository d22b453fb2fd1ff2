/*
 * Sets up known sprites and widgets so that tests can aim at fixed places and count what was hit.
 * BuildTable fills the caller's TableScene with pointers to the new objects and hooks click
 * handlers that raise its counters, using two helpers for the cards and the texts. Those handlers
 * refer to the struct itself, so it must stay in place for as long as clicks can arrive. The
 * objects go into the current app, so an App::Scope has to be open first.
 */
#pragma once
// A small table scene for the renderer's tests: a camera, a felt background, a few cards (two of
// them clickable), an English and a Persian text, and a button.
#include <string>

#include "platform/engine/Engine.h"
#include "platform/ui/widgets/Clickable.h"
#include "platform/ui/UI.h"

namespace rendertest {

struct TableScene {
    engine::GameObject* camera = nullptr;
    engine::GameObject* background = nullptr;
    engine::GameObject* aceOfSpades = nullptr;   // clickable, order 1
    engine::GameObject* queenOfHearts = nullptr; // clickable, order 2, overlaps the ace on the right
    engine::GameObject* back = nullptr;          // a card back, not clickable
    engine::GameObject* english = nullptr;
    engine::GameObject* persian = nullptr;
    engine::GameObject* button = nullptr;
    int aceClicks = 0, queenClicks = 0, buttonClicks = 0;
};

// The drawn size is size times scale: 1.0 x 1.5 by 1.4 x 1.4, or 1.5 by 1.96 world units, which is
// 67.5 by 88.2 pixels in this scene.
inline engine::GameObject* Card(const std::string& name, const std::string& sprite, engine::Vec3 pos, int order,
                                float angle = 0) {
    auto* go = engine::GameObject::Create(name);
    go->transform().SetPosition(pos);
    go->transform().SetLocalEulerAngles({0, 0, angle});
    go->transform().SetLocalScale({1.5f, 1.4f, 1});
    auto* sr = go->AddComponent<ui::SpriteRenderer>(sprite);
    sr->size = {1.0f, 1.4f};
    sr->sortingLayerName = "Card";
    sr->sortingOrder = order;
    return go;
}

// Anchored to the middle of the top edge, so a negative y in at moves the text down from there.
inline engine::GameObject* Label(const std::string& name, const std::string& text, engine::Vec2 at, float size,
                                 engine::Color color) {
    auto* go = engine::GameObject::Create(name);
    auto* rt = go->AddComponent<ui::RectTransform>();
    rt->anchor = {0.5f, 1};
    rt->anchoredPosition = at;
    rt->sizeDelta = {420, 60};
    auto* t = go->AddComponent<ui::Text>();
    t->SetText(text, true);
    t->fontSize = size;
    t->color = color;
    return go;
}

// Builds the scene in the current app (screen 800 x 450: 45 pixels per world unit).
inline void BuildTable(TableScene& s) {
    // Later names are drawn over earlier ones, and the layer is compared before sortingOrder.
    ui::SortingLayers::Set({"Default", "Card", "LastCardTrick"});
    s.camera = engine::GameObject::Create("Main Camera");
    s.camera->tag = "MainCamera";
    s.camera->transform().SetPosition({0, 0, -10});
    auto* cam = s.camera->AddComponent<ui::Camera>();
    // Half the visible height: 450 pixels over 2 x 5 units gives the 45 pixels per unit used for
    // the background's width.
    cam->orthographicSize = 5;
    cam->backgroundColor = engine::Color(0, 0, 0, 1);

    s.background = engine::GameObject::Create("Background");
    auto* bg = s.background->AddComponent<ui::SpriteRenderer>("Background/0");
    bg->size = {800.0f / 45, 10};
    bg->sortingOrder = -10;

    s.aceOfSpades = Card("AceOfSpades", "CardFront/0/48", {-2, -1, 0}, 1);
    // The ace covers x from -2.75 to -1.25 and the queen from -1.75 to -0.25, so they share half a
    // unit, where the queen's higher order puts her on top.
    s.queenOfHearts = Card("QueenOfHearts", "CardFront/0/43", {-1, -1, 0}, 2);
    s.back = Card("Back", "CardBack/3", {3, 1, 0}, 0, -90);
    Card("JokerR", "CardFront/1/53", {1.5f, -1, 0}, 0, 15);
    Card("Seven", "CardFront/2/21", {-5, 1, 0}, 0, 90);
    s.aceOfSpades->AddComponent<ui::Clickable>()->onClick.Add([&s](engine::GameObject*) { ++s.aceClicks; });
    s.queenOfHearts->AddComponent<ui::Clickable>()->onClick.Add([&s](engine::GameObject*) { ++s.queenClicks; });

    s.english = Label("English", "Shelem & Hokm", {0, -40}, 32, engine::Color::white());
    s.persian = Label("Persian", "\u0634\u0644\u0645 \u0648 \u062D\u06A9\u0645 \u06F1\u06F2\u06F3", {0, -100}, 32,
                      engine::Color(1, 0.9f, 0.3f, 1));

    s.button = engine::GameObject::Create("PlayButton");
    auto* brt = s.button->AddComponent<ui::RectTransform>();
    brt->anchor = {0.5f, 0};
    brt->anchoredPosition = {0, 50};
    brt->sizeDelta = {200, 56};
    auto* b = s.button->AddComponent<ui::Button>();
    b->buttonText = "Play";
    b->onClick.Add([&s] { ++s.buttonClicks; });
    auto* label = engine::GameObject::Create("Label", s.button);
    auto* lrt = label->AddComponent<ui::RectTransform>();
    // Stretched with no size difference, the label takes the button's whole rectangle.
    lrt->stretch = true;
    lrt->sizeDelta = {0, 0};
    auto* lt = label->AddComponent<ui::Text>("Play");
    lt->fontSize = 26;
    b->label = lt;
}

}  // namespace rendertest
