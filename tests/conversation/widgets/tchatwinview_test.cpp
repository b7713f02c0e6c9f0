// The channel window's view: keys, buttons and menus reach the window; the nick list, the
// input and the text are drawn as the settings and the colour scheme say.
#include "conversation/support/conversationtest.h"
#include "conversation/widgets/conversationinput.h"
#include "conversation/widgets/conversationprompts.h"
#include "conversation/widgets/formatbuttons.h"
#include "conversation/widgets/nicklistdelegate.h"
#include "conversation/widgets/tchatwinview.h"
#include "support/grab.h"
#include "support/wait.h"
#include "textview/core/ircpalette.h"
#include "textview/widgets/conversationframe.h"

#include <QAbstractTextDocumentLayout>
#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QListView>
#include <QMenu>
#include <QSplitter>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using ::testing::Contains;

class ChatView : public ConversationTest
{
protected:
    // A channel window with these names and its view, shown at 640x400.
    void open(const QByteArray &names = "@carl +cat dave me")
    {
        win = channelWindow(names);
        view = std::make_unique<TchatwinView>(*win);
        view->resize(640, 400);
        view->show();
        input()->setFocus();
    }

    void TearDown() override
    {
        view.reset();
        win.reset();
        ConversationTest::TearDown();
    }

    ConversationInput *input() const { return view->Input(); }
    TIRCTextBox *box() const { return view->Frame()->IRCTextBox1; }
    QByteArray lastBoxLine() const { return StripCodes(box()->Lines().constLast()); }
    int rowOf(const QByteArray &entry) const
    {
        for (int row = 0; row < win->NameList().Count(); ++row) {
            if (win->NameList().Entry(row) == entry)
                return row;
        }
        return -1;
    }

    std::unique_ptr<Tchatwin> win;
    std::unique_ptr<TchatwinView> view;
};

TEST_F(ChatView, TypedLineIsSentAndShownInTheTextBox)
{
    open();
    QTest::keyClicks(input(), QStringLiteral("hello"));
    EXPECT_EQ(win->CMDInp.Text, QStringLiteral("hello"));
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"PRIVMSG #chat :hello"});
    EXPECT_EQ(lastBoxLine(), QByteArray("<me> hello"));
    EXPECT_EQ(&win->Lines(), &box()->Buffer());
    EXPECT_TRUE(input()->toPlainText().isEmpty());
}

TEST_F(ChatView, KeysReachTheWindow)
{
    const struct
    {
        const char *name;
        QString typed;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        QByteArrayList sent;
        QString inputAfter;
    } cases[] = {
        {"enter", QStringLiteral("hi"), Qt::Key_Return, Qt::NoModifier, {"PRIVMSG #chat :hi"}, {}},
        {"keypad_enter", QStringLiteral("hi"), Qt::Key_Enter, Qt::KeypadModifier, {"PRIVMSG #chat :hi"}, {}},
        {"alt_enter_sends_a_command_as_text",
         QStringLiteral("/help"),
         Qt::Key_Return,
         Qt::AltModifier,
         {"PRIVMSG #chat :/help"},
         {}},
        {"ctrl_b", QStringLiteral("x"), Qt::Key_B, Qt::ControlModifier, {}, QStringLiteral("x\x02")},
        {"ctrl_k", QStringLiteral("x"), Qt::Key_K, Qt::ControlModifier, {}, QStringLiteral("x\x03")},
        {"ctrl_i", QStringLiteral("x"), Qt::Key_I, Qt::ControlModifier, {}, QStringLiteral("x\x16")},
        {"ctrl_u", QStringLiteral("x"), Qt::Key_U, Qt::ControlModifier, {}, QStringLiteral("x\x1f")},
        {"tab_completes",
         QStringLiteral("say ca"),
         Qt::Key_Tab,
         Qt::NoModifier,
         {},
         QStringLiteral("say carl")},
    };
    open();
    for (const auto &c : cases) {
        input()->clear();
        QTest::keyClicks(input(), c.typed);
        QTest::keyClick(input(), c.key, c.modifiers);
        EXPECT_EQ(fake->takeSent(), c.sent) << c.name;
        EXPECT_EQ(input()->toPlainText(), c.inputAfter) << c.name;
        EXPECT_EQ(input()->textCursor().position(), c.inputAfter.size()) << c.name;
    }
}

