/*
 * Runs the registration of the irc link handler against a fake desktop and looks at what it leaves
 * behind: console lines, recorded xdg-mime calls and the desktop entry file. The fake desktop
 * keeps its state between runs, so a second run in the same test meets the entry and the default
 * that the first one set.
 */
#include "app/core/urlhandlerregistration.h"

#include "support/fakedesktop.h"
#include "support/qtprinters.h"
#include "support/wait.h"

#include <QFile>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

const QString program = QStringLiteral("/opt/kivo/kivo");

// Runs one registration to its end and returns its console lines.
QStringList run(const QString &folder, const QString &executable = program)
{
    UrlHandlerRegistration registration(folder, executable);
    QStringList lines;
    bool finished = false;
    // Both callbacks are set before Run, so that no line and no finish can be missed. They write
    // to locals of this function, which is why it waits for the end before it returns.
    registration.WriteLine = [&](const QString &line) { lines.append(line); };
    registration.Finished = [&] { finished = true; };
    registration.Run();
    // gtest allows fatal assertions only in functions that return void, so a timeout is recorded
    // as a failure here and the lines gathered so far are still returned.
    EXPECT_TRUE(test::waitUntil([&] { return finished; }));
    return lines;
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, so a missing entry shows up as a failed
    // comparison in the caller.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

TEST(UrlHandler, FirstStartWritesTheEntryAndMakesItTheDefault)
{
    test::FakeDesktop desktop;
    EXPECT_EQ(UrlHandlerRegistration::DefaultApplicationsFolder(), desktop.applicationsFolder());
    const QString entry = desktop.applicationsFolder() + QStringLiteral("/kivo-irc.desktop");
    EXPECT_THAT(
        run(desktop.applicationsFolder()),
        ElementsAre(QStringLiteral("desktop entry ") + entry + QStringLiteral(" does not exist"),
                    QStringLiteral("writing desktop entry ") + entry +
                        QStringLiteral(" (value: URL:IRC Protocol)"),
                    QStringLiteral("Desktop entry information for IRC protocol handler is not Kivo.."),
                    QStringLiteral("correcting problem..")));
    // The current default is asked for first and then replaced, because the answer named no entry
    // of this program.
    EXPECT_THAT(desktop.xdgMimeCalls(),
                ElementsAre(QStringLiteral("query default x-scheme-handler/irc"),
                            QStringLiteral("default kivo-irc.desktop x-scheme-handler/irc")));
    const QByteArray text = readFile(entry);
    EXPECT_THAT(text.toStdString(), HasSubstr("MimeType=x-scheme-handler/irc;\n"));
    // The path is quoted but %u stays outside the quotes, since the desktop entry format does not
    // allow field codes inside a quoted argument.
    EXPECT_THAT(text.toStdString(), HasSubstr("Exec=\"/opt/kivo/kivo\" %u\n"));
}

TEST(UrlHandler, NextStartFindsEverythingInPlaceAndSaysNothing)
{
    test::FakeDesktop desktop;
    run(desktop.applicationsFolder());
    EXPECT_THAT(run(desktop.applicationsFolder()), ElementsAre());
    EXPECT_EQ(desktop.xdgMimeCalls().size(), 3); // only one more query
}

TEST(UrlHandler, AnotherHandlerOrAnotherProgramPathIsCorrected)
{
    test::FakeDesktop desktop;
    run(desktop.applicationsFolder());
    // Only the default changes here. The entry file is still right, so the two lines about writing
    // it do not appear.
    desktop.setDefaultHandler("other-client.desktop");
    EXPECT_THAT(
        run(desktop.applicationsFolder()),
        ElementsAre(QStringLiteral("Desktop entry information for IRC protocol handler is not Kivo.."),
                    QStringLiteral("correcting problem..")));
    EXPECT_EQ(desktop.xdgMimeCalls().last(), QStringLiteral("default kivo-irc.desktop x-scheme-handler/irc"));

    // The program moved: the entry is rewritten with the new path.
    const QString moved = QStringLiteral("/home/u/new place/kivo");
    // The run above has already put the default right, so these two lines concern the entry alone.
    EXPECT_EQ(run(desktop.applicationsFolder(), moved).size(), 2);
    EXPECT_EQ(readFile(desktop.applicationsFolder() + QStringLiteral("/kivo-irc.desktop")),
              UrlHandlerRegistration::EntryText(moved));
}

TEST(UrlHandler, WithoutXdgMimeTheEntryIsStillWrittenAndTheConsoleSaysWhy)
{
    test::FakeDesktop desktop(false);
    const QStringList lines = run(desktop.applicationsFolder());
    // Stops the test here on an empty list, because last() needs at least one element.
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_THAT(lines.last().toStdString(), HasSubstr("xdg-mime not found"));
    EXPECT_TRUE(QFile::exists(desktop.applicationsFolder() + QStringLiteral("/kivo-irc.desktop")));
}

TEST(UrlHandler, AFolderThatCannotBeMadeIsReported)
{
    test::FakeDesktop desktop;
    // A plain file takes the place of the parent folder, so no folder can be made below it,
    // whatever rights the test runs with.
    QFile blocker(desktop.dataHome() + QStringLiteral("/blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QStringList lines = run(desktop.dataHome() + QStringLiteral("/blocked/applications"));
    ASSERT_FALSE(lines.isEmpty());
    EXPECT_EQ(lines.last(), QStringLiteral("desktop entry could not be created."));
}

TEST(UrlHandler, ExecArgumentsAreQuotedAsTheDesktopEntryFormatAsks)
{
    // Two layers of escaping apply. Quoting puts a backslash before a double quote, backtick,
    // dollar sign or backslash, then the file's string format doubles each backslash. So a"b
    // becomes a\"b and then a\\"b, and the single backslash in a\b ends up as four. A percent sign
    // is doubled instead, because a single one starts a field code.
    struct Case
    {
        const char *name;
        const char *argument;
        const char *quoted; // as written in the file
    } cases[] = {
        {"plain", "/usr/bin/kivo", R"("/usr/bin/kivo")"},
        {"blank", "/opt/my kivo/kivo", R"("/opt/my kivo/kivo")"},
        {"double_quote", "/opt/a\"b/kivo", R"("/opt/a\\"b/kivo")"},
        {"dollar_and_backtick", "/opt/a$x`y/kivo", R"("/opt/a\\$x\\`y/kivo")"},
        {"backslash", "/opt/a\\b/kivo", R"("/opt/a\\\\b/kivo")"},
        {"percent", "/opt/100%/kivo", R"("/opt/100%%/kivo")"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(UrlHandlerRegistration::QuoteExecArgument(QString::fromUtf8(c.argument)),
                  QString::fromUtf8(c.quoted));
    }
}

} // namespace
} // namespace kivo
