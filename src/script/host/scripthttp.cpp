#include "script/host/scripthttp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <memory>

namespace kivo::script {

namespace {

QNetworkRequest makeRequest(const HttpRequest &request, const QUrl &url)
{
    QNetworkRequest r{url};
    r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    r.setTransferTimeout(request.TimeoutMs);
    // Asked for as it is: a compressed answer stays compressed and says so.
    r.setRawHeader("Accept-Encoding", "identity");
    const auto header = [&r](const char *name, const QByteArray &value) {
        if (!value.isEmpty())
            r.setRawHeader(name, value);
    };
    header("User-Agent", request.UserAgent);
    header("Content-Type", request.ContentType);
    header("Accept-Language", request.AcceptLanguage);
    header("Referer", request.Referer);
    return r;
}

bool knownScheme(const QUrl &url)
{
    return url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

// The request itself, on the calling thread (the worker's): its own event loop runs until the
// reply ends, the deadline passes or the body grows past the cap.
std::optional<HttpResponse> runHere(const HttpRequest &request, const QUrl &url, QString *error)
{
    QNetworkAccessManager manager;
    const QNetworkRequest r = makeRequest(request, url);
    std::unique_ptr<QNetworkReply> reply(request.Post ? manager.post(r, request.Body) : manager.get(r));
    QString stopped; // why the request was ended here
    QEventLoop loop;
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    QObject::connect(
        reply.get(), &QNetworkReply::downloadProgress, &loop, [&](qint64 received, qint64 total) {
            if (stopped.isEmpty() && (received > request.MaxBodyBytes || total > request.MaxBodyBytes)) {
                stopped = QStringLiteral("The response is larger than %1 bytes").arg(request.MaxBodyBytes);
                reply->abort();
            }
        });
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        if (stopped.isEmpty())
            stopped = QStringLiteral("The request took longer than %1 ms").arg(request.DeadlineMs);
        reply->abort();
    });
    deadline.start(request.DeadlineMs);
    if (!reply->isFinished())
        loop.exec();
    if (!stopped.isEmpty()) {
        if (error)
            *error = stopped;
        return std::nullopt;
    }
    if (!reply->isFinished() || reply->error() != QNetworkReply::NoError) {
        if (error)
            *error = reply->isFinished() ? reply->errorString() : QStringLiteral("The request was cancelled");
        return std::nullopt;
    }
    return HttpResponse{reply->readAll(), reply->rawHeader("Content-Encoding").trimmed().toLower()};
}

} // namespace

void ScriptHttp::Start(const HttpRequest &request, Done done)
{
    const QUrl url(request.Url);
    if (!knownScheme(url)) {
        QTimer::singleShot(
            0, [done = std::move(done)] { done(std::nullopt, QStringLiteral("Unknown protocol")); });
        return;
    }
    // The manager owns the reply and the deadline; it goes once the answer is handed over.
    auto *manager = new QNetworkAccessManager;
    const QNetworkRequest r = makeRequest(request, url);
    QNetworkReply *reply = request.Post ? manager->post(r, request.Body) : manager->get(r);
    auto *deadline = new QTimer(manager);
    deadline->setSingleShot(true);
    auto stopped = std::make_shared<QString>(); // why the request was ended here
    const qint64 cap = request.MaxBodyBytes;
    QObject::connect(reply, &QNetworkReply::downloadProgress, manager,
                     [reply, stopped, cap](qint64 got, qint64 total) {
                         if (stopped->isEmpty() && (got > cap || total > cap)) {
                             *stopped = QStringLiteral("The response is larger than %1 bytes").arg(cap);
                             reply->abort();
                         }
                     });
    QObject::connect(deadline, &QTimer::timeout, manager, [reply, stopped, ms = request.DeadlineMs] {
        if (stopped->isEmpty())
            *stopped = QStringLiteral("The request took longer than %1 ms").arg(ms);
        reply->abort();
    });
    QObject::connect(
        reply, &QNetworkReply::finished, manager, [manager, reply, stopped, done = std::move(done)] {
            manager->deleteLater();
            if (!stopped->isEmpty())
                return done(std::nullopt, *stopped);
            if (reply->error() != QNetworkReply::NoError)
                return done(std::nullopt, reply->errorString());
            done(HttpResponse{reply->readAll(), reply->rawHeader("Content-Encoding").trimmed().toLower()},
                 QString());
        });
    deadline->start(request.DeadlineMs);
}

std::optional<HttpResponse> ScriptHttp::Run(const HttpRequest &request, QString *error)
{
    const QUrl url(request.Url);
    if (!knownScheme(url)) {
        if (error)
            *error = QStringLiteral("Unknown protocol");
        return std::nullopt;
    }
    // On a thread of its own: the caller waits without running its event loop, so nothing of
    // the caller's (a window, the script) can change or go while the request runs.
    std::optional<HttpResponse> response;
    QString why;
    std::unique_ptr<QThread> worker(QThread::create([&] { response = runHere(request, url, &why); }));
    worker->start();
    worker->wait();
    if (!response && error)
        *error = why;
    return response;
}

QByteArray ScriptHttp::FormBody(const QByteArrayList &items)
{
    const auto encode = [](const QByteArray &bytes) {
        // Blanks are left out of the encoding and then become "+"; a real plus is "%2B" by then:
        // "a+b c" gives "a%2Bb+c".
        return bytes.toPercentEncoding(" ").replace(' ', '+');
    };
    QByteArrayList fields;
    for (const QByteArray &item : items) {
        // Only the first "=" splits: "q=a=b" becomes "q=a%3Db".
        const qsizetype eq = item.indexOf('=');
        if (eq < 0)
            fields.append(encode(item));
        else
            fields.append(encode(item.left(eq)) + '=' + encode(item.mid(eq + 1)));
    }
    return fields.join('&');
}

} // namespace kivo::script
