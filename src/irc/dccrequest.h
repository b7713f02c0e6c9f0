#pragma once

#include <QByteArray>

namespace kivo {

// A DCC request decoded by the engine (SEND, CHAT, RESUME, ACCEPT), with its values as they
// arrived: the address as its decimal number, port, size and position as decimal text.
// `senderAddress` is the sender's user@host when the server window knows it.
struct DccRequest
{
    enum class Kind { Send, Chat, Resume, Accept };
    Kind kind = Kind::Send;
    QByteArray nick, ip, port, fileName, fileSize, id, position;
    QByteArray senderAddress;
};

} // namespace kivo
