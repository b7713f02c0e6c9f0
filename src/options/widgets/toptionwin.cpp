#include "options/widgets/toptionwin.h"

#include "options/core/smileypackinfo.h"
#include "options/widgets/highlightpage.h"
#include "options/widgets/serverpage.h"
#include "options/widgets/smileypreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo {
namespace {

using C = OptionControl;

// Lets the table's string views be used where Qt wants a QString; the result is a copy of its own.
QString text(QStringView view)
{
    return view.toString();
}

} // namespace

// Ties one entry of the control table to its widget. The show function writes the model's state
// into the widget and is run at each refresh.
struct TOptionWin::Binding
{
    QWidget *widget = nullptr;
    std::function<void()> show;
};

TOptionWin::TOptionWin(const settings &record, Sources sources, Mode mode, QWidget *parent)
    : QDialog(parent), m_mode(mode), m_model(record),
      m_highlights(sources.highlights, std::move(sources.saveHighlights)),
      m_programFolder(sources.programFolder)
{
    setObjectName("TOptionWin");
    // The serverbook and the highlight editor are this dialog under another caption.
    if (mode != Mode::Options)
        setProperty("languageData", true);
    setWindowTitle(mode == Mode::Serverbook ? QStringLiteral("Serverbook") : QStringLiteral("Options"));
    m_model.SetAudioDevices(sources.audioDevices);
    m_model.SetSmileyPacks(SmileyPackInfo::packNames(m_programFolder));
    m_model.AskYesNo = [this](const QString &title, const QString &question) { return ask(title, question); };
    kivo::ServerList *servers = sources.servers;
    if (!servers) {
        m_ownServers = std::make_unique<kivo::ServerList>(sources.serversPath);
        servers = m_ownServers.get();
    }
    m_serverModel = std::make_unique<ServerPageModel>(*servers);
    m_bindings.resize(optionControls().size());

    Header = new QLabel(this);
    Header->setObjectName("Header");
    Header->setProperty("languageData", true); // the caption of the page shown
    QFont headerFont = Header->font();
    headerFont.setBold(true);
    headerFont.setPointSizeF(headerFont.pointSizeF() * 1.3);
    Header->setFont(headerFont);
    PageStack = new QStackedWidget(this);
    // The serverbook is the server page alone: the other pages are not made at all.
    for (int page = 0; page < optionPageCount; ++page) {
        const bool shown = mode == Mode::Options ||
                           (mode == Mode::Serverbook && OptionPage(page) == OptionPage::Servers) ||
                           (mode == Mode::Highlight && OptionPage(page) == OptionPage::Highlight);
        PageStack->addWidget(shown ? buildPage(OptionPage(page)) : new QWidget(PageStack));
    }

    PageTree = new QTreeWidget(this);
    PageTree->setObjectName("PageTree");
    PageTree->setHeaderHidden(true);
    PageTree->setRootIsDecorated(true);
    QList<QTreeWidgetItem *> items;
    const auto nodes = optionNodes();
    for (size_t i = 0; i < nodes.size(); ++i) {
        QTreeWidgetItem *item =
            nodes[i].parent < 0 ? new QTreeWidgetItem(PageTree) : new QTreeWidgetItem(items[nodes[i].parent]);
        item->setText(0, text(nodes[i].text));
        item->setData(0, Qt::UserRole, int(i));
        items.append(item);
    }
    PageTree->expandAll();
    PageTree->setFixedWidth(170);
    connect(PageTree, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (item)
            ShowNode(item->data(0, Qt::UserRole).toInt());
    });

    OkButton = new QPushButton("&OK", this);
    OkButton->setObjectName("OkButton");
    OkButton->setDefault(true);
    CancelButton = new QPushButton("&Cancel", this);
    CancelButton->setObjectName("CancelButton");
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *right = new QVBoxLayout;
    right->addWidget(Header);
    right->addWidget(PageStack, 1);
    auto *body = new QHBoxLayout;
    body->addWidget(PageTree);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    refresh();
    if (mode != Mode::Options) {
        PageTree->hide();
        Header->hide();
        PageStack->setCurrentIndex(
            int(mode == Mode::Serverbook ? OptionPage::Servers : OptionPage::Highlight));
        resize(480, 380);
    } else {
        PageTree->setCurrentItem(items.front());
        ShowNode(0);
        resize(860, 580);
    }
}

