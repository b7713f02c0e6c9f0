// One boot script that uses every family of the script API, in the real main window (offscreen)
// against a live ngircd, a second user on a plain socket and a web server on loopback: each
// effect is checked where a user would see it (the channel, the console, the user window, the
// script's menu entry and form, its settings file on disk).
#include "../core/mainformfixture.h"
#include "app/core/scriptruntime.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/connectionviews.h"
#include "app/widgets/scriptuserviews.h"
#include "app/widgets/tmainformview.h"
#include "console/widgets/tconview.h"
#include "conversation/core/tchatwin.h"
#include "script/host/tusrform.h"
#include "script/widgets/tusrformview.h"
#include "server/core/tservwin.h"

#include "support/grab.h"
#include "support/loopbackwebserver.h"
#include "support/ngircdserver.h"
#include "support/qtprinters.h"
#include "support/rawircclient.h"
#include "support/text.h"
#include "support/wait.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::ElementsAre;

using kivo::test::s;

// The key=value lines of one section of an INI file as it stands on disk.
QMap<QString, QString> iniSection(const QString &path, const QString &section)
{
    QFile file(path);
    QMap<QString, QString> values;
    if (!file.open(QIODevice::ReadOnly))
        return values;
    bool inside = false;
    for (const QByteArray &raw : file.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u'[')) {
            inside = line.compare(u'[' + section + u']', Qt::CaseInsensitive) == 0;
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (inside && eq > 0)
            values.insert(line.left(eq), line.mid(eq + 1));
    }
    return values;
}

// The channel lines the peer got from the client, in the order they came.
QByteArrayList channelLinesFromClient(const test::RawIrcClient &peer)
{
    QByteArrayList found;
    for (const QByteArray &line : peer.lines) {
        if (line.startsWith(":kivotest!")) {
            const qsizetype at = line.indexOf(" PRIVMSG #test :");
            if (at >= 0)
                found.append(line.mid(at + 16));
        }
    }
    return found;
}

class EveryApiTest : public test::MainFormWithNgircd
{
protected:
    void TearDown() override
    {
        if (view)
            view->close();
        sessionViews.reset();
        sessions.reset();
        view.reset();
        form.reset();
    }

    // The main window as the program builds it, with the boot script and the files it reads.
    void startClient()
    {
        form = makeForm();
        view = std::make_unique<TMainFormView>(*form);
        sessions = std::make_unique<ServerConnections>(*form);
        sessionViews = std::make_unique<ConnectionViews>(*view, *sessions);
        installScriptUserViews(*view, *sessions);
        ASSERT_TRUE(form->Create());
        form->Settings().nick = s("kivotest");
        form->Settings().silentupdate = true;

        const QString source =
            qEnvironmentVariable("KIVO_TEST_SOURCE_DIR") + s("/tests/app/widgets/data/everyapi_boot.ps");
        ASSERT_TRUE(QFile::copy(source, form->Folders().scripts + s("/boot.ps"))) << source.toStdString();

        writeFile(files.filePath(s("check.txt")), "123456789");
        writeFile(files.filePath(s("other.txt")), "x");
        writeFile(files.filePath(s("skip.log")), "not a text file");
        ASSERT_TRUE(QDir().mkpath(form->Folders().data + s("/ScriptFiles")));
        writeFile(settingsFile(), "[test]\r\nport=" + QByteArray::number(server.port()) +
                                      "\r\nweb=" + web.url("").toUtf8() +
                                      "\r\ncrcfile=" + files.filePath(s("check.txt")).toUtf8() +
                                      "\r\nmask=" + files.filePath(s("*.txt")).toUtf8() + "\r\n");

        bool shown = false;
        QObject::connect(form.get(), &TMainForm::firstShowFinished, [&shown] { shown = true; });
        view->show();
        ASSERT_TRUE(test::waitUntil([&] { return shown; }));
    }

