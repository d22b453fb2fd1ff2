#pragma once
// The engine's log: every line goes to the current app's logger, whose subscribers (the rolling
// log, test probes) see it with its type.
#include <cstdint>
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
    static void Log(std::string_view message);
    static void LogWarning(std::string_view message);
    static void LogError(std::string_view message);
    static void LogException(const std::exception& e);
    static void LogException(std::string_view what);
};

}  // namespace engine
