// Arbitrary bytes as lines received from a server: tokenizer, dispatcher, registry, mode
// parsing, CTCP and DCC decoding, with every event assigned (and the handlers reading what
// they are given, so dangling records show up under the sanitizers).
//
// The input is split at LF like a socket stream. A first byte selects a starting point: a
// fresh connection, or one that is online in a channel with members, so that registry
// paths are reached without the fuzzer having to invent the join.
#include "irc/support/fakeirctransport.h"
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
void touch(const QByteArray &b)
{
    g_sink += b.size();
}

void assignEveryEvent(TIdIRC &irc)
{
    using B = const QByteArray &;
    using U = TIdIRCUser *;
    using C = TIdIRCChannel *;
    irc.OnConnect = irc.OnDisconnect = irc.OnDisconnected = irc.OnStateChange = irc.OnUserModeChanged =
        irc.OnPingPong = [](TIdIRC *s) { g_sink += s->State(); };
    irc.OnReceive = irc.OnSend = irc.OnNickChanged = irc.OnUserMode = irc.OnNowAway =
        irc.OnUnAway = [](TIdIRC *, B t) { touch(t); };
    irc.OnError = [](TIdIRC *, U u, B n, B e) { touch(u), touch(n), touch(e); };
    irc.OnNicksInUse = [](TIdIRC *, QByteArray &nick) { nick += '_'; };
    irc.OnRaw = [](TIdIRC *, U u, B c, B t, bool &) { touch(u), touch(c), touch(t); };
    irc.OnMessage = irc.OnNotice =
        irc.OnAction = [](TIdIRC *, U u, C c, B t) { touch(u), touch(c), touch(t); };
    irc.OnJoin = irc.OnPart = irc.OnKicked = [](TIdIRC *, U u, C c) { touch(u), touch(c); };
    irc.OnJoined = irc.OnParted = [](TIdIRC *, C c) { touch(c); };
    irc.OnKick = [](TIdIRC *, U u, U v, C c) { touch(u), touch(v), touch(c); };
    irc.OnNickChange = [](TIdIRC *, U u, B n) { touch(u), touch(n); };
    irc.OnTopic = [](TIdIRC *, U u, C c, B n, B t) { touch(u), touch(c), touch(n), touch(t); };
    irc.OnNoTopic = [](TIdIRC *, C c, B t) { touch(c), touch(t); };
    irc.OnQuit = irc.OnAway = [](TIdIRC *, U u) { touch(u); };
    irc.OnNames = [](TIdIRC *, TIdIRCUsers *users, C c) {
        touch(c);
        g_sink += users->Count();
        if (users->Count() > 0)
            touch(users->Items(users->Count() - 1));
        if (c && c->Names.Count() > 0) {
            touch(c->Names.Strings(c->Names.Count() / 2));
            g_sink += c->Names.IndexOf(c->Names.Strings(0));
        }
    };
    irc.OnInvite = [](TIdIRC *, U u, B c) { touch(u), touch(c); };
    irc.OnInviting = [](TIdIRC *, B n, B c) { touch(n), touch(c); };
    irc.OnKill = [](TIdIRC *, U u, B v, B r) { touch(u), touch(v), touch(r); };
    irc.OnWallops = [](TIdIRC *, U u, B t) { touch(u), touch(t); };
    irc.OnSystem = [](TIdIRC *, U u, int code, B c, B t) { touch(u), touch(c), touch(t), g_sink += code; };
    irc.OnUnknownCommand = [](TIdIRC *, U u, B c, B t) { touch(u), touch(c), touch(t); };
    irc.OnChannelMode = [](TIdIRC *, U u, C c, B n, B m) { touch(u), touch(c), touch(n), touch(m); };
    irc.OnLinks = [](TIdIRC *, B a, B b, B c, B d) { touch(a), touch(b), touch(c), touch(d); };
    irc.OnList = [](TIdIRC *, const QByteArrayList &l, int p, bool) {
        if (p >= 0 && p < l.size())
            touch(l[p]);
    };
    irc.OnOp = irc.OnDeop = irc.OnVoice =
        irc.OnDevoice = [](TIdIRC *, U u, C c, U t) { touch(u), touch(c), touch(t); };
    irc.OnBan = irc.OnUnban = [](TIdIRC *, U u, C c, B m) { touch(u), touch(c), touch(m); };
    irc.OnCTCPQuery = [](TIdIRC *, U u, C c, B cmd, B a, bool &suppress) {
        touch(u), touch(c), touch(cmd), touch(a);
        suppress = a.size() % 2;
    };
    irc.OnCTCPReply = [](TIdIRC *, U u, C c, B cmd, B a) { touch(u), touch(c), touch(cmd), touch(a); };
    irc.OnDCCSend = [](TIdIRC *, B n, B ip, B p, B f, B s, B id) {
        touch(n), touch(ip), touch(p), touch(f), touch(s), touch(id);
    };
    irc.OnDCCChat = [](TIdIRC *, B n, B ip, B p) { touch(n), touch(ip), touch(p); };
    irc.OnDCCResume =
        irc.OnDCCAccept = [](TIdIRC *, B n, B p, B f, B pos) { touch(n), touch(p), touch(f), touch(pos); };
    irc.OnChannelUpdate = [](TIdIRCChannel *c, TIdIRCChannelUpdateType t, U u, int info) {
        touch(c), touch(u);
        g_sink += t + info;
        if (info >= 0 && info < c->Names.Count())
            touch(c->Names.Strings(info));
    };
    irc.OnHandlerError = [](TIdIRC *, const QString &m) { g_sink += m.size(); };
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
    assignEveryEvent(irc);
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
    irc.OnDisconnected = nullptr;
    return 0;
}
