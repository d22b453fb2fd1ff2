#include "platform/ui/widgets/Text.h"

#include "platform/ui/widgets/RtlText.h"

namespace ui {

void Text::SetText(std::string t, bool autoDirection) {
    text = std::move(t);
    // Reads text because t has been moved from; without autoDirection the flag keeps its earlier
    // value.
    if (autoDirection) rightToLeft = RtlText::StartsRtl(text);
}

}  // namespace ui