// Defined here because Binding is only declared in the class; deleting it through unique_ptr needs
// the full type.
TOptionWin::~TOptionWin() = default;

// Copies just the two highlight switches from the edited settings and leaves the rest of the
// target alone, for a caller that has shown only the highlight page.
void TOptionWin::AcceptHighlightSwitches(settings &target) const
{
    target.highlights_enable = m_model.Edited().highlights_enable;
    target.highlights_beep = m_model.Edited().highlights_beep;
}

QString TOptionWin::SoundFileFilter()
{
    // Qt takes the patterns from the last pair of parentheses, where they are separated by spaces;
    // the list with commas before it is only part of the visible name.
    return QStringLiteral("All supported formats (*.mp3, *.mp2, *.mp1, *.wav, *.ogg, *.aif) "
                          "(*.mp3 *.mp2 *.mp1 *.wav *.ogg *.aif)");
}

QWidget *TOptionWin::buildPage(OptionPage page)
{
    auto *widget = new QWidget(PageStack);
    widget->setObjectName(text(optionPage(page).caption).remove(u'&') + QStringLiteral("Page"));
    auto *layout = new QVBoxLayout(widget);
    auto *grid = new QGridLayout;
    grid->setColumnStretch(1, 1);
    int row = 0;
    if (page == OptionPage::Servers) {
        ServersPage = new ServerPage(*m_serverModel, widget);
        ServersPage->AskYesNo = [this](const QString &title, const QString &question) {
            return ask(title, question);
        };
        ServersPage->OnConnect = [this](const ServerEntry &entry) {
            m_connect = entry;
            done(ConnectResult);
        };
        grid->addWidget(ServersPage, row++, 0, 1, 2);
    }
    if (page == OptionPage::Messages) {
        MessageTable = new QTableWidget(0, 2, widget);
        MessageTable->setObjectName("MessageTable");
        MessageTable->setHorizontalHeaderLabels({"Type", "Message"});
        MessageTable->horizontalHeader()->setStretchLastSection(true);
        MessageTable->verticalHeader()->hide();
        MessageTable->setColumnWidth(0, 150);
        grid->addWidget(MessageTable, row++, 0, 1, 2);
    }
    const auto controls = optionControls();
    bool first = true;
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].page != page)
            continue;
        if (page != OptionPage::Servers || m_mode == Mode::Options)
            addControl(grid, row, int(i), widget);
        if (page == OptionPage::Highlight && first) {
            HighlightsPage = new HighlightPage(m_highlights, widget);
            HighlightsPage->AskYesNo = [this](const QString &title, const QString &question) {
                return ask(title, question);
            };
            grid->addWidget(HighlightsPage, row++, 0, 1, 2);
        }
        first = false;
    }
    layout->addLayout(grid, page == OptionPage::Messages ? 1 : 0);
    const QString help = text(optionPage(page).help);
    if (!help.isEmpty()) {
        auto *label = new QLabel(help, widget);
        label->setObjectName(widget->objectName() + QStringLiteral("Help"));
        label->setWordWrap(true);
        layout->addWidget(label);
    }
    if (page != OptionPage::Messages)
        layout->addStretch(1);
    return widget;
}

// Registers the widget under its control's index and names it after the control, so it can also be
// found by object name. The show function is only stored here and first runs at the next refresh.
void TOptionWin::bind(int index, QWidget *widget, std::function<void()> show)
{
    widget->setObjectName(optionControls()[size_t(index)].name().toString());
    auto binding = std::make_unique<Binding>();
    binding->widget = widget;
    binding->show = std::move(show);
    m_bindings[size_t(index)] = std::move(binding);
}

