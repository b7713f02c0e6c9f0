#include "conversation/widgets/tchatwinview.h"

#include "conversation/core/serverlink.h"
#include "conversation/widgets/conversationinput.h"
#include "conversation/widgets/formatbuttons.h"
#include "conversation/widgets/nicklistdelegate.h"
#include "conversation/widgets/ownermenustyle.h"
#include "textview/core/ircpalette.h"
#include "textview/widgets/conversationframe.h"

#include <QIcon>
#include <QListView>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QSplitter>
#include <QVBoxLayout>

namespace kivo {

namespace {

using Item = Tchatwin::NickMenuItem;

struct MenuEntry
{
    const char16_t *text;
    Item item;
    const char *name; // the object name language modules key the item on
};

const MenuEntry kModeration[] = {
    {u"&Kick", Item::Kick, "Kick1"},
    {u"Kick && &Ban", Item::KickBan, "KickBan1"},
    {u"B&an", Item::Ban, "Ban1"},
    {u"&Op", Item::Op, "Op1"},
    {u"&Deop", Item::Deop, "Deop1"},
    {u"&Voice", Item::Voice, "Voice1"},
    {u"&Unvoice", Item::Unvoice, "Unvoice1"},
    {u"&HalfOps", Item::HalfOps, "HalfOps1"},
    {u"D&eHalfOps", Item::DeHalfOps, "DeHalfOps1"},
};
const MenuEntry kDcc[] = {
    {u"&DCC File Send", Item::DccSend, "DCCFileSend1"},
    {u"D&CC Chat", Item::DccChat, "DCCChat1"},
};

constexpr int kNameListWidth = 158;

// A single "&" would vanish and mark the next character as a shortcut: "a&b" must be passed as
// "a&&b" to show as typed.
QString menuText(QString text)
{
    return text.replace(u'&', QStringLiteral("&&"));
}

} // namespace

TchatwinView::TchatwinView(Tchatwin &window, QWidget *parent) : ConversationPane(window, parent)
{
    setObjectName(QStringLiteral("Tchatwin"));
    setProperty("languageData", true); // the caption names the connection or conversation
    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_chat);
    m_nameList = new QListView(m_splitter);
    m_nameList->setObjectName(QStringLiteral("NameList"));
    m_delegate = new NickListDelegate(m_nameList);
    m_nameList->setItemDelegate(m_delegate);
    m_nameList->setModel(&window.NameList());
    m_nameList->setUniformItemSizes(true);
    m_nameList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_nameList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_nameList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_nameList->setContextMenuPolicy(Qt::CustomContextMenu);
    m_nameList->setFocusPolicy(Qt::ClickFocus);
    // Scripts ask for the selected entry (GetNickFromChannel).
    window.CurrentNickRow = [list = QPointer<QListView>(m_nameList)] {
        if (!list || !list->selectionModel())
            return -1;
        const QModelIndexList selected = list->selectionModel()->selectedIndexes();
        return selected.isEmpty() ? -1 : selected.first().row();
    };
    m_splitter->addWidget(m_nameList);
    m_splitter->setStretchFactor(0, 1);
    m_splitter->setStretchFactor(1, 0);
    m_splitter->setSizes({400, kNameListWidth});

    m_buttons = new FormatButtons(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_buttons);
    layout->addWidget(m_input);

    m_input->OnAltEnter = [this] {
        if (Tchatwin *w = Window())
            w->altEnterPressed();
    };
    m_input->OnTab = [this] {
        if (Tchatwin *w = Window())
            w->tabPressed();
    };
    m_input->OnOtherKey = [this] {
        if (Tchatwin *w = Window())
            w->otherKeyPressed();
    };

    buildMenus();
    connect(m_buttons, &FormatButtons::clicked, this, [this](FormatButtons::Button b) { buttonClicked(b); });
    connect(m_buttons, &FormatButtons::colorSelected, this, [this](int n) {
        if (Tchatwin *w = Window())
            w->ColorSelected(n);
    });
    connect(m_nameList, &QWidget::customContextMenuRequested, this, &TchatwinView::nickListMenuRequested);
    connect(&window, &Tchatwin::nickRowSelected, this,
            [this](int row) { m_nameList->setCurrentIndex(m_nameList->model()->index(row, 0)); });
    connect(&window, &Tchatwin::selectionEnded, this, [this] { m_chat->IRCTextBox1->StopSelecting(); });

