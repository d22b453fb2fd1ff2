/*
 * Gives web tests real sockets to talk to. Listener owns the socket, the accepting thread and the
 * connection threads, and calls the virtual Serve for each client; HttpServer and SmtpSink
 * implement the protocols. Both start listening in their own constructor and stop in their own
 * destructor, because Serve needs the derived object whole. What Serve records is guarded by a
 * mutex and handed to tests as copies, and a mail's data can then go through MailHeader and
 * MailParts.
 */
#pragma once
// Test servers on 127.0.0.1 with an ephemeral port: a small HTTP server with fixed routes and an
// SMTP sink that keeps what it receives. Each connection is served on its own thread. Also the
// helpers the tests share: stepping an app until something holds, and reading a received mail.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/App.h"
#include "platform/web/Base64.h"

namespace webtest {

// Steps the app one frame at a time (never sleeping) until pred holds; false when a generous
// wall-clock guard ran out first, so a broken transfer fails the test instead of hanging it.
inline bool TickUntil(engine::App& app, const std::function<bool()>& pred, double guardSeconds = 20) {
    // The guard runs on the wall clock while the app's time moves 1/60 s a tick, so the two can
    // drift far apart. pred is tested before the deadline and before the first tick: if it already
    // holds, no frame runs.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(guardSeconds);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        app.tick(1.0f / 60);
        // Gives the transfer and server threads a chance to run between frames.
        std::this_thread::yield();
    }
    return true;
}

class Listener {
public:
    Listener() {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free port; getsockname below reads back which one.
        // Connections made before the acceptor thread runs wait in the listen backlog.
        a.sin_port = 0;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(fd_, 16);
        socklen_t len = sizeof a;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port_ = ntohs(a.sin_port);
        if (::pipe(wake_) != 0) wake_[0] = wake_[1] = -1;
    }
    // Doesn't stop the threads itself: a derived class that called StartListening must call Stop
    // first, as destroying a thread that is still joinable ends the process.
    virtual ~Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int port() const { return port_; }

protected:
    // Called from a derived constructor's body, when the members Serve uses already exist.
    void StartListening() {
        acceptor_ = std::thread([this] {
            while (!stopping_) {
                // Waits without a timeout on both the socket and the pipe; the byte Stop writes to
                // the pipe is what ends an idle wait.
                pollfd p[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
                if (::poll(p, 2, -1) <= 0) continue;
                if (p[1].revents) break;
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0) continue;
                // One lock covers both lists, so Stop finds the descriptor of each thread it has
                // to join.
                std::lock_guard<std::mutex> lock(threadsMutex_);
                open_.push_back(c);
                connections_.emplace_back([this, c] {
                    // The descriptor is shut down but not closed afterwards. Closing it here would
                    // let the kernel reuse the number while open_ still lists it, and Stop would
                    // then act on another socket.
                    Serve(c);
                    ::shutdown(c, SHUT_RDWR);
                });
            }
        });
    }

    // Derived destructors call this before their members go.
    void Stop() {
        // A second call returns at once, so nothing is joined or closed twice.
        if (stopping_.exchange(true)) return;
        if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
        // Joined first, so that no connection is added after the list is taken.
        if (acceptor_.joinable()) acceptor_.join();
        std::vector<std::thread> list;
        {
            std::lock_guard<std::mutex> lock(threadsMutex_);
            list.swap(connections_);
            // A client that keeps its connection open must not keep the server from stopping.
            for (int c : open_) ::shutdown(c, SHUT_RDWR);
        }
        for (auto& t : list) t.join();
        // Closed only after the joins, when no thread can still be reading from them.
        for (int c : open_) ::close(c);
        ::close(fd_);
        ::close(wake_[0]);
        ::close(wake_[1]);
    }

    // Runs on the connection's own thread, so shared state needs a lock. It must not close fd,
    // which Stop does.
    virtual void Serve(int fd) = 0;

    // send may take only part of the data, so it loops until all is out. MSG_NOSIGNAL turns a
    // vanished peer into an error return instead of a SIGPIPE that would end the test process.
    static bool SendAll(int fd, const std::string& s) {
        std::size_t off = 0;
        while (off < s.size()) {
            ssize_t n = ::send(fd, s.data() + off, s.size() - off, MSG_NOSIGNAL);
            if (n <= 0) return false;
            off += std::size_t(n);
        }
        return true;
    }

