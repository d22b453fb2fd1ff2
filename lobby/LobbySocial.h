#pragma once
// The social panels in the lobby: the friends panel and the clan chat with their buttons and
// badges, the private chat, the quick-line editor, the own-clan panel opened from the header, the
// clan member card and another clan's detail; the profile card's chat, clan-detail and friends
// steps go to them.
namespace engine {
class App;
}

struct LobbySocial {
    static void Register(engine::App& app);
};