    TIRCTextBox *box = m_chat->IRCTextBox1;
    // Scrolled up to the oldest line: the server may have older ones (chathistory).
    connect(box->ScrollBar(), &QScrollBar::valueChanged, this, [this, box](int value) {
        if (Tchatwin *w = Window();
            w && value == box->ScrollBar()->minimum() && box->ScrollBar()->maximum() > value)
            w->RequestOlderHistory();
    });
    box->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(box, &QWidget::customContextMenuRequested, this, [this, box](const QPoint &pos) {
        QMenu *menu = TextMenu();
        if (menu == m_usermenu)
            updateUsermenuTitle();
        menu->popup(box->mapToGlobal(pos));
    });

    ApplySettings();
}

// The cast holds because the constructor accepts only a Tchatwin. The result is null once m_window
// is, so callers must test it.
Tchatwin *TchatwinView::Window() const
{
    return static_cast<Tchatwin *>(m_window.data());
}

void TchatwinView::buildMenus()
{
    m_usermenu = new QMenu(this);
    m_usermenu->setObjectName(QStringLiteral("Usermenu"));
    m_usermenuTitle = m_usermenu->addAction(QStringLiteral("%User%"));
    m_usermenuTitle->setProperty("languageData", true); // shows the nick
    QFont bold = m_usermenuTitle->font();
    bold.setBold(true);
    m_usermenuTitle->setFont(bold);
    m_usermenuActions.emplace_back(Item::Query, m_usermenuTitle);
    m_usermenu->addSeparator();
    auto addItems = [this](QMenu *menu, const auto &entries) {
        for (const MenuEntry &e : entries) {
            QAction *a = menu->addAction(QString::fromUtf16(e.text));
            a->setObjectName(QLatin1String(e.name));
            m_usermenuActions.emplace_back(e.item, a);
        }
    };
    QMenu *moderation = m_usermenu->addMenu(QStringLiteral("&Moderation"));
    moderation->setObjectName(QStringLiteral("Moderation1"));
    addItems(moderation, kModeration);
    QMenu *dcc = m_usermenu->addMenu(QStringLiteral("&DCC"));
    dcc->setObjectName(QStringLiteral("DCC1"));
    addItems(dcc, kDcc);
    QAction *ignore = m_usermenu->addAction(QStringLiteral("&Ignore user"));
    ignore->setObjectName(QStringLiteral("Ignoreuser1"));
    m_usermenuActions.emplace_back(Item::Ignore, ignore);
    m_scriptMenu = m_usermenu->addMenu(QStringLiteral("&Script"));
    m_scriptMenu->setObjectName(QStringLiteral("Script1"));
    m_scriptMenu->menuAction()->setVisible(false);
    for (const auto &[item, action] : m_usermenuActions) {
        connect(action, &QAction::triggered, this, [this, item = item] {
            if (Tchatwin *w = Window())
                w->NickMenuCommand(item);
        });
    }
    connect(m_usermenu, &QMenu::aboutToShow, this, &TchatwinView::updateUsermenuTitle);

    m_chatMenu = new QMenu(this);
    m_chatMenu->setObjectName(QStringLiteral("ChatMenu"));
    QAction *modeEditor = m_chatMenu->addAction(QStringLiteral("&Channelmode Editor"));
    modeEditor->setObjectName(QStringLiteral("ChannelmodeEditor1"));
    connect(modeEditor, &QAction::triggered, this, [this] {
        if (Tchatwin *w = Window())
            w->ChannelModesSelected();
    });

    m_specials = new QMenu(this);
    m_specials->setObjectName(QStringLiteral("Specials"));
    const struct
    {
        const char16_t *text;
        void (Tchatwin::*handler)();
        const char *name;
    } specials[] = {
        {u"Action (/me)", &Tchatwin::ActionButton, "Action1"},
        {u"Part this channel", &Tchatwin::PartChannelSelected, "Partthischannel1"},
        {u"Channelmodes", &Tchatwin::ChannelModesSelected, "Channelmodes1"},
        {u"Reload Channel Topic", &Tchatwin::ReloadTopicSelected, "ReloadChannelTopic1"},
    };
    for (const auto &s : specials) {
        QAction *special = m_specials->addAction(QString::fromUtf16(s.text));
        special->setObjectName(QLatin1String(s.name));
        connect(special, &QAction::triggered, this, [this, handler = s.handler] {
            if (Tchatwin *w = Window())
                (w->*handler)();
        });
    }

    // The nick menu and the text menu draw their items themselves.
    auto *style = new OwnerMenuStyle(this);
    for (QMenu *menu : {m_usermenu, m_chatMenu}) {
        menu->setStyle(style);
        for (QAction *a : menu->actions()) {
            if (QMenu *sub = a->menu())
                sub->setStyle(style);
        }
    }

    m_smileyList = new QMenu(this);
    m_smileyList->setObjectName(QStringLiteral("SmileyList"));
}

