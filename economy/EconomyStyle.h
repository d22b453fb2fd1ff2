#pragma once
// The look the wallet, rewards and tier-board panels share.
#include "modes/session/panels/TableWidgets.h"

namespace EconomyStyle {

inline const engine::Color Ink{0.96f, 0.94f, 0.88f, 1};
inline const engine::Color Gold{1, 0.82f, 0.3f, 1};
inline const engine::Color Dim{0.75f, 0.75f, 0.8f, 1};
inline const TableScene::PanelStyle Panel{engine::Color(0.09f, 0.11f, 0.2f, 0.96f), Ink, Gold};
inline const TableScene::PanelStyle Row{engine::Color(1, 1, 1, 0.08f), Ink, Ink, ""};
inline const TableScene::PanelStyle Bar{engine::Color(0.04f, 0.05f, 0.1f, 0.9f), Ink, Ink, ""};

}  // namespace EconomyStyle
