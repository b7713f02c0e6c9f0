#include "console/core/tcon.h"

#include "settings/settings.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using kivo::TCon;

using kivo::test::s;

QStringList list(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out.append(s(item));
    return out;
}

// A file that can't be opened yields a marker text instead of an empty array, so a comparison with
// the expected log fails visibly and is not confused with a log that exists but is empty.
QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Member order matters: the console goes on reading config after construction, so config is
// declared first and destroyed last. The temporary folder outlives both and takes the log files
// with it.
class Console : public ::testing::Test
{
protected:
    QTemporaryDir dir;
    kivo::settings config;
    std::optional<TCon> console;

    // The console sits in an optional so that the log path can point into the temporary folder
    // before the console is built.
    Console()
    {
        config.LOGGING_Path = dir.filePath(s("logfiles"));
        console.emplace(config);
    }
    // Skips as many lines as the banner has, which is right only while the banner still leads the
    // text. After Clear() or once old lines have been dropped, tests read Lines() directly.
    QStringList linesAfterBanner() const { return console->Lines().mid(TCon::VersionBanner().size()); }
    QString logPath() const { return config.LOGGING_Path + s("/console.log"); }
};

TEST_F(Console, StartsWithTheBanner)
{
    EXPECT_EQ(console->Lines(), TCon::VersionBanner());
    EXPECT_EQ(TCon::VersionBanner().size(), 3);
    EXPECT_EQ(console->Caption(), s("Console"));
    EXPECT_EQ(console->WindowKind(), kivo::ChildWindow::Kind::Console);
}

// One row of the decoding table: the raw bytes, the UTF-8 switch they are read under and the text
// the console must then hold.
struct DecodeCase
{
    const char *name;
    bool parseutf8;
    QByteArray bytes;
    const char *shown; // UTF-8 literal of the expected text
};

class ConsoleDecoding : public Console, public ::testing::WithParamInterface<DecodeCase>
{
};

TEST_P(ConsoleDecoding, ShowsTheDecodedText)
{
    config.parseutf8 = GetParam().parseutf8;
    console->WriteLine(GetParam().bytes);
    EXPECT_EQ(linesAfterBanner(), QStringList{s(GetParam().shown)});
}

