#pragma once

#include "base/colorroles.h"

#include <QString>
#include <QStringList>

#include <functional>

namespace kivo {

// What the colour scheme dialog does, without the dialog: the list of schemes in colors.ini,
// the selected one, the 22 role values being edited, and the file operations behind the
// dialog's buttons. The widget shows this state and forwards clicks; tests drive it directly.
class ColorSchemeModel
{
public:
    explicit ColorSchemeModel(QString colorsIniPath);

    // Opening: lists the schemes of colors.ini; a file without any gets the default scheme
    // written and selected. Otherwise the scheme named `colorscheme` (letter case ignored) is
    // selected, or none. Then the selected scheme is loaded.
    void Open(const QString &colorscheme);

    const QStringList &Schemes() const { return m_schemes; }
    int SelectedIndex() const { return m_selected; }
    // The list's text: the selected name, empty when none is selected.
    QString SchemeText() const;
    const ColorRoles &Roles() const { return m_roles; }

    // A change of the list: select and load.
    void SelectScheme(int index);
    // Reads the 22 roles of the scheme named by the list's text (missing keys at default).
    void Load();
    // A role drop-down changed; values outside the palette are not taken.
    void SetRole(ColorRole role, int value);

    // "&New": writes the defaults as a new scheme and appends its name (the selection stays).
    // Nothing happens for an empty name, a name already in the list (letter case ignored)
    // or a name that cannot be a section name; returns whether a scheme was made.
    bool New(const QString &name);
    // "&Delete" once the user agreed: removes the selected scheme from the list and the file,
    // then selects and loads the first remaining one.
    void Delete();
    // "&OK": writes the 22 values to the scheme named by the list's text. Returns false when
    // the file could not be written. With no scheme selected nothing is written.
    bool Ok();

    // Called whenever the preview has to be recoloured (load, role change).
    std::function<void()> OnChanged;

private:
    void changed();
    QString m_path;
    QStringList m_schemes;
    int m_selected = -1;
    ColorRoles m_roles = defaultColorRoles();
};

} // namespace kivo
