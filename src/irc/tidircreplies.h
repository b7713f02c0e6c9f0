#pragma once

#include "base/productversion.h"

#include <QByteArray>

namespace kivo::irc {

// Texts of the built-in CTCP replies. Copying copies all four.
struct TIdIRCReplies
{
    QByteArray Finger;
    QByteArray Version = QByteArrayLiteral("Kivo version " KIVO_VERSION);
    QByteArray UserInfo;
    QByteArray ClientInfo = QByteArrayLiteral("Kivo x86-32 private b\xC3\xA8ta build");
};

} // namespace kivo::irc
