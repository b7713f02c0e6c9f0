#pragma once

#include "conversation/core/tchatwin.h"
#include "conversation/widgets/conversationpane.h"

#include <QStringList>

#include <vector>

class QAction;
class QListView;
class QMenu;
class QSplitter;

namespace kivo {

class FormatButtons;
class NickListDelegate;

// The view of a channel window: the conversation text with the nick list on its right
// (158 pixels, behind a splitter), the format buttons and the input line below. It draws the
// window and forwards keys, clicks and menu choices to it; the window does the rest.
class TchatwinView : public ConversationPane
{
    Q_OBJECT
public:
    explicit TchatwinView(Tchatwin &window, QWidget *parent = nullptr);

    Tchatwin *Window() const;
    QSplitter *Splitter() const { return m_splitter; }
    QListView *NameList() const { return m_nameList; }
    NickListDelegate *NameListDelegate() const { return m_delegate; }
    FormatButtons *Buttons() const { return m_buttons; }

    // The nick menu (title item, "&Moderation", "&DCC", "&Ignore user", hidden "&Script"),
    // the text's menu and the special-options menu.
    QMenu *Usermenu() const { return m_usermenu; }
    QMenu *ChatMenu() const { return m_chatMenu; }
    QMenu *Specials() const { return m_specials; }
    QMenu *ScriptMenu() const { return m_scriptMenu; }
    QAction *UsermenuAction(Tchatwin::NickMenuItem item) const;
    // The menu the text shows on a right click: Usermenu over a nick, else ChatMenu.
    QMenu *TextMenu() const;

    // The smileys the "Smileys" button offers (each item inserts its text; item i shows smiley
    // image i of SetSmileyImages).
    void SetSmileys(const QStringList &texts);
    // Builds and returns the "Smileys" menu as the button shows it.
    QMenu *SmileyList();

    void ApplySettings() override;

protected:
    void textPointerMoved(QMouseEvent *event) override;
    void textPointerPressed(QMouseEvent *event) override;

private:
    void buttonClicked(int button);
    void buildMenus();
    void applyPointerState(const Tchatwin::PointerState &state);
    void updateUsermenuTitle();
    void nickListMenuRequested(const QPoint &pos);

    QSplitter *m_splitter = nullptr;
    QListView *m_nameList = nullptr;
    NickListDelegate *m_delegate = nullptr;
    FormatButtons *m_buttons = nullptr;
    QMenu *m_usermenu = nullptr;
    QAction *m_usermenuTitle = nullptr;
    std::vector<std::pair<Tchatwin::NickMenuItem, QAction *>> m_usermenuActions;
    QMenu *m_scriptMenu = nullptr;
    QMenu *m_chatMenu = nullptr;
    QMenu *m_specials = nullptr;
    QMenu *m_smileyList = nullptr;
    QStringList m_smileys;
    Tchatwin::PopupMenu m_textMenu = Tchatwin::PopupMenu::ChatMenu;
};

} // namespace kivo
