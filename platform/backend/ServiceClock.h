#pragma once
// The service's clock, in seconds since 1970 (UTC). Every time the service decides by (session
// expiry, bans, seasons, VIP, daily rewards) is this clock's, never a device's. It runs with the
// system clock plus an offset that tests and the admin command move; a manual clock (tests)
// stands still until moved.
#include <optional>
#include <string>

namespace backend {

class ServiceClock {
public:
    // manualStart: a clock that only moves when told, starting at this time.
    explicit ServiceClock(std::optional<double> manualStart = std::nullopt);

    double Now() const;
    void Advance(double seconds);
    void Set(double time);
    double Offset() const { return offset_; }
    void SetOffset(double offset) { offset_ = offset; }
    bool Manual() const { return manual_.has_value(); }

    // "yyyy-MM-ddTHH:mm:ssZ"
    static std::string Format(double time);
    // "yyyy-MM-ddTHH:mm:ss" (no zone), the form of ban expiry details
    static std::string FormatPlain(double time);
    // "yyyy-MM-ddTHH:mm:ss.fffffffZ", the round-trip form
    static std::string FormatRoundTrip(double time);
    // Reads the forms above (fractions and a trailing Z optional; no zone counts as UTC).
    static std::optional<double> Parse(const std::string& text);
    // Midnight (UTC) of the day holding `time`, and the first instant of the next month.
    static double DayStart(double time);
    static double NextMonthStart(double time);

private:
    std::optional<double> manual_;
    double offset_ = 0;
};

}  // namespace backend
