#pragma once

#include "base/commandresult.h"
#include "base/sendkind.h"

#include <QByteArray>
#include <QString>

#include <cstdint>

#include <functional>

#include <optional>
#include <vector>

class QObject;

namespace kivo {
class ChildWindow;
}

namespace kivo::script {

// An HTTP request of a script (GetHTTP, PostHTTP) or of a remote include. Empty header values
// are left out. Redirects are followed, cookies kept for the request's redirects, a read
// that stalls for TimeoutMs fails, and so does a request still running after DeadlineMs or
// with a body larger than MaxBodyBytes.
struct HttpRequest
{
    QString Url;
    bool Post = false;
    QByteArray UserAgent;
    QByteArray ContentType;
    QByteArray AcceptLanguage;
    QByteArray Referer;
    QByteArray Body; // POST only
    int TimeoutMs = 3000;
    // The whole request, redirects included, ends after DeadlineMs; a body larger than
    // MaxBodyBytes fails it.
    int DeadlineMs = 30'000;
    qint64 MaxBodyBytes = 1 << 20;
};

struct HttpResponse
{
    QByteArray Body;
    QByteArray ContentEncoding; // as the server named it ("gzip" is not decoded)
};

// One row of the console's compiler-message list.
struct CompilerMessageRow
{
    QString FileName;
    int Row = 0;
    int Column = 0;
    QString Message;
};

// The main window's state a script asks for with GetKivoState: the most recently activated
// server window, channel name and channel window (0 and empty when none).
struct ActiveState
{
    qint32 ServerWindow = 0;
    QByteArray Channel;
    qint32 ChannelWindow = 0;
};

// What the script host and its API need from the client around them: the server windows, the
// console interpreter, the status bar, the compiler-message list and the questions to the user.
// The application implements it; tests use a small fake. Every member has a harmless default
// (nothing happens, a question is answered no, a fetch fails), so a host without a client runs
// scripts that only compute and write console lines.
//
// The windows handed in have passed the host's handle checks: each is a current child window of
// the main window, and of the kind the call needs (server windows for the connection calls).
// User-interface thread only.
class ScriptClient
{
public:
    virtual ~ScriptClient() = default;

    // ---- server windows ----
    // The server window's paced output (one line per 500 ms).
    virtual void QueueSend(ChildWindow &server, SendKind kind, const QByteArray &target,
                           const QByteArray &text)
    {}
    // A message or action a script sends shows at once as the user's own: in the channel window
    // when target is a joined channel with a window, else in the query window of target.
    virtual void ShowOwnText(ChildWindow &server, SendKind kind, const QByteArray &target,
                             const QByteArray &text)
    {}
    // The server window's command interpreter, as if typed (command without its "/").
    virtual void ExecuteServerCommand(ChildWindow &server, const QString &command) {}
    virtual QByteArray OwnNick(ChildWindow &server) { return {}; }
    virtual QByteArray ServerParam(ChildWindow &server, const QByteArray &name) { return {}; }

    // ---- windows ----
    // Adds a line to the conversation view of a server, channel, query or user window; false
    // for a window without one.
    virtual bool WriteText(ChildWindow &window, const QByteArray &line) { return false; }
    virtual ActiveState CurrentState() { return {}; }
    // SetCaption on a server, channel, query or other child window (user windows are the host's).
    virtual void SetWindowCaption(ChildWindow &window, const QString &caption) {}
    // A channel window's nick list: the selected entry, and the entry of the nick under the
    // pointer in its text (HoverNickIndex); prefix included, empty when there is none.
    virtual QByteArray SelectedNick(ChildWindow &channel) { return {}; }
    virtual QByteArray HoverNick(ChildWindow &channel) { return {}; }
    // The widget that shows a child window on the screen (its frame), null when none is shown.
    virtual QObject *WindowWidget(ChildWindow &window) { return nullptr; }

    // ---- DCC ----
    // A file offer of a script (SendDCC) on a server window.
    enum class DccOffer { Sent, Pending, InvalidFile, Refused, NotAvailable };
    virtual DccOffer SendDCC(ChildWindow &server, const QByteArray &nick, const QString &path)
    {
        return DccOffer::NotAvailable;
    }
    virtual bool DCCPending() { return false; }
    // The send monitor: rows in use, their list text, stopping a row and its speed. StopDCC and
    // GetDCCSpeed give the console text of a bad id in `error` (empty when the id was good).
    virtual int GetNrOfDCCs() { return 0; }
    virtual QString GetDCCList() { return {}; }
    virtual void StopDCC(int id, QString &error) { error = QStringLiteral("DCC is not available."); }
    virtual qint64 GetDCCSpeed(int id, QString &error)
    {
        error = QStringLiteral("DCC is not available.");
        return 0;
    }

    // ---- the main window ----
    virtual CommandResult ExecuteConsoleCommand(const QString &line) { return CommandResult::PassOn; }
    // Status bar panels (1 the compiler state, 4 the hint panel); PanelText reads one back.
    virtual void SetStatusText(int panel, const QString &text) {}
    virtual QString StatusText(int panel) { return {}; }
    // The console's compiler-message list.
    virtual void HideCompilerMessages() {}
    virtual void ShowCompilerMessages(const std::vector<CompilerMessageRow> &rows) {}

    // ---- questions and the network ----
    virtual void ShowMessage(const QString &text) {}
    virtual bool AskYesNo(const QString &title, const QString &text) { return false; }
    // The input dialog with an editable value; the value when confirmed, nothing when cancelled.
    virtual std::optional<QString> InputQuery(const QString &caption, const QString &prompt,
                                              const QString &value)
    {
        return std::nullopt;
    }
    // The folder-selection dialog; the chosen folder, empty when none was chosen.
    virtual QString SelectFolder(const QString &caption) { return {}; }
    // Hides the hint shown now.
    virtual void CancelHint() {}
    // The application's delay before a hint shows and how long it stays, in ms.
    virtual void SetHintWait(int msec) {}
    virtual void SetHintHideWait(int msec) {}
    // "Apply Object Conversion?": the handle a script converts and the type detected for it.
    // True for Yes; `makeDefault` gets the state of the "default choice" check box.
    virtual bool ConfirmObjectConversion(std::uint32_t address, const QString &typeName, bool *makeDefault)
    {
        return false;
    }
    // A remote include: an HTTP or HTTPS GET (redirects followed, never from https to http;
    // read time-out 3000 ms; at most RemoteIncludeMaxBytes within RemoteIncludeDeadlineMs) that
    // does not wait: `done` gets the body, or nothing with the reason, later (or at once, when
    // the answer is known at once).
    static constexpr qint64 RemoteIncludeMaxBytes = 1 << 20;
    static constexpr int RemoteIncludeDeadlineMs = 15'000;
    using FetchDone = std::function<void(std::optional<QByteArray> body, const QString &error)>;
    virtual void FetchHttp(const QString &url, FetchDone done)
    {
        done(std::nullopt, QStringLiteral("no client"));
    }
    // A script's own HTTP request; nothing with the reason in `error` when it failed.
    virtual std::optional<HttpResponse> Http(const HttpRequest &request, QString *error)
    {
        return std::nullopt;
    }
};

} // namespace kivo::script
