#pragma once

#include "textview/core/colorschememodel.h"

#include <QComboBox>
#include <QDialog>

#include <array>
#include <functional>

class QPushButton;

namespace kivo {

// A drop-down of the 16 palette colours: each item a 14-pixel bar in its colour, framed in the
// same colour at half brightness.
class PaletteComboBox : public QComboBox
{
    Q_OBJECT
public:
    explicit PaletteComboBox(QWidget *parent = nullptr);
    // The frame colour of a palette entry: its Windows colour value shifted right by one bit.
    static QColor FrameColour(int index);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The sample texts of the colour dialog in the role colours being edited.
class ColorPreview : public QWidget
{
    Q_OBJECT
public:
    explicit ColorPreview(QWidget *parent = nullptr);
    void SetRoles(const ColorRoles &roles);
    const ColorRoles &Roles() const { return m_roles; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    ColorRoles m_roles = defaultColorRoles();
};

// The colour scheme dialog ("Colors"): pick, create, delete and edit schemes with a live
// preview. Accepted with "&OK" after the edited scheme was written; the caller then stores
// SchemeText() as the colorscheme setting and reloads the settings.
class TColorWin : public QDialog
{
    Q_OBJECT
public:
    TColorWin(const QString &colorsIniPath, const QString &colorscheme, QWidget *parent = nullptr);

    ColorSchemeModel &Model() { return m_model; }
    QString SchemeText() const { return m_model.SchemeText(); }

    // Questions the dialog asks; tests answer them without a window.
    std::function<QString()> AskSchemeName;
    std::function<bool()> ConfirmDelete;

    QComboBox *Schemes = nullptr;
    std::array<PaletteComboBox *, colorRoleCount> RoleBoxes{};
    ColorPreview *Preview = nullptr;
    QPushButton *NewButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *ReloadButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void NewClick();
    void DeleteClick();
    void OkClick();

private:
    void showModel();
    ColorSchemeModel m_model;
    bool m_showing = false;
};

} // namespace kivo
