#pragma once

#include "conversation/core/conversationwindow.h"
#include "conversation/core/nicklistmodel.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>

namespace kivo {

class ChanModesModel;
class TQueryWin;

namespace irc {
class IrcNames;
class MemberPrefixes;
class TIdIRCUser;
} // namespace irc

// The window of one joined channel on one connection: its text, the nick list with the
// members' status prefixes, and an input that turns what the user types into IRC commands.
// The server window creates it after the own join, keeps its nick list and mode fields up to
// date and hands it the channel's events; it owns the window (deleteLater after
// CloseConversation). Behaviour only: the view draws it and forwards keys and pointer events.
class Tchatwin : public ConversationWindow
{
    Q_OBJECT
public:
    Tchatwin(ServerLink &server, const QByteArray &channelName, QObject *parent = nullptr);
    // With keepwindowstate on, saves the text (SaveKeptText).
    ~Tchatwin() override;

    // ChildWindow
    Kind WindowKind() const override { return Kind::Channel; }
    // The user closes the window: PART "without a particular reason" when connected, then
    // the server window lets it go.
    void RequestClose() override;
    void Activate() override;
    void SettingsChanged() override;

    // ---- fields ----
    bool SendAsText = false; // set while Alt+Enter is handled
    QByteArray ChannelName;
    QByteArray Topic;
    int UserCount = 0;
    // Channel modes t n i m k l p s f R C O M N, kept by the server window.
    static constexpr char ModeLetters[] = "tnimklpsfRCOMN";
    std::array<bool, 14> ModeFlags{};
    bool ModeFlag(char letter) const;
    void SetModeFlag(char letter, bool on); // other letters are ignored
    QByteArray FloodRule;
    QByteArray ChannelKey;
    int UserLimit = 0;
    QByteArrayList TopicHistory;
    QByteArray CompletionWord; // Tab: the word being completed, empty when no cycle runs (UTF-8)
    int CompletionIndex = 0;
    int CompletionStart = 0;
    int HoverNickIndex = -1;
    // The nick-list entry (prefix included) under the pointer in the text; empty when none.
    QByteArray HoverNickEntry() const;
    // The entry selected in the nick list; empty when none. The view tells which row it has
    // selected (CurrentNickRow); without a view the row last selected here counts.
    QByteArray SelectedNickEntry() const;
    std::function<int()> CurrentNickRow;
    QStringList AliasNames;
    bool ExpandingAlias = false;
    QByteArray NickPrefixes;
    // The open mode editor: the server sends it the ban, exception and invite entries.
    QPointer<ChanModesModel> ModeEditor;
    // The handle scripts know the nick menu's "&Script" submenu by (0 until the first own join
    // offered it to them); the application withdraws it when the window closes.
    std::int32_t ScriptMenuHandle = 0;

    NickListModel &NameList() { return m_names; }
    const NickListModel &NameList() const { return m_names; }

    // ---- used by the server window ----
    void SetTopicText(const QByteArray &topic);
    // channel + " [" + user count + "]: " + topic without codes.
    void UpdateCaption();
    void AddMessageLine(const QByteArray &nick, const QByteArray &text);
    void AddActionLine(const QByteArray &nick, const QByteArray &text);
    // The user's entry keeps its prefix and takes the new nick; false when not listed.
    bool RenameNick(irc::TIdIRCUser *user, const QByteArray &newNick);
    bool RenameNick(QByteArrayView oldNick, const QByteArray &newNick);
    // Removes the user's entry, one user less in the caption; false when not listed.
    bool RemoveNick(irc::TIdIRCUser *user);
    bool RemoveNick(QByteArrayView nick);
    // Prefix: one character or empty; nothing when the nick is not listed.
    void SetNickPrefix(QByteArrayView nick, QByteArrayView prefix);
    void ClearNickPrefix(QByteArrayView nick) { SetNickPrefix(nick, {}); }
    QByteArray GetNickPrefix(QByteArrayView nick) const;
    // The member is away (shown greyed in the nick list); nothing when not listed.
    void SetNickAway(QByteArrayView nick, bool away) { m_names.SetAway(nick, away); }
    // The open query window of this server window for the user's nick (its address is then
    // updated and its caption refreshed); else null. The address alone finds no window.
    TQueryWin *FindQueryWindow(irc::TIdIRCUser *user);
    TQueryWin *FindQueryWindow(const QByteArray &nick, const QByteArray &address);
    // A member joined: listed without prefix, one user more, caption. False when it was
    // listed already (nothing changes then).
    bool AddNick(const QByteArray &nick);
    // A names reply: the list is rebuilt from the channel's members (operators with
    // `opSymbol`, voiced members with `voiceSymbol` when given), the user count is the number
    // of names, caption.
    void SetNames(const irc::IrcNames &names, QByteArrayView opSymbol, QByteArrayView voiceSymbol = {});
    // The same, each member shown with the symbol of its highest prefix in the server's table.
    void SetNames(const irc::IrcNames &names, const irc::MemberPrefixes &prefixes);

