/*
 * Hands out a writable reference to a counter held per app.
 */
#include "core/constants/LobbyVar.h"

#include "platform/engine/App.h"

namespace {
struct LobbyVarStatics {
    int penaltyXP = 0;
};
}  // namespace

int& LobbyVar::PenaltyXP() { return engine::App::Current().Statics<LobbyVarStatics>().penaltyXP; }
