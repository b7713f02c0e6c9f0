// Lines from a server as a server window handles them: routing to channel and query windows,
// nick lists and mode walks, WHO and USERHOST replies, 005, the channel list, timers moved
// on. The input is split at LF like a socket stream; a first byte chooses a fresh connection
// or one that is in a channel with members, and how far the clock moves afterwards.
#include "server/support/fakesession.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

QCoreApplication *application()
{
    static int argc = 1;
    static char name[] = "fuzz_server_window";
    static char *argv[] = {name, nullptr};
    static QCoreApplication *app = new QCoreApplication(argc, argv);
    return app;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    application();
    kivo::test::FakeSession session;
    session.settings.dowho = true;
    session.settings.parseutf8 = (data[0] & 2) != 0;
    session.settings.parseiso2022jp = (data[0] & 4) != 0;
    session.host.addresses[QStringLiteral("h")] = QStringLiteral("192.0.2.1");
    if (data[0] & 1)
        session.join("#c", "@me +bob @carol+ dave %erin");
    else
        session.connect();
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    session.transport()->feedRaw(QByteArrayView(bytes, static_cast<qsizetype>(size - 1)));
    session.transport()->feedRaw("\r\n");
    session.clock->advance((data[0] >> 3) * 1000);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