void TOptionWin::addControl(QGridLayout *grid, int &row, int index, QWidget *page)
{
    const OptionControl &c = optionControls()[size_t(index)];
    const QString caption = text(c.caption);
    switch (c.kind) {
    case C::Check: {
        auto *box = new QCheckBox(caption, page);
        // A check box followed by a field without a caption shares its row ("&Autodetect
        // Remote IP or use:" and the address).
        const auto controls = optionControls();
        const bool sharesRow = size_t(index + 1) < controls.size() &&
                               controls[size_t(index + 1)].page == c.page &&
                               controls[size_t(index + 1)].caption.isEmpty();
        grid->addWidget(box, row, 0, 1, sharesRow ? 1 : 2);
        if (!sharesRow)
            ++row;
        connect(box, &QCheckBox::toggled, this, [this, index](bool on) { change(index, on); });
        bind(index, box, [this, box, index] {
            box->setChecked(m_model.Value(index).toBool());
            box->setEnabled(m_model.IsEnabled(index));
        });
        return;
    }
    case C::Text:
    case C::Port:
    case C::Folder: {
        auto *edit = new QLineEdit(page);
        if (c.kind == C::Port)
            edit->setMaximumWidth(90);
        if (c.secret)
            edit->setEchoMode(QLineEdit::Password);
        if (!caption.isEmpty()) {
            auto *label = new QLabel(caption, page);
            label->setObjectName(c.name().toString() + QStringLiteral("Label"));
            label->setBuddy(edit);
            grid->addWidget(label, row, 0);
        }
        QWidget *field = edit;
        if (c.kind == C::Folder) {
            field = new QWidget(page);
            auto *line = new QHBoxLayout(field);
            line->setContentsMargins(0, 0, 0, 0);
            edit->setParent(field);
            line->addWidget(edit, 1);
            auto *browse = new QPushButton("..", field);
            browse->setObjectName(c.name().toString() + QStringLiteral("Browse"));
            browse->setFixedWidth(32);
            line->addWidget(browse);
            connect(browse, &QPushButton::clicked, this, [this, index] { chooseFolder(index); });
        }
        if (c.kind == C::Port)
            grid->addWidget(field, row++, 1, Qt::AlignLeft);
        else
            grid->addWidget(field, row++, 1);
        connect(edit, &QLineEdit::textChanged, this,
                [this, index](const QString &value) { change(index, value); });
        bind(index, edit, [this, edit, index] {
            const QString value = m_model.Value(index).toString();
            if (edit->text() != value)
                edit->setText(value);
            edit->setEnabled(m_model.IsEnabled(index));
        });
        return;
    }
    case C::Choice: {
        auto *group = new QGroupBox(caption, page);
        auto *radios = new QHBoxLayout(group);
        auto *buttons = new QButtonGroup(group);
        for (int i = 0; i < int(c.choices.size()); ++i) {
            auto *radio = new QRadioButton(c.choices[size_t(i)].toString(), group);
            buttons->addButton(radio, i);
            radios->addWidget(radio);
        }
        radios->addStretch(1);
        grid->addWidget(group, row++, 0, 1, 2);
        connect(buttons, &QButtonGroup::idClicked, this, [this, index](int id) { change(index, id); });
        bind(index, group, [this, buttons, group, index] {
            if (QAbstractButton *button = buttons->button(m_model.Value(index).toInt()))
                button->setChecked(true);
            group->setEnabled(m_model.IsEnabled(index));
        });
        return;
    }
    case C::EditableChoice:
    case C::Device:
    case C::SmileyPack: {
        auto *box = new QComboBox(page);
        box->setEditable(c.kind == C::EditableChoice);
        box->addItems(m_model.Choices(index));
        auto *label = new QLabel(caption, page);
        label->setObjectName(c.name().toString() + QStringLiteral("Label"));
        label->setBuddy(box);
        grid->addWidget(label, row, 0);
        grid->addWidget(box, row++, 1);
        if (c.kind == C::Device) {
            connect(box, &QComboBox::currentIndexChanged, this, [this, index](int i) {
                if (i >= 0)
                    change(index, i);
            });
            bind(index, box, [this, box, index] {
                box->setCurrentIndex(m_model.Value(index).toInt());
                box->setEnabled(m_model.IsEnabled(index));
            });
            return;
        }
        connect(box, &QComboBox::currentTextChanged, this,
                [this, index](const QString &value) { change(index, value); });
        if (c.kind == C::EditableChoice) {
            bind(index, box, [this, box, index] {
                const QString value = m_model.Value(index).toString();
                if (box->currentText() != value)
                    box->setCurrentText(value);
                box->setEnabled(m_model.IsEnabled(index));
            });
            return;
        }
        // The smiley pack: its author lines and a preview of its icons below.
        auto *info = new QWidget(page);
        auto *form = new QGridLayout(info);
        form->setContentsMargins(0, 0, 0, 0);
        auto *packname = new QLabel(info);
        auto *author = new QLabel(info);
        auto *date = new QLabel(info);
        packname->setObjectName("PacknameLabel");
        author->setObjectName("AuthorLabel");
        date->setObjectName("DateLabel");
        for (QLabel *value : {packname, author, date})
            value->setProperty("languageData", true); // the pack's own texts
        const auto caption = [info](const char *name, const char *text) {
            auto *label = new QLabel(QString::fromLatin1(text), info);
            label->setObjectName(QLatin1String(name));
            return label;
        };
        form->addWidget(caption("PacknameCaption", "Packname:"), 0, 0);
        form->addWidget(packname, 0, 1);
        form->addWidget(caption("AuthorCaption", "Author:"), 1, 0);
        form->addWidget(author, 1, 1);
        form->addWidget(caption("DateCaption", "Date:"), 2, 0);
        form->addWidget(date, 2, 1);
        form->setColumnStretch(1, 1);
        Smileys = new SmileyPreview(info);
        Smileys->setMinimumHeight(120);
        form->addWidget(Smileys, 3, 0, 1, 2);
        grid->addWidget(info, row++, 1);
        bind(index, box, [this, box, index, packname, author, date] {
            const QString pack = m_model.Value(index).toString();
            if (box->findText(pack) < 0)
                box->addItem(pack);
            box->setCurrentText(pack);
            box->setEnabled(m_model.IsEnabled(index));
            const bool none = pack == OptionsModel::noSmileyPack;
            const SmileyPackInfo packInfo =
                none ? SmileyPackInfo() : SmileyPackInfo::read(m_programFolder, pack);
            packname->setText(none ? QString() : packInfo.packname);
            author->setText(none ? QString() : packInfo.author);
            date->setText(none ? QString() : packInfo.date);
            Smileys->SetIcons(packInfo.iconFiles);
        });
        return;
    }
    case C::Template: {
        const int tableRow = MessageTable->rowCount();
        MessageTable->insertRow(tableRow);
        auto *type = new QTableWidgetItem(caption);
        type->setFlags(Qt::ItemIsEnabled);
        MessageTable->setItem(tableRow, 0, type);
        auto *message = new QTableWidgetItem;
        MessageTable->setItem(tableRow, 1, message);
        // The table is the control; a row is found through the binding's show.
        auto *anchor = new QWidget(MessageTable);
        anchor->hide();
        bind(index, anchor, [this, message, index] {
            const QString value = m_model.Value(index).toString();
            if (message->text() != value)
                message->setText(value);
        });
        connect(MessageTable, &QTableWidget::itemChanged, this,
                [this, message, index](QTableWidgetItem *item) {
                    if (item == message)
                        change(index, item->text());
                });
        return;
    }
    case C::SoundFile: {
        auto *label = new QLabel(caption, page);
        label->setObjectName(c.name().toString() + QStringLiteral("Label"));
        auto *button = new QPushButton(page);
        button->setProperty("languageData", true); // shows the chosen file
        button->setStyleSheet("text-align: left; padding: 2px 6px;");
        label->setBuddy(button);
        grid->addWidget(label, row, 0);
        grid->addWidget(button, row++, 1);
        connect(button, &QPushButton::clicked, this, [this, index] { chooseSound(index); });
        bind(index, button, [this, button, index] {
            const QString file = m_model.Value(index).toString();
            button->setText(OptionsModel::SoundCaption(file));
            button->setToolTip(file);
            button->setEnabled(m_model.IsEnabled(index));
        });
        return;
    }
    }
}

