#pragma once

#include "base/childwindow.h"
#include "textview/core/tircrtfview.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>
#include <QTimer>

#include <functional>

namespace kivo::script {

// A script's user window: a child window of the main window with a caption and a text, named in
// its event names by FormName ("onFormClose_" + FormName, "onFormClick_" + FormName). The text is
// the list of lines the script wrote (WriteText), cleared (cleartext) or replaced (modifytext),
// shown through the form's conversation view. Closing goes through ScriptUserWindows, which owns
// the form. User-interface thread only.
class TusrForm : public ChildWindow
{
public:
    TusrForm(const QString &caption, const QString &formName);

    Kind WindowKind() const override { return Kind::ScriptUser; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString &caption) override;
    // The user or the program closes the window: the close event, then the window is gone.
    void RequestClose() override;

    const QString FormName;

    // The text as the script wrote it.
    const QByteArrayList &Lines() const { return m_lines; }
    // A line for the view (its smileys are the view's; a user window has no time stamps and no
    // log).
    void AddLine(const QByteArray &line);
    // Cleared, or a line replaced: the view's lines become Lines() as written.
    void ClearText();
    // Replaces line `line` (from 0); false (nothing changes) outside the text.
    bool ModifyText(int line, const QByteArray &text);

    // The conversation view (`ircviewer1`) and its burst timer (`rndropti`, 300 ms, running from
    // creation): the window's widget hands its text box over to the view and back.
    Tircrtfview &View() { return m_view; }
    QTimer &rndropti() { return m_rndropti; }
    void rndroptiTimer() { m_view.rndroptiTimer(); }

    // ---- for the view ----
    std::function<void()> OnCaptionChanged;
    // ---- for the owner ----
    std::function<void(TusrForm &)> OnCloseRequested;

private:
    void showLines();

    QString m_caption;
    QByteArrayList m_lines;
    Tircrtfview m_view;
    QTimer m_rndropti;
};

} // namespace kivo::script
