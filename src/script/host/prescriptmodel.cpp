/*
 * Changes the visible flag and the line list first and calls the optional OnChanged last, so a
 * view that reads the model inside the callback finds the new state.
 */
#include "script/host/prescriptmodel.h"

namespace kivo::script {

void PreScriptModel::Show()
{
    m_lines.clear();
    m_visible = true;
    changed(Change::Shown);
}

void PreScriptModel::Hide()
{
    if (!m_visible)
        return;
    m_visible = false;
    changed(Change::Hidden);
}

void PreScriptModel::AddLine(const QString &line)
{
    if (!m_visible)
        return;
    m_lines.append(line);
    changed(Change::LineAdded);
}

void PreScriptModel::changed(Change change)
{
    if (OnChanged)
        OnChanged(change);
}

} // namespace kivo::script
