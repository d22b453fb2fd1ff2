#pragma once
// An HTTP request that runs off the main thread and is polled from it:
//
//   auto req = web::WebRequest::Get(url);
//   req->SendWebRequest();
//   co_await req->Wait();                     // or co_await engine::WaitUntil([req] { return req->isDone(); })
//   if (req->result() == web::WebRequest::Result::Success) Use(req->data());
//
// The result becomes visible at the start of a frame after the transfer ends; until then isDone()
// is false and only the progress values move. TLS certificates and host names are always verified.
// Dropping the last reference to an unfinished request aborts it.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/Routine.h"
#include "platform/web/MultipartForm.h"

namespace web {

class WebRequest : public std::enable_shared_from_this<WebRequest> {
public:
    enum class Result { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

    static std::shared_ptr<WebRequest> Get(const std::string& url);
    // A raw body; a Content-Type set with SetRequestHeader replaces contentType.
    static std::shared_ptr<WebRequest> Post(const std::string& url, std::vector<std::uint8_t> body,
                                            const std::string& contentType = "application/octet-stream");
    static std::shared_ptr<WebRequest> Post(const std::string& url, const MultipartForm& form);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    void SetRequestHeader(const std::string& name, const std::string& value);

    int timeout = 0;                              // seconds for the whole transfer; 0: none
    std::size_t maxResponseBytes = 64u << 20;     // a longer answer fails as DataProcessingError

    // Starts the transfer on the current app. done, when given, runs on the main thread as the
    // result becomes visible. A request is sent once; later calls do nothing.
    void SendWebRequest(std::function<void(WebRequest&)> done = {});
    // A routine wait that ends once the request is done.
    engine::WaitUntil Wait();
    // Stops an unfinished transfer; it ends as a ConnectionError "Request aborted".
    void Abort();

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }
    bool isDone() const { return done_; }
    Result result() const { return result_; }
    long responseCode() const { return responseCode_; }   // 0 when no answer came
    const std::vector<std::uint8_t>& data() const { return data_; }
    std::string text() const { return std::string(data_.begin(), data_.end()); }
    const std::string& error() const { return error_; }   // empty on success
    std::string GetResponseHeader(const std::string& name) const;  // name in any letter case
    float downloadProgress() const;
    float uploadProgress() const;

private:
    struct Job;
    WebRequest(std::string method, std::string url);

    std::string method_;
    std::string url_;
    std::vector<std::pair<std::string, std::string>> headers_;
    std::vector<std::uint8_t> body_;
    std::string contentType_;
    MultipartForm form_;
    bool multipart_ = false;

    std::shared_ptr<Job> job_;
    bool sent_ = false;
    bool done_ = false;
    Result result_ = Result::InProgress;
    long responseCode_ = 0;
    std::vector<std::uint8_t> data_;
    std::string error_;
    std::map<std::string, std::string> responseHeaders_;  // lower-case names
};

}  // namespace web
