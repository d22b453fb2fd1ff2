/*
 * Runs WebRequest against a local HTTP server and checks results, headers, bodies and the frame on
 * which an answer shows up. A request is sent inside an app's scope, and its outcome becomes
 * visible only as that app is ticked, so the tests tick until a condition holds. A route can hold
 * its answer back until the server releases it, which lets tests examine requests in flight. The
 * last test uses two apps to show that results stay with the app that sent the request.
 */
#include <gtest/gtest.h>

#include <thread>

#include "platform/engine/Engine.h"
#include "platform/web/Texture.h"
#include "platform/web/WebRequest.h"
#include "platform/web/tests/LoopbackServers.h"

using web::WebRequest;
using Result = WebRequest::Result;

namespace {

std::string JpegBody() {
    web::Texture t(16, 8);
    // Only red is set; the download test expects it back as about 200.
    for (std::size_t i = 0; i < t.pixels().size(); i += 4) t.pixels()[i] = 200;
    auto bytes = t.EncodeToJPG();
    return std::string(bytes.begin(), bytes.end());
}

class WebRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        app.log().echo = false;
        server.Route("/pic.jpg", {200, "OK", "image/jpeg", JpegBody()});
        // The trailing true makes the server hold the answer until Release() is called.
        server.Route("/slow", {200, "OK", "text/plain", "late answer", true});
        server.Route("/big", {200, "OK", "text/plain", std::string(100, 'x')});
        server.Route("/upload/", {200, "OK", "text/plain", "stored"});
    }
    // Sends and ticks until the request is done, then hands it back so calls can be chained. A
    // wait that gives up fails the test but still returns the request.
    std::shared_ptr<WebRequest> Run(std::shared_ptr<WebRequest> r) {
        engine::App::Scope s(app);
        r->SendWebRequest();
        EXPECT_TRUE(webtest::TickUntil(app, [&] { return r->isDone(); }));
        return r;
    }
    engine::App app;
    webtest::HttpServer server;
};

TEST_F(WebRequestTest, OutcomesOfGet) {
    struct Case {
        std::string name;
        std::string url;
        std::size_t maxBytes;
        Result result;
        long code;
        std::string errorPart;
    };
    std::string refused = "http://127.0.0.1:" + std::to_string(webtest::RefusedPort()) + "/pic.jpg";
    // An oversized body keeps status 200, because the status line came before the limit was
    // passed; where no HTTP answer arrives the code is 0. "onnect" matches both spellings of the
    // capital.
    std::vector<Case> cases = {
        {"found", server.url("/pic.jpg"), 1u << 20, Result::Success, 200, ""},
        {"missing", server.url("/missing.jpg"), 1u << 20, Result::ProtocolError, 404, "HTTP/1.1 404 Not Found"},
        {"refused", refused, 1u << 20, Result::ConnectionError, 0, "onnect"},
        {"too long", server.url("/big"), 10, Result::DataProcessingError, 200, "longer than 10 bytes"},
        {"not http", "file:///etc/passwd", 1u << 20, Result::ConnectionError, 0, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto r = WebRequest::Get(c.url);
        // The limit has to be in place before Run sends the request.
        r->maxResponseBytes = c.maxBytes;
        Run(r);
        EXPECT_EQ(r->result(), c.result);
        EXPECT_EQ(r->responseCode(), c.code);
        if (c.result == Result::Success) {
            EXPECT_TRUE(r->error().empty());
        } else {
            // An empty errorPart is found in any string, so the "not http" case checks the result
            // and code but not the wording.
            EXPECT_NE(r->error().find(c.errorPart), std::string::npos) << r->error();
        }
    }
}

TEST_F(WebRequestTest, DownloadedJpegDecodes) {
    auto r = Run(WebRequest::Get(server.url("/pic.jpg")));
    ASSERT_EQ(r->result(), Result::Success);
    // The odd capitals check that header names are matched without regard to case.
    EXPECT_EQ(r->GetResponseHeader("content-TYPE"), "image/jpeg");
    EXPECT_FLOAT_EQ(r->downloadProgress(), 1.0f);
    web::Texture t;
    ASSERT_TRUE(t.LoadImage(r->data())) << t.error();
    EXPECT_EQ(t.width(), 16);
    EXPECT_EQ(t.height(), 8);
    // A small tolerance, because the picture went through lossy JPEG.
    EXPECT_NEAR(t.pixels()[0], 200, 4);
}

struct Waiter : engine::Component {
    std::shared_ptr<WebRequest> req;
    bool resumed = false;
    // Suspends at Wait() and sets `resumed` only once the request has finished, which lets the
    // test see whether the routine is still waiting.
    engine::Routine Fetch() {
        auto r = req;  // by value: the routine outlives this call
        co_await r->Wait();
        resumed = true;
    }
};

// Holds an answer back for 120 frames and checks that ticking goes on, that the coroutine stays
// suspended, and that the callback later runs exactly once on the thread that ticks.
TEST_F(WebRequestTest, SlowAnswerNeverBlocksFrames) {
    engine::App::Scope s(app);
    auto* waiter = engine::GameObject::Create("waiter")->AddComponent<Waiter>();
    waiter->req = WebRequest::Get(server.url("/slow"));
    auto mainThread = std::this_thread::get_id();
    int callbacks = 0;
    bool onMain = false;
    // Captures locals by reference, so the test must see the request through before it returns.
    waiter->req->SendWebRequest([&](WebRequest& r) {
        ++callbacks;
        onMain = std::this_thread::get_id() == mainThread && r.isDone();
    });
    waiter->StartCoroutine(waiter->Fetch());

    // Makes sure the request has reached the server; otherwise the frames below might pass before
    // anything was in flight.
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return server.held() == 1; }));
    // The server holds the answer: frames go on and the routine keeps waiting.
    auto before = app.time().frameCount;
    // 120 steps of 1/60 make two seconds of app time.
    for (int i = 0; i < 120; ++i) {
        app.tick(1.0f / 60);
        ASSERT_FALSE(waiter->req->isDone());
        // In flight, the app asks for every frame, so fast-forward cannot jump past the answer.
        ASSERT_TRUE(app.NextWakeTime().has_value());
        EXPECT_LE(*app.NextWakeTime(), app.time().unscaledTime);
    }
    EXPECT_EQ(app.time().frameCount - before, 120u);
    EXPECT_FALSE(waiter->resumed);

    server.Release();
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return waiter->resumed; }));
    EXPECT_EQ(waiter->req->text(), "late answer");
    EXPECT_EQ(callbacks, 1);
    EXPECT_TRUE(onMain);
    // With nothing in flight the app no longer asks to be woken.
    EXPECT_FALSE(app.NextWakeTime().has_value());
}

