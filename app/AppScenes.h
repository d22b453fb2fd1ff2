#pragma once
// The scenes of the build, in build order: the start scene first, then the tables that are part of
// this build.
namespace engine {
class App;
}

namespace app {
void RegisterScenes(engine::App& app);
}
