#pragma once
// Switches the networking client's traffic statistics on at its first frame and writes them to
// the log on request (the online Shelem table asks at the start of every round).
#include <string>

#include "platform/engine/Component.h"

class NetworkStats : public engine::Component {
public:
    void Start() override;
    void LogStats();
    // The text LogStats writes.
    static std::string StatsText();
};