    // Reads until the buffer holds delim; false when the peer closed first.
    static bool ReadUntil(int fd, std::string& buf, const std::string& delim) {
        // Searches the whole buffer after each read, so a delimiter split over two reads is found.
        // The buffer may hold bytes past the delimiter, which the caller has to keep.
        while (buf.find(delim) == std::string::npos) {
            char tmp[4096];
            ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n <= 0) return false;
            buf.append(tmp, std::size_t(n));
        }
        return true;
    }

    std::atomic<bool> stopping_{false};

private:
    int fd_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::thread acceptor_;
    std::mutex threadsMutex_;
    std::vector<std::thread> connections_;
    std::vector<int> open_;
};

// A port that refuses connections (nothing listens on it).
inline int RefusedPort() {
    // Bound to port 0 to get a free number, then closed without ever listening; only the number is
    // kept.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    return ntohs(a.sin_port);
}

class HttpServer : public Listener {
public:
    struct Response {
        int status = 200;
        std::string reason = "OK";
        std::string contentType = "text/plain";
        std::string body;
        bool hold = false;  // answered only after Release()
    };
    struct Request {
        std::string method;
        std::string path;
        std::map<std::string, std::string> headers;  // lower-case names
        std::string body;
    };

    HttpServer() { StartListening(); }
    // Release must come before Stop: a held Serve waits on cv_, which shutting down its socket
    // doesn't wake, so the join would never return.
    ~HttpServer() override {
        Release();
        Stop();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port()) + path; }

    // Replaces an earlier answer for the path. A request already held keeps the copy it took.
    void Route(const std::string& path, Response r) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[path] = std::move(r);
    }
    // Stays in force: once released, later requests to a hold route are answered at once.
    void Release() {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        cv_.notify_all();
    }
    // Requests waiting for Release right now; a test can tick until this rises to know that its
    // request has arrived.
    int held() const { return held_.load(); }
    std::vector<Request> requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

protected:
    // Answers one request per connection and then returns, which ends the connection as the
    // answer's Connection: close announces.
    void Serve(int fd) override {
        std::string buf;
        if (!ReadUntil(fd, buf, "\r\n\r\n")) return;
        auto headEnd = buf.find("\r\n\r\n");
        std::string head = buf.substr(0, headEnd);
        // The read may have gone past the headers, so this already holds the start of the body, or
        // all of it.
        std::string rest = buf.substr(headEnd + 4);
        Request req;
        auto lineEnd = head.find("\r\n");
        std::string first = head.substr(0, lineEnd);
        // The path lies between the first and the last space: in "GET /a HTTP/1.1" these are at 3
        // and 6, giving the 2 characters from 4, "/a".
        auto sp1 = first.find(' '), sp2 = first.rfind(' ');
        req.method = first.substr(0, sp1);
        req.path = first.substr(sp1 + 1, sp2 - sp1 - 1);
        std::size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            auto e = head.find("\r\n", pos);
            // The cut before the blank line left the last header without a line end.
            if (e == std::string::npos) e = head.size();
            std::string line = head.substr(pos, e - pos);
            auto colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
                std::string value = line.substr(colon + 1);
                value.erase(0, value.find_first_not_of(' '));
                req.headers[name] = value;
            }
            pos = e + 2;
        }
        // Only Content-Length makes it read a body; without it the body is empty.
        std::size_t length = req.headers.count("content-length") ? std::stoul(req.headers["content-length"]) : 0;
        while (rest.size() < length) {
            char tmp[4096];
            ssize_t n = ::recv(fd, tmp, sizeof tmp, 0);
            if (n <= 0) break;
            rest.append(tmp, std::size_t(n));
        }
        req.body = rest.substr(0, length);

        Response r;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            // Recorded before any hold, so requests() shows a request that is still waiting for
            // its answer.
            requests_.push_back(req);
            // The whole path must match, query string included: a route for "/a" doesn't answer
            // "/a?x=1", which gets the 404.
            auto it = routes_.find(req.path);
            if (it != routes_.end()) {
                r = it->second;
            } else {
                r.status = 404;
                r.reason = "Not Found";
                r.body = "no such file";
            }
            if (r.hold) {
                ++held_;
                // The wait gives up the mutex, so other connections, Route and Release can go on
                // meanwhile.
                cv_.wait(lock, [&] { return released_; });
                --held_;
            }
        }
        std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\nContent-Type: " +
                          r.contentType + "\r\nContent-Length: " + std::to_string(r.body.size()) +
                          "\r\nConnection: close\r\n\r\n" + r.body;
        SendAll(fd, out);
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool released_ = false;
    std::atomic<int> held_{0};
    std::map<std::string, Response> routes_;
    std::vector<Request> requests_;
};

