// Channel window: what the server window calls, marks and highlights, the pointer over the
// text, the nick menu, closing and the kept text.
#include "conversation/core/tchatwin.h"
#include "conversation/support/conversationtest.h"
#include "textview/core/headlesstextbox.h"

#include <QHash>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace kivo::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ChatWindow : public ConversationTest
{
};

TEST_F(ChatWindow, CaptionFollowsTopicAndMembers)
{
    auto win = channelWindow("@carl +cat dave me");
    EXPECT_EQ(win->Caption(), QStringLiteral("#chat [4]: "));
    EXPECT_EQ(win->NodeText(), QStringLiteral("#chat"));
    EXPECT_EQ(win->WindowKind(), ChildWindow::Kind::Channel);
    EXPECT_EQ(win->OwnerWindow(), &link.window);

    win->SetTopicText("\x02Welcome\x02 to \x03"
                      "4,12chat");
    win->UpdateCaption();
    EXPECT_EQ(win->Caption(), QStringLiteral("#chat [4]: Welcome to chat"));
    win->SetTopicText("\x02Welcome\x02 to \x03"
                      "4,12chat");
    win->SetTopicText("second");
    EXPECT_EQ(win->TopicHistory, (QByteArrayList{"\x02Welcome\x02 to \x03"
                                                 "4,12chat",
                                                 "second"}));

    EXPECT_TRUE(win->AddNick("erin"));
    EXPECT_FALSE(win->AddNick("erin"));
    EXPECT_EQ(win->Caption(), QStringLiteral("#chat [5]: second"));
    EXPECT_TRUE(win->RemoveNick(QByteArrayView("cat")));
    EXPECT_FALSE(win->RemoveNick(QByteArrayView("cat")));
    EXPECT_EQ(win->Caption(), QStringLiteral("#chat [4]: second"));

    link.prefs.parseutf8 = true;
    win->SettingsChanged();
    win->AddNick("caf\xC3\xA9");
    EXPECT_EQ(win->NameList().index(win->NameList().IndexOfNick("caf\xC3\xA9")).data().toString(),
              QStringLiteral("caf\u00E9"));
    win->RemoveNick(QByteArrayView("caf\xC3\xA9"));
    win->SetTopicText("caf\xC3\xA9");
    win->UpdateCaption();
    EXPECT_EQ(win->Caption(), QStringLiteral("#chat [4]: caf\u00E9"));
}

TEST_F(ChatWindow, NickListFollowsTheServerWindow)
{
    auto win = channelWindow("@carl +cat dave me");
    EXPECT_EQ(entries(*win), (QByteArrayList{"@carl", "+cat", "dave", "me"}));
    win->SetNickPrefix("dave", "%");
    EXPECT_EQ(entries(*win), (QByteArrayList{"%dave", "@carl", "+cat", "me"}));
    EXPECT_EQ(win->GetNickPrefix("dave"), QByteArray("%"));
    win->ClearNickPrefix("carl");
    EXPECT_EQ(win->GetNickPrefix("carl"), QByteArray());
    EXPECT_EQ(entries(*win), (QByteArrayList{"%dave", "+cat", "carl", "me"}));
    win->SetNickPrefix("nobody", "@");
    EXPECT_EQ(win->GetNickPrefix("nobody"), QByteArray());

    // A rename keeps the prefix and re-sorts; nicks are matched exactly.
    irc::TIdIRCUser *cat = irc.Users().Find("cat");
    ASSERT_NE(cat, nullptr);
    EXPECT_TRUE(win->RenameNick(cat, "aaron"));
    EXPECT_EQ(entries(*win), (QByteArrayList{"%dave", "+aaron", "carl", "me"}));
    EXPECT_FALSE(win->RenameNick(QByteArrayView("CARL"), "x"));
    EXPECT_FALSE(win->RemoveNick(static_cast<irc::TIdIRCUser *>(nullptr)));

    // The user count is the server window's: a names reply sets it.
    fake->feed(":irc.example.net 353 me = #chat :@zed");
    fake->feed(":irc.example.net 366 me #chat :End of /NAMES list.");
    win->SetNames(irc.Channels().Find("#chat")->Names, "@");
    EXPECT_EQ(win->UserCount, win->NameList().Count());
    EXPECT_EQ(win->Caption(), QStringLiteral("#chat [%1]: ").arg(win->NameList().Count()));
}

