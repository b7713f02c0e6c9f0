#include "base/commandhistory.h"

#include "support/qtprinters.h"

#include <gtest/gtest.h>

namespace {

// Keys as the input line sees them: "+text" enters text, "^" is Up, "v" is Down. Each step
// records what the input shows afterwards ("" for an emptied input, "=" when Up leaves it).
QString run(std::initializer_list<const char *> keys, kivo::CommandHistory &history)
{
    QStringList shown;
    for (const char *key : keys) {
        const QString k = QString::fromUtf8(key);
        if (k.startsWith(u'+')) {
            history.Enter(k.mid(1));
            shown.append(QString());
        } else if (k == u"^") {
            // Up returns no value when there is nothing to show. The "=" keeps that apart from an
            // empty string, which would mean that the input was cleared.
            shown.append(history.Up().value_or(QStringLiteral("=")));
        } else {
            shown.append(history.Down());
        }
    }
    return shown.join(u'|');
}

TEST(CommandHistory, Keys)
{
    struct Case
    {
        const char *name;
        std::initializer_list<const char *> keys;
        const char *shown;
        const char *entries;
    } cases[] = {
        {"up_on_empty_history_leaves_input", {"^"}, "=", ""},
        {"up_shows_newest_then_older", {"+a", "+b", "^", "^"}, "||b|a", "a,b"},
        {"up_stops_at_first_entry", {"+a", "+b", "^", "^", "^"}, "||b|a|a", "a,b"},
        {"down_past_last_empties", {"+a", "+b", "^", "^", "v", "v"}, "||b|a|b|", "a,b"},
        {"same_line_twice_kept_once", {"+a", "^", "+a"}, "|a|", "a"},
        {"line_entered_after_up_is_inserted_at_cursor", {"+a", "+b", "^", "^", "+c"}, "||b|a|", "c,a,b"},
        {"down_on_empty_history_empties", {"v"}, "", ""},
        {"remote_console_password_is_not_kept", {"+a", "+/rcon  Enable alice s3cret", "^"}, "||a", "a"},
        {"remote_console_other_words_are_kept", {"+/RCON DISABLE", "^"}, "|/RCON DISABLE", "/RCON DISABLE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kivo::CommandHistory history;
        EXPECT_EQ(run(c.keys, history), QString::fromUtf8(c.shown));
        EXPECT_EQ(history.Entries().join(u','), QString::fromUtf8(c.entries));
    }
}

} // namespace