// Plays the server side of an SMTP session, accepting any login, sender and recipient, and keeps
// each mail it takes in.
class SmtpSink : public Listener {
public:
    struct Mail {
        std::string from;
        std::vector<std::string> to;
        std::string data;  // the message as sent, dot-stuffing undone
        std::string user;  // from AUTH, when the client logged in
        std::string password;
    };

    SmtpSink() { StartListening(); }
    ~SmtpSink() override { Stop(); }

    std::string server() const { return "127.0.0.1:" + std::to_string(port()); }
    std::size_t count() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mails_.size();
    }
    std::vector<Mail> mails() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return mails_;
    }
    // Atomic because a test sets it while a connection thread reads it. A refused mail isn't
    // stored, and the session goes on.
    std::atomic<bool> refuseData{false};  // answer DATA with 554

protected:
    void Serve(int fd) override {
        std::string buf;
        // Takes one line off the front of buf without its line end and leaves the rest for the
        // next call, since a read may bring several lines.
        auto line = [&](std::string& out) {
            if (!ReadUntil(fd, buf, "\r\n")) return false;
            auto e = buf.find("\r\n");
            out = buf.substr(0, e);
            buf.erase(0, e + 2);
            return true;
        };
        // The decoded text is an identity, the user and the password, parted by zero bytes. In
        // "\0me\0pw" the zeros are at 0 and 3, so the user is "me" and the password "pw". Anything
        // without two zeros leaves m as it was.
        auto credentials = [](const std::string& b64, Mail& m) {
            auto raw = web::Base64::Decode(b64);
            if (!raw) return;
            std::string s(raw->begin(), raw->end());
            auto a = s.find('\0'), b = s.find('\0', a + 1);
            if (a == std::string::npos || b == std::string::npos) return;
            m.user = s.substr(a + 1, b - a - 1);
            m.password = s.substr(b + 1);
        };
        Mail m;
        SendAll(fd, "220 sink ESMTP\r\n");
        std::string l;
        while (line(l)) {
            std::string verb = l.substr(0, l.find(' '));
            for (auto& c : verb) c = char(std::toupper(static_cast<unsigned char>(c)));
            if (verb == "EHLO" || verb == "HELO") {
                // "250-" marks a line with more to follow and "250 " the last one. The AUTH line
                // tells the client that it may log in with PLAIN.
                SendAll(fd, "250-sink\r\n250-AUTH PLAIN\r\n250 8BITMIME\r\n");
            } else if (verb == "AUTH") {
                // "AUTH PLAIN " is 11 characters long. A client may leave the credentials out; the
                // 334 then asks for them on a line of their own.
                std::string rest = l.size() > 11 ? l.substr(11) : "";  // "AUTH PLAIN <b64>"
                if (rest.empty()) {
                    SendAll(fd, "334 \r\n");
                    if (!line(rest)) return;
                }
                credentials(rest, m);
                SendAll(fd, "235 ok\r\n");
            } else if (verb == "MAIL") {
                // Keeps everything after the first colon, angle brackets and any trailing
                // parameters included.
                m.from = l.substr(l.find(':') + 1);
                SendAll(fd, "250 ok\r\n");
            } else if (verb == "RCPT") {
                m.to.push_back(l.substr(l.find(':') + 1));
                SendAll(fd, "250 ok\r\n");
            } else if (verb == "DATA") {
                if (refuseData) {
                    SendAll(fd, "554 refused\r\n");
                    continue;
                }
                SendAll(fd, "354 go ahead\r\n");
                std::string data, d;
                while (line(d) && d != ".") {
                    // A client doubles a dot that starts a line, so that a lone dot can mean the
                    // end of the mail: "..a" was "a" with one dot before it.
                    if (d.rfind("..", 0) == 0) d.erase(0, 1);
                    data += d + "\r\n";
                }
                m.data = data;
                {
                    // Stored before the 250 goes out, so a client that has seen the reply can
                    // count on the mail being in mails().
                    std::lock_guard<std::mutex> lock(mutex_);
                    mails_.push_back(m);
                }
                SendAll(fd, "250 queued\r\n");
            } else if (verb == "QUIT") {
                SendAll(fd, "221 bye\r\n");
                return;
            } else {
                SendAll(fd, "250 ok\r\n");
            }
        }
    }

