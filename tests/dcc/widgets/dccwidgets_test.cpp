#include "../core/dccfixture.h"
#include "dcc/core/tdccsrvwin.h"
#include "dcc/widgets/dccquestiondialog.h"
#include "dcc/widgets/dccquestiondialogs.h"
#include "dcc/widgets/tdccsrvwinview.h"
#include "dcc/widgets/transferdockview.h"

#include "support/grab.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>

namespace kivo::dcc::test {
namespace {

using namespace transferdock;
using ::testing::HasSubstr;

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// A sender that sends the first `first` bytes of its data at once and holds the connection
// until told to send the rest.
class HoldingSender : public QObject
{
public:
    QTcpServer server;
    QByteArray data;
    qint64 first;
    QPointer<QTcpSocket> socket;

    HoldingSender(QByteArray content, qint64 firstPart) : data(std::move(content)), first(firstPart)
    {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QTcpServer::newConnection, this, [this] {
            socket = server.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [s = socket.data()] { s->readAll(); });
            socket->write(data.left(first));
        });
    }
    void sendRest()
    {
        if (!socket)
            return;
        socket->write(data.mid(first));
        socket->disconnectFromHost();
    }
    quint16 port() const { return server.serverPort(); }
};

class DccWidgets : public DccFixture
{
protected:
    // A download as its worker reports it, started `secondsAgo` seconds ago.
    std::shared_ptr<DCCClientObj> fill(int slot, const QString &name, const QByteArray &nick, qint64 size,
                                       qint64 position, qint64 speed, int phase, int secondsAgo)
    {
        auto obj = std::make_shared<DCCClientObj>();
        obj->FileName = name;
        obj->FilePath = downloads() + u'/' + name;
        obj->Nick = nick;
        obj->FileSize = size;
        obj->Position = position;
        obj->ReceivedBytes = position;
        obj->Speed = speed;
        obj->Phase = phase;
        obj->StartTick = dcc->Now() - secondsAgo * 1000;
        obj->Active = true;
        QMutexLocker lock(&dcc->State().Lock);
        dcc->State().Slots[slot - 1] = obj;
        return obj;
    }
    void fillThree()
    {
        fill(1, QStringLiteral("ubuntu-24.04.1-desktop-amd64.iso"), "bob", 3145728, 1572864, 1536, 4, 75);
        fill(2, QStringLiteral("holiday photos 2026.zip"), "carol", qint64(700) << 20, qint64(412) << 20,
             2621440, 8, 170);
        fill(3, QStringLiteral("notes.txt"), "dave", 90000, 81000, 900, 0, 90);
    }
    static QStringList texts(const QList<RowLayout> &rows)
    {
        QStringList out;
        for (const RowLayout &r : rows) {
            for (const PlacedText &t : r.Texts)
                out << t.Text;
        }
        return out;
    }
    int events(const char *name) const
    {
        return int(scripts.events.filter(QString::fromLatin1(name)).size());
    }
};

