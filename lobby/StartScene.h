#pragma once
// The start scene ("StartScene", first of the build): the start screen built by code, and the
// long-lived objects every later scene relies on (the gateway, the chat hub, the scene loader),
// made here once when they do not exist yet.
namespace engine {
class App;
}

struct StartScene {
    static void EnsureServices(engine::App& app);
    static void Build(engine::App& app);
    static void Register(engine::App& app);
};
