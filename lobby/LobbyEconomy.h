#pragma once
// The economy screens in the lobby: the store, the VIP panel, the sale offers and the profile
// card, opened from buttons of the header and by name ("Store", "VIP", "Profile"); and the real
// profile card at every table scene of the app.
namespace engine {
class App;
}

struct LobbyEconomy {
    static void Register(engine::App& app);
};
