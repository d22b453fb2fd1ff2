#include "app/AppMain.h"

#include <cstdio>
#include <string>

#include "platform/engine/Engine.h"

namespace app {

int RunApp(int argc, char** argv) {
    int frames = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::string(argv[i]) == "--frames") frames = std::stoi(argv[i + 1]);
    engine::App a({.name = "cardtable"});
    a.RegisterScene("Start", [](engine::App&) { engine::GameObject::Create("Start"); });
    a.LoadScene("Start");
    for (int i = 0; i < frames && !a.quitRequested(); ++i) a.tick(1.0f / 60);
    std::printf("cardtable: scene %s ran %llu frames\n", a.activeScene().c_str(),
                static_cast<unsigned long long>(a.time().frameCount));
    return 0;
}

}  // namespace app
