#include "textview/widgets/tcolorwin.h"

#include "textview/core/ircpalette.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace kivo {

namespace {

QColor paletteColour(int index)
{
    return QColor::fromRgb(PaletteRgb(index));
}

// Items of a palette drop-down: 14 pixels high, filled and framed.
class PaletteItemDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The width still comes from the style and the item text; the fixed 14 replaces the height
        // that the font would give.
        return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 14);
    }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The row doubles as the palette index, because PaletteComboBox adds its items in palette
        // order. Sorting or inserting items would break this.
        const int n = index.row();
        // A one-pixel outline reaches one pixel past the rectangle's right and bottom edges. In a
        // 14-pixel item the rectangle is 13 high, and its outline covers exactly 14 rows.
        const QRect r = option.rect.adjusted(0, 0, -1, -1);
        painter->fillRect(r, paletteColour(n));
        painter->setPen(PaletteComboBox::FrameColour(n));
        painter->drawRect(r);
        // Selection is a dotted line inside the frame instead of a highlighted background, so the
        // colour itself stays visible.
        if (option.state & QStyle::State_Selected) {
            painter->setPen(QPen(option.palette.color(QPalette::Highlight), 1, Qt::DotLine));
            painter->drawRect(r.adjusted(1, 1, -1, -1));
        }
    }
};

struct RoleLabel
{
    ColorRole role;
    const char *label;
};

// The order here sets only the place in the dialog's grid; the role value decides which box is
// meant. The constructor reads the first colorRoleCount entries, so each role needs exactly one
// entry.
constexpr RoleLabel RoleLabels[] = {
    {cAction, "Action:"},   {cNotice, "Notice:"},     {cJoin, "Join:"},         {cPart, "Part:"},
    {cKick, "Kick:"},       {cOwnMsg, "OwnMsg:"},     {cMsg, "Msg:"},           {cNick, "Nick:"},
    {cMode, "Mode:"},       {cQuit, "Quit:"},         {cNickList, "NickList:"}, {cListBack, "Listback:"},
    {cWinBack, "WinBack:"}, {cOpNick, "OpNick:"},     {cVoNick, "VoNick:"},     {cHopNick, "HopNick:"},
    {cEdit, "Edit:"},       {cEditBack, "EditBack:"}, {cTopic, "Topic:"},       {cOwnNick, "OwnNick:"},
    {cOthNick, "OthNick:"}, {cTimeStmp, "Timestmp:"},
};

} // namespace

PaletteComboBox::PaletteComboBox(QWidget *parent) : QComboBox(parent)
{
    // setItemDelegate() does not take ownership, so the combo box is made the delegate's parent
    // and deletes it.
    setItemDelegate(new PaletteItemDelegate(this));
    for (int i = 0; i < PaletteSize; ++i)
        addItem(QString::number(i));
}

QColor PaletteComboBox::FrameColour(int index)
{
    // Halves all colour bytes in one step. The shift pushes each byte's low bit into the top of
    // the byte below, and the mask clears it: 0x00FF00FF becomes 0x007F807F, then 0x007F007F.
    const std::uint32_t half = (IrcPalette[size_t(PaletteIndexFor(index))] >> 1) & 0x7F7F7F7Fu;
    return QColor::fromRgb(WindowsColourToRgb(half));
}

// Paints the closed box entirely by itself without calling the base class, so neither the style's
// arrow nor the item's number appears.
void PaletteComboBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // Leaves a one-pixel margin all round once the outline is counted: a box 100 wide gets a
    // rectangle 97 wide from x = 1, outlined up to x = 98.
    const QRect r = rect().adjusted(1, 1, -2, -2);
    // With no current item the index is -1, and entry 0 is painted instead.
    const int n = currentIndex() < 0 ? 0 : currentIndex();
    p.fillRect(r, paletteColour(n));
    p.setPen(FrameColour(n));
    p.drawRect(r);
    if (hasFocus()) {
        p.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DotLine));
        p.drawRect(r.adjusted(1, 1, -1, -1));
    }
}

ColorPreview::ColorPreview(QWidget *parent) : QWidget(parent) {}

void ColorPreview::SetRoles(const ColorRoles &roles)
{
    m_roles = roles;
    update();
}

