#pragma once
// Level-filtered logger over the engine log.
#include <string_view>

enum class LogLevel { Debug = 0, Info = 1, Warning = 2, Error = 3, Critical = 4 };

struct Log {
    // Least severe level written (per-app, starts at Debug).
    static LogLevel& level();

    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Critical(std::string_view message);
};
