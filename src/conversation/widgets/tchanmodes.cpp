#include "conversation/widgets/tchanmodes.h"

#include "conversation/core/chanmodesmodel.h"
#include "conversation/widgets/tadvchanmodes.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kivo {

namespace {

// The index is the page number and also the index into ChanModesModel::ListLetters, so the
// captions must follow the order of those letters.
constexpr std::array<const char *, 3> kPageCaptions{"Active Bans", "Exceptions", "Invites"};

} // namespace

TChanModes::TChanModes(ChanModesModel &model, QWidget *parent) : QDialog(parent), m_model(&model)
{
    setObjectName(QStringLiteral("ChanModes"));
    setProperty("languageData", true); // the caption names the channel
    setWindowTitle(model.Caption());
    ShowError = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };
    RunAdvanced = [this](ChanModesModel &m) {
        TAdvChanModes advanced(m, this);
        advanced.exec();
    };

    auto *root = new QVBoxLayout(this);
    auto *topicsLabel = new QLabel(QStringLiteral("Topics (history):"), this);
    topicsLabel->setObjectName(QStringLiteral("TopicsLabel"));
    root->addWidget(topicsLabel);
    Topics = new QComboBox(this);
    Topics->setObjectName(QStringLiteral("Topics"));
    Topics->setEditable(true);
    Topics->setInsertPolicy(QComboBox::NoInsert);
    Topics->addItems(model.Topics);
    Topics->setEditText(model.TopicText);
    Topics->setMinimumWidth(420);
    root->addWidget(Topics);

    auto *modes = new QGridLayout;
    ct = modeBox('t', QStringLiteral("Topic set only by ops (+t)"));
    cn = modeBox('n', QStringLiteral("No external messages (+n)"));
    ci = modeBox('i', QStringLiteral("On invitation only (+i)"));
    cm = modeBox('m', QStringLiteral("Moderated (+m)"));
    cp = modeBox('p', QStringLiteral("Private (+p)"));
    cs = modeBox('s', QStringLiteral("Secret (+s)"));
    ck = modeBox('k', QStringLiteral("Key (+k):"));
    cl = modeBox('l', QStringLiteral("Limit (+l)"));
    KeyStr = new QLineEdit(model.KeyStr, this);
    KeyStr->setObjectName(QStringLiteral("KeyStr"));
    Limit = new QLineEdit(model.Limit, this);
    Limit->setObjectName(QStringLiteral("Limit"));
    Limit->setMaximumWidth(80);
    modes->addWidget(ct, 0, 0);
    modes->addWidget(cn, 1, 0);
    modes->addWidget(ci, 2, 0);
    modes->addWidget(cm, 3, 0);
    modes->addWidget(cp, 0, 1);
    modes->addWidget(cs, 1, 1);
    modes->addWidget(ck, 2, 1);
    modes->addWidget(KeyStr, 2, 2);
    modes->addWidget(cl, 3, 1);
    modes->addWidget(Limit, 3, 2, Qt::AlignLeft);
    modes->setColumnStretch(2, 1);
    root->addLayout(modes);

    auto *pageButtons = new QHBoxLayout;
    auto *group = new QButtonGroup(this);
    ModePages = new QStackedWidget(this);
    ModePages->setObjectName(QStringLiteral("ModePages"));
    for (int page = 0; page < 3; ++page) {
        const char letter = ChanModesModel::ListLetters[page];
        auto *button = new QPushButton(QString::fromLatin1(kPageCaptions[page]), this);
        button->setObjectName(QStringLiteral("PageButton") + QString::number(page));
        button->setCheckable(true);
        group->addButton(button, page);
        pageButtons->addWidget(button);
        PageButtons[page] = button;

        auto *pageWidget = new QWidget(ModePages);
        auto *pageLayout = new QVBoxLayout(pageWidget);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        auto *list = new QListWidget(pageWidget);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        pageLayout->addWidget(list);
        auto *remove = new QPushButton(QStringLiteral("&Remove"), pageWidget);
        remove->setObjectName(QStringLiteral("RemoveButton"));
        pageLayout->addWidget(remove, 0, Qt::AlignRight);
        RemoveButtons[page] = remove;
        ModePages->addWidget(pageWidget);
        (page == 0 ? BanList : page == 1 ? ExceptionList : InviteList) = list;
        connect(remove, &QPushButton::clicked, this, [this, list, letter] {
            if (m_model && !list->selectedItems().isEmpty())
                m_model->RemoveEntry(letter, list->currentRow());
        });
        fillList(letter);
    }
    BanList->setObjectName(QStringLiteral("BanList"));
    ExceptionList->setObjectName(QStringLiteral("ExceptionList"));
    InviteList->setObjectName(QStringLiteral("InviteList"));
    pageButtons->addStretch(1);
    PageButtons[0]->setChecked(true);
    connect(group, &QButtonGroup::idClicked, ModePages, &QStackedWidget::setCurrentIndex);
    root->addLayout(pageButtons);
    root->addWidget(ModePages, 1);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("&Advanced"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CanBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CanBtn->setObjectName(QStringLiteral("CanBtn"));
    buttons->addWidget(Button1);
    buttons->addStretch(1);
    buttons->addWidget(OkBtn);
    buttons->addWidget(CanBtn);
    root->addLayout(buttons);

    connect(OkBtn, &QPushButton::clicked, this, &TChanModes::accept);
    connect(CanBtn, &QPushButton::clicked, this, &TChanModes::reject);
    connect(Button1, &QPushButton::clicked, this, [this] {
        if (m_model && RunAdvanced)
            RunAdvanced(*m_model);
    });
    connect(KeyStr, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_model)
            m_model->KeyStr = text;
    });
    connect(Limit, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (m_model)
            m_model->Limit = text;
    });
    connect(Topics, &QComboBox::editTextChanged, this, [this](const QString &text) {
        if (m_model)
            m_model->TopicText = text;
    });
    connect(&model, &ChanModesModel::listChanged, this, &TChanModes::fillList);
    syncChecks();
}

