#include "core/services/RizaDuzi.h"

#include "platform/engine/App.h"

namespace {
struct HubStatics {
    RizaDuzi* instance = nullptr;
};
}  // namespace

RizaDuzi*& RizaDuzi::instance() { return engine::App::Current().Statics<HubStatics>().instance; }

RizaDuzi::~RizaDuzi() {
    if (engine::App* app = engine::App::CurrentOrNull()) {
        auto& s = app->Statics<HubStatics>();
        if (s.instance == this) s.instance = nullptr;
    }
}

void RizaDuzi::BufferInvite(const std::string& host_name, const std::string& host_id, const std::string& room_name,
                            int game_mode, int game_end_score, int speed, int score_type) {
    InviteBuffer.push_back({host_name, host_id, room_name, game_mode, game_end_score, speed, score_type});
}
