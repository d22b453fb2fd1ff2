#pragma once
// What the social panels share: the services they reach (gateway, chat hub, translation, sounds),
// the row templates they are handed, and the small list and text steps they all take.
#include <functional>
#include <string>

#include "platform/engine/GameObject.h"
#include "platform/engine/Object.h"

class Localization;
class PlayFabGateway;
namespace social {
class RizaDuzi;
}
namespace ui {
class NotificationDialog;
}

// A row template: makes one row under the parent (the scene's "prefab"), null when it cannot.
using RowTemplate = std::function<engine::GameObject*(engine::GameObject* parent)>;

class PanelSupport {
public:
    // The given translation asset, or the app's.
    static Localization& Words(Localization* given);
    // The live gateway and hub of the current app, or null.
    static PlayFabGateway* Gateway();
    static social::RizaDuzi* Hub();
    static void PlaySound(const char* name);

    // Destroys every child of the object at the end of the frame; lists and lookups skip them at
    // once, and a row may clear its own list from one of its buttons.
    static void DestroyChildren(engine::GameObject* parent);
    static void SetActive(engine::GameObject* go, bool on) {
        if (go) go->SetActive(on);
    }
    // The translated phrase in the dialog, titled by its kind; nothing without a dialog.
    static void ShowText(ui::NotificationDialog* dialog, const std::string& text);

    // The row has come into view in the scroll list that holds it (a row outside any list is in
    // view while active).
    static bool RowInView(const engine::GameObject* row);
    // Spaces trimmed from both ends; with dropBreaks every "\n" and "\r" removed as well.
    static std::string Clean(const std::string& text, bool dropBreaks);
    // Lower-cased name contains the lower-cased search (ASCII letters folded; other scripts as
    // they stand); an empty search matches every name.
    static bool Contains(const std::string& name, const std::string& search);
    // "{0}" (and "{1}") of a phrase replaced.
    static std::string Format(std::string text, const std::string& a0, const std::string& a1 = {});
    // The player sits in a networking room.
    static bool InNetworkRoom();
};
