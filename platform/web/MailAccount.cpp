/*
 * Builds the SMTP account from local settings and takes its server text apart on demand. host()
 * and port() both parse server through Split, so the text stays the single source, and usable()
 * and loopback() build on them.
 */
#include "platform/web/MailAccount.h"

#include <arpa/inet.h>

#include <cstdlib>

#include "platform/web/LocalSettings.h"

namespace web {

MailAccount MailAccount::FromLocalSettings() {
    MailAccount a;
    a.server = LocalSettings::Get("CARDTABLE_SMTP_SERVER", "smtp_server").value_or("");
    a.user = LocalSettings::Get("CARDTABLE_SMTP_USER", "smtp_user").value_or("");
    a.password = LocalSettings::Get("CARDTABLE_SMTP_PASSWORD", "smtp_password").value_or("");
    return a;
}

// A malformed port comes back as -1 and so makes the account unusable.
bool MailAccount::usable() const { return !host().empty() && port() > 0 && user.find('@') != std::string::npos; }

namespace {
// host and port text of "host", "host:port", "[v6]" or "[v6]:port".
void Split(const std::string& s, std::string& host, std::string& port) {
    host = s;
    port.clear();
    if (!s.empty() && s[0] == '[') {
        auto close = s.find(']');
        if (close == std::string::npos) return;
        host = s.substr(1, close - 1);
        if (close + 1 < s.size() && s[close + 1] == ':') port = s.substr(close + 2);
        return;
    }
    auto colon = s.find(':');
    // Only a single colon separates a port; with more, the text is taken as a bare IPv6 address
    // and kept whole. "[::1]:2525" was split above into "::1" and "2525".
    if (colon != std::string::npos && s.find(':', colon + 1) == std::string::npos) {
        host = s.substr(0, colon);
        port = s.substr(colon + 1);
    }
}
}  // namespace

std::string MailAccount::host() const {
    std::string h, p;
    Split(server, h, p);
    return h;
}

int MailAccount::port() const {
    std::string h, p;
    Split(server, h, p);
    if (p.empty()) return SubmissionPort;
    char* end = nullptr;
    long v = std::strtol(p.c_str(), &end, 10);
    // *end is set when anything follows the digits, so "25x" is refused like 0 or 70000.
    if (!end || *end || v <= 0 || v > 65535) return -1;
    return int(v);
}

bool MailAccount::loopback() const {
    std::string h = host();
    if (h == "localhost" || h == "::1") return true;
    in_addr v4{};
    return inet_pton(AF_INET, h.c_str(), &v4) == 1 && (ntohl(v4.s_addr) >> 24) == 127;
}

}  // namespace web