TEST_F(ChatWindow, OwnMarkAndHighlight)
{
    class Highlights : public HighlightCheck
    {
    public:
        HighlightHit MatchHighlight(const QByteArray &nick, const QByteArray &text) const override
        {
            if (text.contains("kivo"))
                return {true, 5, "kivo"};
            if (nick == "loud")
                return {true, 0, "loud"};
            return {};
        }
    } highlights;
    link.userChecks.highlights = &highlights;
    link.prefs.highlights_enable = true;
    link.prefs.highlights_beep = true;
    link.prefs.highlights_balloon = true;
    auto win = channelWindow();

    // Own line: the mark goes under it (the index the next line takes).
    type(*win, QStringLiteral("mine"));
    const int own = int(win->Lines().Count()) - 1;
    EXPECT_EQ(win->Lines().MarkLine, own + 1);
    win->AddMessageLine("bob", "other");
    EXPECT_EQ(win->Lines().MarkLine, own + 1);

    win->AddMessageLine("bob", "I like kivo");
    const int hl = int(win->Lines().Count()) - 1;
    EXPECT_EQ(win->Lines().Mark2Line, hl + 1);
    EXPECT_TRUE(win->Lines().Line(hl).endsWith("\x03"
                                               "1 \x03"
                                               "04I like kivo"))
        << win->Lines().Line(hl).constData();
    EXPECT_EQ(link.beeps, 1);
    EXPECT_THAT(link.info, ElementsAre(QByteArray("highlight bob kivo #chat> I like kivo")));
    EXPECT_THAT(link.balloons, ElementsAre(QStringLiteral("bob @ #chat|I like kivo|5000")));

    // No colour: the text is as it came.
    win->AddMessageLine("loud", "plain");
    EXPECT_EQ(lastShown(*win), QByteArray("<loud> plain"));
    EXPECT_EQ(link.beeps, 2);

    // Switched off: no rule is tested, nothing is marked.
    link.prefs.highlights_enable = false;
    link.prefs.domark = false;
    link.prefs.domarkhl = false;
    const int mark2 = win->Lines().Mark2Line;
    win->AddMessageLine("bob", "kivo again");
    EXPECT_EQ(win->Lines().Mark2Line, mark2);
    EXPECT_EQ(win->Lines().MarkLine, -1);
    EXPECT_EQ(link.beeps, 2);
}

TEST_F(ChatWindow, UrlCatcherSeesThePlainText)
{
    class Urls : public UrlCatch
    {
    public:
        bool CatchUrls(const QByteArray &nick, const QByteArray &plain) override
        {
            seen.append(nick + ' ' + plain);
            return plain.contains("www.");
        }
        QByteArrayList seen;
    } urls;
    link.userChecks.urls = &urls;
    auto win = channelWindow();
    win->AddMessageLine("bob", "see \x02www.example.org\x02");
    win->AddMessageLine("bob", "nothing here");
    EXPECT_THAT(urls.seen,
                ElementsAre(QByteArray("bob see www.example.org"), QByteArray("bob nothing here")));
    EXPECT_THAT(link.info, ElementsAre(QByteArray("url bob #chat> see www.example.org")));
}

