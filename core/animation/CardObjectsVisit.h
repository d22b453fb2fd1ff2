#pragma once
// CardAnimator::VisitCards: the scans by tag that run for every trick go over the made cards in
// place, with the same pruning and checks as CardObjects().
#include <string_view>

#include "core/animation/CardAnimator.h"
#include "core/cards/Card.h"
#include "platform/engine/GameObject.h"

template <class Visit>
void CardAnimator::VisitCards(Visit visit) const {
    const engine::GameObject* self = gameObject();
    if (!self) return;
    std::size_t kept = 0;
    const std::size_t n = cardList_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Card* c = cardList_[i].get();
        if (!c) continue;
        if (kept != i) cardList_[kept] = std::move(cardList_[i]);
        ++kept;
        engine::GameObject* go = c->gameObject();
        if (c->IsDestroying() || go->IsDestroying() || go->parent() != self) continue;
        visit(c, *go);
    }
    cardList_.erase(cardList_.begin() + static_cast<std::ptrdiff_t>(kept), cardList_.end());
}

namespace CardTag {
// Tag test that rules out most tags by their length alone.
inline bool Is(const engine::GameObject& go, std::string_view tag) { return std::string_view(go.tag) == tag; }
}  // namespace CardTag
