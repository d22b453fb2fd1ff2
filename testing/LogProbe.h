#pragma once
// Log capture for tests: every line an app logs while the probe lives, with counts by kind.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"

// Records every log line of the current app while alive.
struct LogProbe {
    struct Line {
        engine::LogType type;
        std::string text;
    };
    explicit LogProbe(engine::App& a) : app(a) {
        app.log().echo = false;
        id = app.log().messageReceived.Add(
            [this](const std::string& m, const std::string&, engine::LogType t) { lines.push_back({t, m}); });
    }
    ~LogProbe() { app.log().messageReceived.Remove(id); }
    int Count(engine::LogType t, const std::string& part = "") const {
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const Line& l) {
            return l.type == t && l.text.find(part) != std::string::npos;
        }));
    }
    int Errors(const std::string& part = "") const { return Count(engine::LogType::Error, part); }
    int Warnings(const std::string& part = "") const { return Count(engine::LogType::Warning, part); }
    // The texts of the lines of one kind, in order.
    std::vector<std::string> Texts(engine::LogType t) const {
        std::vector<std::string> out;
        for (const Line& l : lines)
            if (l.type == t) out.push_back(l.text);
        return out;
    }
    bool Has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](const Line& l) { return l.text.find(part) != std::string::npos; });
    }
    void Clear() { lines.clear(); }

    engine::App& app;
    engine::Event<const std::string&, const std::string&, engine::LogType>::Id id = 0;
    std::vector<Line> lines;
};