TEST_F(ChatView, TabCyclesThroughNicksAndAnotherKeyEndsTheCycle)
{
    open("@carl +cat dave");
    QTest::keyClicks(input(), QStringLiteral("ca"));
    QStringList seen;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(input(), Qt::Key_Tab);
        seen.append(input()->toPlainText());
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("carl"), QStringLiteral("cat"), QStringLiteral("cat"),
                                 QStringLiteral("carl")}));
    QTest::keyClick(input(), Qt::Key_Space);
    EXPECT_TRUE(win->CompletionWord.isEmpty());
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("carl "));
}

TEST_F(ChatView, UpAndDownWalkTheHistory)
{
    open();
    for (const char *line : {"a", "b"}) {
        QTest::keyClicks(input(), QString::fromLatin1(line));
        QTest::keyClick(input(), Qt::Key_Return);
    }
    QStringList seen;
    for (Qt::Key k : {Qt::Key_Up, Qt::Key_Up, Qt::Key_Down, Qt::Key_Down}) {
        QTest::keyClick(input(), k);
        seen.append(input()->toPlainText());
    }
    EXPECT_EQ(seen, (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("b"), QString()}));
}

TEST_F(ChatView, FormatButtonsInsertCodesAtTheCaret)
{
    const struct
    {
        FormatButtons::Button button;
        const char *hint;
        QString inserted;
    } cases[] = {
        {FormatButtons::Bold, "Bold", QStringLiteral("\x02")},
        {FormatButtons::Italics, "Italics", QStringLiteral("\x16")},
        {FormatButtons::Underline, "Underline", QStringLiteral("\x1f")},
    };
    open();
    for (const auto &c : cases) {
        input()->setPlainText(QStringLiteral("ab"));
        QTextCursor cursor = input()->textCursor();
        cursor.setPosition(1);
        input()->setTextCursor(cursor);
        QToolButton *b = view->Buttons()->ButtonAt(c.button);
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(c.hint));
        QTest::mouseClick(b, Qt::LeftButton);
        EXPECT_EQ(input()->toPlainText(), QStringLiteral("a") + c.inserted + QStringLiteral("b")) << c.hint;
        EXPECT_EQ(input()->textCursor().position(), 2) << c.hint;
    }
}

TEST_F(ChatView, ButtonRowHasSixButtonsWithTheirHints)
{
    open();
    QStringList hints;
    for (int i = 0; i < FormatButtons::ButtonCount; ++i) {
        QToolButton *b = view->Buttons()->ButtonAt(FormatButtons::Button(i));
        EXPECT_EQ(b->size(), QSize(22, 22));
        hints.append(b->toolTip());
    }
    EXPECT_EQ(hints, (QStringList{QStringLiteral("Smileys"), QStringLiteral("Special Options"),
                                  QStringLiteral("Bold"), QStringLiteral("Italics"),
                                  QStringLiteral("Underline"), QStringLiteral("Color")}));
}

TEST_F(ChatView, ColorSelectorInsertsTheColourCode)
{
    open();
    QMenu *selector = view->Buttons()->ColorSelector();
    ASSERT_EQ(selector->actions().size(), 16);
    EXPECT_EQ(selector->actions().at(15)->text(), QStringLiteral("15"));
    input()->setPlainText(QStringLiteral("x"));
    input()->moveCursor(QTextCursor::End);
    selector->actions().at(4)->trigger();
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("x\x03"
                                                     "4"));
}

TEST_F(ChatView, SpecialsAndChatMenuReachTheWindow)
{
    open();
    const QList<QAction *> specials = view->Specials()->actions();
    QStringList texts;
    for (QAction *a : specials)
        texts.append(a->text());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("Action (/me)"), QStringLiteral("Part this channel"),
                                  QStringLiteral("Channelmodes"), QStringLiteral("Reload Channel Topic")}));

    input()->setPlainText(QStringLiteral("waves"));
    specials.at(0)->trigger();
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("/me waves"));
    specials.at(3)->trigger();
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"TOPIC #chat"});
    specials.at(2)->trigger();
    EXPECT_EQ(link.modeEditors, 1);
    ASSERT_EQ(view->ChatMenu()->actions().size(), 1);
    EXPECT_EQ(view->ChatMenu()->actions().at(0)->text(), QStringLiteral("&Channelmode Editor"));
    view->ChatMenu()->actions().at(0)->trigger();
    EXPECT_EQ(link.modeEditors, 2);
    specials.at(1)->trigger();
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"PART #chat :User selected part channel option"});
}

