#include "core/services/PlayFabOperation.h"

#include "platform/engine/App.h"

namespace {
struct GatewayStatics {
    PlayFabOperation* instance = nullptr;
    std::string id;
    std::string userName;
};
GatewayStatics& Statics() { return engine::App::Current().Statics<GatewayStatics>(); }
}  // namespace

PlayFabOperation*& PlayFabOperation::instance() { return Statics().instance; }
std::string& PlayFabOperation::ID() { return Statics().id; }
std::string& PlayFabOperation::UserName() { return Statics().userName; }

PlayFabOperation::~PlayFabOperation() {
    if (engine::App* app = engine::App::CurrentOrNull()) {
        auto& s = app->Statics<GatewayStatics>();
        if (s.instance == this) s.instance = nullptr;
    }
}

std::optional<std::string> PlayFabOperation::TitleValue(const std::string& key) const {
    if (!ContentData) return std::nullopt;
    auto it = ContentData->find(key);
    if (it == ContentData->end()) return std::nullopt;
    return it->second;
}
