#include "conversation/widgets/tdccchatwinview.h"

#include "settings/settings.h"
#include "textview/core/ircpalette.h"
#include "textview/widgets/conversationframe.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QVBoxLayout>

namespace kivo {

TDCCChatWinView::TDCCChatWinView(dcc::TDCCChatWin &window, QWidget *parent)
    : QWidget(parent), m_window(&window), m_chat(new ConversationFrame(this)), m_input(new QLineEdit(this))
{
    m_chat->setObjectName(QStringLiteral("IRCChat"));
    m_input->setObjectName(QStringLiteral("CMDInp"));
    const dcc::TDCCChatWin::Environment &env = window.Env();
    m_chat->ApplyDisplaySettings(env.Display ? env.Display() : DisplaySettings());
    TIRCTextBox *box = m_chat->IRCTextBox1;
    box->setCursor(Qt::IBeamCursor);
    window.View().attachTextBox(box, &box->Buffer());
    ApplySettings();

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_chat, 1);
    layout->addWidget(m_input);

    connect(m_input, &QLineEdit::returnPressed, this, &TDCCChatWinView::enter);
    connect(box, &TIRCTextBox::mouseReleased, this, [this](QMouseEvent *event) {
        if (!m_window || event->button() != Qt::LeftButton)
            return;
        TIRCTextBox *text = m_chat->IRCTextBox1;
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(m_window->decodeText(text->SelectedText()));
        text->SetSelection(0, 0);
        text->Paint();
    });
    setWindowTitle(window.Caption());
    connect(&window, &dcc::TDCCChatWin::captionChanged, this, [this] {
        if (m_window)
            setWindowTitle(m_window->Caption());
    });
    connect(&window, &dcc::TDCCChatWin::inputChanged, this, [this] {
        if (m_window && m_input->text() != m_window->CMDInp)
            m_input->setText(m_window->CMDInp);
    });
    connect(&window, &dcc::TDCCChatWin::inputFocusRequested, this, [this] { m_input->setFocus(); });
    connect(&window, &dcc::TDCCChatWin::settingsChanged, this, &TDCCChatWinView::ApplySettings);
    connect(&window, &QObject::destroyed, this, [this] { setEnabled(false); });
    setFocusProxy(m_input);
}

TDCCChatWinView::~TDCCChatWinView()
{
    if (m_window)
        m_window->View().attachTextBox(nullptr, nullptr);
}

void TDCCChatWinView::ApplySettings()
{
    if (!m_window)
        return;
    const dcc::TDCCChatWin::Environment &env = m_window->Env();
    m_chat->ReapplyDisplaySettings(env.Display ? env.Display() : DisplaySettings());
    if (env.Settings)
        m_input->setFont(ConversationFrame::FixedPitchFont(env.Settings->font, env.Settings->fontsize,
                                                           env.Settings->font_bold, env.Settings->font_italic,
                                                           env.Settings->font_underline));
    const ColorRoles colours = env.Colors ? env.Colors() : defaultColorRoles();
    QPalette p = m_input->palette();
    p.setColor(QPalette::Base, QColor::fromRgb(PaletteRgb(colours[cEditBack])));
    p.setColor(QPalette::Text, QColor::fromRgb(PaletteRgb(colours[cEdit])));
    m_input->setPalette(p);
}

void TDCCChatWinView::enter()
{
    if (!m_window)
        return;
    m_window->CMDInp = m_input->text();
    m_window->enterPressed();
}

} // namespace kivo
