#pragma once

// Fixtures shared by the tests of the channel and query windows and of their views.

#include "base/childwindow.h"
#include "base/scriptcalls.h"
#include "conversation/core/serverlink.h"
#include "conversation/core/tchatwin.h"
#include "conversation/core/tquerywin.h"
#include "conversation/core/windowservices.h"
#include "irc/support/ircenginetest.h"
#include "settings/settings.h"
#include "support/qtprinters.h"
#include "textview/core/formatcodes.h"
#include "textview/core/linebuffer.h"
#include "textview/core/textdecoding.h"

#include <QByteArrayList>
#include <QStringList>

#include <memory>
#include <vector>

namespace kivo::test {

// The server window as a channel or query window sees it, with the application's services
// behind it: records what the window asks of either, and owns the query windows it opens.
class FakeServerLink : public ServerLink, public WindowServices
{
public:
    class Window : public ChildWindow
    {
    public:
        Kind WindowKind() const override { return Kind::Server; }
        QString Caption() const override { return QStringLiteral("me on irc.example.net:6667"); }
    };

    // Writes a call down as name(first|second) and reports success; whether it might run threaded
    // is not recorded.
    class RecordingScripts : public ScriptCalls
    {
    public:
        bool CallScript(const QString &name, const QStringList &arguments, bool mayRunThreaded) override
        {
            calls.append(name + u'(' + arguments.join(u'|') + u')');
            return true;
        }
        QStringList calls;
    };

    explicit FakeServerLink(irc::TIdIRC &engine) : m_engine(engine) { registry.add(&window); }
    ~FakeServerLink() override { registry.remove(&window); }

    ChildWindow &childWindow() override { return window; }
    irc::TIdIRC &engine() override { return m_engine; }
    const settings &Settings() const override { return prefs; }
    const ColorRoles &colors() const override { return roles; }
    DisplaySettings viewSettings() const override
    {
        DisplaySettings d;
        d.parseutf8 = prefs.parseutf8;
        return d;
    }
    CommandResult ExecuteCommand(const QByteArray &command) override
    {
        // Recorded as text, decoded as the conversation is.
        const QString text = DecodeDisplayText(command, prefs.parseutf8);
        commands.append(text);
        commandBytes.append(command);
        return handles(text) ? CommandResult::Handled : CommandResult::PassOn;
    }
    void QueueSend(SendKind kind, const QByteArray &target, const QByteArray &text) override
    {
        queued.append(QByteArray::number(int(kind)) + ' ' + target + ' ' + text);
    }
    QByteArray PrefixSymbolFor(char letter) const override
    {
        const qsizetype at = QByteArrayView("qohv").indexOf(letter);
        return at < 0 ? QByteArray() : QByteArray(1, "~@%+"[at]);
    }
    QString ServerHost() const override { return host; }
    QString dataFolder() const override { return folder; }
    ScriptCalls *scripts() override { return scriptsOn ? &recordedScripts : nullptr; }
    UserListChecks checks() override { return userChecks; }
    std::vector<TQueryWin *> queryWindows() override
    {
        std::vector<TQueryWin *> out;
        for (const auto &q : queries)
            out.push_back(q.get());
        return out;
    }
    TQueryWin *openQueryWindow(const QByteArray &nick, const QByteArray &address) override
    {
        queries.push_back(std::make_unique<TQueryWin>(*this, nick, address));
        queries.back()->MultiLine->stop();
        queries.back()->rndropti->stop();
        return queries.back().get();
    }
    void closeConversation(ChildWindow &w) override { closed.push_back(&w); }
    WindowServices &services() override { return *this; }
    void conversationActivated(ServerLink &, ChildWindow &w) override { activated.push_back(&w); }
    void openModeEditor(Tchatwin &) override { ++modeEditors; }
    bool dccOfferPending() const override { return dccPending; }
    bool OfferFile(ServerLink &, const QByteArray &nick, const QString &path) override
    {
        offers.append("file " + nick + ' ' + path.toUtf8());
        return offerFileWorks;
    }
    void OfferChat(ServerLink &, const QByteArray &nick) override { offers.append("chat " + nick); }
    void addUrlInfo(const QString &time, const QByteArray &nick, const QByteArray &message) override
    {
        info.append("url " + nick + ' ' + message);
    }
    void addHighlightInfo(const QString &time, const QByteArray &nick, const QByteArray &highlightOn,
                          const QByteArray &message) override
    {
        info.append("highlight " + nick + ' ' + highlightOn + ' ' + message);
    }
    void beep() override { ++beeps; }
    void showBalloon(const QString &title, const QString &text, int timeoutMs) override
    {
        balloons.append(title + u'|' + text + u'|' + QString::number(timeoutMs));
    }

