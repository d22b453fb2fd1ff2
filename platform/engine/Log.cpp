/*
 * Takes lines from the Debug functions to the current app's logger, which filters, counts, prints
 * and then raises them to subscribers. With no current app, Emit prints all but plain Log lines to
 * stderr, the same split that Debug::Enabled reports.
 */
#include "platform/engine/Log.h"

#include <cstdio>

#include "platform/engine/App.h"

namespace engine {

namespace {
const char* TypeName(LogType t) {
    switch (t) {
        case LogType::Log: return "Log";
        case LogType::Warning: return "Warning";
        case LogType::Error: return "Error";
        case LogType::Exception: return "Exception";
        case LogType::Assert: return "Assert";
    }
    return "Log";
}

void Emit(LogType type, std::string_view message) {
    if (App* app = App::CurrentOrNull()) {
        app->log().Write(type, message);
        return;
    }
    if (type != LogType::Log)
        std::fprintf(stderr, "%s: %.*s\n", TypeName(type), static_cast<int>(message.size()), message.data());
}
}  // namespace

void Logger::Write(LogType type, std::string_view message) {
    if (!Wants(type)) return;
    counts_[static_cast<int>(type)]++;
    if (echo && static_cast<int>(type) >= static_cast<int>(echoLevel)) {
        const char* appName = "";
        if (App* app = App::CurrentOrNull()) appName = app->name().c_str();
        // The precision bounds the read, since a string_view need not end in a zero byte.
        std::fprintf(stderr, "[%s] %s: %.*s\n", appName, TypeName(type), static_cast<int>(message.size()),
                     message.data());
    }
    // A subscriber that logs in turn is heard, but a loop of them is cut off.
    if (depth_ >= 3 || messageReceived.Empty()) return;
    // Depths 0, 1 and 2 raise; a line logged from the third nested raise is still counted and
    // echoed, but not raised.
    ++depth_;
    std::string text(message);
    // A throwing subscriber must not skip the decrement below, nor throw out of Guard, which logs
    // from its catch handlers.
    try {
        messageReceived.Raise(text, std::string(), type);
    } catch (...) {
    }
    --depth_;
}

bool Debug::Enabled(LogType t) {
    if (App* app = App::CurrentOrNull()) return app->log().Wants(t);
    return t != LogType::Log;
}

void Debug::Log(std::string_view m) { Emit(LogType::Log, m); }
void Debug::LogWarning(std::string_view m) { Emit(LogType::Warning, m); }
void Debug::LogError(std::string_view m) { Emit(LogType::Error, m); }
void Debug::LogException(const std::exception& e) { Emit(LogType::Exception, e.what()); }
void Debug::LogException(std::string_view what) { Emit(LogType::Exception, what); }

}  // namespace engine