    // Kept text (keepwindowstate), stored by the server host and the channel name in the kept
    // text store of the user lists (Checks().keptText; without one nothing is kept).
    bool SaveKeptText() const;
    // Replaces the view's lines with the kept text (its newest BufferLimit lines); false when
    // there is none.
    bool LoadKeptText();

    // ---- input ----
    void enterPressed() override;
    void altEnterPressed();
    void tabPressed();
    // Any key but Tab ends a completion cycle.
    void otherKeyPressed();
    void multiLineTimer() override;

    // ---- buttons and menus ----
    // "Color" menu item n: "\003" + n at the caret.
    void ColorSelected(int n);
    // Specials: "Action (/me)", "Part this channel", "Channelmodes", "Reload Channel Topic".
    void ActionButton();
    void PartChannelSelected();
    void ChannelModesSelected();
    void ReloadTopicSelected();
    // The scrollback reached its oldest line: the server is asked for older ones.
    void RequestOlderHistory();

    // ---- the pointer over the text (the word under it, as the text box gives it) ----
    enum class Cursor { IBeam, Hand };
    enum class PopupMenu { ChatMenu, Usermenu };
    struct PointerState
    {
        Cursor cursor = Cursor::IBeam;
        PopupMenu menu = PopupMenu::ChatMenu;
    };
    enum class Button { Left, Right, Middle };
    PointerState PointerMoved(const QByteArray &word);
    PointerState PointerPressed(const QByteArray &word, Button button);
    // The left button came up: the selected text to put on the clipboard (decoded).
    QString SelectionReleased(const QByteArray &selectedText) const;
    // Rows of the nick list the view selects (a press over a nick in the text), -1 none.
    int SelectedNickRow = -1;

    // ---- nick menu (Usermenu) ----
    // The title item: the entry (prefix included) the menu acts on.
    QByteArray UsermenuTitle;
    // Opening the menu on the nick list over a row: selects it and sets the title.
    void NickListMenuOpened(int row);
    enum class NickMenuItem {
        Query,
        Kick,
        KickBan,
        Ban,
        Op,
        Deop,
        Voice,
        Unvoice,
        HalfOps,
        DeHalfOps,
        DccSend,
        DccChat,
        Ignore
    };
    void NickMenuCommand(NickMenuItem item);

    // ---- questions to the user (unset: the question is declined) ----
    // Yes/No box: title, text.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    // Input box: title, prompt, value in and out; false when cancelled.
    std::function<bool(const QString &title, const QString &prompt, QString &value)> AskText;
    // "Nick completion." with the candidates (the first preselected): the chosen index, -1 cancelled.
    std::function<int(const QStringList &candidates)> ChooseNick;
    // "DCC File Send" file dialog: the chosen path, empty when cancelled.
    std::function<QString()> ChooseFile;
    // Opens an address with the system's default handler (after the user agreed).
    std::function<void(const QString &address)> OpenAddress;

signals:
    // The view stops the text box's drag selection.
    void selectionEnded();
    // The view shows the query window's input focused.
    void queryFocusRequested(TQueryWin *window);
    // A press over a nick in the text selected this row of the nick list.
    void nickRowSelected(int row);

private:
    void handleEnter();
    void sendMessage(const QByteArray &text, bool raiseEvent);
    bool expandAlias(const QByteArray &command);
    QByteArray colonComplete(const QByteArray &text);
    void raiseOwnEvent(const QString &name, const QByteArray &text);
    QByteArray menuNick() const;
    void openQuery(const QByteArray &nick);

    NickListModel m_names;
};

} // namespace kivo
