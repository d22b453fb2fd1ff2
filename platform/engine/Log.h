#pragma once
// The engine's log: every line goes to the current app's logger, whose subscribers (the rolling
// log, test probes) see it with its type.
#include <cstdint>
#include <concepts>
#include <exception>
#include <string>
#include <string_view>

#include "platform/engine/Event.h"

namespace engine {

enum class LogType { Log = 0, Warning = 1, Error = 2, Exception = 3, Assert = 4 };

class Logger {
public:
    // message, stack trace, type
    Event<const std::string&, const std::string&, LogType> messageReceived;
    bool echo = true;                    // also print to stderr
    LogType echoLevel = LogType::Warning;  // the least severe type printed
    // The least severe type kept at all: a line below it is not counted, printed or raised, and
    // a caller that logs through Debug::Log(make) does not even build it.
    LogType level = LogType::Log;
    bool Wants(LogType t) const { return static_cast<int>(t) >= static_cast<int>(level); }

    void Write(LogType type, std::string_view message);
    std::uint64_t Count(LogType t) const { return counts_[static_cast<int>(t)]; }
    std::uint64_t ErrorCount() const {
        return Count(LogType::Error) + Count(LogType::Exception) + Count(LogType::Assert);
    }

private:
    std::uint64_t counts_[5]{};
    int depth_ = 0;
};

struct Debug {
    // Whether a line of type t would be kept by the current app (with no app, all but Log lines).
    static bool Enabled(LogType t);
    static void Log(std::string_view message);
    // Builds the line only when it is kept: make() returns something a string_view takes.
    template <class F>
        requires std::invocable<F&>
    static void Log(F&& make) {
        if (Enabled(LogType::Log)) Log(std::string_view(make()));
    }
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);
    static void LogException(std::string_view what);
};

}  // namespace engine
