// The Utils routines that reach the world outside the table: mail, device facts, text checks,
// dates, and the timed interface steps.
#include <cctype>
#include <ctime>
#include <stdexcept>

#include "core/constants/Keys.h"
#include "core/presentation/Language.h"
#include "core/util/Utils.h"
#include "platform/engine/App.h"
#include "platform/engine/Log.h"
#include "platform/ui/graphics/CameraShake.h"
#include "platform/ui/graphics/Texture.h"
#include "platform/ui/widgets/Button.h"
#include "platform/ui/widgets/CanvasGroup.h"
#include "platform/web/Base64.h"
#include "platform/web/MailAddress.h"
#include "platform/web/Mailer.h"
#include "platform/web/Texture.h"

namespace {

// Mail state of one app; an empty server means the account has not been resolved yet.
struct MailStatics {
    std::string server, sender, password;
    bool toldNoAccount = false;
};

MailStatics& Mail() { return engine::App::Current().Statics<MailStatics>(); }

void ResolveAccount() {
    auto& m = Mail();
    // The server alone decides. One set beforehand through EmailServer() keeps the sender and
    // password as they are, and settings that yield no server are read again at the next send.
    if (!m.server.empty()) return;
    auto local = web::MailAccount::FromLocalSettings();
    m.server = local.server;
    m.sender = local.user;
    m.password = local.password;
}

// Both public mail routines end here. They fill in recipient, text and attachments, while the
// sender address comes from the account, so it can be set only after the account is resolved and
// found usable.
void Send(web::MailMessage message) {
    ResolveAccount();
    auto& m = Mail();
    web::MailAccount account{m.server, m.sender, m.password};
    if (!account.usable()) {
        // Said once: an error that is mailed would otherwise repeat this line each time.
        if (!m.toldNoAccount) engine::Debug::Log("No mail account is set up on this device; nothing is mailed");
        m.toldNoAccount = true;
        return;
    }
    message.from = account.user;
    // The callback captures nothing, so it does not depend on this function's locals still
    // existing when the result arrives.
    web::Mailer::Send(account, message, [](bool ok, const std::string& reason) {
        if (!ok) engine::Debug::LogError(std::string(Utils::MailFailure) + reason);
    });
}

// ---- dates ----

struct Cursor {
    // Held by reference, so the text must outlive the cursor.
    const std::string& s;
    std::size_t i = 0;
    bool end() const { return i >= s.size(); }
    // The zero returned at the end matches no digit, blank or separator, so the other readers need
    // no bounds test of their own.
    char peek() const { return end() ? '\0' : s[i]; }
    // Moves only on a match, so a failed take leaves the position for the next alternative.
    bool take(char c) {
        if (peek() != c) return false;
        ++i;
        return true;
    }
    // minDigits to maxDigits decimal digits.
    bool number(int minDigits, int maxDigits, int& out) {
        int n = 0;
        out = 0;
        // Stops at maxDigits and leaves further digits unread. Digits already read stay consumed
        // even when there are too few, so a caller trying another form must restore the position
        // itself.
        while (n < maxDigits && std::isdigit(static_cast<unsigned char>(peek()))) {
            out = out * 10 + (s[i++] - '0');
            ++n;
        }
        return n >= minDigits;
    }
    void blanks() {
        while (peek() == ' ') ++i;
    }
};

[[noreturn]] void NotADate(const std::string& value) {
    throw std::invalid_argument("String '" + value + "' was not recognized as a valid DateTime.");
}

// The month must already be 1 to 12, since it indexes the table. Century years are leap only when
// divisible by 400: February has 28 days in 1900 and 29 in 2000.
int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : days[month - 1];
}

}  // namespace

std::string& Utils::EmailServer() { return Mail().server; }
std::string& Utils::EmailSender() { return Mail().sender; }
std::string& Utils::EmailPassword() { return Mail().password; }

void Utils::SendEmail(const std::string& email, const std::string& subject, const std::string& body,
                      const std::string& attachment, const std::string& attachement_name) {
    web::MailMessage m;
    m.to = email;
    m.subject = subject;
    m.body = body;
    if (!attachment.empty())
        m.attachments.push_back({attachement_name, "text/plain", {attachment.begin(), attachment.end()}});
    Send(std::move(m));
}

void Utils::EmailImage(const std::string& email, const std::string& subject, const std::string& body,
                       const std::vector<std::uint8_t>& attachment, const std::string& attachment_name) {
    web::MailMessage m;
    m.to = email;
    m.subject = subject;
    m.body = body;
    // The type is fixed, so the caller must pass bytes that are already JPEG.
    m.attachments.push_back({attachment_name, "image/jpeg", attachment});
    Send(std::move(m));
}

