#include "console/widgets/tconview.h"

#include "console/core/tcon.h"
#include "settings/settings.h"

#include <QAbstractEventDispatcher>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>
#include <QVBoxLayout>

namespace kivo {

TConView::TConView(TCon &console, const settings &config, QWidget *parent)
    : QWidget(parent), m_console(console), m_settings(config)
{
    setObjectName(QStringLiteral("TCon"));
    setWindowTitle(console.Caption());

    m_data = new QPlainTextEdit(this);
    m_data->setObjectName(QStringLiteral("data"));
    m_data->setReadOnly(true);
    m_data->setMaximumBlockCount(TCon::MaxLines);
    m_data->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_data->setPlainText(console.Lines().join(u'\n'));

    m_compilerPane = new QWidget(this);
    auto *paneLayout = new QVBoxLayout(m_compilerPane);
    paneLayout->setContentsMargins(0, 0, 0, 0);
    paneLayout->setSpacing(0);
    m_compMsg = new QLabel(QStringLiteral("Compiler Messages (Doubleclick this to remove)"), m_compilerPane);
    m_compMsg->setObjectName(QStringLiteral("CompMsg"));
    m_compMsg->setContentsMargins(2, 1, 2, 1);
    m_compMsg->installEventFilter(this);
    m_msgs = new QTreeView(m_compilerPane);
    m_msgs->setObjectName(QStringLiteral("msgs"));
    m_msgs->setModel(&console.CompilerMessages());
    m_msgs->setRootIsDecorated(false);
    m_msgs->setItemsExpandable(false);
    m_msgs->setUniformRowHeights(true);
    m_msgs->setAllColumnsShowFocus(true);
    m_msgs->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_msgs->setSelectionMode(QAbstractItemView::SingleSelection);
    m_msgs->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_msgs->header()->setStretchLastSection(true);
    m_msgs->header()->resizeSection(CompilerMessageModel::FileNameColumn, 100);
    m_msgs->header()->resizeSection(CompilerMessageModel::PositionColumn, 75);
    // Room for the header and three rows at least, so the splitter cannot squeeze it away.
    m_msgs->setMinimumHeight(m_msgs->header()->sizeHint().height() + 3 * m_msgs->fontMetrics().height() +
                             2 * m_msgs->frameWidth() + 6);
    paneLayout->addWidget(m_compMsg);
    paneLayout->addWidget(m_msgs);

    m_splitter = new QSplitter(Qt::Vertical, this);
    m_splitter->setChildrenCollapsible(false);
    m_splitter->addWidget(m_data);
    m_splitter->addWidget(m_compilerPane);
    m_splitter->setStretchFactor(0, 3);
    m_splitter->setStretchFactor(1, 1);

    m_command = new QLineEdit(this);
    m_command->setObjectName(QStringLiteral("command"));
    m_command->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(m_command);

    connect(m_command, &QLineEdit::returnPressed, this, [this] {
        if (m_console.inputEnter(m_command->text()))
            m_command->clear();
    });
    connect(m_msgs, &QTreeView::doubleClicked, this, [this](const QModelIndex &index) {
        const CompilerMessage message = m_console.CompilerMessages().messageAt(index.row());
        if (!message.FileName.isEmpty())
            emit compilerMessageActivated(message.FileName, message.Row, message.Column);
    });

    m_console.OnLineAdded = [this](const QString &line) {
        QScrollBar *bar = m_data->verticalScrollBar();
        const bool atBottom = bar->value() == bar->maximum();
        m_data->appendPlainText(line);
        if (atBottom)
            bar->setValue(bar->maximum());
        paintIfTheLoopIsBusy();
    };
    m_sinceLoopRan.start();
    if (QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance()) {
        connect(dispatcher, &QAbstractEventDispatcher::awake, this, [this] { m_sinceLoopRan.start(); });
        connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this,
                [this] { m_sinceLoopRan.start(); });
    }
    m_console.OnCleared = [this] { m_data->clear(); };
    m_console.OnCompilerMessagesVisibilityChanged = [this](bool visible) { showCompilerPane(visible); };
    showCompilerPane(m_console.CompilerMessagesVisible());

