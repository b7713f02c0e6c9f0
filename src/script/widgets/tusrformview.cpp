/*
 * Shows a script form's text in a window and sends user input back. The constructor copies the
 * lines the form already holds, then hooks the form's callbacks so that later changes reach the
 * text view. Presses and closing go the other way, through ScriptUserWindows. Form and view hold
 * raw links to each other, which detach() cuts on both sides.
 */
#include "script/widgets/tusrformview.h"

#include "script/host/scriptuserwindows.h"
#include "script/host/tusrform.h"
#include "textview/widgets/tircrtfview.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace kivo::script {

TusrFormView::TusrFormView(TusrForm &form, ScriptUserWindows &windows, const DisplaySettings &display,
                           QWidget *parent)
    : QWidget(parent), m_form(&form), m_windows(windows)
{
    // An accepted close deletes the widget, so the destructor calls detach() a second time after
    // closeEvent().
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(form.Caption());
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    ircviewer1 = new Tircrtfview(this);
    layout->addWidget(ircviewer1);
    ircviewer1->ApplyDisplaySettings(display);
    resize(480, 300);
    for (const QByteArray &line : form.Lines())
        ircviewer1->AddLine(line);

    form.OnCaptionChanged = [this] { setWindowTitle(m_form->Caption()); };
    form.OnLineAdded = [this](const QByteArray &line) { ircviewer1->AddLine(line); };
    form.OnTextReplaced = [this] { showLines(); };
    connect(ircviewer1->IRCTextBox1, &TIRCTextBox::mousePressed, this, [this] { TextPressed(); });
}

TusrFormView::~TusrFormView()
{
    detach();
}

void TusrFormView::detach()
{
    // A null m_form marks the view as already detached, which makes repeated calls harmless.
    if (!m_form)
        return;
    // These callbacks capture this view, so they must be gone before it is destroyed.
    m_form->OnCaptionChanged = nullptr;
    m_form->OnLineAdded = nullptr;
    m_form->OnTextReplaced = nullptr;
    m_form = nullptr;
}

void TusrFormView::showLines()
{
    if (!m_form)
        return;
    TIRCTextBox *box = ircviewer1->IRCTextBox1;
    box->SetLines(m_form->Lines());
    box->ScrollToBottom();
    box->Repaint();
}

void TusrFormView::ApplySettings(const DisplaySettings &display)
{
    ircviewer1->ReapplyDisplaySettings(display);
}

void TusrFormView::TextPressed()
{
    if (!m_form)
        return;
    const int line = ircviewer1->IRCTextBox1->RowUnderPointer();
    // With a negative row no character is looked up: the click goes out as column 0 with that
    // negative row.
    const int column = line >= 0 ? ircviewer1->IRCTextBox1->CharUnderPointer() : 0;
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
