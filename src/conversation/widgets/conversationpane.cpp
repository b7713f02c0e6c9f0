#include "conversation/widgets/conversationpane.h"

#include "conversation/core/conversationwindow.h"
#include "conversation/core/serverlink.h"
#include "conversation/widgets/conversationinput.h"
#include "settings/settings.h"
#include "textview/core/ircpalette.h"
#include "textview/widgets/conversationframe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMouseEvent>

namespace kivo {

ConversationPane::ConversationPane(ConversationWindow &window, QWidget *parent)
    : QWidget(parent), m_window(&window), m_chat(new ConversationFrame(this)),
      m_input(new ConversationInput(window, this))
{
    m_chat->setObjectName(QStringLiteral("IRCchat"));
    m_chat->ApplyDisplaySettings(window.ServerWindow().viewSettings());
    TIRCTextBox *box = m_chat->IRCTextBox1;
    box->setCursor(Qt::IBeamCursor);
    window.View().attachTextBox(box, &box->Buffer());
    ApplySettings();

    connect(box, &TIRCTextBox::mouseMoved, this, [this](QMouseEvent *e) { textPointerMoved(e); });
    connect(box, &TIRCTextBox::mousePressed, this, [this](QMouseEvent *e) { textPointerPressed(e); });
    connect(box, &TIRCTextBox::mouseReleased, this, [this](QMouseEvent *e) { textPointerReleased(e); });

    setWindowTitle(window.Caption());
    connect(&window, &ConversationWindow::captionChanged, this, [this] {
        if (m_window)
            setWindowTitle(m_window->Caption());
    });
    connect(&window, &QObject::destroyed, this, [this] { setEnabled(false); });
    setFocusProxy(m_input);
}

ConversationPane::~ConversationPane()
{
    if (m_window)
        m_window->View().attachTextBox(nullptr, nullptr);
}

QFont ConversationPane::SettingsFont(const settings &config)
{
    return ConversationFrame::FixedPitchFont(config.font, config.fontsize, config.font_bold,
                                             config.font_italic, config.font_underline);
}

void ConversationPane::ApplySettings()
{
    if (!m_window)
        return;
    ServerLink &link = m_window->ServerWindow();
    m_chat->ReapplyDisplaySettings(link.viewSettings());

    const ColorRoles &colors = link.colors();
    m_input->ApplyFont(SettingsFont(link.Settings()));
    m_input->SetColors(QColor::fromRgb(PaletteRgb(colors[cEditBack])),
                       QColor::fromRgb(PaletteRgb(colors[cEdit])));
}

void ConversationPane::SetSmileyImages(std::shared_ptr<const QList<QPixmap>> images)
{
    // The pane's own reference is copied first, because the move on the next line empties the
    // parameter.
    m_smileyImages = images;
    m_chat->IRCTextBox1->SetImages(std::move(images));
    m_chat->IRCTextBox1->Paint();
}

void ConversationPane::textPointerMoved(QMouseEvent *) {}

void ConversationPane::textPointerPressed(QMouseEvent *) {}

void ConversationPane::textPointerReleased(QMouseEvent *event)
{
    if (!m_window || event->button() != Qt::LeftButton)
        return;
    TIRCTextBox *box = m_chat->IRCTextBox1;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_window->decodeText(box->SelectedText()));
    box->SetSelection(0, 0);
    box->Paint();
}

} // namespace kivo
