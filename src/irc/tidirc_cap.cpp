// Capability negotiation (CAP LS 302, REQ, ACK, NAK, END, NEW, DEL) and SASL.
//
// With CapNegotiation on, "CAP LS 302" goes out in front of the classic registration lines,
// which follow at once: a server that knows CAP holds the registration until CAP END, one
// that does not answers 421 (or nothing) and registers as it always did. The engine's own
// negotiation replies of such a server (421 or 451 for CAP) raise no event, so the session
// looks exactly as it would without negotiation.
#include "irc/scramsha256.h"
#include "irc/tidirc.h"

#include <QFile>

namespace kivo::irc {

namespace {

// The capabilities this engine understands, asked for whenever a server offers them.
// "sasl" is asked for only when a mechanism is configured.
constexpr const char *kWantedCaps[] = {
    "account-notify", "account-tag",   "away-notify",       "batch",
    "cap-notify",     "chghost",       "draft/chathistory", "echo-message",
    "extended-join",  "invite-notify", "labeled-response",  "message-tags",
    "multi-prefix",   "server-time",   "setname",           "userhost-in-names",
};

constexpr qsizetype kAuthenticateChunk = 400;
constexpr qsizetype kMaxSaslMessage = 8192;

QByteArray capWords(const IrcLine &line)
{
    // "CAP <nick> <sub> [*] :list": a "*" before the list says that more lines follow.
    return line.Params[4] == "*" && !line.Params[5].isEmpty() ? line.Params[5] : line.Params[4];
}

} // namespace

bool TIdIRC::CapEnabled(QByteArrayView name) const
{
    return m_capsEnabled.contains(name);
}

void TIdIRC::startCapNegotiation()
{
    m_capsOffered.clear();
    m_capsEnabled.clear();
    m_accountTagEnabled = false;
    m_capLsBuffer.clear();
    m_capRequested = 0;
    m_sasl = SaslState::None;
    m_saslIn.clear();
    m_scram.reset();
    m_capState = CapState::Listing;
    SendLine("CAP LS 302");
    if (CapTimeout > 0)
        m_capTimer.start(CapTimeout);
}

// Ends the negotiation that holds the registration: CAP END once, never twice.
void TIdIRC::endCapNegotiation()
{
    if (m_capState == CapState::Done || m_capState == CapState::Off)
        return;
    m_capTimer.stop();
    const bool sendEnd = m_capState != CapState::Listing || !m_capsOffered.isEmpty();
    m_capState = CapState::Done;
    if (sendEnd && m_state == irsLoggingOn)
        SendLine("CAP END");
}

void TIdIRC::CapTimeoutExpired()
{
    if (m_capState == CapState::Off || m_capState == CapState::Done)
        return;
    if (m_sasl == SaslState::Running) {
        SendLine("AUTHENTICATE *");
        saslFailed(QStringLiteral("SASL authentication timed out"));
        return;
    }
    note(QStringLiteral("Capability negotiation timed out"));
    endCapNegotiation();
}

void TIdIRC::note(const QString &text)
{
    if (OnNegotiationNote)
        OnNegotiationNote(this, text);
}

bool TIdIRC::swallowNegotiationReply()
{
    // 421 (unknown command) and 451 (not registered) for our CAP from a server without it:
    // the line raises no event at all, OnReceive included, as if CAP had never been sent.
    if (!m_line.CurrentLine.contains(" CAP "))
        return false;
    IrcLine line;
    line.SetLine(m_line.CurrentLine.constData(), m_line.CurrentLine.size());
    line.Tokenize();
    const QByteArray &c = line.Command;
    if ((c == "421" || c == "451" || c == "410") && line.Params[3] == "CAP") {
        m_capState = CapState::Done;
        m_capTimer.stop();
        return true;
    }
    return false;
}

void TIdIRC::capRegistered()
{
    // A server that skipped CAP (or welcomed us meanwhile) ends the negotiation.
    m_capTimer.stop();
    if (m_capState != CapState::Off)
        m_capState = CapState::Done;
}

void TIdIRC::requestWantedCaps(const QByteArrayList &offered)
{
    QByteArrayList wanted;
    for (const QByteArray &cap : offered) {
        if (m_capsEnabled.contains(cap))
            continue;
        bool want = false;
        for (const char *name : kWantedCaps)
            want = want || cap == name;
        if (cap == "sasl" && !SaslMechanism.isEmpty() && m_sasl == SaslState::None)
            want = true;
        if (want)
            wanted.append(cap);
    }
    if (wanted.isEmpty())
        return;
    // One REQ per line short enough for every server; each is ACKed or NAKed as a whole.
    QByteArray line;
    for (const QByteArray &cap : wanted) {
        if (!line.isEmpty() && line.size() + cap.size() > 400) {
            SendLine(QByteArray("CAP REQ :" + line));
            ++m_capRequested;
            line.clear();
        }
        line += (line.isEmpty() ? "" : " ") + cap;
    }
    SendLine(QByteArray("CAP REQ :" + line));
    ++m_capRequested;
}

void TIdIRC::cmdCap(TIdIRCUser *)
{
    const QByteArray &sub = m_line.Params[3];
    const QByteArrayList words = capWords(m_line).split(' ');
    const bool more = m_line.Params[4] == "*" && !m_line.Params[5].isEmpty();
    if (sub == "LS" || sub == "NEW") {
        QByteArrayList names;
        for (const QByteArray &word : words) {
            if (word.isEmpty())
                continue;
            const qsizetype eq = word.indexOf('=');
            const QByteArray name = eq < 0 ? word : word.left(eq);
            m_capsOffered.insert(name, eq < 0 ? QByteArray() : word.mid(eq + 1));
            names.append(name);
        }
        if (sub == "LS") {
            m_capLsBuffer += names;
            if (more)
                return;
            names = m_capLsBuffer;
            m_capLsBuffer.clear();
        }
        if (m_capsOffered.contains("sts") && !m_stsRaised && offerSts())
            return;
        const bool negotiating = m_capState == CapState::Listing;
        requestWantedCaps(names);
        if (negotiating) {
            m_capState = CapState::Requested;
            if (m_capRequested == 0)
                endCapNegotiation();
        }
        if (OnCapsChanged)
            OnCapsChanged(this);
    } else if (sub == "ACK" || sub == "NAK") {
        bool saslAcked = false;
        if (sub == "ACK") {
            for (const QByteArray &word : words) {
                if (word.startsWith('-')) {
                    m_capsEnabled.removeAll(word.mid(1));
                } else if (!word.isEmpty() && !m_capsEnabled.contains(word)) {
                    m_capsEnabled.append(word);
                    saslAcked = saslAcked || word == "sasl";
                }
            }
        }
        if (m_capRequested > 0)
            --m_capRequested;
        m_accountTagEnabled = CapEnabled("account-tag");
        if (OnCapsChanged)
            OnCapsChanged(this);
        if (saslAcked && m_state == irsLoggingOn && m_capState == CapState::Requested)
            startSasl();
        if (m_capState == CapState::Requested && m_capRequested == 0 && m_sasl != SaslState::Running)
            endCapNegotiation();
    } else if (sub == "DEL") {
        for (const QByteArray &word : words) {
            m_capsOffered.remove(word);
            m_capsEnabled.removeAll(word);
        }
        m_accountTagEnabled = CapEnabled("account-tag");
        if (OnCapsChanged)
            OnCapsChanged(this);
    }
}

// ---- STS ----

void TIdIRC::ParseStsPolicy(QByteArrayView value, int &port, qint64 &duration)
{
    port = 0;
    duration = -1;
    const QByteArray text = value.first(qMin<qsizetype>(value.size(), 512)).toByteArray();
    for (const QByteArray &item : text.split(',')) {
        const qsizetype eq = item.indexOf('=');
        if (eq <= 0)
            continue;
        const QByteArray key = item.left(eq).toLower();
        bool ok = false;
        const qint64 number = item.mid(eq + 1).toLongLong(&ok);
        if (!ok || number < 0)
            continue;
        if (key == "port" && number > 0 && number <= 65535)
            port = static_cast<int>(number);
        else if (key == "duration" && number <= qint64(100) * 365 * 24 * 3600)
            duration = number;
    }
}

// True when the line must not go on: the owner reconnects with TLS, or the handler changed
// the connection.
bool TIdIRC::offerSts()
{
    m_stsRaised = true;
    if (!OnStsPolicy)
        return false;
    int port = 0;
    qint64 duration = -1;
    ParseStsPolicy(m_capsOffered.value("sts"), port, duration);
    bool upgrade = false;
    const quint64 connection = m_connection;
    OnStsPolicy(this, port, duration, upgrade);
    if (connection != m_connection)
        return true;
    if (upgrade) {
        m_capTimer.stop();
        m_capState = CapState::Done;
    }
    return upgrade;
}

// ---- SASL ----

void TIdIRC::startSasl()
{
    const QByteArray offered = m_capsOffered.value("sasl");
    if (!offered.isEmpty() && !offered.split(',').contains(SaslMechanism)) {
        note(QStringLiteral("SASL: the server does not offer %1 (it offers %2)")
                 .arg(QString::fromLatin1(SaslMechanism), QString::fromLatin1(offered)));
        saslFailed(QString());
        return;
    }
    if (SaslMechanism != "PLAIN" && SaslMechanism != "EXTERNAL" && SaslMechanism != "SCRAM-SHA-256") {
        note(QStringLiteral("SASL: unknown mechanism %1").arg(QString::fromLatin1(SaslMechanism)));
        saslFailed(QString());
        return;
    }
    m_sasl = SaslState::Running;
    m_saslStep = 0;
    m_saslIn.clear();
    if (SaslMechanism == "SCRAM-SHA-256") {
        const std::optional<QByteArray> password = ScramSha256::SaslPrep(SaslPassword);
        if (!password) {
            note(QStringLiteral("SASL: the password holds characters SCRAM-SHA-256 does not allow"));
            m_sasl = SaslState::None;
            saslFailed(QString());
            return;
        }
        m_scram = std::make_unique<ScramSha256>(SaslAccount, *password, ScramNonce);
    }
    SendLine(QByteArray("AUTHENTICATE " + SaslMechanism));
}

void TIdIRC::sendSaslResponse(const QByteArray &payload)
{
    const QByteArray data = payload.toBase64();
    if (data.isEmpty()) {
        SendLine("AUTHENTICATE +");
        return;
    }
    for (qsizetype at = 0; at < data.size(); at += kAuthenticateChunk)
        SendLine(QByteArray("AUTHENTICATE " + data.mid(at, kAuthenticateChunk)));
    if (data.size() % kAuthenticateChunk == 0)
        SendLine("AUTHENTICATE +");
}

void TIdIRC::cmdAuthenticate(TIdIRCUser *)
{
    if (m_sasl != SaslState::Running)
        return;
    const QByteArray &chunk = m_line.Params[2];
    if (chunk != "+")
        m_saslIn += chunk;
    if (m_saslIn.size() > kMaxSaslMessage) {
        SendLine("AUTHENTICATE *");
        saslFailed(QStringLiteral("SASL: the server's message is too long"));
        return;
    }
    if (chunk.size() == kAuthenticateChunk)
        return; // more of the same message follows
    const QByteArray message = QByteArray::fromBase64(m_saslIn);
    m_saslIn.clear();
    const int step = m_saslStep++;
    if (SaslMechanism == "PLAIN" && step == 0) {
        sendSaslResponse(SaslAccount + '\0' + SaslAccount + '\0' + SaslPassword);
    } else if (SaslMechanism == "EXTERNAL" && step == 0) {
        sendSaslResponse(QByteArray());
    } else if (SaslMechanism == "SCRAM-SHA-256" && m_scram && step < 3) {
        QByteArray reply;
        bool ok = true;
        if (step == 0) {
            reply = m_scram->ClientFirst();
        } else if (step == 1) {
            reply = m_scram->ClientFinal(message);
            ok = !reply.isEmpty();
        } else {
            ok = m_scram->VerifyServerFinal(message);
        }
        if (!ok) {
            SendLine("AUTHENTICATE *");
            saslFailed(QStringLiteral("SASL: ") + QString::fromUtf8(m_scram->Error()));
            return;
        }
        sendSaslResponse(reply);
    } else {
        SendLine("AUTHENTICATE *");
        saslFailed(QStringLiteral("SASL: unexpected message from the server"));
    }
}

// The exchange failed: it is never tried again on this connection. With SaslRequired the
// connection goes; otherwise registration goes on unauthenticated.
void TIdIRC::saslFailed(const QString &why)
{
    if (m_sasl == SaslState::Failed)
        return;
    m_sasl = SaslState::Failed;
    m_scram.reset();
    if (!why.isEmpty())
        note(why);
    if (SaslRequired) {
        note(QStringLiteral("SASL authentication is required for this server: disconnecting"));
        Disconnect(true);
        return;
    }
    if (m_capRequested == 0)
        endCapNegotiation();
}

void TIdIRC::numSaslDone(TIdIRCUser *)
{
    const QByteArray &c = m_line.Command;
    if (c == "903" || c == "907") {
        if (m_sasl == SaslState::Running) {
            m_sasl = SaslState::Succeeded;
            m_scram.reset();
        }
        if (m_capRequested == 0)
            endCapNegotiation();
    } else if (c == "902" || c == "904" || c == "905" || c == "906") {
        if (m_sasl == SaslState::Running)
            saslFailed(QStringLiteral("SASL authentication failed: ") + QString::fromUtf8(m_line.Params[3]));
    }
}

bool TIdIRC::ReadClientCertificate(const QString &file, QSslCertificate &certificate, QSslKey &key,
                                   QString &error)
{
    QFile f(file);
    if (f.size() > 1024 * 1024 || !f.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("the client certificate file %1 cannot be read").arg(file);
        return false;
    }
    const QByteArray pem = f.readAll();
    const QList<QSslCertificate> certificates = QSslCertificate::fromData(pem, QSsl::Pem);
    QSslKey found(pem, QSsl::Rsa, QSsl::Pem);
    if (found.isNull())
        found = QSslKey(pem, QSsl::Ec, QSsl::Pem);
    if (certificates.isEmpty() || found.isNull()) {
        error = QStringLiteral("the client certificate file %1 holds no certificate with its key").arg(file);
        return false;
    }
    certificate = certificates.first();
    key = found;
    return true;
}

QDateTime TIdIRC::LineTime() const
{
    if (m_handlingLine && !m_line.RawTags.isEmpty()) {
        const QByteArray stamp = m_line.Tags.Value("time");
        // "2027-01-04T14:39:08.155Z": UTC with milliseconds, as server-time writes it.
        if (stamp.size() >= 20 && stamp.size() <= 40) {
            const QDateTime when = QDateTime::fromString(QString::fromLatin1(stamp), Qt::ISODateWithMs);
            if (when.isValid())
                return when.toLocalTime();
        }
    }
    return Now();
}

void TIdIRC::numLoggedIn(TIdIRCUser *)
{
    m_account = m_line.Command == "900" ? m_line.Params[4] : QByteArray();
}

} // namespace kivo::irc
