/*
 * Edits colour schemes kept in an ini file, one section for each scheme. Open() lists the sections
 * and picks one, Load() reads its roles into memory, SetRole() changes that copy and Ok() writes
 * it out. New() and Delete() go to the file without waiting for Ok(). A selection of -1 means that
 * no scheme is picked.
 */
#include "textview/core/colorschememodel.h"

#include "base/inifile.h"

namespace kivo {

ColorSchemeModel::ColorSchemeModel(QString colorsIniPath) : m_path(std::move(colorsIniPath)) {}

void ColorSchemeModel::changed()
{
    if (OnChanged)
        OnChanged();
}

// A file without sections gets the default scheme and selects it. Otherwise case is ignored: with
// "Classic" and "Dark" in the file, "dark" picks index 1, and an unknown name leaves -1.
void ColorSchemeModel::Open(const QString &colorscheme)
{
    IniFile file(m_path);
    m_schemes = file.sectionNames();
    m_selected = -1;
    if (m_schemes.isEmpty()) {
        const QString name = defaultColorSchemeName.toString();
        m_schemes.append(name);
        writeColorScheme(file, name, defaultColorRoles());
        m_selected = 0;
    } else {
        for (int i = 0; i < m_schemes.size(); ++i) {
            if (m_schemes[i].compare(colorscheme, Qt::CaseInsensitive) == 0) {
                m_selected = i;
                break;
            }
        }
    }
    Load();
}

QString ColorSchemeModel::SchemeText() const
{
    return m_selected >= 0 && m_selected < m_schemes.size() ? m_schemes[m_selected] : QString();
}

void ColorSchemeModel::SelectScheme(int index)
{
    m_selected = (index >= 0 && index < m_schemes.size()) ? index : -1;
    Load();
}

// Reads the file again, so role changes not yet written by Ok() are dropped.
void ColorSchemeModel::Load()
{
    IniFile file(m_path);
    m_roles = readColorScheme(file.document(), SchemeText());
    changed();
}

void ColorSchemeModel::SetRole(ColorRole role, int value)
{
    // A role or colour out of range is ignored, and OnChanged is not called.
    if (role < 0 || role >= colorRoleCount || value < 0 || value >= paletteSize)
        return;
    m_roles[size_t(role)] = value;
    changed();
}

bool ColorSchemeModel::New(const QString &name)
{
    // A closing bracket would end the section header early and a line break would split it.
    if (name.isEmpty() || name.contains(u']') || name.contains(u'\n') || name.contains(u'\r'))
        return false;
    for (const QString &existing : m_schemes) {
        if (existing.compare(name, Qt::CaseInsensitive) == 0)
            return false; // writing the defaults over it would lose the user's scheme
    }
    IniFile file(m_path);
    if (!writeColorScheme(file, name, defaultColorRoles()))
        return false;
    // The new scheme goes last and is not selected, so m_selected still fits.
    m_schemes.append(name);
    return true;
}

void ColorSchemeModel::Delete()
{
    if (m_selected < 0 || m_selected >= m_schemes.size())
        return;
    // Taken out by value, because the name is still needed to remove the section.
    const QString name = m_schemes.takeAt(m_selected);
    IniFile file(m_path);
    file.removeSection(name);
    m_selected = -1;
    if (!m_schemes.isEmpty()) {
        m_selected = 0;
        Load();
    }
}

bool ColorSchemeModel::Ok()
{
    const QString name = SchemeText();
    // With no scheme picked there is nothing to write, which counts as success.
    if (name.isEmpty())
        return true;
    IniFile file(m_path);
    return writeColorScheme(file, name, m_roles);
}

} // namespace kivo