QAction *TchatwinView::UsermenuAction(Tchatwin::NickMenuItem item) const
{
    for (const auto &[i, action] : m_usermenuActions) {
        if (i == item)
            return action;
    }
    return nullptr;
}

QMenu *TchatwinView::TextMenu() const
{
    return m_textMenu == Tchatwin::PopupMenu::Usermenu ? m_usermenu : m_chatMenu;
}

void TchatwinView::SetSmileys(const QStringList &texts)
{
    m_smileys = texts;
}

QMenu *TchatwinView::SmileyList()
{
    m_smileyList->clear();
    for (int i = 0; i < int(m_smileys.size()); ++i) {
        const QString text = m_smileys.at(i);
        QAction *a = m_smileyList->addAction(menuText(text));
        a->setProperty("languageData", true); // the pack's codes
        if (m_smileyImages && i < m_smileyImages->size())
            a->setIcon(QIcon(m_smileyImages->at(i)));
        connect(a, &QAction::triggered, this, [this, text] {
            if (Tchatwin *w = Window())
                w->insertText(text);
        });
    }
    return m_smileyList;
}

void TchatwinView::buttonClicked(int button)
{
    Tchatwin *w = Window();
    if (!w)
        return;
    switch (FormatButtons::Button(button)) {
    case FormatButtons::Smileys:
        SmileyList()->popup(m_chat->mapToGlobal(QPoint(0, m_chat->height())));
        break;
    case FormatButtons::Specials:
        m_specials->popup(m_buttons->mapToGlobal(QPoint(22, m_buttons->height())));
        break;
    case FormatButtons::Bold:
        w->insertCode(0x02);
        break;
    case FormatButtons::Italics:
        w->insertCode(0x16);
        break;
    case FormatButtons::Underline:
        w->insertCode(0x1F);
        break;
    case FormatButtons::Color:
        m_buttons->ColorSelector()->popup(m_chat->mapToGlobal(QPoint(110, m_chat->height())));
        break;
    case FormatButtons::ButtonCount:
        break;
    }
}

void TchatwinView::updateUsermenuTitle()
{
    if (Tchatwin *w = Window())
        m_usermenuTitle->setText(menuText(w->decodeText(w->UsermenuTitle)));
}

// A click on empty space opens nothing. The window hears of the row before the title is read, so
// the title can reflect this nick. pos is in viewport coordinates, hence the viewport does the
// mapping.
void TchatwinView::nickListMenuRequested(const QPoint &pos)
{
    Tchatwin *w = Window();
    const QModelIndex index = m_nameList->indexAt(pos);
    if (!w || !index.isValid())
        return;
    m_nameList->setCurrentIndex(index);
    w->NickListMenuOpened(index.row());
    updateUsermenuTitle();
    m_usermenu->popup(m_nameList->viewport()->mapToGlobal(pos));
}

// Besides the cursor this keeps the menu for a later right click, when the context menu handler
// reads it through TextMenu().
void TchatwinView::applyPointerState(const Tchatwin::PointerState &state)
{
    m_chat->IRCTextBox1->setCursor(state.cursor == Tchatwin::Cursor::Hand ? Qt::PointingHandCursor
                                                                          : Qt::IBeamCursor);
    m_textMenu = state.menu;
}

void TchatwinView::textPointerMoved(QMouseEvent *)
{
    if (Tchatwin *w = Window())
        applyPointerState(w->PointerMoved(m_chat->IRCTextBox1->WordUnderPointer()));
}

void TchatwinView::textPointerPressed(QMouseEvent *event)
{
    Tchatwin *w = Window();
    if (!w)
        return;
    // Left also stands for any button that is neither right nor middle.
    Tchatwin::Button button = Tchatwin::Button::Left;
    if (event->button() == Qt::RightButton)
        button = Tchatwin::Button::Right;
    else if (event->button() == Qt::MiddleButton)
        button = Tchatwin::Button::Middle;
    applyPointerState(w->PointerPressed(m_chat->IRCTextBox1->WordUnderPointer(), button));
}

void TchatwinView::ApplySettings()
{
    ConversationPane::ApplySettings();
    Tchatwin *w = Window();
    if (!w || !m_delegate)
        return;
    const ServerLink &link = w->ServerWindow();
    const QColor back = QColor::fromRgb(PaletteRgb(link.colors()[cListBack]));
    const QFont font = SettingsFont(link.Settings());
    m_delegate->SetFont(font);
    m_delegate->SetBackground(back);
    m_nameList->setFont(font);
    QPalette p = m_nameList->palette();
    p.setColor(QPalette::Base, back);
    m_nameList->setPalette(p);
    m_nameList->viewport()->update();
}

} // namespace kivo
