/*
 * Runs one HTTP exchange with curl on the app's worker thread and brings the outcome back to the
 * main thread. SendWebRequest fills a Job with the settings; the curl callbacks then gather the
 * answer in that Job, OnWorkerDone turns curl's code into a Result, and OnMainDone moves it all
 * into the WebRequest. What curl reads either lives in the Job or is copied by curl, so a transfer
 * can outlive its request. While it runs, the two threads share only atomics: the cancel flag and
 * the progress values.
 */
#include "platform/web/WebRequest.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "platform/engine/App.h"
#include "platform/web/WebWorker.h"

namespace web {

namespace {
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

std::string Trim(std::string s) {
    auto notSpace = [](unsigned char c) { return !std::isspace(c); };
    s.erase(s.begin(), std::find_if(s.begin(), s.end(), notSpace));
    s.erase(std::find_if(s.rbegin(), s.rend(), notSpace).base(), s.end());
    return s;
}
}  // namespace

struct WebRequest::Job : Transfer {
    WebRequest* owner = nullptr;  // main thread only; null once the request is gone
    std::function<void(WebRequest&)> done;

    // Owned for the transfer's life.
    std::vector<std::uint8_t> body;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    char errbuf[CURL_ERROR_SIZE] = {};
    std::size_t cap = 0;

    // Written by the worker, read by the main thread after the hand-back.
    std::vector<std::uint8_t> received;
    std::string statusLine;
    std::map<std::string, std::string> responseHeaders;
    bool tooLarge = false;
    Result result = Result::InProgress;
    long code = 0;
    std::string error;

    std::atomic<float> down{0}, up{0};

    // ~Transfer, which cleans up the easy handle, runs after this body, so the handle is still
    // valid here and can be detached from the mime before that is freed.
    ~Job() override {
        // The easy handle goes first (in ~Transfer would be too late for the mime it points to).
        if (easy()) curl_easy_setopt(easy(), CURLOPT_MIMEPOST, nullptr);
        if (mime) curl_mime_free(mime);
        if (headers) curl_slist_free_all(headers);
    }

    // Returning fewer bytes than offered makes curl stop with a write error. With a cap of 10 and
    // 8 bytes held, a chunk of 3 would make 11 and is refused whole, while a chunk of 2 still
    // fits.
    static size_t Write(char* p, size_t size, size_t n, void* self) {
        auto* j = static_cast<Job*>(self);
        size_t len = size * n;
        if (j->received.size() + len > j->cap) {
            j->tooLarge = true;
            return 0;
        }
        j->received.insert(j->received.end(), p, p + len);
        return len;
    }

    static size_t Header(char* p, size_t size, size_t n, void* self) {
        auto* j = static_cast<Job*>(self);
        std::string line(p, size * n);
        if (line.rfind("HTTP/", 0) == 0) {
            // A new answer (after a redirect or a 100 Continue) starts afresh.
            j->statusLine = Trim(line);
            j->responseHeaders.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            // Splits at the first colon, so a value may hold colons itself: "Content-Type:
            // text/html" is kept as content-type with text/html. A repeated name keeps its last
            // value.
            j->responseHeaders[Lower(Trim(line.substr(0, colon)))] = Trim(line.substr(colon + 1));
        }
        return size * n;
    }

    static int Progress(void* self, curl_off_t dlTotal, curl_off_t dlNow, curl_off_t ulTotal, curl_off_t ulNow) {
        auto* j = static_cast<Job*>(self);
        // The total is 0 while curl doesn't know the size; the value then stays where it was.
        if (dlTotal > 0) j->down = float(double(dlNow) / double(dlTotal));
        if (ulTotal > 0) j->up = float(double(ulNow) / double(ulTotal));
        // A nonzero return makes curl end the transfer. WebWorker::Run also checks the flag
        // itself, for when no callback is due.
        return j->cancelled() ? 1 : 0;
    }

    // The order of the tests matters. A cancel wins even when curl finished well, and tooLarge
    // must come before the curl code, since a refused chunk also shows up there as a write error.
    // A 404 gets here with CURLE_OK and becomes a ProtocolError whose text is the status line,
    // such as "HTTP/1.1 404 Not Found".
    void OnWorkerDone(CURLcode c) override {
        curl_easy_getinfo(easy(), CURLINFO_RESPONSE_CODE, &code);
        if (cancelled()) {
            result = Result::ConnectionError;
            error = "Request aborted";
        } else if (tooLarge) {
            result = Result::DataProcessingError;
            error = "Response is longer than " + std::to_string(cap) + " bytes";
        } else if (c != CURLE_OK) {
            result = Result::ConnectionError;
            error = errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(c));
        } else if (code >= 400) {
            result = Result::ProtocolError;
            error = statusLine.empty() ? "HTTP " + std::to_string(code) : statusLine;
        } else {
            result = Result::Success;
            down = 1;
            up = 1;
        }
    }

