#include "core/services/ProfilePanelOperations.h"

#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"

namespace {
struct CardMaker {
    ProfilePanelOperations::Maker make;
};
}  // namespace

ProfilePanelOperations::Maker& ProfilePanelOperations::SceneCard() {
    return engine::App::Current().Statics<CardMaker>().make;
}

ProfilePanelOperations* ProfilePanelOperations::CreateFor(engine::GameObject* root) {
    if (auto& make = SceneCard())
        if (auto* card = make(root)) return card;
    return engine::GameObject::Create("ProfilePanel", root)->AddComponent<ProfilePanelOperations>();
}