TEST_F(ChatView, NickMenuActsOnTheEntryItWasOpenedOn)
{
    const struct
    {
        Tchatwin::NickMenuItem item;
        QByteArrayList sent;
    } cases[] = {
        {Tchatwin::NickMenuItem::Op, {"MODE #chat +o dave"}},
        {Tchatwin::NickMenuItem::Unvoice, {"MODE #chat -v dave"}},
        {Tchatwin::NickMenuItem::Ban, {"MODE #chat +b dave"}},
    };
    open();
    const int row = rowOf("dave");
    ASSERT_GE(row, 0);
    win->NickListMenuOpened(row);
    for (const auto &c : cases) {
        QAction *a = view->UsermenuAction(c.item);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_EQ(fake->takeSent(), c.sent);
    }
    emit view->Usermenu()->aboutToShow();
    EXPECT_EQ(view->UsermenuAction(Tchatwin::NickMenuItem::Query)->text(), QStringLiteral("dave"));
    EXPECT_FALSE(view->ScriptMenu()->menuAction()->isVisible());

    // Items are their text height + 6 high and their text width + 32 wide at least.
    QMenu *menu = view->Usermenu();
    menu->adjustSize();
    const QFontMetrics metrics(menu->font());
    QAction *ignore = view->UsermenuAction(Tchatwin::NickMenuItem::Ignore);
    EXPECT_EQ(menu->actionGeometry(ignore).height(), metrics.height() + 6);
    EXPECT_GE(menu->actionGeometry(ignore).width(),
              metrics.size(Qt::TextShowMnemonic, QStringLiteral("&Ignore user")).width() + 32);
    const QByteArray dir = qgetenv("KIVO_GRAB_DIR");
    if (!dir.isEmpty()) {
        menu->setActiveAction(ignore);
        const QPixmap picture = menu->grab();
        EXPECT_TRUE(
            picture.save(QDir(QString::fromLocal8Bit(dir))
                             .filePath(QStringLiteral("usermenu@%1x.png").arg(picture.devicePixelRatio()))));
    }
}

// Scripts read the entry the user selected in the list, also after other nicks came in before it.
TEST_F(ChatView, SelectedEntryFollowsTheListSelection)
{
    open("@carl +cat dave me");
    EXPECT_EQ(win->SelectedNickEntry(), QByteArray());
    QListView *list = view->NameList();
    const int row = rowOf("dave");
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                      list->visualRect(list->model()->index(row, 0)).center());
    EXPECT_EQ(win->SelectedNickEntry(), QByteArray("dave"));
    win->NameList().AddNick("aaron");
    EXPECT_EQ(win->SelectedNickEntry(), QByteArray("dave"));
    list->clearSelection();
    EXPECT_EQ(win->SelectedNickEntry(), QByteArray());
}

TEST_F(ChatView, NickListDrawsEntriesInTheirRoleColours)
{
    open("@alice +bob hank carol me");
    win->SetNickPrefix("hank", "%");
    const ColorRoles &roles = link.roles;
    const struct
    {
        QByteArray entry;
        ColorRole role;
    } cases[] = {
        {"@alice", cOpNick},
        {"+bob", cVoNick},
        {"%hank", cHopNick},
        {"carol", cNickList},
    };
    QListView *list = view->NameList();
    const QImage image = list->viewport()->grab().toImage();
    for (const auto &c : cases) {
        const int row = rowOf(c.entry);
        ASSERT_GE(row, 0) << c.entry.constData();
        const QModelIndex index = list->model()->index(row, 0);
        QStyleOptionViewItem option;
        option.initFrom(list);
        const QColor wanted = QColor::fromRgb(PaletteRgb(roles[c.role]));
        EXPECT_EQ(view->NameListDelegate()->TextColour(index, option), wanted) << c.entry.constData();
        EXPECT_EQ(index.data(Qt::DisplayRole).toString(), QString::fromLatin1(c.entry));
        // Some pixel of the entry's row is drawn in that colour.
        // In device pixels (the grab is at the screen's pixel ratio).
        const qreal dpr = image.devicePixelRatio();
        const QRect rect(list->visualRect(index).topLeft() * dpr, list->visualRect(index).size() * dpr);
        bool found = false;
        for (int y = rect.top(); y <= rect.bottom() && !found; ++y) {
            for (int x = rect.left(); x < rect.left() + int(60 * dpr) && !found; ++x)
                found = image.pixelColor(x, y) == wanted;
        }
        EXPECT_TRUE(found) << c.entry.constData();
        EXPECT_EQ(image.pixelColor(rect.right() - 2, rect.center().y()),
                  QColor::fromRgb(PaletteRgb(roles[cListBack])))
            << c.entry.constData();
    }
}

