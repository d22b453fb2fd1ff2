#pragma once
// Sends mail over SMTP in the background (libcurl on the app's transfer thread). The caller
// does not wait; the outcome comes back on the main thread at the start of a later frame.
#include <functional>
#include <string>

#include "platform/web/MailAccount.h"
#include "platform/web/MailMessage.h"

namespace web {

class Mailer {
public:
    // ok, and on failure a short reason that names neither the account nor the server.
    using Done = std::function<void(bool ok, const std::string& reason)>;

    // Sends on the current app. A message that cannot be built (unusable account, a sender or
    // recipient that is not a bare address) fails without a connection, also reported through done.
    static void Send(const MailAccount& account, const MailMessage& message, Done done = {});

    // The encoded header value of a subject: as it is when plain printable ASCII, else RFC 2047 UTF-8.
    static std::string EncodeHeader(const std::string& value);
};

}  // namespace web