TEST_F(DccWidgets, DockPictureOfThreeTransfers)
{
    dcc->UpdaterTimer.stop();
    fillThree();
    TransferDockView dock(*dcc);
    dock.resize(225, 120);
    dock.ApplyColours(Qt::white, Qt::black);
    dock.show();
    dock.UpdaterPassed();

    // What the rows say, in the dock's own fonts.
    const QFontMetrics name(TransferDockView::NameFont(), dock.DCCStats);
    const QFontMetrics small(TransferDockView::SmallFont(), dock.DCCStats);
    const Measure measure{[&](const QString &t) { return name.horizontalAdvance(t); },
                          [&](const QString &t) { return small.horizontalAdvance(t); }};
    const QList<RowLayout> rows = LayoutRows(Snapshot(dcc->State()), dock.DCCStats->width(),
                                             dock.DCCStats->height(), 0, dcc->Now(), measure);
    ASSERT_EQ(rows.size(), 3);
    const QStringList shown = texts(rows);
    EXPECT_TRUE(shown.contains(QStringLiteral("1MB / 3MB"))) << shown.join(u" | ").toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("1kB/s")));
    EXPECT_TRUE(shown.contains(QStringLiteral("412MB / 700MB")));
    EXPECT_TRUE(shown.contains(QStringLiteral("2MB/s")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Receiving from:")));
    EXPECT_TRUE(shown.contains(QStringLiteral("01:30 / 01:40 / 00:10"))) << "90 s elapsed, 100 s in all";
    EXPECT_THAT(rows[0].Texts[0].Text.toStdString(), HasSubstr("...")) << "the long name is shortened";
    EXPECT_LE(name.horizontalAdvance(rows[0].Texts[0].Text) +
                  small.horizontalAdvance(QStringLiteral("1MB / 3MB")),
              dock.DCCStats->width());
    EXPECT_EQ(dock.DCCScroll->maximum(), 0) << "three rows fit 120 pixels";

    // Drawn at twice the pixels: the bar is red, the rest of the bar's height the background.
    for (const qreal ratio : {1.0, 2.0}) {
        QImage image(dock.DCCStats->size() * ratio, QImage::Format_RGB32);
        image.setDevicePixelRatio(ratio);
        QPainter painter(&image);
        dock.DCCStatsPaint(painter, dock.DCCStats->width(), dock.DCCStats->height());
        painter.end();
        const int w = rows[0].Bar.width();
        // Red, or the maroon of a chevron stroke across it.
        const QColor bar = image.pixelColor(int((w - 1) * ratio), int(15 * ratio));
        EXPECT_TRUE(bar.red() >= 128 && bar.green() < 160 && bar.blue() < 160)
            << ratio << " " << bar.name().toStdString();
        EXPECT_EQ(image.pixelColor(int((w + 2) * ratio), int(15 * ratio)), QColor(Qt::white)) << ratio;
    }
    if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty()) {
        kivo::test::saveGrab(dock, folder, QStringLiteral("transferdock"));
        QPixmap twice(dock.size() * 2);
        twice.setDevicePixelRatio(2);
        dock.render(&twice);
        EXPECT_TRUE(twice.save(folder + u"/transferdock-rendered@2x.png"));
    }
}

TEST_F(DccWidgets, DockRepaintsWhenTheUpdaterRunsAndNotOtherwise)
{
    dcc->UpdaterTimer.stop();
    fillThree();
    TransferDockView dock(*dcc);
    dock.resize(225, 60);
    dock.show();
    PaintCounter counter;
    dock.DCCStats->installEventFilter(&counter);
    ASSERT_TRUE(kivo::test::waitUntil([&] { return counter.paints > 0; }));
    counter.paints = 0;
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 0);
    for (int i = 1; i <= 3; ++i) {
        dcc->ClientWinUpdaterTimer();
        QCoreApplication::processEvents();
        EXPECT_EQ(counter.paints, i);
    }
    // Three rows beyond 60 pixels: the scroll range covers them, scrolling repaints.
    EXPECT_EQ(dock.DCCScroll->maximum(), 3 * RowHeight - dock.DCCStats->height());
    dock.DCCScroll->setValue(20);
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.paints, 4);
}

TEST_F(DccWidgets, CancelThroughTheMenuRaisesTheCancelOnceAndNoCompletion)
{
    const QByteArray data = pattern(1 << 20);
    HoldingSender sender(data, 256 * 1024);
    dcc->RequestReceived(link, send("big.bin", sender.port(), data.size()));
    TransferDockView dock(*dcc);
    dock.resize(225, 120);
    dock.show();
    // The updater (200 ms) measures a speed: the row appears.
    ASSERT_TRUE(kivo::test::waitUntil([&] {
        const QList<DockRow> rows = Snapshot(dcc->State());
        return !rows.isEmpty() && rows[0].Shown() && rows[0].Position == 256 * 1024;
    })) << console.lines.join('\n').toStdString();

    // Below the one row there is nothing to cancel: no menu.
    const auto openMenu = [&](QPoint at) {
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, dock.DCCStats->mapToGlobal(at));
        QApplication::sendEvent(dock.DCCStats, &event);
        return dock.DCCContext->isVisible();
    };
    EXPECT_FALSE(openMenu(QPoint(10, 40)));
    ASSERT_TRUE(openMenu(QPoint(10, 10)));
    EXPECT_EQ(dock.SelectedSlot, 1);
    QStringList items;
    for (QAction *a : dock.DCCContext->actions())
        items << a->text();
    EXPECT_EQ(items, (QStringList{QStringLiteral("&Show speedgraph"), QStringLiteral("&Cancel DCC")}));
    dock.CancelDCC->trigger();
    dock.DCCContext->hide();
    dock.CancelDCC->trigger(); // a second click reaches nothing
    EXPECT_EQ(events("OnDCCClientCancel"), 1);
    EXPECT_TRUE(eventsHave(u"OnDCCClientCancel(bob, big.bin, " + downloads() + u"/big.bin, 262144, 1048576)"))
        << scripts.events.join(u'\n').toStdString();

    // The peer goes on and ends; the worker stops and nothing is reported as complete.
    sender.sendRest();
    ASSERT_TRUE(kivo::test::waitUntil([&] { return dcc->RunningWorkers() == 0; }));
    for (int i = 0; i < 3; ++i)
        dcc->ClientWinUpdaterTimer();
    EXPECT_EQ(events("OnDCCClientCancel"), 1);
    EXPECT_EQ(events("OnDCCClientComplete"), 0);
    EXPECT_TRUE(completed.isEmpty()) << completed.join(u'\n').toStdString();
    EXPECT_FALSE(openMenu(QPoint(10, 10))) << "the slot is free again";
}