// The way of user input into the model. Signals that arise while refresh() writes to the widgets
// are dropped, otherwise each value shown would be stored again and start another refresh.
void TOptionWin::change(int index, const QVariant &value)
{
    if (m_refreshing)
        return;
    m_model.SetValue(index, value);
    // Shows all controls again, not just this one, because a value may decide whether others are
    // enabled, and the model may have kept something other than what was entered.
    refresh();
}

void TOptionWin::refresh()
{
    m_refreshing = true;
    for (const std::unique_ptr<Binding> &binding : m_bindings) {
        // Slots stay empty for controls that were not built in this mode.
        if (binding)
            binding->show();
    }
    m_refreshing = false;
}

void TOptionWin::ShowNode(int node)
{
    // The model has to move first, as the header and the page are both read from its current node.
    m_model.SetCurrentNode(node);
    Header->setText(m_model.HeaderText());
    PageStack->setCurrentIndex(int(m_model.CurrentPage()));
    // The tree follows when the node was chosen another way.
    for (QTreeWidgetItemIterator it(PageTree); *it; ++it) {
        // Selecting the item emits currentItemChanged and so calls ShowNode again with the same
        // node. In that inner call the item is already current, nothing more is selected and the
        // recursion ends.
        if ((*it)->data(0, Qt::UserRole).toInt() == node && PageTree->currentItem() != *it) {
            PageTree->setCurrentItem(*it);
            break;
        }
    }
}

