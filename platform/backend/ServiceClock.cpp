/*
 * Gives the service its time and converts between seconds and UTC text. Now adds a movable offset
 * to the system clock or to a fixed start, so moving time changes just the offset. The text and
 * calendar helpers are static and keep no state.
 */
#include "platform/backend/ServiceClock.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace backend {

ServiceClock::ServiceClock(std::optional<double> manualStart) : manual_(manualStart) {}

double ServiceClock::Now() const {
    if (manual_) return *manual_ + offset_;
    auto now = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double>(now).count() + offset_;
}

void ServiceClock::Advance(double seconds) { offset_ += seconds; }

// Both branches make Now return `time`. With a fixed start of 1000, Set(1500) gives offset 500;
// with system time 5000 and offset 20, Set(6000) adds 980, for an offset of 1000.
void ServiceClock::Set(double time) {
    if (manual_) offset_ = time - *manual_;
    else offset_ += time - Now();
}

namespace {
std::tm Utc(double time) {
    // Floor, unlike a plain cast, keeps times before 1970 in the right second: -0.5 becomes -1,
    // not 0.
    std::time_t t = static_cast<std::time_t>(std::floor(time));
    std::tm tm{};
    gmtime_r(&t, &tm);
    return tm;
}
}  // namespace

std::string ServiceClock::FormatPlain(double time) {
    std::tm tm = Utc(time);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec);
    return buf;
}

std::string ServiceClock::Format(double time) { return FormatPlain(time) + "Z"; }

std::string ServiceClock::FormatRoundTrip(double time) {
    double whole = std::floor(time);
    long ticks = std::lround((time - whole) * 1e7);
    // A fraction such as 0.99999999 rounds up to 10000000, which has eight digits; the cap keeps
    // seven digits and the same second.
    if (ticks >= 10000000) ticks = 9999999;
    char buf[32];
    std::snprintf(buf, sizeof buf, ".%07ld", ticks);
    return FormatPlain(whole) + buf + "Z";
}

std::optional<double> ServiceClock::Parse(const std::string& text) {
    int y, mo, d, h, mi;
    double s;
    int used = 0;
    // %n stores how many characters were read and does not count towards the six fields, so `rest`
    // is exactly what follows the seconds, such as "Z".
    if (std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &y, &mo, &d, &h, &mi, &s, &used) != 6) return std::nullopt;
    std::string rest = text.substr(static_cast<std::size_t>(used));
    if (!rest.empty() && rest != "Z" && rest != "+00:00") return std::nullopt;
    if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s < 0 || s >= 61) return std::nullopt;
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = mo - 1;
    tm.tm_mday = d;
    tm.tm_hour = h;
    tm.tm_min = mi;
    // The seconds are added after timegm because tm_sec is an integer and would lose the fraction.
    tm.tm_sec = 0;
    return static_cast<double>(timegm(&tm)) + s;
}

double ServiceClock::DayStart(double time) { return std::floor(time / 86400.0) * 86400.0; }

double ServiceClock::NextMonthStart(double time) {
    std::tm tm = Utc(time);
    std::tm next{};
    next.tm_year = tm.tm_year + (tm.tm_mon == 11 ? 1 : 0);
    // December has tm_mon 11, so it wraps to 0 here while the line above moves the year on.
    next.tm_mon = (tm.tm_mon + 1) % 12;
    next.tm_mday = 1;
    return static_cast<double>(timegm(&next));
}

}  // namespace backend