    WindowRegistry registry;
    Window window;
    settings prefs;
    ColorRoles roles = defaultColorRoles();
    std::function<bool(const QString &)> handles = [](const QString &) { return false; };
    QStringList commands;
    QByteArrayList commandBytes; // the same, as handed over
    QByteArrayList queued;
    QString host = QStringLiteral("irc.example.net");
    QString folder;
    bool scriptsOn = true;
    RecordingScripts recordedScripts;
    UserListChecks userChecks;
    std::vector<std::unique_ptr<TQueryWin>> queries;
    std::vector<ChildWindow *> closed;
    std::vector<ChildWindow *> activated;
    int modeEditors = 0;
    bool dccPending = false;
    bool offerFileWorks = true;
    QByteArrayList offers;
    QByteArrayList info;
    int beeps = 0;
    QStringList balloons;

private:
    irc::TIdIRC &m_engine;
};

// An engine on a fake transport, registered as "me" and joined to #chat, and the server
// window around it.
class ConversationTest : public IrcEngineTest
{
protected:
    void TearDown() override
    {
        // The query windows work on the link and its engine, so they go before the base class
        // takes the engine down.
        link.queries.clear();
        IrcEngineTest::TearDown();
    }

    // Joins #chat with these names and makes its channel window (timers stopped: tests call
    // the handlers).
    std::unique_ptr<Tchatwin> channelWindow(const QByteArray &names = "@carl +cat dave me")
    {
        if (!irc.Connected())
            connectOnline();
        // The order follows the protocol: the JOIN creates the channel in the engine, 353 brings
        // its names and 366 ends the list.
        fake->feed(":me!u@h JOIN #chat");
        fake->feed(":irc.example.net 353 me = #chat :" + names);
        fake->feed(":irc.example.net 366 me #chat :End of /NAMES list.");
        // Throws away what connecting and joining sent, so the first takeSent of a test returns
        // its own lines only.
        fake->takeSent();
        auto win = std::make_unique<Tchatwin>(link, "#chat");
        win->MultiLine->stop();
        win->rndropti->stop();
        // The names were received before the window existed, so they are handed over here. If the
        // engine does not know the channel, the list is left as it is.
        if (irc::TIdIRCChannel *channel = irc.Channels().Find("#chat"))
            win->SetNames(channel->Names, link.PrefixSymbolFor('o'), link.PrefixSymbolFor('v'));
        return win;
    }

    // Types a line into the input and presses Enter.
    static void type(ConversationWindow &win, const QString &text)
    {
        win.CMDInp.SetText(text);
        win.enterPressed();
    }

    // The newest line of a window without its codes.
    static QByteArray lastShown(ConversationWindow &win)
    {
        const LineBuffer &lines = win.Lines();
        // A window without lines gives an empty array, so callers need not check the count first.
        return lines.Count() ? StripCodes(lines.Line(lines.Count() - 1)) : QByteArray();
    }

    static QByteArrayList entries(const Tchatwin &win)
    {
        QByteArrayList out;
        for (int row = 0; row < win.NameList().Count(); ++row)
            out.append(win.NameList().Entry(row));
        return out;
    }

    // Bound to the engine of the base class, which is constructed earlier and destroyed later than
    // this member.
    FakeServerLink link{irc};
};

} // namespace kivo::test
