/*
 * Sends one HTTP or HTTPS request for a script and gives back the body with its encoding, or
 * nothing and an error text. Run checks the address, fills in the headers, sends, and spins a
 * local event loop until the reply finishes. FormBody stands apart and shares no state with it.
 */
#include "script/host/scripthttp.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace kivo::script {

std::optional<HttpResponse> ScriptHttp::Run(const HttpRequest &request, QString *error)
{
    const QUrl url(request.Url);
    if (!url.isValid() || (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        if (error)
            *error = QStringLiteral("Unknown protocol");
        return std::nullopt;
    }
    QNetworkAccessManager manager;
    QNetworkRequest r{url};
    // A redirect from https down to http is not followed and ends as an error.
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
    QNetworkReply *reply = request.Post ? manager.post(r, request.Body) : manager.get(r);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // A reply that has already finished would never quit the loop, and exec would wait forever.
    if (!reply->isFinished())
        loop.exec();
    std::optional<HttpResponse> response;
    // Qt also reports statuses such as 404 as errors, so their bodies are not returned.
    if (reply->error() == QNetworkReply::NoError) {
        response = HttpResponse{reply->readAll(), reply->rawHeader("Content-Encoding").trimmed().toLower()};
    } else if (error) {
        *error = reply->errorString();
    }
    delete reply;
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