QSize ColorPreview::sizeHint() const
{
    const int h = fontMetrics().height();
    // The painting needs 13 text heights plus 10 pixels: a 4-pixel top margin, 12 sample lines and
    // an edit strip of h + 6. With h = 16 that is 218 of the 252 pixels asked for. Adding sample
    // lines uses up the slack.
    return QSize(460, h * 15 + 12);
}

void ColorPreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QFontMetrics fm = fontMetrics();
    const int h = fm.height();
    const int listWidth = fm.horizontalAdvance(QStringLiteral("@Operator")) + 16;
    const int editHeight = h + 6;
    const QRect window(0, 0, width() - listWidth, height() - editHeight);
    const QRect list(width() - listWidth, 0, listWidth, height() - editHeight);
    const QRect edit(0, height() - editHeight, width(), editHeight);
    // Two lookups: the role gives a palette index in m_roles, and the index gives the colour.
    auto role = [&](ColorRole r) { return paletteColour(m_roles[size_t(r)]); };

    p.fillRect(window, role(cWinBack));
    p.fillRect(list, role(cListBack));
    p.fillRect(edit, role(cEditBack));

    // drawText() takes the baseline, so the ascent is added to keep the first line's top at the
    // 4-pixel margin.
    int y = 4 + fm.ascent();
    int x = 4;
    // Moves x on by the width of the text, so that consecutive calls join up on one line in
    // different colours, as with a nick and its message.
    auto put = [&](const QString &text, ColorRole r) {
        p.setPen(role(r));
        p.drawText(x, y, text);
        x += fm.horizontalAdvance(text);
    };
    auto newline = [&] {
        y += h;
        x = 4;
    };
    put(QStringLiteral("<nickname>"), cOthNick);
    put(QStringLiteral(" Hello how are you doing?"), cMsg);
    newline();
    put(QStringLiteral("<mynick>"), cOwnNick);
    put(QStringLiteral(" Fine thanks :)"), cOwnMsg);
    newline();
    const std::pair<const char *, ColorRole> lines[] = {
        {"> nickname is going to eat something.", cAction},
        {"* nickname is kicked by nickname (reason)", cKick},
        {"* channelmode #channel +o nickname, by xxxx", cMode},
        {"* nickname joined the channel #channel", cJoin},
        {"- nickname -: msg me with /msg nickname xxxx", cNotice},
        {"* nickname has left #channel", cPart},
        {"* nickname quits IRC (Because I can)", cQuit},
        {"* topic 'nice preview :)'", cTopic},
        {"* nickname is now known as nickname2", cNick},
        {"[12:00] Timestamps are very handy", cTimeStmp},
    };
    for (const auto &[text, r] : lines) {
        put(QString::fromLatin1(text), r);
        newline();
    }

    const std::pair<const char *, ColorRole> nicks[] = {
        {"@Operator", cOpNick}, {"+Voiced", cVoNick}, {"%Halfops", cHopNick}, {"Nick", cNickList}};
    // The nick column starts again at the top, level with the first sample line.
    y = 4 + fm.ascent();
    for (const auto &[text, r] : nicks) {
        p.setPen(role(r));
        p.drawText(list.left() + 4, y, QString::fromLatin1(text));
        y += h;
    }
    p.setPen(role(cEdit));
    p.drawText(edit.left() + 4, edit.top() + 3 + fm.ascent(),
               QStringLiteral("This is what you are typing..."));
}

