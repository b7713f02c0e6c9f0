// The single-instance hand-over as the running instance receives it: bytes from a later start,
// in pieces of any size. However the bytes are cut, the same arguments come out; none holds a
// zero byte or more than the bound; the argument texts stay within the bound. Arguments a start
// sends (its command line, irc: links made into commands) arrive as sent, cut to the bound.
//
// Input: a first byte that sets the piece size, then the received bytes.
#include "app/core/instanceserver.h"
#include "app/core/startoptions.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 65536)
        return 0;
    const QByteArrayView bytes(reinterpret_cast<const char *>(data) + 1, qsizetype(size - 1));
    const qsizetype piece = data[0] % 64 + 1;

    InstanceArgumentFraming whole;
    const QList<QByteArray> arguments = whole.Feed(bytes);
    InstanceArgumentFraming cut;
    QList<QByteArray> pieces;
    for (qsizetype at = 0; at < bytes.size(); at += piece)
        pieces += cut.Feed(bytes.sliced(at, std::min(piece, bytes.size() - at)));
    check(pieces == arguments);
    check(cut.Pending() == whole.Pending() && whole.Pending() <= InstanceArgumentFraming::maxBytes);
    check(arguments.size() == bytes.count('\0'));
    for (const QByteArray &argument : arguments) {
        check(!argument.contains('\0') && argument.size() <= InstanceArgumentFraming::maxBytes);
        const QString text = InstanceServer::DecodeArgument(argument);
        check(text.size() <= InstanceServer::maxArgumentBytes);
        check(!text.contains(QChar(0)));
    }

    // The same bytes as a start's command line, one argument a line, sent and received.
    QStringList commandLine;
    for (const QByteArray &line : bytes.toByteArray().split('\n'))
        commandLine.append(QString::fromUtf8(line));
    const StartOptions options = parseStartOptions(commandLine, QStringLiteral("/opt/kivo/kivo"));
    check(options.programFolder == u"/opt/kivo");
    InstanceArgumentFraming received;
    for (const QString &argument : options.arguments) {
        const QByteArray sent = InstanceArgumentFraming::Encode(argument);
        check(sent.endsWith('\0') && sent.count('\0') == 1);
        const QList<QByteArray> got = received.Feed(sent);
        check(got.size() == 1);
        check(got[0] == sent.chopped(1).left(InstanceArgumentFraming::maxBytes));
        const QString text = InstanceServer::DecodeArgument(got[0]);
        check(argument.startsWith(text));
        if (sent.size() - 1 <= InstanceArgumentFraming::maxBytes && !argument.contains(QChar(0)))
            check(text == argument);
    }
    check(received.Pending() == 0);
    return 0;
}