TEST_F(ChatWindow, PointerOverTheText)
{
    const struct
    {
        const char *name;
        QByteArray word;
        Tchatwin::Cursor cursor;
        Tchatwin::PopupMenu menu;
        int hover;
    } cases[] = {
        {"channel_name", "#other", Tchatwin::Cursor::Hand, Tchatwin::PopupMenu::ChatMenu, -1},
        {"web_address", "WWW.example.org", Tchatwin::Cursor::Hand, Tchatwin::PopupMenu::ChatMenu, -1},
        {"http_address", "http://x.org/", Tchatwin::Cursor::Hand, Tchatwin::PopupMenu::ChatMenu, -1},
        {"nick_in_punctuation", "(bob),", Tchatwin::Cursor::Hand, Tchatwin::PopupMenu::Usermenu, 1},
        {"nick_beginning", "bo", Tchatwin::Cursor::Hand, Tchatwin::PopupMenu::Usermenu, 1},
        {"nick_case_ignored", "<CARL>", Tchatwin::Cursor::Hand, Tchatwin::PopupMenu::Usermenu, 0},
        {"no_nick", "hello", Tchatwin::Cursor::IBeam, Tchatwin::PopupMenu::ChatMenu, -1},
        {"only_punctuation", ":.,", Tchatwin::Cursor::IBeam, Tchatwin::PopupMenu::ChatMenu, -1},
    };
    auto win = channelWindow("@carl bobby");
    for (const auto &c : cases) {
        win->HoverNickIndex = 7;
        const Tchatwin::PointerState state = win->PointerMoved(c.word);
        EXPECT_EQ(state.cursor, c.cursor) << c.name;
        EXPECT_EQ(state.menu, c.menu) << c.name;
        if (c.hover >= 0 || c.cursor == Tchatwin::Cursor::IBeam) {
            EXPECT_EQ(win->HoverNickIndex, c.hover) << c.name;
        }
    }
    EXPECT_EQ(win->PointerMoved("bob").menu, Tchatwin::PopupMenu::Usermenu);
    EXPECT_EQ(win->UsermenuTitle, QByteArray("bobby"));
}

// What scripts read of the nick list: the entry under the pointer and the selected entry (the
// view's selection when it tells one, else the row last selected here).
TEST_F(ChatWindow, HoverAndSelectedEntriesForScripts)
{
    auto win = channelWindow("@carl +bob");
    EXPECT_EQ(win->HoverNickEntry(), QByteArray());
    EXPECT_EQ(win->SelectedNickEntry(), QByteArray());
    win->PointerMoved("bob");
    EXPECT_EQ(win->HoverNickEntry(), QByteArray("+bob"));
    win->PointerMoved("hello");
    EXPECT_EQ(win->HoverNickEntry(), QByteArray());
    win->NickListMenuOpened(win->NameList().IndexOfNick("carl"));
    EXPECT_EQ(win->SelectedNickEntry(), QByteArray("@carl"));
    const struct
    {
        const char *name;
        int viewRow;
        QByteArray entry;
    } cases[] = {
        {"view selects bob", win->NameList().IndexOfNick("bob"), "+bob"},
        {"view selects nothing", -1, ""},
        {"row past the end", 99, ""},
    };
    for (const auto &c : cases) {
        win->CurrentNickRow = [&c] { return c.viewRow; };
        EXPECT_EQ(win->SelectedNickEntry(), c.entry) << c.name;
    }
}

TEST_F(ChatWindow, PointerPresses)
{
    auto win = channelWindow("@carl bob");
    QStringList asked;
    bool answer = false;
    QStringList opened;
    win->AskYesNo = [&](const QString &title, const QString &text) {
        asked.append(title + u'|' + text);
        return answer;
    };
    win->OpenAddress = [&](const QString &address) { opened.append(address); };
    int selected = -2;
    QObject::connect(win.get(), &Tchatwin::nickRowSelected, [&](int row) { selected = row; });

    win->PointerPressed("#other", Tchatwin::Button::Right);
    EXPECT_THAT(fake->takeSent(), IsEmpty());
    win->PointerPressed("#other", Tchatwin::Button::Left);
    EXPECT_THAT(fake->takeSent(), ElementsAre(QByteArray("JOIN #other")));

    win->PointerPressed("www.example.org/a_(b)", Tchatwin::Button::Middle);
    EXPECT_THAT(asked, ElementsAre(QStringLiteral(
                           "Open URL|You are about to open this link:\r\n"
                           "http://www.example.org/a_b\r\n\r\nare you sure you wish to continue?")));
    EXPECT_THAT(opened, IsEmpty());
    answer = true;
    win->PointerPressed("HTTP://x.org/\"q\"", Tchatwin::Button::Left);
    EXPECT_THAT(opened, ElementsAre(QStringLiteral("HTTP://x.org/q")));

    win->PointerPressed("bob:", Tchatwin::Button::Right);
    EXPECT_EQ(selected, 1);
    EXPECT_EQ(win->UsermenuTitle, QByteArray("bob"));

    EXPECT_EQ(win->SelectionReleased("caf\xE9"), QStringLiteral("caf\u00E9"));
}

