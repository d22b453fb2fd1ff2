#pragma once
// Runs engine callbacks so that one that throws is logged and the frame goes on.
#include <exception>

#include "platform/engine/Log.h"

namespace engine::detail {

template <class F>
void Guard(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Debug::LogException(e);
    } catch (...) {
        Debug::LogException("unknown exception");
    }
}

}  // namespace engine::detail
