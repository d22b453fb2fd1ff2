/*
 * Keeps a timed penalty in the app's preferences. MarkLeaver only leaves a mark; the next Load
 * turns it into an end time, and later calls read that end back through Parse. An end at or before
 * `now` means nothing is left, and Remaining shows it as 00:00.
 */
#include "lobby/LeaverPenalty.h"

#include <cstdio>
#include <ctime>
#include <stdexcept>

#include "core/constants/Keys.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"

LeaverPenalty::Clock::time_point LeaverPenalty::Load(Clock::time_point now) {
    auto& prefs = engine::App::Current().prefs();
    if (prefs.HasKey(Keys::Leaver)) {
        // The mark goes before the end is stored, and it wins over an older end: leaving again
        // starts a full five minutes. Were it kept, each Load would start the penalty anew.
        prefs.DeleteKey(Keys::Leaver);
        const Clock::time_point end = now + Length;
        prefs.SetString(Keys::LeaverPenalty, Format(end));
        return end;
    }
    if (!prefs.HasKey(Keys::LeaverPenalty)) return now;
    const std::string stored = prefs.GetString(Keys::LeaverPenalty, "");
    try {
        return Parse(stored);
    } catch (const std::exception&) {
        engine::Debug::LogError("The stored leaver penalty \"" + stored + "\" does not read as a time; no penalty");
        prefs.DeleteKey(Keys::LeaverPenalty);
        return now;
    }
}

void LeaverPenalty::MarkLeaver() { engine::App::Current().prefs().SetString(Keys::Leaver, "1"); }

std::string LeaverPenalty::Remaining(Clock::time_point end, Clock::time_point now) {
    long long s = std::chrono::duration_cast<std::chrono::seconds>(end - now).count();
    if (s < 0) s = 0;
    char buf[32];
    // Part seconds are dropped, so 299.8 seconds read "04:59".
    std::snprintf(buf, sizeof buf, "%02lld:%02lld", s / 60, s % 60);
    return buf;
}

std::string LeaverPenalty::Format(Clock::time_point t) {
    const auto ticks = std::chrono::duration_cast<std::chrono::duration<long long, std::ratio<1, 10000000>>>(
                           t.time_since_epoch())
                           .count();
    long long secs = ticks / 10000000;
    long long frac = ticks % 10000000;
    // Division rounds towards zero, so a time before 1970 leaves a negative remainder: -1 tick
    // becomes second -1 with fraction 9999999.
    if (frac < 0) {
        frac += 10000000;
        --secs;
    }
    const std::time_t tt = static_cast<std::time_t>(secs);
    std::tm tm{};
    gmtime_r(&tt, &tm);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%07lldZ", tm.tm_year + 1900, tm.tm_mon + 1,
                  tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, frac);
    return buf;
}

LeaverPenalty::Clock::time_point LeaverPenalty::Parse(const std::string& text) {
    // The length test comes first because it makes the two index reads valid; the rest of the text
    // is left to ToUtc.
    if (text.size() < 19 || text[4] != '-' || text[10] != 'T') throw std::invalid_argument("not a round-trip time");
    return Utils::ToUtc(text);
}
