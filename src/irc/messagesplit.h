#pragma once

#include <QByteArrayList>
#include <QByteArrayView>

namespace kivo::irc {

class TIdIRC;

// Splits the text of a message into parts of at most `maxBytes` bytes each, so a server that
// cuts long lines receives none it must cut. A part ends at the last blank that fits (the
// blank itself is left out), else as late as fits; never inside a UTF-8 character nor inside
// a colour code (\x03 with its digits, \x04 with its hex digits). Text that fits is one part
// (empty text too). A `maxBytes` below 16 is taken as 16.
QByteArrayList SplitMessageText(QByteArrayView text, qsizetype maxBytes);

// The bytes left for a message's text in a line of 512 (CR LF included) when the server puts
// ":nick!user@host " in front of "COMMAND target :". Without a known address the longest
// usual one is assumed (a user name of 10 and a host name of 63 bytes).
qsizetype MessageTextBudget(QByteArrayView nick, QByteArrayView address, QByteArrayView command,
                            QByteArrayView target);

// The parts a message's text goes out in on this connection: SplitMessageText with the room
// MessageTextBudget leaves for our own nick!user@host, the command and the target.
QByteArrayList SplitForSending(const TIdIRC &irc, QByteArrayView command, QByteArrayView target,
                               QByteArrayView text);

} // namespace kivo::irc