// Gives null for an index outside the table and for a control that has no widget in this mode. For
// a template it is the hidden anchor, not the table.
QWidget *TOptionWin::Control(int index) const
{
    if (index < 0 || size_t(index) >= m_bindings.size() || !m_bindings[size_t(index)])
        return nullptr;
    return m_bindings[size_t(index)]->widget;
}

// Sets a value through the widget, so that it takes the same way through the signals and change()
// as input by the user. A missing or disabled control is refused. True means that the control
// shows exactly this value afterwards, so a value that the model or widget altered gives false.
bool TOptionWin::SetControlValue(int index, const QVariant &value)
{
    QWidget *widget = Control(index);
    if (!widget || !widget->isEnabled())
        return false;
    const OptionControl &c = optionControls()[size_t(index)];
    switch (c.kind) {
    case C::Check:
        static_cast<QCheckBox *>(widget)->setChecked(value.toBool());
        break;
    case C::Text:
    case C::Port:
    case C::Folder:
        static_cast<QLineEdit *>(widget)->setText(value.toString());
        break;
    case C::Choice: {
        // The radio buttons come in the order they were created, so the position in this list is
        // also the choice's id. A click is needed here, since checking the button would not emit
        // idClicked.
        const auto buttons = widget->findChildren<QRadioButton *>();
        if (value.toInt() < 0 || value.toInt() >= buttons.size())
            return false;
        buttons[value.toInt()]->click();
        break;
    }
    case C::EditableChoice:
    case C::SmileyPack:
        static_cast<QComboBox *>(widget)->setCurrentText(value.toString());
        break;
    case C::Device:
        static_cast<QComboBox *>(widget)->setCurrentIndex(value.toInt());
        break;
    case C::Template:
        for (int row = 0; row < MessageTable->rowCount(); ++row) {
            // Rows are found by their caption in the first column. Setting the text emits
            // itemChanged, which carries the value into the model.
            if (MessageTable->item(row, 0)->text() == c.caption)
                MessageTable->item(row, 1)->setText(value.toString());
        }
        break;
    case C::SoundFile: {
        // The file question is answered with the given value for one click, then the previous
        // handler is put back. The click runs chooseSound() before it returns, so the replacement
        // is in place just long enough. An empty value counts as cancelled there and leaves the
        // file unchanged.
        const auto asked = std::exchange(AskSoundFile, [value](const QString &) { return value.toString(); });
        static_cast<QPushButton *>(widget)->click();
        AskSoundFile = asked;
        break;
    }
    }
    return ControlValue(index) == value;
}

