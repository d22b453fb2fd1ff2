#pragma once
// The start scene ("StartScene", first of the build): the start screen built by code, and the
// long-lived objects every later scene relies on (the gateway, the chat hub, the scene loader),
// made here once when they do not exist yet.
#include "platform/engine/Math.h"

namespace engine {
class App;
}

struct StartScene {
    static void EnsureServices(engine::App& app);
    // The camera, sorting layers and table background both lobby scenes open on.
    static void BuildBackdrop(engine::App& app, engine::Color clear);
    static void Build(engine::App& app);
    static void Register(engine::App& app);
};
