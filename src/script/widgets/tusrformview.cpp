#include "script/widgets/tusrformview.h"

#include "script/host/scriptuserwindows.h"
#include "script/host/tusrform.h"
#include "textview/widgets/conversationframe.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kivo::script {

TusrFormView::TusrFormView(TusrForm &form, ScriptUserWindows &windows, const DisplaySettings &display,
                           QWidget *parent)
    : QWidget(parent), m_form(&form), m_windows(windows)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(form.Caption());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Frame = new ConversationFrame(this);
    Frame->setObjectName(QStringLiteral("ircviewer1"));
    layout->addWidget(Frame);
    Frame->ApplyDisplaySettings(display);
    resize(480, 300);
    // The smileys of the settings the window is shown with.
    form.View().setSettings(display.conversation);
    TIRCTextBox *box = Frame->IRCTextBox1;
    form.View().attachTextBox(box, &box->Buffer());

    form.OnCaptionChanged = [this] { setWindowTitle(m_form->Caption()); };
    connect(box, &TIRCTextBox::mousePressed, this, [this] { TextPressed(); });
}

TusrFormView::~TusrFormView()
{
    detach();
}

void TusrFormView::detach()
{
    if (!m_form)
        return;
    m_form->OnCaptionChanged = nullptr;
    m_form->View().attachTextBox(nullptr, nullptr);
    m_form = nullptr;
}

void TusrFormView::ApplySettings(const DisplaySettings &display)
{
    Frame->ReapplyDisplaySettings(display);
}

void TusrFormView::TextPressed()
{
    if (!m_form)
        return;
    const int line = Frame->IRCTextBox1->RowUnderPointer();
    const int column = line >= 0 ? Frame->IRCTextBox1->CharUnderPointer() : 0;
    m_windows.Clicked(*m_form, column, line);
}

void TusrFormView::closeEvent(QCloseEvent *event)
{
    // Closing by the user: this view lets go of the form first, then the form raises its close
    // event and is destroyed.
    if (TusrForm *form = m_form) {
        // detach() nulls m_form, so Close() needs the local pointer.
        detach();
        m_windows.Close(*form);
    }
    event->accept();
}

} // namespace kivo::script