// An away member is drawn greyed: the entry's colour halfway to the list's background.
TEST_F(ChatView, AwayMembersAreDrawnGreyed)
{
    open("@alice bob carol me");
    win->SetNickAway("bob", true);
    win->SetNickAway("@alice", true); // an entry is found by its nick alone: nothing happens
    QListView *list = view->NameList();
    const ColorRoles &roles = link.roles;
    const QColor back = QColor::fromRgb(PaletteRgb(roles[cListBack]));
    const QColor plain = QColor::fromRgb(PaletteRgb(roles[cNickList]));
    const QColor greyed =
        QColor::fromRgbF((plain.redF() + back.redF()) / 2, (plain.greenF() + back.greenF()) / 2,
                         (plain.blueF() + back.blueF()) / 2);
    QStyleOptionViewItem option;
    option.initFrom(list);
    EXPECT_EQ(view->NameListDelegate()->TextColour(list->model()->index(rowOf("bob"), 0), option), greyed);
    EXPECT_EQ(view->NameListDelegate()->TextColour(list->model()->index(rowOf("carol"), 0), option), plain);
    EXPECT_EQ(view->NameListDelegate()->TextColour(list->model()->index(rowOf("@alice"), 0), option),
              QColor::fromRgb(PaletteRgb(roles[cOpNick])));
    if (const QString folder = grabFolder(); !folder.isEmpty())
        saveGrab(*view, folder, QStringLiteral("chatview_away_member"));
}