// Reads what the widget shows, not what the model holds. The type depends on the kind: a bool for
// check boxes, a number for choices and devices, text for the rest, and an invalid value when
// there is no widget.
QVariant TOptionWin::ControlValue(int index) const
{
    QWidget *widget = Control(index);
    if (!widget)
        return {};
    const OptionControl &c = optionControls()[size_t(index)];
    switch (c.kind) {
    case C::Check:
        return static_cast<QCheckBox *>(widget)->isChecked();
    case C::Text:
    case C::Port:
    case C::Folder:
        return static_cast<QLineEdit *>(widget)->text();
    case C::Choice: {
        const auto buttons = widget->findChildren<QRadioButton *>();
        for (int i = 0; i < buttons.size(); ++i) {
            if (buttons[i]->isChecked())
                return i;
        }
        // No button is checked, which happens when the stored value matched none of the choices.
        return -1;
    }
    case C::EditableChoice:
    case C::SmileyPack:
        return static_cast<QComboBox *>(widget)->currentText();
    case C::Device:
        return static_cast<QComboBox *>(widget)->currentIndex();
    case C::Template:
        for (int row = 0; row < MessageTable->rowCount(); ++row) {
            if (MessageTable->item(row, 0)->text() == c.caption)
                return MessageTable->item(row, 1)->text();
        }
        return {};
    case C::SoundFile:
        // The button shows the name only; the full name is its tooltip.
        return widget->toolTip();
    }
    return {};
}

bool TOptionWin::ask(const QString &title, const QString &question)
{
    if (AskYesNo)
        return AskYesNo(title, question);
    QString shown = question;
    // The message box gets plain line feeds, while a handler in AskYesNo receives the question
    // unchanged.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return QMessageBox::question(this, title, shown, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

void TOptionWin::chooseFolder(int index)
{
    const OptionControl &c = optionControls()[size_t(index)];
    const QString current = m_model.Value(index).toString();
    const QString title = c.chooserTitle.toString();
    const QString folder =
        AskFolder ? AskFolder(title, current) : QFileDialog::getExistingDirectory(this, title, current);
    // An empty name means that the choice was cancelled, and the old folder is kept. Otherwise the
    // refresh writes the new one into the line edit, whose change signal is ignored meanwhile.
    if (!folder.isEmpty()) {
        m_model.SetValue(index, folder);
        refresh();
    }
}

void TOptionWin::chooseSound(int index)
{
    // The file dialog opens at the current sound file. A handler in AskSoundFile gets only the
    // filter; SetControlValue() uses this to supply a file without a dialog.
    const QString file = AskSoundFile
                             ? AskSoundFile(SoundFileFilter())
                             : QFileDialog::getOpenFileName(this, QString(), m_model.Value(index).toString(),
                                                            SoundFileFilter());
    // Cancelling returns an empty name, so a sound cannot be cleared this way.
    if (!file.isEmpty()) {
        m_model.SetValue(index, file);
        refresh();
    }
}

} // namespace kivo