    static void writeFile(const QString &path, const QByteArray &content)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
        file.write(content);
    }
    QString settingsFile() const { return form->Folders().data + s("/ScriptFiles/everyapi.ini"); }
    QMap<QString, QString> results() const { return iniSection(settingsFile(), s("results")); }
    bool consoleHas(const QString &line) const { return form->Console().Lines().contains(line); }
    QString consoleText() const { return form->Console().Text(); }

    QMdiSubWindow *userWindow() const
    {
        for (QMdiSubWindow *sub : view->MdiArea->subWindowList()) {
            if (qobject_cast<script::TusrFormView *>(sub->widget()))
                return sub;
        }
        return nullptr;
    }
    script::TusrForm *userForm() const
    {
        const auto &forms = sessions->scripts().Host().UserWindows().Forms();
        return forms.empty() ? nullptr : forms.front().get();
    }
    static QWidget *scriptForm()
    {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (w->windowTitle() == s("Everything form") && w->isVisible())
                return w;
        }
        return nullptr;
    }
    server::TservWin *serverWindow() const
    {
        const auto windows = sessions->servers().windows();
        return windows.empty() ? nullptr : windows.front();
    }

    test::LoopbackWebServer web{test::LoopbackWebServer::okResponse("served to the script")};
    QTemporaryDir files;
    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainFormView> view;
    std::unique_ptr<ServerConnections> sessions;
    std::unique_ptr<ConnectionViews> sessionViews;
};