// The same bytes C3 A9 are one é when read as UTF-8 but the two characters Ã and © in
// Windows-1252. Byte 80 is the euro sign in Windows-1252. A lone E9 at the end is not valid UTF-8,
// so even with the switch on it is read as a single-byte é instead of becoming a replacement
// character.
INSTANTIATE_TEST_SUITE_P(Table, ConsoleDecoding,
                         ::testing::Values(DecodeCase{"Utf8On", true, "caf\xc3\xa9", "café"},
                                           DecodeCase{"Utf8OffReadsWindows1252", false, "caf\xc3\xa9",
                                                      "cafÃ©"},
                                           DecodeCase{"Windows1252Euro", false, "\x80 5", "€ 5"},
                                           DecodeCase{"Utf8OnStrayByteIsLatin1", true, "caf\xe9", "café"},
                                           DecodeCase{"Utf8OnCjk", true, "\xe6\x97\xa5\xe6\x9c\xac", "日本"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(Console, TextLinesAreEncodedAsDisplayBytes)
{
    config.LOGGING_Enable = true;
    config.LOGGING_Console = true;
    config.parseutf8 = false;
    console->WriteLine(s("café €"));
    config.parseutf8 = true;
    console->WriteLine(s("café €"));
    EXPECT_EQ(linesAfterBanner(), list({"café €", "café €"}));
    EXPECT_EQ(readAll(logPath()), QByteArray("caf\xe9 \x80\r\ncaf\xc3\xa9 \xe2\x82\xac\r\n"));
}

// Walks the four switch combinations on one console. The final comparison also shows that lines
// written while logging was off are not added later: the file holds "both" and nothing before it.
TEST_F(Console, LogsOnlyWithEnableAndConsoleOn)
{
    console->WriteLine(QByteArray("neither"));
    config.LOGGING_Enable = true;
    console->WriteLine(QByteArray("enable only"));
    EXPECT_FALSE(QFile::exists(logPath()));
    config.LOGGING_Enable = false;
    config.LOGGING_Console = true;
    console->WriteLine(QByteArray("console only"));
    EXPECT_FALSE(QFile::exists(logPath()));
    config.LOGGING_Enable = true;
    console->WriteLine(QByteArray("both"));
    EXPECT_EQ(readAll(logPath()), QByteArray("both\r\n"));
}

TEST_F(Console, LogAppendsToWhatIsThereAndMakesTheFolder)
{
    config.LOGGING_Enable = config.LOGGING_Console = true;
    config.LOGGING_Path = dir.filePath(s("deep/er/logs"));
    // The folder is made here just so that an older log can be put into it; the second half of the
    // test leaves that to the console.
    ASSERT_TRUE(QDir().mkpath(config.LOGGING_Path));
    {
        // The inner scope closes the file, which flushes the old text to disk before the console
        // appends to it.
        QFile old(logPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("earlier\r\n");
    }
    console->WriteLine(QByteArray("one"));
    console->WriteLine(QByteArray("two"));
    EXPECT_EQ(readAll(logPath()), QByteArray("earlier\r\none\r\ntwo\r\n"));

    // The path is changed on a live console. The next line must go to the new place, creating
    // three nested folders on the way, and the earlier lines must not follow it.
    config.LOGGING_Path = dir.filePath(s("not/yet/there"));
    console->WriteLine(QByteArray("three"));
    EXPECT_EQ(readAll(logPath()), QByteArray("three\r\n"));
}

// The report is itself a console line and comes right after the line that could not be logged,
// giving a, report, b, c. Later failures stay silent until a write has succeeded, so a blocked log
// can't double every line on screen.
TEST_F(Console, ALogThatCannotBeWrittenIsReportedOnce)
{
    config.LOGGING_Enable = config.LOGGING_Console = true;
    // A file where the log folder should be: neither the folder nor the log can be made
    // (this holds for root too, unlike a permission).
    config.LOGGING_Path = dir.filePath(s("blocked"));
    {
        QFile blocker(config.LOGGING_Path);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    console->WriteLine(QByteArray("a"));
    console->WriteLine(QByteArray("b"));
    console->WriteLine(QByteArray("c"));
    const QStringList lines = linesAfterBanner();
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines.at(0), s("a"));
    EXPECT_THAT(lines.at(1).toStdString(), ::testing::StartsWith("[console.log]: unable to write "));
    EXPECT_EQ(lines.mid(2), list({"b", "c"}));

    // Once it can be written again, lines reach it; a new failure is reported again.
    ASSERT_TRUE(QFile::remove(config.LOGGING_Path));
    // This write creates the folder and the log, and its success makes the console ready to report
    // again.
    console->WriteLine(QByteArray("d"));
    EXPECT_EQ(readAll(logPath()), QByteArray("d\r\n"));
    // Blocks the path a second time: the folder goes with its log, and opening a file of that name
    // for writing puts an empty file in its place.
    ASSERT_TRUE(QDir(config.LOGGING_Path).removeRecursively());
    QFile(config.LOGGING_Path).open(QIODevice::WriteOnly);
    console->WriteLine(QByteArray("e"));
    // Seven lines: the four from before, then d, e and the second report.
    EXPECT_EQ(linesAfterBanner().size(), 7);
}

// The callbacks are set after the banner was written, so the banner is not among the added lines.
// WriteLines() must call OnLineAdded once per line and in order, while Clear() calls OnCleared and
// removes the banner too, until WriteVersion() writes it again.
TEST_F(Console, ViewCallbacksFollowTheText)
{
    QStringList added;
    int cleared = 0;
    console->OnLineAdded = [&](const QString &line) { added.append(line); };
    console->OnCleared = [&] { ++cleared; };
    console->WriteLines(list({"x", "y"}));
    console->Clear();
    EXPECT_EQ(added, list({"x", "y"}));
    EXPECT_EQ(cleared, 1);
    EXPECT_TRUE(console->Lines().isEmpty());
    console->WriteVersion();
    EXPECT_EQ(console->Lines(), TCon::VersionBanner());
}

// The banner counts towards the limit. With its 3 lines and the MaxLines + 5 numbers written here,
// 8 lines are too many, so the banner and 0 to 4 drop off the front and "5" is the oldest one
// left.
TEST_F(Console, KeepsTheLastLinesOnly)
{
    for (int i = 0; i < TCon::MaxLines + 5; ++i)
        console->WriteLine(QString::number(i));
    ASSERT_EQ(console->Lines().size(), TCon::MaxLines);
    EXPECT_EQ(console->Lines().front(), s("5"));
    EXPECT_EQ(console->Lines().back(), QString::number(TCon::MaxLines + 4));
}

// History steps: "enter TEXT", "up", "down". The trace shows what each step did: the line run
// (ran:TEXT), an ignored enter, the text the input shows, (keep) when Up leaves the input alone
// and (empty) when Down clears it.
struct HistoryCase
{
    const char *name;
    QStringList steps;
    const char *trace;
    // Expected entries after the last step, oldest first.
    QStringList history;
    // Expected cursor after the last step. A value equal to the number of entries means the cursor
    // stands past the newest one, where Down gives an empty input.
    int index;
};

class ConsoleHistory : public Console, public ::testing::WithParamInterface<HistoryCase>
{
};

TEST_P(ConsoleHistory, FollowsEnterUpDown)
{
    QStringList ran;
    console->CommandHandler = [&](const QString &line) { ran.append(line); };
    QStringList trace;
    for (const QString &step : GetParam().steps) {
        // mid(6) cuts off "enter " with its blank, so the step "enter " stands for pressing Enter
        // on an empty input. The handler runs inside inputEnter(), which is why the last element
        // of ran is this step's line once the call has returned true.
        if (step.startsWith(s("enter"))) {
            const QString text = step.mid(6);
            trace.append(console->inputEnter(text) ? s("ran:") + ran.back() : s("(ignored)"));
        } else if (step == s("up")) {
            // No value means that the input is to be left as it is, which differs from an empty
            // string, the answer of Down for clearing it.
            trace.append(console->inputUp().value_or(s("(keep)")));
        } else {
            const QString shown = console->inputDown();
            trace.append(shown.isEmpty() ? s("(empty)") : shown);
        }
    }
    EXPECT_EQ(trace.join(u' '), s(GetParam().trace));
    EXPECT_EQ(console->History.Entries(), GetParam().history);
    EXPECT_EQ(console->History.Index(), GetParam().index);
}

// Enter inserts at the cursor and steps past the new entry, unless the line equals the entry under
// the cursor; then it just steps on. For x after two Ups: entries a, b with the cursor at 0 become
// x, a, b with the cursor at 1, so Up shows x, and two Downs show a and b and leave the cursor at
// 2. With the cursor past the end there is no entry to compare with, so entering a twice keeps it
// twice.
INSTANTIATE_TEST_SUITE_P(
    Table, ConsoleHistory,
    ::testing::Values(
        HistoryCase{"UpAndDownWalkTheHistory",
                    list({"enter a", "enter b", "up", "up", "up", "down", "down", "down"}),
                    "ran:a ran:b b a a b (empty) (empty)", list({"a", "b"}), 2},
        HistoryCase{
            "UpOnEmptyHistoryKeepsTheInput", list({"up", "down", "up"}), "(keep) (empty) (keep)", {}, 0},
        HistoryCase{"EmptyInputIsIgnored", list({"enter ", "up"}), "(ignored) (keep)", {}, 0},
        HistoryCase{"RecalledLineEnteredAgainIsNotRepeated",
                    list({"enter a", "enter b", "up", "enter b", "up"}), "ran:a ran:b b ran:b b",
                    list({"a", "b"}), 1},
        HistoryCase{"NewLineAfterRecallGoesInAtTheCursor",
                    list({"enter a", "enter b", "up", "up", "enter x", "up", "down", "down"}),
                    "ran:a ran:b b a ran:x x a b", list({"x", "a", "b"}), 2},
        HistoryCase{"OldestEnteredAgainMovesOn", list({"enter a", "enter b", "up", "up", "enter a", "down"}),
                    "ran:a ran:b b a ran:a (empty)", list({"a", "b"}), 2},
        HistoryCase{"SameLineTwiceAtTheEndIsKeptTwice", list({"enter a", "enter a"}), "ran:a ran:a",
                    list({"a", "a"}), 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Without a handler the line is refused and also stays out of the history.
TEST_F(Console, EnterWithoutHandlerDoesNothing)
{
    EXPECT_FALSE(console->inputEnter(s("/help")));
    EXPECT_TRUE(console->History.Entries().isEmpty());
}

// Showing the list empties it first, so messages of a new run must be added after
// ShowCompilerMessages(); "stale", added before, is gone. Row and column numbers appear joined in
// one column as "12:7", and asking for a row beyond the end gives a default message.
TEST_F(Console, CompilerMessageListShowsEmptyAndHides)
{
    QList<bool> shown;
    console->OnCompilerMessagesVisibilityChanged = [&](bool visible) { shown.append(visible); };
    kivo::CompilerMessageModel &model = console->CompilerMessages();
    model.addMessage({s("old.ps"), 1, 1, s("stale")});
    console->ShowCompilerMessages();
    EXPECT_TRUE(console->CompilerMessagesVisible());
    EXPECT_EQ(model.rowCount(), 0);
    model.addMessage({s("boot.ps"), 12, 7, s("Unknown identifier 'x'")});
    ASSERT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 3);
    EXPECT_EQ(model.headerData(0, Qt::Horizontal).toString(), s("Filename"));
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), s("Position"));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal).toString(), s("Compiler Message"));
    EXPECT_EQ(model.index(0, 0).data().toString(), s("boot.ps"));
    EXPECT_EQ(model.index(0, 1).data().toString(), s("12:7"));
    EXPECT_EQ(model.index(0, 2).data().toString(), s("Unknown identifier 'x'"));
    EXPECT_EQ(model.messageAt(5), kivo::CompilerMessage{});
    console->HideCompilerMessages();
    EXPECT_FALSE(console->CompilerMessagesVisible());
    EXPECT_EQ(model.rowCount(), 1); // hiding keeps the rows
    EXPECT_EQ(shown, (QList<bool>{true, false}));
}

// The least a registry window needs here: a kind and a caption. The tests tell two of them apart
// by address, since both answer alike.
class FakeChannel : public kivo::ChildWindow
{
public:
    Kind WindowKind() const override { return Kind::Channel; }
    QString Caption() const override { return QStringLiteral("#chat"); }
};

TEST_F(Console, LinkedEchoShowsOnlyTheLinkedWindow)
{
    kivo::WindowRegistry registry;
    FakeChannel chat, other;
    registry.add(&chat);
    registry.add(&other);
    console->LinkedEcho(&chat, "before the link");
    console->SetLinkedWindow(&chat);
    EXPECT_EQ(console->LinkedWindow(), &chat);
    console->LinkedEcho(&chat, "linked");
    console->LinkedEcho(&other, "other");
    console->LinkedEcho(nullptr, "none");
    EXPECT_EQ(linesAfterBanner(), list({"linked"}));

    // A closed window never matches again, even at the same address.
    registry.remove(&chat);
    console->LinkedEcho(&chat, "after close");
    registry.add(&chat);
    console->LinkedEcho(&chat, "reopened");
    EXPECT_EQ(linesAfterBanner(), list({"linked"}));

    console->SetLinkedWindow(nullptr);
    console->LinkedEcho(&other, "unlinked");
    EXPECT_EQ(linesAfterBanner(), list({"linked"}));
}

} // namespace