TEST_F(DccWidgets, SendMonitorPicture)
{
    TDCCSrvWin window;
    EXPECT_EQ(window.Caption(), QStringLiteral("DCC Server Window"));
    EXPECT_EQ(window.WindowKind(), ChildWindow::Kind::Transfer);
    window.Attach(dcc.get());
    EXPECT_TRUE(window.Timer1.isActive());
    EXPECT_EQ(window.Timer1.interval(), 2000);
    {
        QMutexLocker lock(&dcc->State().Lock);
        DccState &st = dcc->State();
        const int a = st.AddRow("alice", QStringLiteral("/home/me/Documents/annual report 2026.pdf"));
        st.Rows[a].Percent = 45;
        st.AddRow("bartholomew", QStringLiteral("DCC Chat Session"));
        const int c = st.AddRow("carol", QStringLiteral("/home/me/music/live set.flac"));
        st.Rows[c].Percent = 100;
    }
    TDCCSrvWinView view(window);
    view.resize(520, 150);
    view.ApplyColours(Qt::white, Qt::black);
    view.show();
    QSignalSpy repaints(&window, &TDCCSrvWin::repaintRequested);
    window.Timer1Timer();
    EXPECT_EQ(repaints.size(), 1);

    QImage image(view.PaintBox->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    view.Paint(painter, image.width(), image.height());
    painter.end();
    const QFontMetrics fm(view.font());
    const int line = fm.height();
    EXPECT_EQ(image.pixelColor(1, 1), QColor(Qt::black)) << "the header bar";
    EXPECT_EQ(image.pixelColor(image.width() - 2, line + 2 + line * 3 + 4), QColor(Qt::white))
        << "below the rows";
    if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty())
        kivo::test::saveGrab(view, folder, QStringLiteral("sendmonitor"));
    window.Attach(nullptr);
    EXPECT_FALSE(window.Timer1.isActive());
}

// The questions as the user sees them, answered later by a click.
class DccQuestionWidgets : public DccWidgets
{
protected:
    QWidget parent;
    std::unique_ptr<DccQuestionDialogs> dialogs;

    void SetUp() override
    {
        DccWidgets::SetUp();
        dialogs = std::make_unique<DccQuestionDialogs>(&parent);
        DccEnvironment env = dcc->Environment();
        env.Prompts = dialogs.get();
        dcc = std::make_unique<DccSystem>(env);
        dcc->ListenAddress = QHostAddress(QHostAddress::LocalHost);
        parent.resize(640, 480);
        parent.show();
    }
    void TearDown() override
    {
        for (DccQuestionDialog *d : parent.findChildren<DccQuestionDialog *>())
            delete d;
        DccWidgets::TearDown();
    }
    DccQuestionDialog *openQuestion()
    {
        DccQuestionDialog *found = nullptr;
        kivo::test::waitUntil([&] {
            const auto open = parent.findChildren<DccQuestionDialog *>();
            found = open.isEmpty() ? nullptr : open.last();
            return found && found->isVisible();
        });
        return found;
    }
    void answer(DccQuestionDialog *dialog, QDialogButtonBox::StandardButton which)
    {
        QPointer<DccQuestionDialog> guard(dialog);
        dialog->ButtonBox->button(which)->click();
        EXPECT_TRUE(kivo::test::waitUntil([&] { return guard.isNull(); })) << "the dialog goes once answered";
    }
    bool viewShows(const char *text) const
    {
        for (const QByteArray &l : link.lines) {
            if (l.contains(text))
                return true;
        }
        return false;
    }
};