TEST_F(WebRequestTest, AbortAndDroppedRequestsEndQuietly) {
    engine::App::Scope s(app);
    auto aborted = WebRequest::Get(server.url("/slow"));
    aborted->SendWebRequest();
    auto dropped = WebRequest::Get(server.url("/slow"));
    dropped->SendWebRequest();
    // Both requests must be outstanding at the server, so that the abort and the drop hit running
    // transfers.
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return server.held() == 2; }));
    aborted->Abort();
    dropped.reset();  // the last reference goes while the answer is outstanding
    // The test ticks on after Abort() instead of expecting the request to be done at once.
    ASSERT_TRUE(webtest::TickUntil(app, [&] { return aborted->isDone(); }));
    EXPECT_EQ(aborted->result(), Result::ConnectionError);
    EXPECT_EQ(aborted->error(), "Request aborted");
    // Both transfers are gone from the worker; nothing is left in flight.
    EXPECT_TRUE(webtest::TickUntil(app, [&] { return !app.NextWakeTime().has_value(); }));
    EXPECT_EQ(app.log().ErrorCount(), 0u);
}

TEST_F(WebRequestTest, PostSendsHeadersAndBodies) {
    // The zero byte, 0xFF and newline show that the body is sent by length and not as a C string.
    std::vector<std::uint8_t> raw = {'i', 'd', 0, 0xFF, '\n'};
    // The fixture sets no route for this path. The test looks at what the server received, so the
    // answer to this request is not checked.
    auto plain = WebRequest::Post(server.url("/delete/"), raw);
    plain->SetRequestHeader("Content-Type", "text/plain");
    // CR and LF are removed from the value and the rest is joined, so the server sees one header,
    // "k1X-Evil: 1".
    plain->SetRequestHeader("X-API-KEY", "k1\r\nX-Evil: 1");
    Run(plain);

    web::MultipartForm form;
    form.AddBinaryData("file", {0xFF, 0xD8, 0xFF, 0x00, 0x42}, "ABC123.jpg", "image/jpeg");
    auto multi = WebRequest::Post(server.url("/upload/"), form);
    multi->SetRequestHeader("X-API-KEY", "k2");
    Run(multi);
    EXPECT_EQ(multi->result(), Result::Success);
    EXPECT_EQ(multi->text(), "stored");

    // Run waits for the first request before the second is sent, so the recorded order is fixed.
    auto got = server.requests();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].headers["content-type"], "text/plain");
    EXPECT_EQ(got[0].headers["x-api-key"], "k1X-Evil: 1");  // no header smuggled in
    EXPECT_EQ(got[0].headers.count("x-evil"), 0u);
    EXPECT_EQ(got[0].body, std::string(raw.begin(), raw.end()));

    EXPECT_EQ(got[1].headers["x-api-key"], "k2");
    EXPECT_NE(got[1].headers["content-type"].find("multipart/form-data"), std::string::npos);
    const std::string& body = got[1].body;
    EXPECT_NE(body.find("name=\"file\"; filename=\"ABC123.jpg\""), std::string::npos);
    EXPECT_NE(body.find("Content-Type: image/jpeg"), std::string::npos);
    // The explicit length 5 is needed because the literal contains a zero byte, where a plain C
    // string would end.
    EXPECT_NE(body.find(std::string("\xFF\xD8\xFF\x00\x42", 5)), std::string::npos);
}

TEST(WebRequestApps, EachAppGetsItsOwnResults) {
    webtest::HttpServer server;
    server.Route("/a", {200, "OK", "text/plain", "A"});
    server.Route("/b", {200, "OK", "text/plain", "B"});
    engine::App a, b;
    std::shared_ptr<WebRequest> ra, rb;
    {
        engine::App::Scope s(a);
        ra = WebRequest::Get(server.url("/a"));
        ra->SendWebRequest();
    }
    {
        engine::App::Scope s(b);
        rb = WebRequest::Get(server.url("/b"));
        rb->SendWebRequest();
    }
    // Only b is stepped: a's result waits for a's own frame.
    ASSERT_TRUE(webtest::TickUntil(b, [&] { return rb->isDone(); }));
    // Ticking the other app must not complete this request, even if its answer has already
    // arrived.
    EXPECT_FALSE(ra->isDone());
    ASSERT_TRUE(webtest::TickUntil(a, [&] { return ra->isDone(); }));
    EXPECT_EQ(ra->text(), "A");
    EXPECT_EQ(rb->text(), "B");
}

}  // namespace
