/*
 * Drops messages below a per-app threshold and passes the rest to the engine log. The five levels
 * share three outputs: Debug and Info use one, Error and Critical another.
 */
#include "core/constants/Log.h"

#include "platform/engine/App.h"

namespace {
struct LogStatics {
    LogLevel level = LogLevel::Debug;
};
// With the level at Warning (2), Info (1) is dropped and Error (3) passes.
bool Writes(LogLevel messageLevel) { return Log::level() <= messageLevel; }
}  // namespace

LogLevel& Log::level() { return engine::App::Current().Statics<LogStatics>().level; }

void Log::Debug(std::string_view message) {
    if (Writes(LogLevel::Debug)) engine::Debug::Log(message);
}
void Log::Info(std::string_view message) {
    if (Writes(LogLevel::Info)) engine::Debug::Log(message);
}
void Log::Warning(std::string_view message) {
    if (Writes(LogLevel::Warning)) engine::Debug::LogWarning(message);
}
void Log::Error(std::string_view message) {
    if (Writes(LogLevel::Error)) engine::Debug::LogError(message);
}
void Log::Critical(std::string_view message) {
    if (Writes(LogLevel::Critical)) engine::Debug::LogError(message);
}