TEST_F(ChatWindow, NickMenuCommands)
{
    const struct
    {
        const char *name;
        Tchatwin::NickMenuItem item;
        bool answer;
        QByteArrayList sent;
    } cases[] = {
        {"op", Tchatwin::NickMenuItem::Op, true, {"MODE #chat +o bob"}},
        {"deop", Tchatwin::NickMenuItem::Deop, true, {"MODE #chat -o bob"}},
        {"voice", Tchatwin::NickMenuItem::Voice, true, {"MODE #chat +v bob"}},
        {"unvoice", Tchatwin::NickMenuItem::Unvoice, true, {"MODE #chat -v bob"}},
        {"halfops", Tchatwin::NickMenuItem::HalfOps, true, {"MODE #chat +h bob"}},
        {"dehalfops", Tchatwin::NickMenuItem::DeHalfOps, true, {"MODE #chat -h bob"}},
        {"ban", Tchatwin::NickMenuItem::Ban, true, {"MODE #chat +b bob"}},
        {"kick", Tchatwin::NickMenuItem::Kick, true, {"KICK #chat bob :You are kicked"}},
        {"kick_cancelled", Tchatwin::NickMenuItem::Kick, false, {}},
        {"kick_and_ban",
         Tchatwin::NickMenuItem::KickBan,
         true,
         {"MODE #chat +b bob", "KICK #chat bob :You are kicked and banned!"}},
        {"kick_and_ban_cancelled", Tchatwin::NickMenuItem::KickBan, false, {}},
    };
    auto win = channelWindow("@carl +bob");
    bool answer = true;
    QStringList asked;
    win->AskText = [&](const QString &title, const QString &prompt, QString &value) {
        asked.append(title + u'|' + prompt);
        return answer;
    };
    for (const auto &c : cases) {
        answer = c.answer;
        win->NickListMenuOpened(win->NameList().IndexOfNick("bob"));
        EXPECT_EQ(win->UsermenuTitle, QByteArray("+bob")) << c.name;
        win->NickMenuCommand(c.item);
        EXPECT_EQ(fake->takeSent(), c.sent) << c.name;
    }
    EXPECT_EQ(asked.first(), QStringLiteral("Reason why to kick|Reason"));

    // A reason the user typed is sent as typed (here in the system code page).
    link.prefs.parseutf8 = false;
    win->AskText = [](const QString &, const QString &, QString &value) {
        value = QStringLiteral("bye \u00E9");
        return true;
    };
    win->NickMenuCommand(Tchatwin::NickMenuItem::Kick);
    EXPECT_THAT(fake->takeSent(), ElementsAre(QByteArray("KICK #chat bob :bye \xE9")));
}

// The nick goes to the command interpreter as its own bytes, also when they are not UTF-8
// under parseutf8 (decoding and encoding again would name another nick).
TEST_F(ChatWindow, NickMenuIgnoreHandsOverTheNickAsItsBytes)
{
    link.prefs.parseutf8 = true;
    auto win = channelWindow("@carl bj\xF6rn");
    win->SettingsChanged();
    win->NickListMenuOpened(win->NameList().IndexOfNick("bj\xF6rn"));
    win->AskYesNo = [](const QString &, const QString &) { return true; };
    win->NickMenuCommand(Tchatwin::NickMenuItem::Ignore);
    EXPECT_THAT(link.commandBytes, ElementsAre(QByteArray("IGNORE NICK bj\xF6rn")));
}

