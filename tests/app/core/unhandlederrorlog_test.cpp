/*
 * Checks the log of unhandled errors from two sides: Add returns a console line with time and
 * prefix, while ReportText joins the bare messages with line feeds. The second test finds the size
 * at which Full turns true.
 */
#include "app/core/unhandlederrorlog.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(UnhandledErrorLog, ConsoleLineAndReport)
{
    UnhandledErrorLog log;
    EXPECT_FALSE(log.Occurred());
    EXPECT_EQ(log.Add(QStringLiteral("Access violation"), QTime(9, 5, 7)),
              QStringLiteral("[09:05:07]RIr2: Access violation"));
    log.Add(QStringLiteral("List index out of bounds (3)"), QTime(23, 0, 0));
    EXPECT_TRUE(log.Occurred());
    EXPECT_FALSE(log.Full());
    EXPECT_EQ(log.ReportText(), QStringLiteral("Access violation\nList index out of bounds (3)"));
}

TEST(UnhandledErrorLog, FullAtThe1024thError)
{
    UnhandledErrorLog log;
    // Counting from 1 leaves the log one error short of limit.
    for (int i = 1; i < UnhandledErrorLog::limit; ++i)
        log.Add(QString::number(i), QTime(0, 0));
    EXPECT_FALSE(log.Full());
    log.Add(QStringLiteral("last"), QTime(0, 0));
    EXPECT_TRUE(log.Full());
    EXPECT_EQ(log.Messages().size(), 1024);
}

} // namespace
} // namespace kivo
