#pragma once
// The social panels in the lobby: the friends panel and the clan chat with their buttons and
// badges, the private chat, the quick-line editor, the own-clan panel opened from the header, the
// clan member card and another clan's detail; the profile card's chat, clan-detail and friends
// steps go to them. Friends' invitations become the lobby's invitation cards and a friend's game
// is watched through the table list, which this registers first.
namespace engine {
class App;
}

struct LobbySocial {
    static void Register(engine::App& app);
};
