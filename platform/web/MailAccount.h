#pragma once
#include <string>

namespace web {

// The SMTP account mails go out with: a local setting of this installation (environment or the
// settings file, see LocalSettings), never taken from the backend. The user name is the sender
// address. "host:port" (or "[v6]:port") picks another port than the submission port 587.
struct MailAccount {
    std::string server;
    std::string user;
    std::string password;

    static constexpr int SubmissionPort = 587;

    // CARDTABLE_SMTP_SERVER / smtp_server, CARDTABLE_SMTP_USER / smtp_user,
    // CARDTABLE_SMTP_PASSWORD / smtp_password; missing ones stay empty.
    static MailAccount FromLocalSettings();

    // A server and a sender address are set.
    bool usable() const;
    std::string host() const;
    int port() const;
    // The server is this machine: mail stays on it, so plain SMTP is allowed; anywhere else the
    // conversation must switch to TLS (STARTTLS) or the send fails.
    bool loopback() const;
};

}  // namespace web