TEST_F(ChatWindow, NickMenuIgnoreAndDcc)
{
    auto win = channelWindow("@carl bob");
    win->NickListMenuOpened(win->NameList().IndexOfNick("bob"));
    bool answer = false;
    win->AskYesNo = [&](const QString &title, const QString &text) {
        EXPECT_EQ(title, QStringLiteral("About to ignore this user"));
        EXPECT_EQ(text, QStringLiteral("Are you sure you wish to ignore this user?"));
        return answer;
    };
    win->NickMenuCommand(Tchatwin::NickMenuItem::Ignore);
    EXPECT_THAT(link.commands, IsEmpty());
    answer = true;
    win->NickMenuCommand(Tchatwin::NickMenuItem::Ignore);
    EXPECT_THAT(link.commands, ElementsAre(QStringLiteral("IGNORE NICK bob")));

    QString chosen;
    win->ChooseFile = [&] { return chosen; };
    win->NickMenuCommand(Tchatwin::NickMenuItem::DccSend); // cancelled
    chosen = QStringLiteral("/tmp/file.txt");
    link.dccPending = true;
    win->NickMenuCommand(Tchatwin::NickMenuItem::DccSend);
    win->NickMenuCommand(Tchatwin::NickMenuItem::DccChat);
    EXPECT_THAT(link.offers, IsEmpty());
    link.dccPending = false;
    win->NickMenuCommand(Tchatwin::NickMenuItem::DccChat);
    win->NickMenuCommand(Tchatwin::NickMenuItem::DccSend);
    link.offerFileWorks = false;
    win->NickMenuCommand(Tchatwin::NickMenuItem::DccSend);
    EXPECT_THAT(link.offers, ElementsAre(QByteArray("chat bob"), QByteArray("file bob /tmp/file.txt"),
                                         QByteArray("file bob /tmp/file.txt")));
    EXPECT_EQ(lastShown(*win), QByteArray("* DCC Send of file /tmp/file.txt failed"));
}

TEST_F(ChatWindow, NickMenuOpensOrFindsTheQuery)
{
    auto win = channelWindow("@carl bob");
    fake->feed(":bob!b@host.example PRIVMSG #chat :hi");
    int focused = 0;
    QObject::connect(win.get(), &Tchatwin::queryFocusRequested, [&](TQueryWin *) { ++focused; });
    win->NickListMenuOpened(win->NameList().IndexOfNick("bob"));
    win->NickMenuCommand(Tchatwin::NickMenuItem::Query);
    ASSERT_EQ(link.queries.size(), 1u);
    EXPECT_EQ(link.queries[0]->Nick, QByteArray("bob"));
    EXPECT_EQ(link.queries[0]->Address, QByteArray("b@host.example"));
    win->NickMenuCommand(Tchatwin::NickMenuItem::Query);
    EXPECT_EQ(link.queries.size(), 1u);
    EXPECT_EQ(focused, 2);
}

TEST_F(ChatWindow, FindQueryWindow)
{
    auto win = channelWindow();
    TQueryWin *bob = link.openQueryWindow("bob", "b@host");
    TQueryWin *unknown = link.openQueryWindow("carol", "");
    TQueryWin *dave = link.openQueryWindow("dave", "d@elsewhere");
    const struct
    {
        const char *name;
        QByteArray nick;
        QByteArray address;
        TQueryWin *found;
    } cases[] = {
        {"same_address_other_nick_is_another_partner", "bobby", "b@host", nullptr},
        {"by_nick_with_the_address", "BOB", "b@host", bob},
        {"by_nick_any_case", "DAVE", "", dave},
        {"unknown_address_matches_no_other_partner", "erin", "", nullptr},
        {"nobody", "zed", "z@z", nullptr},
    };
    for (const auto &c : cases)
        EXPECT_EQ(win->FindQueryWindow(c.nick, c.address), c.found) << c.name;
    // Found by nick: the address is refreshed and so is the caption.
    EXPECT_EQ(win->FindQueryWindow("carol", "c@new"), unknown);
    EXPECT_EQ(unknown->Address, QByteArray("c@new"));
    EXPECT_EQ(unknown->Caption(), QStringLiteral("Query from carol (c@new)"));
    EXPECT_EQ(dave->Address, QByteArray("d@elsewhere"));
}

