// Arbitrary bytes as lines received from a server: tokenizer, dispatcher, registry, mode
// parsing, CTCP and DCC decoding, with every event assigned (the test kit's event recorder
// formats what each event is given, so dangling records show up under the sanitizers).
//
// The input is split at LF like a socket stream. A first byte selects a starting point: a
// fresh connection, or one that is online in a channel with members, so that registry
// paths are reached without the fuzzer having to invent the join; with or without
// capability negotiation, and with which SASL mechanism (tags, CAP and AUTHENTICATE lines
// are then live).
#include "irc/support/fakeirctransport.h"
#include "irc/support/irceventrecorder.h"
#include "irc/tidirc.h"

#include <cstddef>
#include <cstdint>
#include <memory>

using namespace kivo::irc;

namespace {

std::uint64_t g_sink = 0;

void touch(TIdIRCUser *u)
{
    if (u)
        g_sink += u->Nick.size() + u->Address.size() + u->Reason.size() + u->HoldCount;
}
void touch(TIdIRCChannel *c)
{
    if (c)
        g_sink += c->Name.size() + c->Topic.size() + c->Names.Count() + c->Key.size() + c->Limit;
}

// The recorder formats every event from what it is handed; these few handlers also steer
// the engine (a fresh nick after each refusal, some CTCP replies suppressed) or read the
// registry further than the event's own arguments.
void steerEvents(TIdIRC &irc)
{
    using B = const QByteArray &;
    using U = TIdIRCUser *;
    using C = TIdIRCChannel *;
    irc.OnNicksInUse = [](TIdIRC *, QByteArray &nick) { nick += '_'; };
    irc.OnCTCPQuery = [](TIdIRC *, U u, C c, B cmd, B a, bool &suppress) {
        touch(u), touch(c);
        g_sink += cmd.size();
        suppress = a.size() % 2;
    };
    irc.OnNames = [](TIdIRC *, TIdIRCUsers *users, C c) {
        touch(c);
        g_sink += users->Count();
        if (users->Count() > 0)
            touch(users->Items(users->Count() - 1));
        if (c && c->Names.Count() > 0) {
            g_sink += c->Names.Strings(c->Names.Count() / 2).size();
            g_sink += c->Names.IndexOf(c->Names.Strings(0));
        }
    };
    irc.OnChannelUpdate = [](TIdIRCChannel *c, TIdIRCChannelUpdateType t, U u, int info) {
        touch(c), touch(u);
        g_sink += t + info;
        if (info >= 0 && info < c->Names.Count())
            g_sink += c->Names.Strings(info).size();
    };
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size == 0 || size > 65536)
        return 0;
    TIdIRC irc;
    auto transport = std::make_unique<kivo::test::FakeIrcTransport>();
    auto *fake = transport.get();
    irc.SetTransport(std::move(transport));
    irc.SetNick("me");
    irc.AltNick = "me_";
    kivo::test::IrcEventRecorder recorder(irc);
    recorder.setKeepLines(false);
    steerEvents(irc);
    static const char *const mechanisms[] = {"", "PLAIN", "EXTERNAL", "SCRAM-SHA-256"};
    irc.CapNegotiation = data[0] & 2;
    irc.SaslMechanism = mechanisms[(data[0] >> 2) & 3];
    irc.SaslAccount = "acct";
    irc.SaslPassword = "pw";
    irc.ScramNonce = "nonce";
    irc.CapTimeout = 0;
    if (data[0] & 16)
        irc.SetMonitorNicks({"bob", "zed"});
    irc.OnStsPolicy = [](TIdIRC *, int port, qint64, bool &upgrade) { upgrade = port % 2; };
    irc.Connect();
    if (data[0] & 1) {
        fake->feed(":irc.example.net 001 me :Welcome");
        fake->feed(":me!u@h JOIN #c");
        fake->feed(":irc.example.net 353 me = #c :@me +bob @carol+ dave %erin");
        fake->feed(":irc.example.net 366 me #c :End");
    }
    const char *bytes = reinterpret_cast<const char *>(data + 1);
    fake->feedRaw(QByteArrayView(bytes, static_cast<qsizetype>(size - 1)));
    fake->feedRaw("\r\n");
    g_sink += recorder.bytesFormatted();
    return 0;
}