    ApplyFont();
    setFocusProxy(m_command);
}

// The callbacks capture this view while the console lives on; left in place, the next console line
// would call into a destroyed object.
TConView::~TConView()
{
    m_console.OnLineAdded = nullptr;
    m_console.OnCleared = nullptr;
    m_console.OnCompilerMessagesVisibilityChanged = nullptr;
}

void TConView::paintIfTheLoopIsBusy()
{
    constexpr qint64 busyMs = 100;
    if (!isVisible() || !m_sinceLoopRan.hasExpired(busyMs))
        return;
    if (m_sincePaintedHere.isValid() && !m_sincePaintedHere.hasExpired(busyMs))
        return;
    m_sincePaintedHere.start();
    m_data->viewport()->repaint();
}

QFont TConView::SettingsFont(const settings &config)
{
    QFont font(config.font);
    // The hint matters only when the configured face is not installed: Qt then looks for a
    // typewriter-like substitute.
    font.setStyleHint(QFont::TypeWriter);
    // Qt accepts only point sizes above zero; with any other value the font keeps its default
    // size.
    if (config.fontsize > 0)
        font.setPointSize(config.fontsize);
    font.setBold(config.font_bold);
    font.setItalic(config.font_italic);
    font.setUnderline(config.font_underline);
    return font;
}

void TConView::ApplyFont()
{
    // Built from the settings as they are now, so this must be called again after the font
    // settings change.
    const QFont font = SettingsFont(m_settings);
    m_data->setFont(font);
    m_command->setFont(font);
    // The text height of "|" is the font's line height.
    m_command->setFixedHeight(QFontMetrics(font).size(Qt::TextSingleLine, QStringLiteral("|")).height() + 4);
}

void TConView::SetColors(const QColor &background, const QColor &text)
{
    for (QWidget *widget : {static_cast<QWidget *>(m_data), static_cast<QWidget *>(m_command)}) {
        // Starting from the widget's own palette keeps its other colour roles, such as the
        // selection.
        QPalette palette = widget->palette();
        palette.setColor(QPalette::Base, background);
        palette.setColor(QPalette::Text, text);
        widget->setPalette(palette);
    }
}

void TConView::showCompilerPane(bool visible)
{
    // isHidden tells the pane's own state, whereas isVisible would also be false while the window
    // around it is not shown. Returning early also keeps the sizes the user has dragged when the
    // pane is already open.
    if (m_compilerPane->isHidden() == !visible)
        return;
    m_compilerPane->setVisible(visible);
    if (!visible)
        return;
    // Hidden, the pane had no share of the splitter; shown again it gets a quarter of the
    // height, but never less than its minimum (the caption, the header and a few rows).
    const int total = m_splitter->height() - m_splitter->handleWidth();
    // With a total of 400 the pane gets 100 and the text 300; if the pane's minimum is 120, they
    // get 120 and 280. When the total does not exceed the pane's share, the sizes are left to the
    // splitter.
    const int pane = std::max(total / 4, m_compilerPane->minimumSizeHint().height());
    if (total > pane)
        m_splitter->setSizes({total - pane, pane});
}

// Returning true consumes the event; whatever is not handled here goes on to the base class.
bool TConView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_compMsg && event->type() == QEvent::MouseButtonDblClick) {
        m_console.HideCompilerMessages();
        return true;
    }
    if (watched == m_command && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Up) {
            if (const std::optional<QString> text = m_console.inputUp()) {
                m_command->setText(*text);
                m_command->end(false);
            }
            // Consumed even when the history had nothing to give and the text stayed as it was.
            return true;
        }
        if (key->key() == Qt::Key_Down) {
            // Past the last entry the console returns an empty text, which clears the input.
            m_command->setText(m_console.inputDown());
            m_command->end(false);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace kivo