TEST_F(EveryApiTest, ABootScriptUsesEveryFamilyOfTheApi)
{
    test::RawIrcClient peer(server.port());
    ASSERT_TRUE(peer.registerAs("peer", "#test"));
    ASSERT_NO_FATAL_FAILURE(startClient());
    ASSERT_TRUE(consoleHas(s("everyapi boot script done"))) << consoleText().toStdString();

    // Lists, files, text conversion, HTTP and the small ones, reported through the settings
    // file (WriteINISetting) after reading where things are from it (ReadINISetting).
    const QMap<QString, QString> found = results();
    const std::pair<const char *, const char *> expected[] = {
        {"split1", "b c"},
        {"split3", "[]"},
        {"count", "3"},
        {"added", "0 1 \"x y\",z"},
        {"quoted", "a\"b"},
        {"deleted", "z,\"a\"\"b\""},
        {"crc", "CBF43926"},
        {"size", "9"},
        {"files", "check.txt,other.txt"},
        {"utf8", "4 chars, 5 bytes, same"},
        {"get", "served to the script"},
        {"post", "served to the script"},
        {"random", "in range"},
        {"uptime", "counting"},
    };
    for (const auto &[key, value] : expected) {
        EXPECT_EQ(found.value(s(key)), s(value)) << key;
        EXPECT_TRUE(consoleHas(s("everyapi ") + s(key) + s(" = ") + s(value))) << key;
    }
    EXPECT_TRUE(consoleHas(s("Script is downloading information off ") + web.url("/get")));
    EXPECT_TRUE(consoleHas(s("Script is posting/downloading information off ") + web.url("/post")));
    ASSERT_EQ(web.requests().size(), 2);
    EXPECT_TRUE(web.requests()[0].startsWith("GET /get HTTP/1.1\r\n")) << web.requests()[0].toStdString();
    EXPECT_TRUE(web.requests()[1].startsWith("POST /post HTTP/1.1\r\n")) << web.requests()[1].toStdString();
    EXPECT_TRUE(web.requests()[1].endsWith("\r\n\r\nname=kivo&msg=hi+there"))
        << web.requests()[1].toStdString();

    // The user window: three lines, the middle one replaced, under the caption set later.
    script::TusrForm *info = userForm();
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->FormName, s("EVERY"));
    EXPECT_THAT(info->Lines(), ElementsAre("line 0", "line 1 changed", "line 2"));
    ASSERT_NE(userWindow(), nullptr);
    EXPECT_EQ(userWindow()->windowTitle(), s("Everything API"));

    // The timer fires three times and stops itself.
    KIVO_TRY_VERIFY(consoleHas(s("tick stopped")));
    EXPECT_TRUE(consoleHas(s("tick 1")) && consoleHas(s("tick 2")) && consoleHas(s("tick 3")));

    // The script connected (SendCMD) and joined #test.
    ASSERT_TRUE(peer.waitFor(":kivotest!")) << consoleText().toStdString();
    ASSERT_TRUE(consoleHas(s("connected")));
    server::TservWin *servWin = serverWindow();
    ASSERT_NE(servWin, nullptr);
    KIVO_TRY_VERIFY(servWin->FindChannelWindow("#test") != nullptr);

    // A channel message reaches onMessage, which reports what it knows of the connection.
    peer.send("PRIVMSG #test :!report");
    ASSERT_TRUE(peer.waitFor("PRIVMSG #test :reported to peer")) << consoleText().toStdString();
    QByteArray chanTypes;
    for (const QByteArray &line : peer.lines) {
        const qsizetype at = line.indexOf(" CHANTYPES=");
        if (line.contains(" 005 ") && at >= 0)
            chanTypes = line.mid(at + 11).split(' ').front();
    }
    ASSERT_FALSE(chanTypes.isEmpty());
    EXPECT_EQ(results().value(s("nick")), s("kivotest"));
    EXPECT_EQ(results().value(s("chantypes")), QString::fromLatin1(chanTypes));
    EXPECT_EQ(results().value(s("caps")), s("multi-prefix")) << "what ngircd offers and the client asked for";
    EXPECT_EQ(results().value(s("state")), s("#test"));

    // Sends: the queued ones wait for the pacing timer, so the unqueued command the script gave
    // last leaves first; then the queue in order, then the timed ones in the order given.
    peer.lines.clear();
    ASSERT_EQ(form->ExecuteConsoleCommand(s("/SENDALL")), kivo::CommandResult::Handled);
    using server::OutputEntry;
    const OutputEntry queued[] = {{kivo::SendKind::Message, "#test", "queued 1"},
                                  {kivo::SendKind::Action, "#test", "queues 2"},
                                  {kivo::SendKind::Raw, "", "PRIVMSG #test :queued 3"}};
    ASSERT_EQ(servWin->Connection().OutputQueue().size(), std::size(queued));
    for (size_t k = 0; k < std::size(queued); ++k) {
        EXPECT_EQ(servWin->Connection().OutputQueue()[qsizetype(k)].kind, queued[k].kind) << k;
        EXPECT_EQ(servWin->Connection().OutputQueue()[qsizetype(k)].target, queued[k].target) << k;
        EXPECT_EQ(servWin->Connection().OutputQueue()[qsizetype(k)].text, queued[k].text) << k;
    }
    ASSERT_TRUE(peer.waitFor("times 6")) << peer.lines.join('\n').toStdString();
    EXPECT_THAT(channelLinesFromClient(peer), ElementsAre("unqueued", "queued 1",
                                                          "\x01"
                                                          "ACTION queues 2\x01",
                                                          "queued 3", "timed 4", "timed 5",
                                                          "\x01"
                                                          "ACTION times 6\x01"));

    // The menu entry calls the script, which writes into its window.
    ASSERT_TRUE(view->ScriptUserMenu->menuAction()->isVisible());
    const QList<QAction *> entries = view->ScriptUserMenu->actions();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.front()->text(), s("&Say Hello!"));
    entries.front()->trigger();
    KIVO_TRY_VERIFY(consoleHas(s("menu clicked 1")));
    EXPECT_EQ(info->Lines().back(), "menu click 1");

    // The script's form: what the user types reaches the button's handler.
    QWidget *scripted = scriptForm();
    ASSERT_NE(scripted, nullptr);
    auto *edit = scripted->findChild<QLineEdit *>();
    auto *button = scripted->findChild<QPushButton *>();
    ASSERT_TRUE(edit && button);
    EXPECT_EQ(edit->text(), s("typed by the script"));
    edit->clear();
    QTest::keyClicks(edit, s("from the test"));
    QTest::mouseClick(button, Qt::LeftButton);
    KIVO_TRY_VERIFY(consoleHas(s("button [from the test]")));
    EXPECT_TRUE(peer.waitFor("PRIVMSG #test :button from the test"));

    if (const QString folder = test::grabFolder(); !folder.isEmpty()) {
        view->resize(1000, 700);
        view->MdiArea->tileSubWindows();
        test::saveGrab(*view, folder, s("everyapi-mainwindow"));
        test::saveGrab(*scripted, folder, s("everyapi-scriptform"));
    }

    // A command typed on the console that the client does not know calls the script.
    QLineEdit *command = view->ConsoleView->CommandLine();
    QTest::keyClicks(command, s("/HELLO x"));
    QTest::keyClick(command, Qt::Key_Return);
    KIVO_TRY_VERIFY(consoleHas(s("HELLO got [x]")));
    EXPECT_THAT(info->Lines(), ElementsAre("hello x"));

    // Closing the user window raises its close event while the window still exists.
    userWindow()->close();
    KIVO_TRY_VERIFY(userWindow() == nullptr);
    EXPECT_EQ(form->Console().Lines().count(s("closing EVERY while it still exists")), 1)
        << consoleText().toStdString();

    // Seconds after it stopped, the timer has not fired again.
    EXPECT_FALSE(consoleHas(s("tick 4")));
}

} // namespace
} // namespace kivo