TEST_F(ChatView, SizesFollowTheSettingsFont)
{
    open();
    const QFontMetrics metrics(ConversationPane::SettingsFont(link.prefs));
    const int textHeight = metrics.size(Qt::TextSingleLine, QStringLiteral("|")).height();
    EXPECT_EQ(input()->height(), textHeight + 4);
    // The typed line is not clipped.
    QTest::keyClicks(input(), QStringLiteral("gjpqy|"));
    const QRectF line =
        input()->document()->documentLayout()->blockBoundingRect(input()->document()->firstBlock());
    EXPECT_GE(line.top(), 0);
    EXPECT_LE(line.bottom(), input()->viewport()->height());
    EXPECT_EQ(view->NameListDelegate()->ItemHeight(), textHeight + 2);
    EXPECT_EQ(view->NameList()->visualRect(view->NameList()->model()->index(0, 0)).height(), textHeight + 2);
    EXPECT_EQ(view->NameList()->width(), 158);
    view->resize(900, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(view->NameList()->width(), 158);
    const QPalette p = input()->palette();
    EXPECT_EQ(p.color(QPalette::Base), QColor::fromRgb(PaletteRgb(link.roles[cEditBack])));
    EXPECT_EQ(p.color(QPalette::Text), QColor::fromRgb(PaletteRgb(link.roles[cEdit])));
}

TEST_F(ChatView, CaptionFollowsTheWindow)
{
    open();
    win->SetTopicText("the topic");
    win->UpdateCaption();
    EXPECT_EQ(view->windowTitle(), win->Caption());
    EXPECT_TRUE(view->windowTitle().startsWith(QStringLiteral("#chat [")));
}

TEST_F(ChatView, ClosingTheViewHandsTheLinesBack)
{
    open();
    win->AddLine("kept line");
    view.reset();
    EXPECT_EQ(StripCodes(win->Lines().Line(win->Lines().Count() - 1)), QByteArray("kept line"));
    win->AddLine("after the view");
    EXPECT_EQ(StripCodes(win->Lines().Line(win->Lines().Count() - 1)), QByteArray("after the view"));
}

TEST_F(ChatView, PointerOverANickInTheTextSelectsItAndOffersTheNickMenu)
{
    const struct
    {
        const char *name;
        QByteArray line;
        bool hand;
        QByteArray selected; // the nick-list entry a press selects; empty: none
    } cases[] = {
        {"listed_nick", "dave", true, "dave"},
        {"nick_in_brackets", "(dave),", true, "dave"},
        {"prefixed_entry", "carl", true, "@carl"},
        {"no_nick", "nobody", false, ""},
    };
    open();
    TIRCTextBox *textBox = box();
    for (const auto &c : cases) {
        view->NameList()->setCurrentIndex(QModelIndex());
        win->AddLine(c.line);
        win->rndroptiTimer();
        textBox->Paint();
        const QPoint bottomRow(3, textBox->ClientRect().height() - textBox->RowHeight() / 2);
        QMouseEvent move(QEvent::MouseMove, bottomRow, textBox->mapToGlobal(bottomRow), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(textBox, &move);
        ASSERT_EQ(textBox->WordUnderPointer(), c.line) << c.name;
        EXPECT_EQ(textBox->cursor().shape(), c.hand ? Qt::PointingHandCursor : Qt::IBeamCursor) << c.name;
        EXPECT_EQ(view->TextMenu(), c.hand ? view->Usermenu() : view->ChatMenu()) << c.name;
        QTest::mousePress(textBox, Qt::RightButton, Qt::NoModifier, bottomRow);
        QTest::mouseRelease(textBox, Qt::RightButton, Qt::NoModifier, bottomRow);
        const QModelIndex current = view->NameList()->currentIndex();
        if (c.selected.isEmpty()) {
            EXPECT_FALSE(current.isValid()) << c.name;
        } else {
            EXPECT_EQ(current.row(), rowOf(c.selected)) << c.name;
            EXPECT_EQ(win->UsermenuTitle, c.selected) << c.name;
        }
    }
}

// The window's own 300 ms timer ends a burst in the text box its view handed over.
TEST_F(ChatView, BurstTimerTicksOnItsOwn)
{
    open();
    win->rndropti->start();
    EXPECT_EQ(win->rndropti->interval(), 300);
    win->AddLine("a");
    win->AddLine("b");
    EXPECT_FALSE(box()->PaintingEnabled());
    KIVO_TRY_VERIFY(box()->PaintingEnabled());
    EXPECT_EQ(box()->DisplayedRows().last(), QByteArray("b"));
}

TEST_F(ChatView, ReleasingTheLeftButtonCopiesTheSelection)
{
    open();
    win->AddLine("copy this text");
    win->rndroptiTimer();
    TIRCTextBox *textBox = box();
    textBox->Paint();
    const int y = textBox->ClientRect().height() - textBox->RowHeight() / 2;
    const QPoint from(1, y);
    const QPoint to(textBox->ClientRect().width() - 4, y);
    QTest::mousePress(textBox, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent drag(QEvent::MouseMove, to, textBox->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(textBox, &drag);
    textBox->Paint();
    ASSERT_FALSE(textBox->SelectedText().isEmpty());
    QTest::mouseRelease(textBox, Qt::LeftButton, Qt::NoModifier, to);
    // A press at the very left takes the line end before the row too.
    EXPECT_TRUE(QGuiApplication::clipboard()->text().endsWith(QStringLiteral("copy this text")))
        << QGuiApplication::clipboard()->text().toStdString();
    EXPECT_EQ(textBox->SelLength(), 0);

    // A plain click copies an empty text.
    QTest::mouseClick(textBox, Qt::LeftButton, Qt::NoModifier, from);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString());
}

TEST_F(ChatView, PastedBlockWaitsForTheTimer)
{
    open();
    input()->insertPlainText(QStringLiteral("one\ntwo\nthree"));
    QTest::keyClick(input(), Qt::Key_Return);
    EXPECT_TRUE(fake->takeSent().isEmpty());
    EXPECT_EQ(win->PendingLines, (QByteArrayList{"one", "two", "three"}));
    EXPECT_TRUE(input()->toPlainText().isEmpty());
    win->multiLineTimer();
    EXPECT_EQ(fake->takeSent(), QByteArrayList{"PRIVMSG #chat :one"});
    EXPECT_EQ(lastBoxLine(), QByteArray("<me> one"));
}

TEST_F(ChatView, SmileyItemsInsertTheirText)
{
    open();
    view->SetSmileys({QStringLiteral(":)"), QStringLiteral(":-&")});
    QMenu *menu = view->SmileyList();
    ASSERT_EQ(menu->actions().size(), 2);
    EXPECT_EQ(menu->actions().at(1)->text(), QStringLiteral(":-&&"));
    input()->setPlainText(QStringLiteral("hi "));
    input()->moveCursor(QTextCursor::End);
    menu->actions().at(1)->trigger();
    EXPECT_EQ(input()->toPlainText(), QStringLiteral("hi :-&"));
}

TEST_F(ChatView, AWindowGoneFirstLeavesTheViewDisabled)
{
    open();
    win.reset();
    EXPECT_FALSE(view->isEnabled());
    EXPECT_EQ(view->Window(), nullptr);
    view.reset();
}

TEST_F(ChatView, OnlyWebAddressesReachTheSystemHandler)
{
    for (const char *address : {"javascript:alert(1)", "file:///etc/passwd", "http://", "mailto:a@b.c", ""})
        EXPECT_FALSE(OpenWebAddress(QString::fromLatin1(address))) << address;
}

// Draws a channel with mixed colour text and a few nicks; with KIVO_GRAB_DIR set, the picture is
// saved there as chatwinview@<device pixel ratio>x.png for a look.
TEST_F(ChatView, GrabOfAChannelWithTextAndNicks)
{
    open("@alice @carl +bob +cat hank dave erin frank me");
    win->SetNickPrefix("hank", "%");
    const QByteArrayList lines = {
        "\x03"
        "03* Now talking in #chat",
        "\x03"
        "10* Topic is 'Welcome to \x02#chat\x02'",
        "\x03"
        "04<alice>\x03"
        "01 hello everyone",
        "\x03"
        "12<bob>\x03"
        "01 hi \x02"
        "alice\x02, how are you?",
        "\x03"
        "04<carl>\x03"
        "01 \x1f"
        "underlined\x1f and \x16italic\x16 text",
        "\x03"
        "06> dave waves",
        "\x03"
        "04<alice>\x03"
        "01 colours: \x03"
        "04red \x03"
        "03green \x03"
        "02blue \x03"
        "07orange",
        "\x03"
        "03* erin (e@host) has joined #chat",
        "\x03"
        "02* frank has quit (Ping timeout)",
        "\x03"
        "04<hank>\x03"
        "01 a longer line that should wrap around at the right edge of the text "
        "view when the window is narrow enough to need it",
    };
    for (const QByteArray &line : lines)
        win->AddLine(line);
    win->rndroptiTimer();
    QTest::keyClicks(input(), QStringLiteral("typing here"));
    const int row = rowOf("+bob");
    view->NameList()->setCurrentIndex(view->NameList()->model()->index(row, 0));
    view->resize(640, 360);
    QCoreApplication::processEvents();
    const QPixmap picture = view->grab();
    EXPECT_EQ(picture.deviceIndependentSize().toSize(), QSize(640, 360));
    const QByteArray dir = qgetenv("KIVO_GRAB_DIR");
    if (!dir.isEmpty()) {
        const QString name = QStringLiteral("chatwinview@%1x.png").arg(picture.devicePixelRatio());
        EXPECT_TRUE(picture.save(QDir(QString::fromLocal8Bit(dir)).filePath(name)));
        QMenu *selector = view->Buttons()->ColorSelector();
        selector->adjustSize();
        const QPixmap colours = selector->grab();
        EXPECT_TRUE(colours.save(
            QDir(QString::fromLocal8Bit(dir))
                .filePath(QStringLiteral("colorselector@%1x.png").arg(colours.devicePixelRatio()))));
    }
}

} // namespace
} // namespace kivo::test
