#pragma once
// The lobby's table panel ("InsideRoomPanel"): the member list on the left, the four chairs
// around the table with their pictures, names and ready marks, the pro table's wait in the
// middle, and the ready, stand, start and leave buttons. Wired to LobbyMainPanel's fields.
struct LobbyBuildContext;

struct LobbyTableView {
    static constexpr float Width = 1240, Height = 544;
    static constexpr float EntryHeight = 54;

    static void Build(LobbyBuildContext& c);
};
