// DCC requests from the network end to end: CTCP DCC lines (SEND, CHAT, RESUME, ACCEPT, any
// words) decoded by the engine and handed to DCC negotiation, as a server window does. Every
// question is answered no, so nothing connects anywhere; no offer, however odd, may fail.
//
// Input: lines, each the text after "DCC " in a CTCP query from a sender; a first byte
// chooses the accept setting (ask, accept, deny) and whether the sender has an address.
#include "irc/support/fakeirctransport.h"

#include "base/consolesink.h"
#include "dcc/core/dccsystem.h"
#include "irc/tidirc.h"
#include "settings/policy.h"
#include "settings/settings.h"

#include <cstdint>
#include <memory>

using namespace kivo;
using namespace kivo::dcc;
using kivo::irc::TIdIRC;

namespace {

class Link : public DccLink
{
public:
    qsizetype bytes = 0;
    void SendPrivmsg(const QByteArray &nick, const QByteArray &text) override
    {
        bytes += nick.size() + text.size();
    }
    void AddViewLine(const QByteArray &line) override { bytes += line.size(); }
    QByteArray CurrentNick() override { return "me"; }
};

class Console : public ConsoleSink
{
public:
    qsizetype bytes = 0;
    void WriteLine(const QByteArray &text) override { bytes += text.size(); }
};

class Prompts : public DccPrompts
{
public:
    int asked = 0;
    void AskYesNo(const QString &, const QString &, bool, std::function<void(bool)> answer) override
    {
        ++asked;
        answer(false);
    }
    void AskYesNoCancel(const QString &, const QString &, std::function<void(Answer)> answer) override
    {
        ++asked;
        answer(Answer::No);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 16384)
        return 0;
    settings s;
    s.dccaccept = data[0] % 3;
    s.dccresume = 0;
    policy p;
    Console console;
    Prompts prompts;
    DccEnvironment env;
    env.Settings = &s;
    env.Policy = &p;
    env.Console = &console;
    env.Prompts = &prompts;
    env.Clock = [] { return qint64(0); };
    env.TimeText = [] { return QStringLiteral("12:00:00"); };
    DccSystem dcc(env);
    dcc.ListenAddress = QHostAddress::LocalHost;
    Link link;
    const QByteArray sender = (data[0] & 4) ? QByteArray("u@198.51.100.7") : QByteArray();

    TIdIRC irc;
    auto transport = std::make_unique<kivo::test::FakeIrcTransport>();
    auto *fake = transport.get();
    irc.SetTransport(std::move(transport));
    irc.SetNick("me");
    using B = const QByteArray &;
    irc.OnDCCSend = [&](TIdIRC *, B nick, B ip, B port, B file, B size, B id) {
        dcc.RequestReceived(link, {DccRequest::Kind::Send, nick, ip, port, file, size, id, {}, sender});
    };
    irc.OnDCCChat = [&](TIdIRC *, B nick, B ip, B port) {
        dcc.RequestReceived(link, {DccRequest::Kind::Chat, nick, ip, port, {}, {}, {}, {}, sender});
    };
    irc.OnDCCResume = [&](TIdIRC *, B nick, B port, B file, B position) {
        dcc.RequestReceived(link, {DccRequest::Kind::Resume, nick, {}, port, file, {}, {}, position, sender});
    };
    irc.OnDCCAccept = [&](TIdIRC *, B nick, B port, B file, B position) {
        dcc.RequestReceived(link, {DccRequest::Kind::Accept, nick, {}, port, file, {}, {}, position, sender});
    };
    irc.Connect();
    fake->feed(":irc.example.net 001 me :Welcome");

    const QByteArray bytes(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (const QByteArray &line : bytes.split('\n'))
        fake->feed(":bob!u@host.example PRIVMSG me :\x01"
                   "DCC " +
                   line + "\x01");
    dcc.LinkGone(link);
    return 0;
}