// Registers the box in m_boxes for syncChecks(). The array has room for exactly the eight calls in
// the constructor, so another mode needs a larger one.
QCheckBox *TChanModes::modeBox(char letter, const QString &caption)
{
    auto *box = new QCheckBox(caption, this);
    box->setObjectName(QLatin1String("c") + QLatin1Char(letter));
    m_boxes[size_t(m_boxCount++)] = {letter, box};
    connect(box, &QCheckBox::toggled, this, [this, letter](bool on) {
        if (!m_model)
            return;
        m_model->SetChecked(letter, on);
        // Reading every box back shows the model's answer, also where it changed another letter or
        // did not take this one.
        syncChecks();
    });
    return box;
}

void TChanModes::syncChecks()
{
    if (!m_model)
        return;
    for (int i = 0; i < m_boxCount; ++i) {
        const auto &[letter, box] = m_boxes[size_t(i)];
        // Without the blocker a box changed here would send toggled and enter SetChecked() and
        // syncChecks() again.
        const QSignalBlocker block(box);
        box->setChecked(m_model->Checked(letter));
    }
}

QListWidget *TChanModes::listFor(char list) const
{
    switch (list) {
    case 'b':
        return BanList;
    case 'e':
        return ExceptionList;
    case 'I':
        return InviteList;
    default:
        return nullptr;
    }
}

// Adds only the rows the widget lacks, which leaves the existing rows and their selection alone:
// with 3 rows shown and 5 entries, entries 3 and 4 are added. With 5 rows shown and 2 entries the
// widget is cleared and filled from 0. Letters without a list are ignored.
void TChanModes::fillList(char list)
{
    QListWidget *widget = listFor(list);
    if (!widget || !m_model)
        return;
    const QByteArrayList &entries = m_model->List(list);
    // Entries only arrive at the end, or the list starts again.
    if (widget->count() > entries.size())
        widget->clear();
    for (qsizetype i = widget->count(); i < entries.size(); ++i)
        widget->addItem(QString::fromUtf8(entries.at(i)));
}

void TChanModes::accept()
{
    // The channel window went while the dialog was open: nothing left to apply to.
    if (!m_model || !m_model->Channel())
        return QDialog::reject();
    // When Apply() fails, Error holds the text to show, and the dialog stays open for a
    // correction.
    if (!m_model->Apply()) {
        if (ShowError)
            ShowError(m_model->Error);
        return;
    }
    QDialog::accept();
}

} // namespace kivo
