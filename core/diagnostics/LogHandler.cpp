/*
 * Keeps a size-limited text log of the app's messages and mails it when an important or failing
 * one arrives. Awake subscribes the single surviving instance to the engine log, and each message
 * then goes through HandleLogsForEmail, which trims, appends and decides whether to mail. Mail
 * limits how often that happens, and SendLogs builds the message around the shared FullLog.
 * Appending comes before mailing, so the log sent contains the line that caused it.
 */
#include "core/diagnostics/LogHandler.h"

#include <ctime>

#include "core/constants/Constants.h"
#include "core/services/PlayFabOperation.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/GameObject.h"
#include "platform/web/MailAddress.h"

namespace {
// Held through the App's Statics, so the instance pointer is looked up from the current App
// instead of being a plain global.
struct LogHandlerStatics {
    LogHandler* instance = nullptr;
};

const char* TypeName(engine::LogType t) {
    switch (t) {
        case engine::LogType::Error: return "Error";
        case engine::LogType::Assert: return "Assert";
        case engine::LogType::Warning: return "Warning";
        case engine::LogType::Exception: return "Exception";
        case engine::LogType::Log: return "Log";
    }
    // Reached only for a value outside the enumerators above.
    return "Log";
}

std::string UtcClock() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    // The formatted time takes 8 characters and a terminator, so 16 bytes are enough.
    char buf[16];
    std::strftime(buf, sizeof buf, "%H:%M:%S", &tm);
    return buf;
}

// UTF-8 bytes after the first of a character have the form 10xxxxxx. For a character stored as C3
// A9, this is false for C3 and true for A9, so a cut is allowed only before C3.
bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

LogHandler*& LogHandler::instance() { return engine::App::Current().Statics<LogHandlerStatics>().instance; }

void LogHandler::Awake() {
    // A second handler destroys its own object and returns before subscribing, so messages are not
    // recorded twice.
    if (instance() && instance() != this) {
        engine::GameObject::Destroy(gameObject());
        return;
    }
    instance() = this;
    engine::GameObject::DontDestroyOnLoad(gameObject());
    FullLog = "Time:";
    // The subscription is made with this as its owner, which is what OnDestroy uses to remove it
    // before the captured pointer becomes invalid.
    engine::App::Current().log().messageReceived.Add(
        [this](const std::string& m, const std::string& st, engine::LogType t) { HandleLogsForEmail(m, st, t); }, this);
    registered_ = true;
}

void LogHandler::OnDestroy() {
    // A rejected duplicate has registered_ unset and is not the instance, so its destruction
    // leaves the surviving handler alone.
    if (registered_) engine::App::Current().log().messageReceived.RemoveOwner(this);
    if (instance() == this) instance() = nullptr;
}

void LogHandler::Trim() {
    // A limit of zero or less turns off both this trimming and the entry cap in Append.
    if (MaxLogSize <= 0) return;
    const std::size_t limit = std::size_t(MaxLogSize);
    if (FullLog.size() <= limit) return;
    // A third of the limit at a time, more when a long line has pushed the log further past it,
    // and never half a character.
    std::size_t cut = std::max(limit / 3, FullLog.size() - limit);
    while (cut < FullLog.size() && IsContinuation(FullLog[cut])) ++cut;
    // The oldest text goes first. With a limit of 3000, a log of 3100 bytes loses max(1000, 100) =
    // 1000, and one of 4500 loses max(1000, 1500) = 1500. Cutting in large steps avoids shifting
    // the whole string for every message.
    FullLog.erase(0, cut);
    FullLog += '\n';
}

void LogHandler::Append(std::string entry) {
    // One entry holds at most a third of the limit, so a huge line cannot blow the log up.
    if (MaxLogSize > 0) {
        const std::size_t most = std::size_t(MaxLogSize) / 3;
        if (entry.size() > most) {
            // One byte is reserved for the newline: a limit of 3000 allows 1000, so 999 bytes of
            // text are kept at most. The step back then drops a character that would be split. A
            // limit below 3 leaves the entry empty.
            std::size_t keep = most > 0 ? most - 1 : 0;
            while (keep > 0 && IsContinuation(entry[keep])) --keep;
            entry.resize(keep);
            if (most > 0) entry += '\n';
        }
    }
    FullLog += entry;
}

