#pragma once
// The scenes of the build, in build order: the start scene first, then the tables that are part of
// this build.
namespace engine {
class App;
}

#include <string>

namespace app {
void RegisterScenes(engine::App& app);
// Makes the game of a table scene the running one: the app version begins with the game's name.
void SelectGameFor(engine::App& app, const std::string& scene);
}