std::string Utils::GetSystemInfo() {
    try {
        const auto& d = engine::App::Current().device();
        return "DeviceModel: " + d.model + "|DeviceName: " + d.deviceName + "|OS: " + d.operatingSystem +
               "|Graphics ID: " + std::to_string(d.graphicsDeviceID) + "|Graphics API: " + d.graphicsDeviceType +
               "|Graphics Processor: " + d.graphicsDeviceName + "|Graphics Memory: " +
               std::to_string(d.graphicsMemorySize) + "|Processor: " + d.processorType +
               "|Memory: " + std::to_string(d.systemMemorySize);
    } catch (const std::exception&) {
        // One failing query replaces the whole line; no partial description is returned.
        return "can't get the system info";
    }
}

bool Utils::CanConnectToInternet() { return engine::App::Current().device().internetReachable; }

void Utils::CopyToClipboard(const std::string& name) { engine::App::Current().device().clipboard = name; }

bool Utils::IsValidEmail(const std::string& email) { return web::MailAddress::IsBare(email); }

bool Utils::HaveValidLanguage() {
    auto& prefs = engine::App::Current().prefs();
    if (!prefs.HasKey(Keys::Language)) return false;
    int v = prefs.GetInt(Keys::Language, 0);
    // Zero is also the default for a missing value and does not count as a language; valid numbers
    // run from 1 to LanguageCount - 1.
    return v > 0 && v < LanguageCount;
}

std::string Utils::GetRandomName(int limit) {
    // A limit of 1000 would leave no number between 1000 and an exclusive 1000, so 10000 takes
    // over from there down.
    int top = limit > 1000 ? limit : 10000;
    return "Player " + std::to_string(engine::App::Current().random().Range(1000, top));
}

std::string Utils::TextureToBase64String(const ui::Texture& texture) {
    if (!texture.valid()) return {};
    web::Texture t(texture.width, texture.height);
    t.pixels() = texture.rgba;
    return web::Base64::Encode(t.EncodeToJPG(75));
}

