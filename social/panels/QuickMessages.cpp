/*
 * Edits the quick chat lines, with one input field per stored line. Enabling the object fills the
 * fields from the preferences or the defaults; SaveMessages checks mute and level, writes the
 * lines to the preferences, passes the same list to the gateway and closes the editor.
 */
#include "social/panels/QuickMessages.h"

#include <string>

#include "backend/PlayFabGateway.h"
#include "core/constants/Keys.h"
#include "core/presentation/Localization.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/InputField.h"
#include "social/panels/PanelSupport.h"

namespace {
// The field's index is part of the key, Key(3) ending in "3", so changing the order of Messages
// would attach stored lines to other fields.
std::string Key(std::size_t i) { return std::string(Keys::GameChat) + std::to_string(i); }
}  // namespace

void QuickMessages::OnEnable() {
    engine::Prefs& prefs = engine::App::Current().prefs();
    const auto defaults = PanelSupport::Words(Translator).GetDefaultMessages();
    for (std::size_t i = 0; i < Messages.size(); ++i) {
        if (!Messages[i]) continue;
        // Only a line never stored takes the default; one saved empty stays empty.
        if (prefs.HasKey(Key(i))) Messages[i]->SetText(prefs.GetString(Key(i)));
        else Messages[i]->SetText(i < defaults.size() ? defaults[i] : std::string());
    }
}

void QuickMessages::SaveMessages() {
    PanelSupport::PlaySound("Click");
    Localization& words = PanelSupport::Words(Translator);
    PlayFabGateway* gw = PanelSupport::Gateway();
    if (gw && gw->Mute) {
        PanelSupport::ShowText(ErrorDialog, words.Translate("BanQuickMessages"));
        return;
    }
    // A missing gateway is treated like too low a level. Past this test gw is not null, which the
    // upload below relies on.
    if (!gw || gw->GetMaxLevel() < 10) {
        PanelSupport::ShowText(ErrorDialog, PanelSupport::Format(words.Translate("YoungQuickMessages"), "10"));
        return;
    }
    engine::Prefs& prefs = engine::App::Current().prefs();
    std::vector<std::string> lines;
    for (std::size_t i = 0; i < Messages.size(); ++i) {
        // An unset field still yields an empty line, so position i in the uploaded list matches
        // Key(i).
        const std::string text = Messages[i] ? Messages[i]->text() : std::string();
        prefs.SetString(Key(i), text);
        lines.push_back(text);
    }
    prefs.Save();
    gw->UpdateQuickMessages(lines);
    gameObject()->SetActive(false);
}
