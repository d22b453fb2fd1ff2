/*
 * Gathers the steps the social panels share: reaching services, clearing rows, testing whether a
 * row is on screen, and tidying or filling in text. The helpers are static and store nothing, so a
 * service is looked up anew on each call and may be null from one call to the next. PlaySound,
 * DestroyChildren and ShowText do nothing when their target is absent, which spares callers that
 * test.
 */
#include "social/panels/PanelSupport.h"

#include <algorithm>
#include <cctype>

#include "backend/PlayFabGateway.h"
#include "core/presentation/AudioManger.h"
#include "core/presentation/Localization.h"
#include "platform/engine/App.h"
#include "platform/net/Client.h"
#include "platform/ui/kit/NotificationDialog.h"
#include "platform/ui/widgets/ScrollList.h"
#include "social/RizaDuzi.h"

Localization& PanelSupport::Words(Localization* given) { return given ? *given : Localization::Default(); }

PlayFabGateway* PanelSupport::Gateway() { return PlayFabGateway::Get(); }

social::RizaDuzi* PanelSupport::Hub() { return social::RizaDuzi::Instance(); }

void PanelSupport::PlaySound(const char* name) {
    if (AudioManger* a = AudioManger::instance()) a->PlaySound(name);
}

void PanelSupport::DestroyChildren(engine::GameObject* parent) {
    if (!parent) return;
    // The pointers are copied first, so the walk does not depend on children() staying unchanged
    // while Destroy runs.
    std::vector<engine::GameObject*> kids;
    for (const auto& c : parent->children()) kids.push_back(c.get());
    for (auto* k : kids) engine::GameObject::Destroy(k);
}

void PanelSupport::ShowText(ui::NotificationDialog* dialog, const std::string& text) {
    if (!dialog) return;
    dialog->Show(dialog->titleText, text);
}

bool PanelSupport::RowInView(const engine::GameObject* row) {
    if (!row || !row->activeInHierarchy()) return false;
    const engine::GameObject* parent = row->parent();
    for (const engine::GameObject* up = parent; up; up = up->parent()) {
        auto* list = up->GetComponent<ui::ScrollList>();
        // Just the list whose content object directly holds the row decides; a list further up
        // with other content is passed over. With visible rows 3 to 7, a row at index 5 is in view
        // and one at index 9 is not.
        if (!list || list->Content() != parent) continue;
        auto [first, last] = list->VisibleRows();
        // A negative first index ends the loop at once, so the row counts as out of view.
        for (int i = first; i >= 0 && i <= last; ++i)
            if (list->Row(i) == row) return true;
        return false;
    }
    return true;
}

std::string PanelSupport::Clean(const std::string& text, bool dropBreaks) {
    std::string s = text;
    if (dropBreaks) s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }), s.end());
    const auto first = s.find_first_not_of(" \t\n\r");
    // Text made of blanks alone ends here; substr with npos as its start would throw. Otherwise "
    // hi " gives first 2 and last 3, hence a length of 2.
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\n\r");
    return s.substr(first, last - first + 1);
}

namespace {
std::string Lower(std::string s) {
    // std::tolower is undefined for negative values other than EOF, which a plain char can hold
    // for non-ASCII bytes.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

bool PanelSupport::Contains(const std::string& name, const std::string& search) {
    return Lower(name).find(Lower(search)) != std::string::npos;
}

std::string PanelSupport::Format(std::string text, const std::string& a0, const std::string& a1) {
    for (auto [key, value] : {std::pair<const char*, const std::string*>{"{0}", &a0}, {"{1}", &a1}}) {
        // The search goes on behind the inserted value, so a value that itself contains the key
        // cannot loop forever. With "Level {0}" and "10", the key at 6 is replaced and the search
        // resumes at 8.
        for (std::size_t p = text.find(key); p != std::string::npos; p = text.find(key, p + value->size()))
            text.replace(p, 3, *value);
    }
    return text;
}

bool PanelSupport::InNetworkRoom() {
    engine::App* app = engine::App::CurrentOrNull();
    return app && net::Client::For(*app).InRoom();
}
