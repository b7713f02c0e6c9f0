#pragma once

#include "script/host/scriptclient.h"

#include <QByteArrayList>
#include <QString>

#include <functional>
#include <optional>

namespace kivo::script {

// Runs one HTTP request of a script to its end: the request runs on a thread of its own and the
// caller waits without running its own event loop, so no window, timer or script of the caller
// can act (close a window, reload the script) in the middle of the script's call. Redirects are
// followed, cookies last as long as the request; the request's deadline and body cap bound the
// wait and the memory. No content decoding is asked for, so a body the server compressed anyway
// comes back as it was sent, with its Content-Encoding.
class ScriptHttp
{
public:
    static std::optional<HttpResponse> Run(const HttpRequest &request, QString *error);
    // The same request without waiting: it runs on the calling thread's event loop, and `done`
    // gets the response (nothing, with the reason, on failure) once it has ended, from the event
    // loop, never from inside Start. The deadline and the body cap hold as for Run.
    using Done = std::function<void(std::optional<HttpResponse> response, const QString &error)>;
    static void Start(const HttpRequest &request, Done done);
    // A post body from name=value items: each name and value URL-encoded (blanks as "+"), the
    // pairs joined by "&".
    static QByteArray FormBody(const QByteArrayList &items);
};

} // namespace kivo::script