TEST_F(ChatWindow, ClosingAndActivation)
{
    auto win = channelWindow();
    win->setNodeText(QStringLiteral("* #chat"));
    int focus = 0;
    QObject::connect(win.get(), &ConversationWindow::inputFocusRequested, [&] { ++focus; });
    win->Activate();
    EXPECT_EQ(win->NodeText(), QStringLiteral("#chat"));
    EXPECT_THAT(link.activated, ElementsAre(win.get()));
    EXPECT_EQ(focus, 1);

    win->RequestClose();
    EXPECT_THAT(fake->takeSent(), ElementsAre(QByteArray("PART #chat :without a particular reason")));
    EXPECT_THAT(link.closed, ElementsAre(win.get()));
    fake->peerClose();
    win->RequestClose();
    EXPECT_THAT(fake->takeSent(), IsEmpty());
}

// Kept text in memory, by host and channel as the window names them.
class MemoryKeptText : public KeptTextStore
{
public:
    bool SaveKeptText(const QString &host, const QString &channel, const QList<QByteArray> &lines) override
    {
        saved[host + u'|' + channel] = lines;
        return true;
    }
    bool LoadKeptText(const QString &host, const QString &channel, QList<QByteArray> &lines) override
    {
        const auto it = saved.find(host + u'|' + channel);
        if (it == saved.end())
            return false;
        lines = *it;
        return true;
    }
    QHash<QString, QList<QByteArray>> saved;
};

TEST_F(ChatWindow, KeptText)
{
    MemoryKeptText store;
    link.userChecks.keptText = &store;
    link.host = QStringLiteral("..");
    link.prefs.keepwindowstate = true;
    {
        auto win = channelWindow();
        win->AddMessageLine("bob", "remember me");
    }
    // Saved on destruction by the server host and the channel name, as given: the store
    // makes them safe for files.
    ASSERT_TRUE(store.saved.contains(QStringLiteral("..|#chat")));
    auto again = std::make_unique<Tchatwin>(link, "#chat");
    ASSERT_TRUE(again->LoadKeptText());
    EXPECT_EQ(lastShown(*again), QByteArray("<bob> remember me"));
    EXPECT_EQ(again->Lines().Count(), 2);

    // Only the newest lines the view holds are loaded.
    store.saved[QStringLiteral("..|#long")] = {"1", "2", "3", "4"};
    Tchatwin longer(link, "#long");
    longer.Lines().BufferLimit = 3;
    ASSERT_TRUE(longer.LoadKeptText());
    EXPECT_THAT(longer.Lines().Lines(), ElementsAre("2", "3", "4"));

    link.prefs.keepwindowstate = false;
    {
        Tchatwin none(link, "#none");
        EXPECT_FALSE(none.LoadKeptText());
    }
    EXPECT_FALSE(store.saved.contains(QStringLiteral("..|#none")));

    // Without a store nothing is kept.
    link.userChecks.keptText = nullptr;
    link.prefs.keepwindowstate = true;
    Tchatwin unstored(link, "#chat");
    EXPECT_FALSE(unstored.LoadKeptText());
    EXPECT_FALSE(unstored.SaveKeptText());
}

TEST_F(ChatWindow, TextBoxHandOver)
{
    auto win = channelWindow();
    win->AddMessageLine("bob", "before");
    type(*win, QStringLiteral("mine"));
    const QList<QByteArray> before = win->Lines().Lines();
    const int mark = win->Lines().MarkLine;

    HeadlessTextBox box;
    win->View().attachTextBox(&box, &box.Buffer());
    EXPECT_EQ(box.Buffer().Lines(), before);
    EXPECT_EQ(box.Buffer().MarkLine, mark);
    win->AddMessageLine("bob", "after");
    EXPECT_EQ(StripCodes(box.Buffer().Lines().last()), QByteArray("<bob> after"));
    win->View().attachTextBox(nullptr, nullptr);
    EXPECT_EQ(win->Lines().Count(), box.Buffer().Count());
}

} // namespace
} // namespace kivo::test