// Reads the text from left to right in one pass: date, optional time, optional AM/PM, optional
// zone, then nothing more. Field ranges are checked only once all parts are known, because AM/PM
// changes the hour, and the conversion to an instant comes last.
std::chrono::system_clock::time_point Utils::ToUtc(const std::string& value) {
    Cursor c{value};
    c.blanks();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    double fraction = 0;
    bool pm = false, am = false;
    // Remembered because the ISO attempt may consume digits before it fails: for "03/15/2024" it
    // takes "03" and stops at the slash, and the second form must start again at the month.
    std::size_t start = c.i;
    if (c.number(4, 4, year) && c.take('-')) {
        // ISO 8601: yyyy-MM-dd[(T| )HH:mm[:ss[.f]]][Z|±hh[:mm]]
        if (!c.number(2, 2, month) || !c.take('-') || !c.number(2, 2, day)) NotADate(value);
    } else {
        // Invariant culture: M/d/yyyy [H:mm[:ss]] [AM|PM]
        c.i = start;
        if (!c.number(1, 2, month) || !c.take('/') || !c.number(1, 2, day) || !c.take('/') ||
            !c.number(4, 4, year))
            NotADate(value);
    }
    bool haveTime = false;
    // After blanks a time begins only if a digit follows; otherwise the blanks are just skipped
    // and a zone may still come. After a 'T' the time is mandatory.
    if (c.take('T') || (c.peek() == ' ' && (c.blanks(), std::isdigit(static_cast<unsigned char>(c.peek()))))) {
        haveTime = true;
        if (!c.number(1, 2, hour) || !c.take(':') || !c.number(2, 2, minute)) NotADate(value);
        if (c.take(':')) {
            if (!c.number(2, 2, second)) NotADate(value);
            if (c.take('.')) {
                double scale = 0.1;
                int digits = 0;
                while (std::isdigit(static_cast<unsigned char>(c.peek()))) {
                    // Each digit weighs a tenth of the one before: ".25" adds 2 * 0.1 and 5 *
                    // 0.01. Any number of digits is accepted, but at least one is required after
                    // the dot.
                    fraction += (value[c.i++] - '0') * scale;
                    scale /= 10;
                    ++digits;
                }
                if (digits == 0) NotADate(value);
            }
        }
    }
    c.blanks();
    // The cursor never passes the end of the text, so the compare position is valid; at the very
    // end it compares an empty piece and fails. Without a time the marker stays unread and the
    // text is refused below.
    if (haveTime && (value.compare(c.i, 2, "AM") == 0 || value.compare(c.i, 2, "PM") == 0)) {
        pm = value[c.i] == 'P';
        am = !pm;
        c.i += 2;
        c.blanks();
    }
    bool zoned = false;
    long offset = 0;  // seconds east of UTC
    if (c.take('Z')) {
        zoned = true;
    } else if (c.peek() == '+' || c.peek() == '-') {
        int sign = c.peek() == '-' ? -1 : 1;
        ++c.i;
        int oh = 0, om = 0;
        if (!c.number(2, 2, oh)) NotADate(value);
        // The colon and the minutes are both optional, so "+03", "+0330" and "+03:30" are all
        // read, but a single minute digit is refused.
        c.take(':');
        if (std::isdigit(static_cast<unsigned char>(c.peek())) && !c.number(2, 2, om)) NotADate(value);
        if (oh > 14 || om > 59) NotADate(value);
        zoned = true;
        // The sign covers hours and minutes together: "-03:30" gives -12600 seconds.
        offset = sign * (oh * 3600L + om * 60L);
    }
    c.blanks();
    // Whatever is left over makes the whole text invalid, so a date followed by other words is
    // refused.
    if (!c.end()) NotADate(value);
    if (am || pm) {
        if (hour < 1 || hour > 12) NotADate(value);
        // Twelve counts as zero before the half day is added: 12 AM becomes 0, 12 PM becomes 12
        // and 3 PM becomes 15. The range test above must see the hour as written, so "15:00 PM"
        // fails.
        hour = hour % 12 + (pm ? 12 : 0);
    }
    // The month test has to stand before DaysIn, which the short-circuit then calls only with a
    // usable month. A leap second written as 60 is refused.
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        NotADate(value);

    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    std::time_t t;
    if (zoned) {
        // timegm reads the fields as UTC, so an offset east is taken away: 12:00 at +03:30 is
        // 08:30 UTC.
        t = timegm(&tm) - offset;
    } else {
        // A negative flag makes mktime decide whether daylight saving time applies on that date in
        // the local zone.
        tm.tm_isdst = -1;
        t = std::mktime(&tm);
        // mktime reports failure as -1, which is also the real instant one second before the
        // epoch. Local time can place that instant in 1969 or 1970, so in those years the value is
        // accepted.
        if (t == static_cast<std::time_t>(-1) && year != 1969 && year != 1970) NotADate(value);
    }
    // The clock counts nanoseconds in 64 bits: about the years 1678 to 2262.
    using namespace std::chrono;
    // The second kept free at each end leaves room for the fraction added below. The test must
    // precede from_time_t, where a date too far out would overflow the clock's count.
    const auto latest = duration_cast<seconds>(system_clock::time_point::max().time_since_epoch()).count() - 1;
    const auto earliest = duration_cast<seconds>(system_clock::time_point::min().time_since_epoch()).count() + 1;
    if (t > latest || t < earliest)
        throw std::invalid_argument("The date " + value + " lies outside the years this clock can represent");
    auto tp = std::chrono::system_clock::from_time_t(t);
    return tp + std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(fraction));
}

bool Utils::IsUrlSafePlayerId(const std::string& id) {
    if (id.empty() || id.size() > 32) return false;
    // Taken as unsigned char because isxdigit is undefined for negative values other than EOF.
    for (unsigned char ch : id)
        if (!std::isxdigit(ch)) return false;
    return true;
}

void Utils::Shake() { ui::CameraShake::ShakeAll(); }

engine::Routine Utils::FadeInMessage(engine::Ref<ui::CanvasGroup> entry) {
    const float step = 0.02f;
    for (int i = 0; i < 50; ++i) {
        // The group can disappear during any wait, so the reference is tested again before each
        // use.
        if (!entry) co_return;
        entry->alpha += step;
        co_await engine::WaitForSeconds(0.01);
    }
    // Sets the exact end value, since fifty float additions of 0.02 may not sum to 1 and the group
    // may not have started at 0. The whole fade takes about half a second.
    if (entry) entry->alpha = 1;
}

engine::Routine Utils::DisableForSomeTime(engine::Ref<ui::Button> btn, int duration) {
    if (!btn) co_return;
    btn->interactable = false;
    co_await engine::WaitForSeconds(duration);
    // Tested afresh because the button may be gone once the wait is over.
    if (btn) btn->interactable = true;
}
