#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace kivo::script {

// The window shown while a script's main block runs ("Running user-init script section."): it
// is visible only during the run, starts with an empty list, and takes every line the script
// writes with writecon, the newest one selected. The host drives it; a view draws it and is
// told of each change through OnChanged. Widget-free; user-interface thread only.
class PreScriptModel
{
public:
    enum class Change { Shown, Hidden, LineAdded };

    static QString Caption() { return QStringLiteral("Running user-init script section."); }

    bool Visible() const { return m_visible; }
    const QStringList &Lines() const { return m_lines; }
    // The selected entry (the newest), -1 while the list is empty.
    int SelectedRow() const { return int(m_lines.size()) - 1; }

    // A run starts: the list is emptied and the window shown.
    void Show();
    // The run ended, whether it succeeded or failed.
    void Hide();
    // A line the script wrote; taken only while the window is visible.
    void AddLine(const QString &line);

    std::function<void(Change change)> OnChanged;

private:
    void changed(Change change);

    QStringList m_lines;
    bool m_visible = false;
};

} // namespace kivo::script
