#include "console/widgets/tconview.h"

#include "console/core/consoleinterpreter.h"
#include "console/core/tcon.h"

#include "console/core/support/consolefixture.h"
#include "support/qtprinters.h"
#include "support/text.h"
#include "support/wait.h"

#include <QDir>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSplitter>
#include <QTest>
#include <QTreeView>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::HasSubstr;

using kivo::test::s;

// The console fixture is declared before the view, so the view is destroyed first and never
// outlives the console it shows.
class ConsoleView : public ::testing::Test
{
protected:
    kivo::test::ConsoleFixture f;
    std::optional<kivo::TConView> view;

    ConsoleView()
    {
        // The font goes into the settings record before the view is built from it, because the
        // size and font checks below depend on it.
        f.store.record().font = s("DejaVu Sans Mono");
        f.store.record().fontsize = 10;
        view.emplace(f.console, f.store.record());
        // The view must really be shown at a fixed size: Qt reports children of a hidden window as
        // not visible, and the list geometry needs a layout.
        view->resize(640, 400);
        view->show();
    }

    std::string shownText() const { return view->DataEdit()->toPlainText().toStdString(); }

    // Saves a picture of the view when KIVO_GRAB_DIR names a folder, for looking at by eye.
    void grab(const char *name)
    {
        const QString folder = qEnvironmentVariable("KIVO_GRAB_DIR");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        const QString ratio = QString::number(view->devicePixelRatioF());
        // The pixel ratio becomes part of the name, for example console_dpr1.png, so pictures from
        // differently scaled screens don't overwrite each other.
        EXPECT_TRUE(view->grab().save(folder + u'/' + s(name) + s("_dpr") + ratio + s(".png")));
    }
};

// Counts the paint events of a widget.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

// A line written while the event loop is held up (a long main block of a script) is painted at
// once; the loop's own painting would come only when the work is over.
TEST_F(ConsoleView, ALineWrittenWhileTheLoopIsHeldUpIsPaintedAtOnce)
{
    PaintCounter counter;
    view->DataEdit()->viewport()->installEventFilter(&counter);
    QCoreApplication::processEvents();
    counter.paints = 0;
    // The work: 150 ms without the event loop running.
    QElapsedTimer work;
    work.start();
    while (!work.hasExpired(150)) {
    }
    f.console.WriteLine(s("progress 50%"));
    EXPECT_GE(counter.paints, 1);
    EXPECT_THAT(shownText(), HasSubstr("progress 50%"));
    // Lines right after it wait for the loop's own painting.
    const int painted = counter.paints;
    f.console.WriteLine(s("progress 51%"));
    EXPECT_EQ(counter.paints, painted);
}

// The banner was written before the view existed, so the view has to take over the text already
// there as well as follow later lines and clearing.
TEST_F(ConsoleView, ShowsTheBannerAndFollowsNewLines)
{
    EXPECT_THAT(shownText(), HasSubstr("Kivo x86-32 console"));
    f.console.WriteLine(s("[DCC Server]: Enabled."));
    EXPECT_THAT(shownText(), HasSubstr("[DCC Server]: Enabled."));
    f.console.Clear();
    EXPECT_EQ(view->DataEdit()->toPlainText(), QString());
}