void LogHandler::HandleLogsForEmail(const std::string& logString, const std::string& stackTrace,
                                    engine::LogType type) {
    PlayFabOperation* gateway = PlayFabOperation::instance();
    // Until the gateway and its ContentData exist, messages are dropped without being recorded.
    if (!gateway || !gateway->ContentData) return;
    // Trimming happens before the new entry is added, so FullLog can stand above the limit by up
    // to one entry until the next message.
    Trim();
    for (const auto& ignored : IgnoredLogs)
        if (!ignored.empty() && logString.find(ignored) != std::string::npos) return;

    // Exceptions are written without the clock and type line that the other messages get.
    std::string entry = type == engine::LogType::Exception
                            ? logString + "\n"
                            : UtcClock() + "\n" + TypeName(type) + ": " + logString + "\n";
    entry += stackTrace + "\n";
    Append(std::move(entry));

    // The transport's own failures are recorded but never mailed.
    if (logString.rfind(Utils::MailFailure, 0) == 0) return;
    // The marker is checked before the type, so an important line is mailed at any level, and to
    // the feedback address.
    if (logString.find(Constants::IMPORTANT_LOG) != std::string::npos) {
        Mail(RecepientEmailFeedback, logString);
        return;
    }
    // Asserts and warnings are recorded but go no further.
    if (type != engine::LogType::Error && type != engine::LogType::Exception) return;
    const std::string emailName = gateway->TitleValue("EmailName").value_or("");
    // Without an @ in the EmailName title value, errors are mailed only in DebugMode.
    if (emailName.find('@') == std::string::npos && !gateway->DebugMode) return;
    // A name that is not a bare address does not stop the mail; it goes to RecepientEmailLog
    // instead.
    Mail(web::MailAddress::IsBare(emailName) ? emailName : RecepientEmailLog, logString);
}

void LogHandler::Mail(const std::string& recepient, const std::string& line) {
    // An empty recipient returns before the counters change, so it uses up none of the run's
    // allowance.
    if (recepient.empty() || mailsSent_ >= MaxMailsPerRun) return;
    const double now = engine::App::Current().time().unscaledTime;
    auto it = lastMailed_.find(line);
    // The interval is kept per exact line, whoever receives it. A held-back repeat does not renew
    // the time, so a line that keeps recurring can be mailed again once the interval has passed.
    if (it != lastMailed_.end() && now - it->second < MailInterval) return;
    // The time and count are stored before sending, so a message logged during the send already
    // meets the updated limits.
    lastMailed_[line] = now;
    ++mailsSent_;
    SendLogs(recepient);
}

void LogHandler::SendLogs(const std::string& recepient) {
    auto& app = engine::App::Current();
    const auto& d = app.device();
    std::string body = "\nPlayFab ID: " + PlayFabOperation::ID() + "\nApplicationVersion: " + d.appVersion +
                       "\nDeviceName: " + d.deviceName + "\nDeviceModel: " + d.model +
                       "\nDeviceType: " + d.deviceType + "\nOS: " + d.operatingSystem +
                       "\nProcessor: " + d.processorType + "\nMemory: " + std::to_string(d.systemMemorySize) +
                       "\nGraphics Processor: " + d.graphicsDeviceName +
                       "\nGraphics Memory: " + std::to_string(d.graphicsMemorySize) + "\nAdditional Info" +
                       "\nQuality Level: " + d.qualityLevel + "\nResolution: " + std::to_string(d.screenWidth) +
                       "x" + std::to_string(d.screenHeight);
    // FullLog is passed on without being cleared, so later mails repeat earlier entries that have
    // not been trimmed.
    Utils::SendEmail(recepient, "Error in Tavorn coming from " + PlayFabOperation::UserName() + " ", body, FullLog,
                     "Log.txt");
}
