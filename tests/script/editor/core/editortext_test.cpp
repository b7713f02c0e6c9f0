/*
 * Checks the editor's plain text helpers, which work on strings without any widget: the window
 * caption, the search for the next match, commenting out a block and turning a file filter into
 * Qt's form.
 */
#include "script/editor/core/editortext.h"

#include <gtest/gtest.h>

using namespace kivo::script;

namespace {

TEST(EditorText, Caption)
{
    EXPECT_EQ(EditorCaption(QString()), QStringLiteral("editor: new file.."));
    EXPECT_EQ(EditorCaption(QStringLiteral("/s/boot.ps")), QStringLiteral("editor: [/s/boot.ps]"));
}

struct FindCase
{
    const char *name;
    const char *text;
    const char *what;
    qsizetype position;
    qsizetype expected;
};

class FindTable : public testing::TestWithParam<FindCase>
{
};

TEST_P(FindTable, SearchesOnThenFromTheStart)
{
    const FindCase &c = GetParam();
    EXPECT_EQ(FindNext(QString::fromUtf8(c.text), QString::fromUtf8(c.what), c.position), c.expected);
}

// The search begins behind the caret: from 0, the match at 0 is passed over and the one at 10 is
// found. When nothing follows, it starts again at the top, so 3 leads back to 0.
const FindCase findCases[] = {
    {"AfterTheCaret", "begin end begin", "begin", 0, 10},
    {"IgnoresLetterCase", "x BEGIN", "begin", 0, 2},
    {"WrapsToTheStart", "begin end", "begin", 3, 0},
    {"NotFound", "begin end", "while", 0, -1},
    {"EmptyFindsNothing", "begin", "", 0, -1},
    {"CaretBeyondTheEnd", "ab", "a", 10, 0},
};

INSTANTIATE_TEST_SUITE_P(Texts, FindTable, testing::ValuesIn(findCases),
                         [](const testing::TestParamInfo<FindCase> &info) { return info.param.name; });

TEST(EditorText, CommentBlockEnclosesTheSelection)
{
    EXPECT_EQ(CommentBlock(QStringLiteral("a;\nb;"), u"\n"), QStringLiteral("{\na;\nb;\n}"));
}

TEST(EditorText, QtFileFilter)
{
    EXPECT_EQ(QtFileFilter(u"Kivo Pascal Script File (*.ps)|*.ps"),
              QStringLiteral("Kivo Pascal Script File (*.ps)"));
    // The description names no pattern here, so it is added in brackets; otherwise it would appear
    // twice.
    EXPECT_EQ(QtFileFilter(u"Ciphered Kivo Script|*.cps"), QStringLiteral("Ciphered Kivo Script (*.cps)"));
    EXPECT_EQ(QtFileFilter(u"All Files (*.*)|*.*|JPEG (*.jpg)|*.jpg"),
              QStringLiteral("All Files (*.*);;JPEG (*.jpg)"));
}

} // namespace
