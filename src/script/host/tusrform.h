#pragma once

#include "base/childwindow.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QString>

#include <functional>

namespace kivo::script {

// A script's user window: a child window of the main window with a caption and a text, named in
// its event names by FormName ("onFormClose_" + FormName, "onFormClick_" + FormName). The text is
// the list of lines the script wrote (WriteText), cleared (cleartext) or replaced (modifytext);
// the view draws it in a conversation view. Closing goes through ScriptUserWindows, which owns
// the form. User-interface thread only.
class TusrForm : public ChildWindow
{
public:
    TusrForm(const QString &caption, const QString &formName) : FormName(formName), m_caption(caption) {}

    Kind WindowKind() const override { return Kind::ScriptUser; }
    QString Caption() const override { return m_caption; }
    void SetCaption(const QString &caption) override;
    // The user or the program closes the window: the close event, then the window is gone.
    void RequestClose() override;

    const QString FormName;

    const QByteArrayList &Lines() const { return m_lines; }
    // A line for the view (its time stamp and smileys are the view's).
    void AddLine(const QByteArray &line);
    void ClearText();
    // Replaces line `line` (from 0); false (nothing changes) outside the text.
    bool ModifyText(int line, const QByteArray &text);

    // ---- for the view ----
    std::function<void()> OnCaptionChanged;
    std::function<void(const QByteArray &line)> OnLineAdded;
    // Cleared or a line replaced: the view shows Lines() again.
    std::function<void()> OnTextReplaced;
    // ---- for the owner ----
    std::function<void(TusrForm &)> OnCloseRequested;

private:
    QString m_caption;
    QByteArrayList m_lines;
};

} // namespace kivo::script