private:
    mutable std::mutex mutex_;
    std::vector<Mail> mails_;
};

// ---- reading a received mail ----

// A header of the mail's top part ("Subject"), or nothing.
inline std::optional<std::string> MailHeader(const std::string& data, const std::string& name) {
    // Cut at the first blank line, so a matching line in the body or in a part's own headers isn't
    // found.
    std::string head = data.substr(0, data.find("\r\n\r\n"));
    std::size_t pos = 0;
    while (pos < head.size()) {
        auto e = head.find("\r\n", pos);
        if (e == std::string::npos) e = head.size();
        std::string line = head.substr(pos, e - pos);
        // The name must match in letter case and be followed directly by the colon, so "Subject"
        // doesn't pick up "Subject-X: a". The first match wins.
        if (line.size() > name.size() && line.compare(0, name.size(), name) == 0 && line[name.size()] == ':') {
            std::string v = line.substr(name.size() + 1);
            v.erase(0, v.find_first_not_of(' '));
            return v;
        }
        pos = e + 2;
    }
    return std::nullopt;
}

struct MailPart {
    std::string headers;
    std::string content;  // decoded (base64 or quoted-printable)
};

// "=" before a line end is a soft break and vanishes, so "x=\r\ny" gives "xy"; otherwise two hex
// digits follow, so "a=3Db" gives "a=b". An "=" with fewer than two characters after it is copied
// as it is. Other digits than hex make std::stoi throw.
inline std::string DecodeQuotedPrintable(const std::string& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '=' && i + 2 < s.size() && s[i + 1] == '\r' && s[i + 2] == '\n') {
            i += 2;
        } else if (s[i] == '=' && i + 2 < s.size()) {
            out += char(std::stoi(s.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The parts of a multipart mail, in order.
inline std::vector<MailPart> MailParts(const std::string& data) {
    std::vector<MailPart> parts;
    auto type = MailHeader(data, "Content-Type").value_or("");
    auto b = type.find("boundary=");
    if (b == std::string::npos) return parts;
    // Skips the 9 characters of "boundary=". A quoted value then ends at its closing quote: for
    // "abc" in quotes that is at 4, which leaves 3 characters.
    std::string boundary = type.substr(b + 9);
    if (!boundary.empty() && boundary.front() == '"') boundary = boundary.substr(1, boundary.find('"', 1) - 1);
    std::string marker = "--" + boundary;
    std::size_t pos = data.find(marker);
    // On each pass pos is at the first dash of a marker.
    while (pos != std::string::npos) {
        std::size_t start = pos + marker.size();
        // A marker followed by two more dashes closes the multipart.
        if (data.compare(start, 2, "--") == 0) break;
        start += 2;
        // The line end before a marker belongs to the marker, so it is searched for along with it
        // and stays out of the part's content.
        std::size_t next = data.find("\r\n" + marker, start);
        if (next == std::string::npos) break;
        std::string part = data.substr(start, next - start);
        // Without a blank line the whole part counts as headers and the content is empty.
        auto split = part.find("\r\n\r\n");
        MailPart p;
        p.headers = part.substr(0, split);
        std::string body = split == std::string::npos ? "" : part.substr(split + 4);
        if (p.headers.find("base64") != std::string::npos) {
            auto raw = web::Base64::Decode(body);
            p.content = raw ? std::string(raw->begin(), raw->end()) : "<bad base64>";
        } else if (p.headers.find("quoted-printable") != std::string::npos) {
            p.content = DecodeQuotedPrintable(body);
        } else {
            p.content = body;
        }
        parts.push_back(p);
        // Steps over the line end found with the marker, back to its first dash.
        pos = next + 2;
    }
    return parts;
}

}  // namespace webtest
