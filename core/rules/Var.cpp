/*
 * Returns a reference to the pointer in the app's statics, so assigning through it replaces the
 * rule set.
 */
#include "core/rules/Var.h"

#include "platform/engine/App.h"

namespace {
struct VarStatics {
    std::shared_ptr<AbstratGameConfiguration> config;
};
}  // namespace

std::shared_ptr<AbstratGameConfiguration>& Var::Config() {
    return engine::App::Current().Statics<VarStatics>().config;
}