TColorWin::TColorWin(const QString &colorsIniPath, const QString &colorscheme, QWidget *parent)
    : QDialog(parent), m_model(colorsIniPath)
{
    setObjectName(QStringLiteral("TColorWin"));
    setWindowTitle(QStringLiteral("Colors"));
    AskSchemeName = [this] {
        return QInputDialog::getText(this, QStringLiteral("Name your colorscheme"),
                                     QStringLiteral("Schemename"));
    };
    ConfirmDelete = [this] {
        return QMessageBox::question(this, QStringLiteral("Confirm"),
                                     QStringLiteral("Are you sure you want to delete this scheme?"),
                                     QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    };

    auto *top = new QHBoxLayout;
    auto *schemeLabel = new QLabel(QStringLiteral("Color Scheme:"), this);
    schemeLabel->setObjectName(QStringLiteral("SchemeLabel"));
    top->addWidget(schemeLabel);
    Schemes = new QComboBox(this);
    Schemes->setMinimumWidth(200);
    top->addWidget(Schemes, 1);
    NewButton = new QPushButton(QStringLiteral("&New"), this);
    NewButton->setObjectName(QStringLiteral("NewButton"));
    DeleteButton = new QPushButton(QStringLiteral("&Delete"), this);
    DeleteButton->setObjectName(QStringLiteral("DeleteButton"));
    top->addWidget(NewButton);
    top->addWidget(DeleteButton);

    auto *colours = new QGroupBox(QStringLiteral("Colors:"), this);
    colours->setObjectName(QStringLiteral("ColorsGroup"));
    auto *grid = new QGridLayout(colours);
    for (int i = 0; i < colorRoleCount; ++i) {
        const RoleLabel &rl = RoleLabels[i];
        auto *box = new PaletteComboBox(colours);
        RoleBoxes[size_t(rl.role)] = box;
        const int row = i % 11;
        const int col = (i / 11) * 2;
        auto *roleLabel = new QLabel(QString::fromLatin1(rl.label), colours);
        roleLabel->setObjectName(QStringLiteral("RoleLabel") + QString::number(int(rl.role)));
        grid->addWidget(roleLabel, row, col);
        grid->addWidget(box, row, col + 1);
        const ColorRole role = rl.role;
        connect(box, &QComboBox::currentIndexChanged, this, [this, role](int index) {
            if (!m_showing)
                m_model.SetRole(role, index);
        });
    }

    auto *previewBox = new QGroupBox(QStringLiteral("Color Preview:"), this);
    previewBox->setObjectName(QStringLiteral("ColorPreviewGroup"));
    auto *previewLayout = new QVBoxLayout(previewBox);
    Preview = new ColorPreview(previewBox);
    previewLayout->addWidget(Preview);

    auto *buttons = new QHBoxLayout;
    ReloadButton = new QPushButton(QStringLiteral("&Reload"), this);
    ReloadButton->setObjectName(QStringLiteral("ReloadButton"));
    OkButton = new QPushButton(QStringLiteral("&OK"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OkButton->setDefault(true);
    buttons->addWidget(ReloadButton);
    buttons->addStretch(1);
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);

    auto *middle = new QHBoxLayout;
    middle->addWidget(colours);
    middle->addWidget(previewBox, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(middle);
    layout->addLayout(buttons);

    connect(Schemes, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!m_showing)
            m_model.SelectScheme(index);
    });
    connect(NewButton, &QPushButton::clicked, this, &TColorWin::NewClick);
    connect(DeleteButton, &QPushButton::clicked, this, &TColorWin::DeleteClick);
    connect(OkButton, &QPushButton::clicked, this, &TColorWin::OkClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // "&Reload" has no action.

    m_model.OnChanged = [this] { showModel(); };
    m_model.Open(colorscheme);
    showModel();
}

void TColorWin::showModel()
{
    // Must be set before the first widget is touched: clear(), addItems() and setCurrentIndex()
    // can all emit currentIndexChanged.
    m_showing = true;
    // The list is rebuilt only if a name differs. The counts are compared first, so the loop runs
    // only over lists of equal length and cannot index past the model's end.
    if (Schemes->count() != m_model.Schemes().size() || [&] {
            for (int i = 0; i < Schemes->count(); ++i)
                if (Schemes->itemText(i) != m_model.Schemes()[i])
                    return true;
            return false;
        }()) {
        Schemes->clear();
        Schemes->addItems(m_model.Schemes());
    }
    // Comes after the refill, since the index refers to the new list and clear() has dropped the
    // old selection.
    Schemes->setCurrentIndex(m_model.SelectedIndex());
    for (int i = 0; i < colorRoleCount; ++i)
        RoleBoxes[size_t(i)]->setCurrentIndex(m_model.Roles()[size_t(i)]);
    Preview->SetRoles(m_model.Roles());
    m_showing = false;
}

void TColorWin::NewClick()
{
    const QString name = AskSchemeName ? AskSchemeName() : QString();
    if (m_model.New(name))
        showModel();
}

void TColorWin::DeleteClick()
{
    // An unset ConfirmDelete counts as a refusal, so nothing is deleted without an explicit yes.
    if (!ConfirmDelete || !ConfirmDelete())
        return;
    m_model.Delete();
    showModel();
}

void TColorWin::OkClick()
{
    // The model finishes its work before accept() ends the dialog, because the caller acts on the
    // accepted result.
    m_model.Ok();
    accept();
}

} // namespace kivo
