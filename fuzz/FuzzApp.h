#pragma once
// One quiet app for the fuzz targets: the code under test logs through the current app.
#include "platform/engine/App.h"

namespace fuzz {

inline engine::App& QuietApp() {
    static engine::App app{{.name = "fuzz", .echoLog = false}};
    app.log().level = engine::LogType::Assert;
    return app;
}

}  // namespace fuzz
