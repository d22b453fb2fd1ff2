/*
 * Mails the service's pending outbox and records the outcome. SendPending copies the pending list
 * under the service's lock, then hands each mail to the mailer outside it; the mailer's callback
 * takes the lock again to mark success. The ids in flight keep repeated calls from starting a mail
 * twice.
 */
#include "platform/backend/OutboxSender.h"

#include "platform/backend/Admin.h"
#include "platform/backend/Service.h"
#include "platform/backend/ServiceCore.h"
#include "platform/engine/Log.h"
#include "platform/web/Mailer.h"

namespace backend {

OutboxSender::OutboxSender(Service& service, web::MailAccount account) : service_(service), account_(std::move(account)) {}

web::MailAccount OutboxSender::AccountFromSettings(Service& service) {
    web::MailAccount a;
    service.Locked([&](ServiceCore& core) {
        a.server = core.admin().Setting("smtp_server").value_or("");
        a.user = core.admin().Setting("smtp_user").value_or("");
        a.password = core.admin().Setting("smtp_password").value_or("");
    });
    // The fallback replaces the whole account; fields from the two sources are not mixed.
    if (!a.usable()) a = web::MailAccount::FromLocalSettings();
    return a;
}

std::size_t OutboxSender::SendPending() {
    if (!account_.usable()) return 0;
    std::vector<OutboxMail> pending;
    service_.Locked([&](ServiceCore& core) { pending = core.admin().Outbox(true); });
    std::size_t started = 0;
    for (const auto& m : pending) {
        if (state_->inFlight.count(m.id)) continue;
        state_->inFlight.insert(m.id);
        ++started;
        web::MailMessage message{account_.user, m.to, m.subject, m.body, {}};
        Service* service = &service_;
        // A weak pointer lets a report that arrives after the sender is destroyed return before it
        // uses the state or the service.
        std::weak_ptr<State> weak = state_;
        std::string id = m.id;
        web::Mailer::Send(account_, message, [service, weak, id](bool ok, const std::string& reason) {
            auto state = weak.lock();
            if (!state) return;
            // Cleared on success and failure alike; a failed mail could not be started again while
            // its id stayed here.
            state->inFlight.erase(id);
            if (ok) {
                service->Locked([&](ServiceCore& core) { core.admin().MarkMailSent(id); });
            } else {
                ++state->failures;
                engine::Debug::LogWarning("backend: an outbox mail was not sent (" + reason + "); it stays queued");
            }
        });
    }
    return started;
}

}  // namespace backend