TEST_F(DccQuestionWidgets, FileOfferPictureWithTheWarningAnsweredLater)
{
    s.dccaccept = 0;
    DccRequest offer = send("setup-tool.tar.gz", 80, 123456);
    offer.ip = "3232235777"; // 192.168.1.1, from a sender elsewhere
    offer.senderAddress = "b@203.0.113.9";
    dcc->RequestReceived(link, offer);
    DccQuestionDialog *dialog = openQuestion();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal()) << "window-modal, opened with open()";
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("DCC File Request"));
    ASSERT_NE(dialog->WarningText, nullptr);
    EXPECT_THAT(dialog->WarningText->text().toStdString(),
                HasSubstr("Warning: the offer points to the local or private address 192.168.1.1"));
    EXPECT_EQ(dialog->Lines.last()->text(), QStringLiteral("from: bob (192.168.1.1:80)?"));
    EXPECT_TRUE(dialog->ButtonBox->button(QDialogButtonBox::No)->isDefault())
        << "with a warning, No is the default";
    EXPECT_FALSE(viewShows("transfer is accepted")) << "nothing happens before the answer";
    if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty())
        kivo::test::saveGrab(*dialog, folder, QStringLiteral("question-file"));
    answer(dialog, QDialogButtonBox::No);
    EXPECT_FALSE(viewShows("transfer is accepted"));
    EXPECT_EQ(dcc->FindFreeSlot(), 1);
}

TEST_F(DccQuestionWidgets, ResumePictureCancelledFreesTheSlot)
{
    QDir().mkpath(downloads());
    QFile part(downloads() + u"/part.bin");
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(pattern(10000));
    part.close();
    FakeSender sender(pattern(40000));
    dcc->RequestReceived(link, send("part.bin", sender.port(), 40000));
    DccQuestionDialog *dialog = openQuestion();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Resume file"));
    EXPECT_NE(dialog->ButtonBox->button(QDialogButtonBox::Cancel), nullptr);
    EXPECT_EQ(dialog->WarningText, nullptr);
    EXPECT_NE(dcc->FindFreeSlot(), 1) << "the slot is held while the question is open";
    if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty())
        kivo::test::saveGrab(*dialog, folder, QStringLiteral("question-resume"));
    answer(dialog, QDialogButtonBox::Cancel);
    EXPECT_EQ(dcc->FindFreeSlot(), 1);
    EXPECT_EQ(readDownload(QStringLiteral("part.bin")), pattern(10000)) << "cancel leaves the file alone";
}

TEST_F(DccQuestionWidgets, ChatOfferPictureAnsweredYesLater)
{
    DccRequest offer;
    offer.kind = DccRequest::Kind::Chat;
    offer.nick = "bob";
    offer.ip = "167772165"; // 10.0.0.5
    offer.port = "80";
    offer.senderAddress = "b@203.0.113.9";
    dcc->RequestReceived(link, offer);
    DccQuestionDialog *dialog = openQuestion();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("DCC Chat Request"));
    EXPECT_EQ(dialog->Lines.first()->text(), QStringLiteral("Do you wish to DCC chat with bob"));
    ASSERT_NE(dialog->WarningText, nullptr);
    const auto accepted = [this] {
        for (const QByteArrayList &m : dccMessages) {
            if (m.value(1) == "Incoming DCC chat, accepted")
                return true;
        }
        return false;
    };
    EXPECT_FALSE(accepted());
    if (const QString folder = kivo::test::grabFolder(); !folder.isEmpty())
        kivo::test::saveGrab(*dialog, folder, QStringLiteral("question-chat"));
    answer(dialog, QDialogButtonBox::Yes);
    EXPECT_TRUE(accepted());
}

