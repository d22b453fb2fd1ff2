/*
 * Puts a translated text into whichever widgets a binding points at. Start looks the text up once
 * and passes it to SetText, which Localization::TranslateEverything also calls after a language
 * change, so both paths write the widgets alike.
 */
#include "core/presentation/LocalizationKey.h"

#include "core/presentation/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Log.h"
#include "platform/ui/kit/ModalWindow.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/HorizontalSelector.h"
#include "platform/ui/widgets/Text.h"

void LocalizationKey::Start() {
    if (Name.empty() && key == TranslateKey::None) return;
    Translator = Localization::Loaded();
    if (Translator.empty() || !Translator.front()) return;
    SetText(Translator.front()->Translate(key, Name));
}

void LocalizationKey::SetText(const std::string& message) {
    // An empty text means there is no translation to show; the widgets keep their present text
    // instead of going blank.
    if (message.empty()) {
        engine::Debug::LogWarning("can't translate " + gameObject()->name + " -> " +
                                  std::string(TranslateKeyName(key)) + " " + Name);
        return;
    }
    if (auto* t = TranslatableText.get()) t->SetText(message, true);
    for (auto* b : {TranslatableButton.get(), TranslatableButton2.get()}) {
        if (!b) continue;
        b->buttonText = message;
        b->UpdateUI();
    }
    if (auto* s = TranslatableHorizontalSelector.get()) {
        // One title per item; a text with more parts than items leaves the extra parts unused.
        std::size_t start = 0;
        for (std::size_t i = 0; i < s->items.size(); ++i) {
            // Items take the comma-separated parts in order: "Low,Mid,High" over two items gives
            // Low and Mid. When the parts run out first, the break leaves the remaining titles
            // alone.
            std::size_t comma = message.find(',', start);
            s->items[i].itemTitle = message.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
        s->UpdateUI();
    }
    if (auto* m = TranslatableModalWindowManager.get()) {
        m->titleText = message;
        m->UpdateUI();
    }
}
