#pragma once

#include "textview/core/displaysettings.h"

#include <QPointer>
#include <QWidget>

namespace kivo {
class ConversationFrame;
}

namespace kivo::script {

class ScriptUserWindows;
class TusrForm;

// The view of a script's user window: its whole client area is a conversation frame whose text
// box the form's conversation view writes into while this view lives. It forwards the close (the
// form's close event, then the form is gone) and mouse presses in the text (the click event with
// the character and row under the pointer). It lets go of the form when the form is destroyed
// (destroywindow) and closes itself then.
class TusrFormView : public QWidget
{
    Q_OBJECT
public:
    TusrFormView(TusrForm &form, ScriptUserWindows &windows, const DisplaySettings &display,
                 QWidget *parent = nullptr);
    ~TusrFormView() override;

    ConversationFrame *Frame = nullptr;
    TusrForm *Form() const { return m_form; }
    // The press forwarded as the form's click (the text box calls it on any mouse button).
    void TextPressed();
    // The settings or the colour scheme changed: font and colours again, the text stays.
    void ApplySettings(const DisplaySettings &display);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void detach();

    TusrForm *m_form;
    ScriptUserWindows &m_windows;
};

} // namespace kivo::script
