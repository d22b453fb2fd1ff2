/*
 * Decides which of two sprites draws on top, from the current app's list of layer names and each
 * sprite's order. A layer's index in that list is its rank.
 */
#include "platform/ui/graphics/SpriteRenderer.h"

#include <algorithm>

#include "platform/engine/App.h"

namespace ui {

namespace {
struct LayerStatics {
    std::vector<std::string> layers{"Default"};
};
}  // namespace

void SortingLayers::Set(std::vector<std::string> bottomToTop) {
    // sortingLayerIndex() falls back on "Default", so the list must contain it; a missing one goes
    // to the bottom.
    if (std::find(bottomToTop.begin(), bottomToTop.end(), "Default") == bottomToTop.end())
        bottomToTop.insert(bottomToTop.begin(), "Default");
    engine::App::Current().Statics<LayerStatics>().layers = std::move(bottomToTop);
}

const std::vector<std::string>& SortingLayers::Get() { return engine::App::Current().Statics<LayerStatics>().layers; }

int SortingLayers::IndexOf(const std::string& name) {
    const auto& l = Get();
    auto it = std::find(l.begin(), l.end(), name);
    return it == l.end() ? -1 : static_cast<int>(it - l.begin());
}

int SpriteRenderer::sortingLayerIndex() const {
    int i = SortingLayers::IndexOf(sortingLayerName);
    return i >= 0 ? i : SortingLayers::IndexOf("Default");
}

bool SpriteRenderer::DrawsOver(const SpriteRenderer& other) const {
    const int a = sortingLayerIndex(), b = other.sortingLayerIndex();
    // The order counts only within one layer: layer 2 with order 0 beats layer 1 with order 99.
    if (a != b) return a > b;
    return sortingOrder > other.sortingOrder;
}

}  // namespace ui
