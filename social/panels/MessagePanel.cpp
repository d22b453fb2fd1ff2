#include "social/panels/MessagePanel.h"

#include "core/presentation/Localization.h"
#include "platform/engine/GameObject.h"
#include "platform/ui/widgets/Text.h"
#include "social/panels/PanelSupport.h"

void MessagePanel::ShowMessage(const std::string& message_id) {
    if (Message) Message->SetText(PanelSupport::Words(Translator).Translate(message_id), true);
    gameObject()->SetActive(true);
}

void MessagePanel::Close() { gameObject()->SetActive(false); }
