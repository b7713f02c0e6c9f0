#include "base/messagetemplate.h"

#include "support/qtprinters.h"
#include "support/text.h"

#include <gtest/gtest.h>

using kivo::expandTemplate;

namespace {

using kivo::test::s;

TEST(MessageTemplate, ExpandsSuppliedNames)
{
    const kivo::TemplateValues values = {{s("nick"), s("bob")}, {s("channel"), s("#chat")}};
    struct Case
    {
        const char *name;
        const char *text;
        const char *expected;
    } cases[] = {
        {"join_line", "* %nick% has joined %channel%", "* bob has joined #chat"},
        {"unknown_kept", "%nick% (%reason%)", "bob (%reason%)"},
        {"case_sensitive", "%NICK% %nick%", "%NICK% bob"},
        {"repeated", "%nick%%nick%", "bobbob"},
        {"lone_percent", "100% sure, %nick%", "100% sure, bob"},
        {"percent_before_name", "50%%nick%", "50%bob"},
        {"unterminated", "hi %nick", "hi %nick"},
        {"empty_name", "%%", "%%"},
        {"empty_text", "", ""},
    };
    // In 50%%nick% the first percent sign stays as text and the second opens %nick%, which gives
    // 50%bob.
    for (const Case &c : cases)
        EXPECT_EQ(expandTemplate(s(c.text), values), s(c.expected)) << c.name;
}

TEST(MessageTemplate, InsertedValuesAreNotExpandedAgain)
{
    // The value of reason is itself a placeholder that the list could fill, so a second pass would
    // wrongly turn it into bob.
    const kivo::TemplateValues values = {{s("reason"), s("%nick%")}, {s("nick"), s("bob")}};
    EXPECT_EQ(expandTemplate(s("%nick% quit (%reason%)"), values), s("bob quit (%nick%)"));
}

TEST(MessageTemplate, FirstPairWins)
{
    EXPECT_EQ(expandTemplate(s("%a%"), {{s("a"), s("1")}, {s("a"), s("2")}}), s("1"));
}

TEST(MessageTemplate, Bytes)
{
    EXPECT_EQ(expandTemplate(QByteArray("<%nick%> \xe9"), {{"nick", "\xc3\xa9"}}),
              QByteArray("<\xc3\xa9> \xe9"));
    // One placeholder given alone expands as in a list.
    for (const char *text : {"<%nick%> \xe9", "%nick%%nick% 50%%nick%", "%NICK% %reason%", "hi %nick", ""})
        EXPECT_EQ(expandTemplate(QByteArray(text), "nick", "\xc3\xa9"),
                  expandTemplate(QByteArray(text), {{"nick", "\xc3\xa9"}}))
            << text;
}

} // namespace
