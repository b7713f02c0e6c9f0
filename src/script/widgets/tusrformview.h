#pragma once

#include "textview/core/displaysettings.h"

#include <QPointer>
#include <QWidget>

namespace kivo {
class Tircrtfview;
}

namespace kivo::script {

class ScriptUserWindows;
class TusrForm;

// The view of a script's user window: its whole client area is a conversation view drawing the
// form's text. It forwards the close (the form's close event, then the form is gone) and mouse
// presses in the text (the click event with the character and row under the pointer). It lets
// go of the form when the form is destroyed (destroywindow) and closes itself then.
class TusrFormView : public QWidget
{
    Q_OBJECT
public:
    TusrFormView(TusrForm &form, ScriptUserWindows &windows, const DisplaySettings &display,
                 QWidget *parent = nullptr);
    ~TusrFormView() override;

    Tircrtfview *ircviewer1 = nullptr;
    TusrForm *Form() const { return m_form; }
    // The press forwarded as the form's click (the text box calls it on any mouse button).
    void TextPressed();
    // The settings or the colour scheme changed: font and colours again, the text stays.
    void ApplySettings(const DisplaySettings &display);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void detach();
    void showLines();

    TusrForm *m_form;
    ScriptUserWindows &m_windows;
};

} // namespace kivo::script
