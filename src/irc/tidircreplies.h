#pragma once

#include <QByteArray>

namespace kivo::irc {

// Texts of the built-in CTCP replies. Copying copies all four.
struct TIdIRCReplies
{
    QByteArray Finger;
    QByteArray Version = QByteArrayLiteral("Kivo version 1.8.0");
    QByteArray UserInfo;
    QByteArray ClientInfo = QByteArrayLiteral("Kivo x86-32 private b\xC3\xA8ta build");
};

} // namespace kivo::irc
