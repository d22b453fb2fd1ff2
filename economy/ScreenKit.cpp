/*
 * Wraps the TableScene builders with two fixed styles and with translated texts. Words and
 * WordButton write the current translation through Say at once and attach a LocalizationKey that
 * keeps the name for later translations. Notice combines the other helpers into a complete hidden
 * dialog.
 */
#include "economy/ScreenKit.h"

#include "core/presentation/Localization.h"
#include "core/presentation/LocalizationKey.h"

namespace ScreenKit {

// Built on the first call and then shared, so the returned reference stays valid while the program
// runs.
const TableScene::PanelStyle& Style() {
    static const TableScene::PanelStyle s{.fill = {0.09f, 0.13f, 0.24f, 0.97f}, .ink = {0.93f, 0.95f, 1, 1},
                                          .title = {1, 0.85f, 0.35f, 1}};
    return s;
}

const TableScene::PanelStyle& BoxStyle() {
    static const TableScene::PanelStyle s{.fill = {0.17f, 0.23f, 0.38f, 1}, .ink = {0.93f, 0.95f, 1, 1},
                                          .title = {1, 0.85f, 0.35f, 1}};
    return s;
}

engine::GameObject* Dim(engine::GameObject* parent, const std::string& name) {
    auto* go = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    go->GetComponent<ui::RectTransform>()->stretch = true;
    auto* img = go->AddComponent<ui::Image>();
    img->color = {0, 0, 0, 0.55f};
    return go;
}

// An entry whose translation is empty counts as absent too, so a label shows its key instead of a
// blank.
std::string Say(const std::string& name) {
    std::string t = Localization::Default().Translate(name);
    return t.empty() ? name : t;
}

ui::Text* Words(engine::GameObject* parent, const std::string& objectName, engine::Vec2 anchor, engine::Vec2 pos,
                engine::Vec2 size, const std::string& name, float fontSize, bool bold) {
    ui::Text* t = Label(parent, objectName, anchor, pos, size, Say(name), fontSize, Style().ink, bold);
    // The key needs both the name and the text it has to rewrite; a text made with Label alone is
    // not retranslated this way.
    auto* key = t->gameObject()->AddComponent<LocalizationKey>();
    key->Name = name;
    key->TranslatableText = t;
    return t;
}

ui::Button* WordButton(engine::GameObject* parent, const std::string& objectName, engine::Vec2 anchor, engine::Vec2 pos,
                       engine::Vec2 size, const std::string& name, std::function<void()> onClick) {
    ui::Button* b = TableScene::Button(parent, objectName, anchor, pos, size, Say(name), std::move(onClick));
    auto* key = b->gameObject()->AddComponent<LocalizationKey>();
    key->Name = name;
    key->TranslatableButton2 = b;
    return b;
}

ui::Image* Picture(engine::GameObject* parent, const std::string& name, engine::Vec2 anchor, engine::Vec2 pos,
                   engine::Vec2 size, const std::string& sprite) {
    auto* img = Rect(name, parent, anchor, pos, size)->AddComponent<ui::Image>(sprite);
    // Pictures let clicks through, so one laid over a button does not block it. The sprite keeps
    // its proportions within `size`.
    img->raycastTarget = false;
    img->preserveAspect = true;
    return img;
}

// The dialog component sits on the root, not on the box, and its two texts start empty. The OK
// button closes it through a Ref, which makes a click harmless once the dialog is destroyed.
ui::NotificationDialog* Notice(engine::GameObject* parent, const std::string& name) {
    auto* root = Rect(name, parent, {0.5f, 0.5f}, {0, 0}, {0, 0});
    root->GetComponent<ui::RectTransform>()->stretch = true;
    root->SetActive(false);
    Dim(root, "Dim");
    auto* box = TableScene::Panel(root, "Box", {0.5f, 0.5f}, {0, 0}, {520, 220}, BoxStyle());
    auto* dialog = root->AddComponent<ui::NotificationDialog>();
    dialog->titleObject = Label(box, "Title", {0.5f, 1}, {0, -34}, {480, 40}, "", 26, Style().title, true);
    dialog->descriptionObject = Label(box, "Description", {0.5f, 0.5f}, {0, 10}, {480, 90}, "", 22, Style().ink);
    engine::Ref<ui::NotificationDialog> d(dialog);
    WordButton(box, "OK", {0.5f, 0}, {0, 40}, {160, 50}, "OK", [d] {
        if (d) d->CloseWindow();
    });
    return dialog;
}

}  // namespace ScreenKit
