/*
 * Keeps the adjustable layout numbers per app, with their starting values. The accessors return
 * references, so a write through one is seen by every later reader in that app.
 */
#include "core/constants/Constants.h"

#include "platform/engine/App.h"

namespace {
struct ConstantsStatics {
    float cardPositionOffsetWide = 2.0f;
    float cardPositionOffsetTight = 0.2f;
    float cardScaleDown = 1.0f;
};
ConstantsStatics& S() { return engine::App::Current().Statics<ConstantsStatics>(); }
}  // namespace

float& Constants::CARD_POSITION_OFFSET_WIDE() { return S().cardPositionOffsetWide; }
float& Constants::CARD_POSITION_OFFSET_TIGHT() { return S().cardPositionOffsetTight; }
float& Constants::CARD_SCALE_DOWN() { return S().cardScaleDown; }
