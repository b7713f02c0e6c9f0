#pragma once

#include "script/host/scriptclient.h"

#include <QByteArrayList>
#include <QString>

#include <optional>

namespace kivo::script {

// Runs one HTTP request of a script to its end: the caller waits (a local event loop runs while
// it does), redirects are followed, cookies last as long as the request. No content decoding is
// asked for, so a body the server compressed anyway comes back as it was sent, with its
// Content-Encoding. User-interface thread only.
class ScriptHttp
{
public:
    static std::optional<HttpResponse> Run(const HttpRequest &request, QString *error);
    // A post body from name=value items: each name and value URL-encoded (blanks as "+"), the
    // pairs joined by "&".
    static QByteArray FormBody(const QByteArrayList &items);
};

} // namespace kivo::script