TEST_F(DccQuestionWidgets, ClosingTheQuestionAnswersNo)
{
    s.dccaccept = 0;
    FakeSender sender(pattern(100));
    dcc->RequestReceived(link, send("a.txt", sender.port(), 100));
    DccQuestionDialog *dialog = openQuestion();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->ButtonBox->button(QDialogButtonBox::Yes)->isDefault());
    QPointer<DccQuestionDialog> guard(dialog);
    dialog->reject();
    EXPECT_TRUE(kivo::test::waitUntil([&] { return guard.isNull(); }));
    EXPECT_FALSE(viewShows("transfer is accepted"));
    EXPECT_FALSE(sender.connected);
}

TEST_F(DccQuestionWidgets, AFloodOfOffersOpensNoMoreThanAFewQuestions)
{
    s.dccaccept = 0;
    for (int i = 0; i < 20; ++i)
        dcc->RequestReceived(link, send("f" + QByteArray::number(i) + ".txt", 5000 + i, 100));
    EXPECT_EQ(dialogs->OpenQuestions(), DccQuestionDialogs::MaxOpen);
    EXPECT_EQ(parent.findChildren<DccQuestionDialog *>().size(), DccQuestionDialogs::MaxOpen);
    // Once one is answered, the next offer is asked again.
    answer(openQuestion(), QDialogButtonBox::No);
    EXPECT_EQ(dialogs->OpenQuestions(), DccQuestionDialogs::MaxOpen - 1);
    dcc->RequestReceived(link, send("late.txt", 6000, 100));
    EXPECT_EQ(dialogs->OpenQuestions(), DccQuestionDialogs::MaxOpen);
}

TEST(DccQuestionDialogs, LongNamesAreShortenedInTheMiddleAndClosingAnswersByTheButtons)
{
    const QString name = QString(200, u'x') + QStringLiteral(".tar.gz");
    DccQuestionDialog yesNo(QStringLiteral("DCC File Request"),
                            QStringLiteral("Do you wish to receive file:\r\n") + name +
                                QStringLiteral("\r\nfrom: bob (1.2.3.4:5000)?"),
                            false, DccQuestionDialog::Buttons::YesNo);
    ASSERT_EQ(yesNo.Lines.size(), 3);
    QLabel *line = yesNo.Lines[1];
    EXPECT_LE(line->fontMetrics().horizontalAdvance(line->text()), DccQuestionDialog::MaxLineWidth);
    EXPECT_TRUE(line->text().endsWith(u".tar.gz")) << line->text().toStdString();
    EXPECT_EQ(line->toolTip(), name);
    EXPECT_EQ(yesNo.WarningText, nullptr);

    struct Case
    {
        const char *name;
        DccQuestionDialog::Buttons buttons;
        std::function<void(DccQuestionDialog &)> act;
        DccPrompts::Answer answer;
    } cases[] = {
        {"closed yes/no", DccQuestionDialog::Buttons::YesNo, [](DccQuestionDialog &d) { d.reject(); },
         DccPrompts::Answer::No},
        {"closed resume", DccQuestionDialog::Buttons::YesNoCancel, [](DccQuestionDialog &d) { d.reject(); },
         DccPrompts::Answer::Cancel},
        {"resume: no", DccQuestionDialog::Buttons::YesNoCancel,
         [](DccQuestionDialog &d) { d.ButtonBox->button(QDialogButtonBox::No)->click(); },
         DccPrompts::Answer::No},
        {"yes", DccQuestionDialog::Buttons::YesNo,
         [](DccQuestionDialog &d) { d.ButtonBox->button(QDialogButtonBox::Yes)->click(); },
         DccPrompts::Answer::Yes},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        DccQuestionDialog dialog(QStringLiteral("t"), QStringLiteral("q"), false, c.buttons);
        QList<DccPrompts::Answer> answers;
        QObject::connect(&dialog, &DccQuestionDialog::answered, [&](DccPrompts::Answer a) { answers << a; });
        dialog.open();
        c.act(dialog);
        ASSERT_EQ(answers.size(), 1);
        EXPECT_EQ(int(answers[0]), int(c.answer));
    }
}

} // namespace
} // namespace kivo::dcc::test
