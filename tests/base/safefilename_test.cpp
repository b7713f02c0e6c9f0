/*
 * Runs names through SafeFileName and compares the results. Slashes, backslashes and control
 * characters each become one underscore, while ordinary channel, nick, host and Unicode names come
 * back unchanged.
 */
#include "base/safefilename.h"
#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(SafeFileName, NamesStayInTheirFolder)
{
    const struct
    {
        const char *name;
        // A QString rather than a char pointer, because one row has a NUL in the middle.
        QString in;
        QString out;
    } cases[] = {
        {"channel_kept", QStringLiteral("#chat.log"), QStringLiteral("#chat.log")},
        {"nick_kept", QStringLiteral("[bob]^.log"), QStringLiteral("[bob]^.log")},
        {"host_kept", QStringLiteral("irc.example.net.log"), QStringLiteral("irc.example.net.log")},
        {"dots_inside_kept", QStringLiteral("...log"), QStringLiteral("...log")},
        {"unicode_kept", QStringLiteral("#čaj.log"), QStringLiteral("#čaj.log")},
        {"climbing_path", QStringLiteral("../../escape.log"), QStringLiteral(".._.._escape.log")},
        {"absolute_path", QStringLiteral("/etc/passwd"), QStringLiteral("_etc_passwd")},
        {"backslashes", QStringLiteral("..\\..\\x"), QStringLiteral(".._.._x")},
        {"nul_byte", QStringLiteral("#a") + QChar(0) + QStringLiteral("b.log"), QStringLiteral("#a_b.log")},
        {"line_ends_and_tab", QStringLiteral("#a\r\n\tb"), QStringLiteral("#a___b")},
        {"delete_character", QStringLiteral("#a\x7f"), QStringLiteral("#a_")},
        {"empty", QString(), QStringLiteral("_")},
        {"dot", QStringLiteral("."), QStringLiteral("__")},
        {"dot_dot", QStringLiteral(".."), QStringLiteral("___")},
    };
    // Dots matter only when they are the whole name: "." gives two underscores and ".." gives
    // three, but "...log" is kept. Empty input gives one underscore, so the result is still a
    // usable name.
    for (const auto &c : cases)
        EXPECT_EQ(SafeFileName(c.in), c.out) << c.name;
}

} // namespace
} // namespace kivo