    // The request is filled in before the callback runs, so the callback sees the final state.
    // Data and headers are moved over for failures too, so the body of a 404 can be read.
    void OnMainDone() override {
        WebRequest* r = owner;
        if (!r) return;
        r->done_ = true;
        r->result_ = result;
        r->responseCode_ = code;
        r->data_ = std::move(received);
        r->error_ = error;
        r->responseHeaders_ = std::move(responseHeaders);
        // Cleared before the callback, which may drop the last reference to the request; the
        // destructor then finds no owner and cancels nothing.
        owner = nullptr;
        if (auto cb = std::move(done)) cb(*r);
    }
};

WebRequest::WebRequest(std::string method, std::string url) : method_(std::move(method)), url_(std::move(url)) {}

// The worker shares ownership of a running Job, so the Job can outlive this. With owner null,
// OnMainDone returns early and the callback never runs.
WebRequest::~WebRequest() {
    if (job_ && job_->owner) {
        job_->owner = nullptr;
        job_->Cancel();
    }
}

std::shared_ptr<WebRequest> WebRequest::Get(const std::string& url) {
    return std::shared_ptr<WebRequest>(new WebRequest("GET", url));
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, std::vector<std::uint8_t> body,
                                             const std::string& contentType) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest("POST", url));
    r->body_ = std::move(body);
    r->contentType_ = contentType;
    return r;
}

std::shared_ptr<WebRequest> WebRequest::Post(const std::string& url, const MultipartForm& form) {
    auto r = std::shared_ptr<WebRequest>(new WebRequest("POST", url));
    r->form_ = form;
    r->multipart_ = true;
    return r;
}

// Names match in any letter case; a second set replaces the value but keeps the first spelling. A
// value "a\r\nb" is stored as "ab". The list is read in SendWebRequest, so later changes have no
// effect on the transfer.
void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // A line break would let a caller's value smuggle in further headers.
    auto clean = [](std::string s) {
        s.erase(std::remove_if(s.begin(), s.end(), [](char c) { return c == '\r' || c == '\n'; }), s.end());
        return s;
    };
    std::string n = clean(name);
    for (auto& h : headers_)
        if (Lower(h.first) == Lower(n)) {
            h.second = clean(value);
            return;
        }
    headers_.emplace_back(n, clean(value));
}

std::string WebRequest::GetResponseHeader(const std::string& name) const {
    auto it = responseHeaders_.find(Lower(name));
    return it == responseHeaders_.end() ? std::string() : it->second;
}

float WebRequest::downloadProgress() const {
    if (done_) return 1;
    return job_ ? job_->down.load() : 0;
}

float WebRequest::uploadProgress() const {
    if (done_) return 1;
    return job_ ? job_->up.load() : 0;
}

// The wait's own reference keeps the request from being destroyed, and so aborted, while a routine
// waits on it.
engine::WaitUntil WebRequest::Wait() {
    auto self = shared_from_this();
    return engine::WaitUntil([self] { return self->isDone(); });
}

// Only raises the flag; result() changes once the job is handed back. Before the send there is no
// job and the call does nothing.
void WebRequest::Abort() {
    if (job_ && !done_) job_->Cancel();
}

void WebRequest::SendWebRequest(std::function<void(WebRequest&)> done) {
    if (sent_) return;
    sent_ = true;
    auto& app = engine::App::Current();
    auto job = std::make_shared<Job>();
    job_ = job;
    job->owner = this;
    job->done = std::move(done);
    // Copied at the send, so changing maxResponseBytes afterwards has no effect.
    job->cap = maxResponseBytes;
    CURL* e = job->easy();

    curl_easy_setopt(e, CURLOPT_URL, url_.c_str());
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 30L);
    if (timeout > 0) curl_easy_setopt(e, CURLOPT_TIMEOUT, long(timeout));
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, job->errbuf);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Job::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Job::Header);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, job.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Job::Progress);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, job.get());

    bool haveType = false;
    for (auto& [n, v] : headers_) {
        if (Lower(n) == "content-type") haveType = true;
        job->headers = curl_slist_append(job->headers, (n + ": " + v).c_str());
    }
    // Without this curl waits for a 100 Continue before larger bodies.
    job->headers = curl_slist_append(job->headers, "Expect:");

    if (method_ == "GET") {
        curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
    } else if (multipart_) {
        job->mime = curl_mime_init(e);
        for (auto& f : form_.fields()) {
            curl_mimepart* part = curl_mime_addpart(job->mime);
            curl_mime_name(part, f.name.c_str());
            curl_mime_data(part, reinterpret_cast<const char*>(f.data.data()), f.data.size());
            if (!f.fileName.empty()) curl_mime_filename(part, f.fileName.c_str());
            if (!f.contentType.empty()) curl_mime_type(part, f.contentType.c_str());
        }
        curl_easy_setopt(e, CURLOPT_MIMEPOST, job->mime);
    } else {
        // curl doesn't copy POSTFIELDS, so the bytes are kept in the job, which lives until the
        // transfer ends.
        job->body = body_;
        if (!haveType && !contentType_.empty())
            job->headers = curl_slist_append(job->headers, ("Content-Type: " + contentType_).c_str());
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(job->body.size()));
        // An empty vector's data() may be null, and a null POSTFIELDS would make curl ask its read
        // callback for the body.
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, job->body.empty() ? "" : reinterpret_cast<const char*>(job->body.data()));
    }
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, job->headers);

    WebWorker::For(app).Start(job);
}

}  // namespace web
