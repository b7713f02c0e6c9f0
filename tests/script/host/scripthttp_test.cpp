// GetHTTP and PostHTTP: the requests the API composes (headers, form body) and the HTTP client
// that carries them, against a web server on loopback.
#include "script/host/scripthttp.h"
#include "scripthostfixture.h"
#include "support/loopbackwebserver.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::script::test {
namespace {

// The tests on this fixture put the answer into f.client.httpResponse, run a short script and read
// the request the API composed from f.client.httpRequests. They need no server; the ScriptHttp
// tests further down carry requests over a real socket.
class ScriptHttpApi : public ::testing::Test
{
protected:
    HostFixture f;
    // The lines returned are the whole console, so the notices GetHTTP and PostHTTP write
    // themselves come before what the script prints with writecon.
    QStringList run(const QByteArray &statements)
    {
        return f.run("begin\n" + statements + "\nend.", s("http"));
    }
};

TEST_F(ScriptHttpApi, GetSendsTheBrowserHeadersAndReturnsTheBody)
{
    // The fields are the body and then its content encoding; an empty encoding means a plain body.
    f.client.httpResponse = HttpResponse{"<html>hi</html>", {}};
    EXPECT_EQ(
        run("writecon(GetHTTP('http://127.0.0.1:1/a'));"),
        (QStringList{s("Script is downloading information off http://127.0.0.1:1/a"), s("<html>hi</html>")}));
    // ASSERT, not EXPECT: front() on an empty list is undefined, so the test has to stop here if
    // no request was made.
    ASSERT_EQ(f.client.httpRequests.size(), 1u);
    const HttpRequest &r = f.client.httpRequests.front();
    EXPECT_FALSE(r.Post);
    EXPECT_EQ(r.Url, s("http://127.0.0.1:1/a"));
    EXPECT_EQ(r.UserAgent, "Mozilla/4.0 (compatible; MSIE 7.0)");
    EXPECT_EQ(r.ContentType, "text/html; charset=UTF-8");
    EXPECT_EQ(r.AcceptLanguage, "en");
    EXPECT_EQ(r.TimeoutMs, 3000);
}

TEST_F(ScriptHttpApi, GzipAnswersAreNotDecoded)
{
    // Both the leading bytes 1f 8b and the encoding field mark this answer as gzip. The script
    // then gets the fixed text GZIP_NOT_SUPPORTED instead of the packed bytes.
    f.client.httpResponse = HttpResponse{"\x1f\x8b...", "gzip"};
    EXPECT_THAT(run("writecon(GetHTTP('http://127.0.0.1:1/z'));"),
                ::testing::Contains(s("GZIP_NOT_SUPPORTED")));
}

TEST_F(ScriptHttpApi, PostSendsTheItemsAsFormFields)
{
    f.client.httpResponse = HttpResponse{"ok", {}};
    // The item list is split at commas, and double quotes hold an item with spaces together, which
    // gives name=bob, msg=hi there & more and x=1+1. In the body a space becomes +, so a real +
    // has to become %2B, and the & inside a value becomes %26 so that it does not start a new
    // field.
    EXPECT_EQ(
        run("writecon(PostHTTP('http://127.0.0.1:1/p', 'name=bob,\"msg=hi there & more\",x=1+1'));"),
        (QStringList{s("Script is posting/downloading information off http://127.0.0.1:1/p"), s("ok")}));
    ASSERT_EQ(f.client.httpRequests.size(), 1u);
    const HttpRequest &r = f.client.httpRequests.front();
    EXPECT_TRUE(r.Post);
    EXPECT_EQ(r.ContentType, "application/x-www-form-urlencoded");
    // The referer is the address being posted to, not a page visited before.
    EXPECT_EQ(r.Referer, "http://127.0.0.1:1/p");
    EXPECT_EQ(r.UserAgent, "Mozilla/4.0 (compatible; MSIE 7.0)");
    EXPECT_EQ(r.AcceptLanguage, "en");
    EXPECT_EQ(r.Body, "name=bob&msg=hi+there+%26+more&x=1%2B1");
}

TEST_F(ScriptHttpApi, PostFailureReturnsHttpFail)
{
    // No httpResponse is set, so the client has no answer to give. The script still goes on and
    // receives HTTP_FAIL as an ordinary string, which it can compare.
    EXPECT_EQ(run("writecon(PostHTTP('http://127.0.0.1:1/p', 'a=b'));"),
              (QStringList{s("Script is posting/downloading information off http://127.0.0.1:1/p"),
                           s("HTTP Request failed or timed out. returning HTTP_FAIL"), s("HTTP_FAIL")}));
}

TEST(ScriptHttp, PostCarriesTheHeadersAndTheBody)
{
    kivo::test::LoopbackWebServer web(
        "HTTP/1.1 200 OK\r\nContent-Length: 4\r\nConnection: close\r\n\r\ndone");
    HttpRequest request;
    request.Url = web.url("/form");
    request.Post = true;
    request.UserAgent = "Mozilla/4.0 (compatible; MSIE 7.0)";
    request.ContentType = "application/x-www-form-urlencoded";
    request.AcceptLanguage = "en";
    request.Referer = web.url("/form").toUtf8();
    request.Body = "a=1&b=two";
    QString error;
    const std::optional<HttpResponse> response = ScriptHttp::Run(request, &error);
    ASSERT_TRUE(response) << error.toStdString();
    EXPECT_EQ(response->Body, "done");
    ASSERT_EQ(web.requests().size(), 1);
    const QByteArray sent = web.requests().front();
    EXPECT_TRUE(sent.startsWith("POST /form HTTP/1.1\r\n")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("User-Agent: Mozilla/4.0 (compatible; MSIE 7.0)\r\n"));
    EXPECT_TRUE(sent.contains("Content-Type: application/x-www-form-urlencoded\r\n"));
    EXPECT_TRUE(sent.contains("Accept-Language: en\r\n"));
    EXPECT_TRUE(sent.contains("Referer: " + web.url("/form").toUtf8() + "\r\n"));
    EXPECT_TRUE(sent.endsWith("\r\n\r\na=1&b=two"));
}

TEST(ScriptHttp, AGzipBodyComesBackAsItWasSent)
{
    kivo::test::LoopbackWebServer web(
        "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 3\r\nConnection: close\r\n\r\nxyz");
    HttpRequest request;
    request.Url = web.url("/z");
    QString error;
    const std::optional<HttpResponse> response = ScriptHttp::Run(request, &error);
    ASSERT_TRUE(response) << error.toStdString();
    EXPECT_EQ(response->ContentEncoding, "gzip");
    ASSERT_EQ(web.requests().size(), 1);
    const QByteArray sent = web.requests().front();
    EXPECT_TRUE(sent.startsWith("GET /z HTTP/1.1\r\n"));
    EXPECT_TRUE(sent.contains("Accept-Encoding: identity\r\n"));
}

TEST(ScriptHttp, ARefusedConnectionFailsWithTheReason)
{
    HttpRequest request;
    // Nothing normally listens on port 1 of loopback, so the connection is refused at once without
    // leaving the machine.
    request.Url = s("http://127.0.0.1:1/");
    QString error;
    EXPECT_FALSE(ScriptHttp::Run(request, &error));
    EXPECT_FALSE(error.isEmpty());
}

// The caller's event loop does not run while the request does: a timer due meanwhile fires
// only after the call, so nothing of the caller (a window, the script) changes in the middle.
TEST(ScriptHttp, TheCallersEventLoopWaitsForTheRequest)
{
    kivo::test::LoopbackWebServer web(kivo::test::LoopbackWebServer::okResponse("body"));
    bool fired = false;
    QTimer::singleShot(0, [&] { fired = true; });
    HttpRequest request;
    request.Url = web.url("/x");
    QString error;
    const std::optional<HttpResponse> response = ScriptHttp::Run(request, &error);
    ASSERT_TRUE(response) << error.toStdString();
    EXPECT_EQ(response->Body, "body");
    EXPECT_FALSE(fired);
    EXPECT_TRUE(kivo::test::waitUntil([&] { return fired; }));
}

// Bounds of a request: a server that never answers ends at the deadline even when no read
// stalls long enough for the read time-out; a body over the cap fails instead of growing.
TEST(ScriptHttp, TheDeadlineAndTheBodyCapEndARequest)
{
    QTcpServer silent; // the system accepts the connection; nothing ever answers
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    kivo::test::LoopbackWebServer big(kivo::test::LoopbackWebServer::okResponse(QByteArray(5000, 'b')));
    const struct
    {
        const char *name;
        QString url;
        int deadlineMs;
        qint64 maxBody;
        const char *error;
    } cases[] = {
        {"deadline", s("http://127.0.0.1:") + QString::number(silent.serverPort()) + s("/"), 300, 1 << 20,
         "The request took longer than 300 ms"},
        {"body cap", big.url("/big"), 30'000, 1000, "The response is larger than 1000 bytes"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.Url = c.url;
        request.TimeoutMs = 60'000;
        request.DeadlineMs = c.deadlineMs;
        request.MaxBodyBytes = c.maxBody;
        QString error;
        EXPECT_FALSE(ScriptHttp::Run(request, &error));
        EXPECT_EQ(error, QString::fromLatin1(c.error));

        // Started without waiting, the same bounds hold, and the event loop runs meanwhile.
        bool ended = false;
        int ticks = 0;
        QTimer tick;
        QObject::connect(&tick, &QTimer::timeout, [&ticks] { ++ticks; });
        tick.start(10);
        ScriptHttp::Start(request, [&](std::optional<HttpResponse> response, const QString &why) {
            ended = true;
            EXPECT_FALSE(response);
            error = why;
        });
        EXPECT_FALSE(ended) << "never from inside Start";
        ASSERT_TRUE(kivo::test::waitUntil([&] { return ended; }));
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        if (c.deadlineMs < 1000) {
            EXPECT_GT(ticks, 0) << "the event loop ran while the request waited";
        }
    }
    HttpRequest request; // the defaults
    EXPECT_EQ(request.DeadlineMs, 30'000);
    EXPECT_EQ(request.MaxBodyBytes, 1 << 20);
}

TEST(ScriptHttp, AStartedRequestHandsOverTheBody)
{
    kivo::test::LoopbackWebServer web(kivo::test::LoopbackWebServer::okResponse("procedure p; begin end;"));
    HttpRequest request;
    request.Url = web.url("/lib.inc");
    std::optional<HttpResponse> got;
    bool ended = false;
    ScriptHttp::Start(request, [&](std::optional<HttpResponse> response, const QString &) {
        ended = true;
        got = std::move(response);
    });
    ASSERT_TRUE(kivo::test::waitUntil([&] { return ended; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->Body, "procedure p; begin end;");
    // Other schemes are refused, from the event loop too.
    request.Url = s("ftp://127.0.0.1/x");
    QString error;
    ended = false;
    ScriptHttp::Start(request, [&](std::optional<HttpResponse> response, const QString &why) {
        ended = !response;
        error = why;
    });
    EXPECT_FALSE(ended);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return ended; }));
    EXPECT_EQ(error, s("Unknown protocol"));
}

TEST(ScriptHttp, FormBodyEncodesNamesAndValues)
{
    // Only the first = divides name from value, so k=v=w has the value v=w and its second = is
    // written %3D. An item without = stays a bare name, while empty= keeps its sign. Other text is
    // encoded byte by byte as UTF-8: é is C3 A9 and becomes %C3%A9.
    EXPECT_EQ(ScriptHttp::FormBody({"q=a b", "empty=", "novalue", "k=v=w", "u=\xc3\xa9"}),
              "q=a+b&empty=&novalue&k=v%3Dw&u=%C3%A9");
}

} // namespace
} // namespace kivo::script::test