// Each Return empties the input and adds to the history. Up then recalls /help and next /procdebug
// on, and Down comes back through /help to an empty input.
TEST_F(ConsoleView, TypedCommandRunsAndShowsItsLine)
{
    QLineEdit *input = view->CommandLine();
    input->setFocus();
    QTest::keyClicks(input, s("/procdebug on"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_THAT(shownText(), HasSubstr("Script Process Debugger: ON"));
    EXPECT_TRUE(f.interpreter.ProcDebug());
    EXPECT_EQ(input->text(), QString());

    QTest::keyClicks(input, s("/help"));
    QTest::keyClick(input, Qt::Key_Return);
    EXPECT_THAT(shownText(), HasSubstr("/CLEARCON       Clears console screen"));

    QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text(), s("/help"));
    // The caret belongs at the end of the recalled text, 5 characters in, ready for more typing.
    EXPECT_EQ(input->cursorPosition(), 5);
    QTest::keyClick(input, Qt::Key_Up);
    EXPECT_EQ(input->text(), s("/procdebug on"));
    QTest::keyClick(input, Qt::Key_Down);
    EXPECT_EQ(input->text(), s("/help"));
    QTest::keyClick(input, Qt::Key_Down);
    EXPECT_EQ(input->text(), QString());
    grab("console");
}

TEST_F(ConsoleView, InputIsAsHighAsTheTextPlusFour)
{
    const QFontMetrics metrics(view->CommandLine()->font());
    // The height comes from the laid-out size of a single-line text plus 4 pixels. The next check
    // sets the plain font height plus 4 as the lower bound, so that descenders are not cut off.
    EXPECT_EQ(view->CommandLine()->height(), metrics.size(Qt::TextSingleLine, s("|")).height() + 4);
    EXPECT_GE(view->CommandLine()->height(), metrics.height() + 4);
    EXPECT_EQ(view->CommandLine()->font().family(), s("DejaVu Sans Mono"));
    EXPECT_EQ(view->DataEdit()->font().pointSize(), 10);
    view->CommandLine()->setText(s("/say Tall and deep: |gjpqy[]"));
    grab("console_input");
}

TEST_F(ConsoleView, SettingsFontStyles)
{
    kivo::settings config;
    config.font = s("DejaVu Sans Mono");
    config.fontsize = 12;
    config.font_bold = config.font_italic = config.font_underline = true;
    const QFont font = kivo::TConView::SettingsFont(config);
    EXPECT_EQ(font.pointSize(), 12);
    EXPECT_TRUE(font.bold());
    EXPECT_TRUE(font.italic());
    EXPECT_TRUE(font.underline());
}

// The console opens the pane and fills its model, the view shows both, and a double-click on the
// caption closes the pane in the view and in the console.
TEST_F(ConsoleView, CompilerMessagesShowDoubleClickAndHide)
{
    EXPECT_FALSE(view->CompilerPane()->isVisible());
    f.console.ShowCompilerMessages();
    f.console.CompilerMessages().addMessage({s("boot.ps"), 12, 7, s("Unknown identifier 'x'")});
    f.console.CompilerMessages().addMessage({s("lib/util.ps"), 3, 1, s("Semicolon (';') expected")});
    EXPECT_TRUE(view->CompilerPane()->isVisible());
    EXPECT_EQ(view->CompilerCaption()->text(), s("Compiler Messages (Doubleclick this to remove)"));
    QTreeView *list = view->MessageList();
    EXPECT_EQ(list->header()->sectionSize(0), 100);
    EXPECT_EQ(list->header()->sectionSize(1), 75);
    EXPECT_EQ(list->selectionBehavior(), QAbstractItemView::SelectRows);
    // Shown after the window was laid out, the list still gets room for its rows.
    view->layout()->activate();
    // Room is needed for the header and both rows. activate() applies the pending layout at once;
    // otherwise the height could still be the one from before the pane appeared.
    EXPECT_GE(list->height(),
              list->header()->height() + 2 * list->visualRect(list->model()->index(0, 0)).height());
    grab("console_compiler");

    // The spy needs a plain pointer to the view, which operator-> takes out of the optional.
    QSignalSpy activated(view.operator->(), &kivo::TConView::compilerMessageActivated);
    // The click lands on the message column of the second row, yet the signal must carry that
    // row's file, line and column number.
    const QRect cell = list->visualRect(list->model()->index(1, 2));
    // A double-click is a press (which picks the row) followed by the double-click event.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(activated.size(), 1);
    EXPECT_EQ(activated.at(0).at(0).toString(), s("lib/util.ps"));
    EXPECT_EQ(activated.at(0).at(1).toInt(), 3);
    EXPECT_EQ(activated.at(0).at(2).toInt(), 1);

    QTest::mouseDClick(view->CompilerCaption(), Qt::LeftButton);
    EXPECT_FALSE(view->CompilerPane()->isVisible());
    EXPECT_FALSE(f.console.CompilerMessagesVisible());
}

// The first colour is the background and the second the text; the input line takes the same
// background.
TEST_F(ConsoleView, ColoursFromTheScheme)
{
    view->SetColors(Qt::black, Qt::green);
    EXPECT_EQ(view->DataEdit()->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(view->DataEdit()->palette().color(QPalette::Text), QColor(Qt::green));
    EXPECT_EQ(view->CommandLine()->palette().color(QPalette::Base), QColor(Qt::black));
}

// Each call below would normally reach the view. Once the view is gone, its callbacks must no
// longer be installed, or the console would call into a destroyed widget.
TEST_F(ConsoleView, ConsoleOutlivesItsView)
{
    view.reset();
    f.console.WriteLine(s("still fine"));
    f.console.ShowCompilerMessages();
    f.console.Clear();
    EXPECT_TRUE(f.console.Lines().isEmpty());
}

} // namespace
