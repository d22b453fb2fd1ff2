#pragma once
// The lobby's table list: the scrolling list of rows inside the home panel, the row and the
// invitation card builders, and the rows' culling: a row's content shows while the row is in the
// list's view. It refreshes the rows when the list is shown again and when the language changes.
#include "core/presentation/Language.h"
#include "platform/engine/Component.h"
#include "platform/engine/Object.h"

class JoinRoomInvitation;
class LobbyMainPanel;
class RoomListEntry;
struct LobbyBuildContext;
namespace engine {
class App;
class GameObject;
}  // namespace engine
namespace ui {
class ScrollList;
}

class LobbyTableList : public engine::Cloneable<LobbyTableList> {
public:
    engine::Ref<LobbyMainPanel> Lobby;
    engine::Ref<ui::ScrollList> List;

    // Shows the content of the rows in view and hides the rest.
    void Cull();

    void OnEnable() override;
    void Update() override;

    // The list in the lobby's home panel, its rows and the rejoin button's step.
    static void Build(LobbyBuildContext& c);
    static void Register(engine::App& app);
    // One row, inactive, under parent.
    static RoomListEntry* BuildRow(engine::GameObject* parent);
    // One invitation card under parent.
    static JoinRoomInvitation* BuildInvitationCard(engine::GameObject* parent);

    static constexpr float RowWidth = 680, RowHeight = 100, RowSpacing = 8;

private:
    Language shownLanguage_ = Language::None;
};
