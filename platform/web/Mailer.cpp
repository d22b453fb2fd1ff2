/*
 * Turns a message into an SMTP transfer for libcurl and hands it to the app's WebWorker. Send
 * checks the account and both addresses first, and a refusal is posted to the app rather than
 * reported from inside the call. Otherwise a MailJob takes a copy of the message and owns the curl
 * lists and mime tree until the transfer is over. The job records the result in OnWorkerDone and
 * passes it to the caller in OnMainDone.
 */
#include "platform/web/Mailer.h"

#include <ctime>
#include <memory>

#include "platform/engine/App.h"
#include "platform/web/Base64.h"
#include "platform/web/MailAddress.h"
#include "platform/web/WebWorker.h"

namespace web {

namespace {

// A line break inside a header value would start a new header line, so each CR or LF becomes a
// blank.
std::string OneLine(std::string s) {
    for (auto& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// The time is taken in UTC, which is why the zone can be the fixed text +0000.
std::string DateHeader() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&now, &tm);
    char buf[64];
    std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S +0000", &tm);
    return buf;
}

// Holds what the transfer needs after Send has returned; libcurl does not copy the lists given to
// it, so they must live as long as the job.
struct MailJob : Transfer {
    Mailer::Done done;
    curl_slist* recipients = nullptr;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    MailMessage message;  // the mime parts point into it
    bool ok = false;
    std::string reason;

    ~MailJob() override {
        // Detaches the mime tree from the handle before freeing it. This destructor runs before
        // that of Transfer, so easy() can still be called here.
        if (easy()) curl_easy_setopt(easy(), CURLOPT_MIMEPOST, nullptr);
        if (mime) curl_mime_free(mime);
        if (recipients) curl_slist_free_all(recipients);
        if (headers) curl_slist_free_all(headers);
    }

    void OnWorkerDone(CURLcode code) override {
        ok = code == CURLE_OK;
        // The generic text of the code: the detailed one would name the server.
        if (!ok) reason = curl_easy_strerror(code);
    }

    void OnMainDone() override {
        // Moving the callback into a local releases its captures right after the call, not when
        // the job goes; an empty one is skipped.
        if (auto cb = std::move(done)) cb(ok, reason);
    }
};

void Fail(engine::App& app, Mailer::Done done, std::string reason) {
    if (!done) return;
    app.Post([done = std::move(done), reason = std::move(reason)] { done(false, reason); });
}

}  // namespace

// Line breaks are blanked before the test, so "a\nb" counts as plain and returns as "a b". Other
// text is cut into UTF-8 Base64 words: 45 bytes make 60 characters, and with the 12 of the frame
// that is 72, under the limit of 75 for an encoded word.
std::string Mailer::EncodeHeader(const std::string& value) {
    std::string v = OneLine(value);
    bool plain = true;
    for (unsigned char c : v)
        if (c >= 0x7F || c < 0x20) plain = false;
    if (plain) return v;
    // Encoded words of at most 45 bytes each, cut between UTF-8 characters.
    std::string out;
    std::size_t i = 0;
    while (i < v.size()) {
        // If the cut falls on the second byte of a two-byte letter at 44 and 45, end steps back to
        // 44 and the letter opens the next word. At least one byte is kept, so malformed input
        // still advances the loop.
        std::size_t end = std::min(v.size(), i + 45);
        while (end < v.size() && end > i + 1 && (static_cast<unsigned char>(v[end]) & 0xC0) == 0x80) --end;
        // Readers drop the blank between neighbouring encoded words, so it does not show in the
        // subject.
        if (!out.empty()) out += ' ';
        out += "=?UTF-8?B?" + Base64::Encode(std::vector<std::uint8_t>(v.begin() + long(i), v.begin() + long(end))) + "?=";
        i = end;
    }
    return out;
}

void Mailer::Send(const MailAccount& account, const MailMessage& message, Done done) {
    auto& app = engine::App::Current();
    if (!account.usable()) return Fail(app, std::move(done), "no mail account is set up");
    if (!MailAddress::IsBare(message.from)) return Fail(app, std::move(done), "the sender is not a mail address");
    if (!MailAddress::IsBare(message.to)) return Fail(app, std::move(done), "the recipient is not a mail address");

    auto job = std::make_shared<MailJob>();
    job->done = std::move(done);
    job->message = message;
    CURL* e = job->easy();
    // From here on the job's copy is read, not the caller's message.
    const MailMessage& m = job->message;

    std::string host = account.host();
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    std::string url = "smtp://" + host + ":" + std::to_string(account.port());
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for timeouts, which is unsuitable off the main thread.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    // Each mail has its own conversation, closed with QUIT as soon as it is sent.
    curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    // TRY still switches to TLS when the server offers it and otherwise goes on in plain; ALL ends
    // the transfer with an error instead.
    curl_easy_setopt(e, CURLOPT_USE_SSL, long(account.loopback() ? CURLUSESSL_TRY : CURLUSESSL_ALL));
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    // Limits the whole transfer in seconds, including the 30 allowed for connecting.
    curl_easy_setopt(e, CURLOPT_TIMEOUT, 120L);
    curl_easy_setopt(e, CURLOPT_USERNAME, account.user.c_str());
    curl_easy_setopt(e, CURLOPT_PASSWORD, account.password.c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_FROM, ("<" + m.from + ">").c_str());
    job->recipients = curl_slist_append(job->recipients, ("<" + m.to + ">").c_str());
    curl_easy_setopt(e, CURLOPT_MAIL_RCPT, job->recipients);

    job->headers = curl_slist_append(job->headers, ("Date: " + DateHeader()).c_str());
    job->headers = curl_slist_append(job->headers, ("From: <" + m.from + ">").c_str());
    job->headers = curl_slist_append(job->headers, ("To: <" + m.to + ">").c_str());
    job->headers = curl_slist_append(job->headers, ("Subject: " + EncodeHeader(m.subject)).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);

    job->mime = curl_mime_init(e);
    curl_mimepart* text = curl_mime_addpart(job->mime);
    curl_mime_data(text, m.body.data(), m.body.size());
    curl_mime_type(text, "text/plain; charset=utf-8");
    // Quoted-printable keeps the body in short ASCII lines whatever the text holds.
    curl_mime_encoder(text, "quoted-printable");
    for (auto& a : m.attachments) {
        curl_mimepart* part = curl_mime_addpart(job->mime);
        curl_mime_data(part, reinterpret_cast<const char*>(a.bytes.data()), a.bytes.size());
        // The name ends up in a part header, so it must stay on one line as well.
        std::string name = OneLine(a.name);
        curl_mime_filename(part, name.c_str());
        curl_mime_type(part, a.contentType.empty() ? "application/octet-stream" : a.contentType.c_str());
        curl_mime_encoder(part, "base64");
    }
    curl_easy_setopt(e, CURLOPT_MIMEPOST, job->mime);

    // Started last, once the handle is fully set up.
    WebWorker::For(app).Start(job);
}

}  // namespace web
