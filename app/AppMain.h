#pragma once
// Builds the app's scenes and runs its frame loop.
namespace app {
int RunApp(int argc, char** argv);
}
