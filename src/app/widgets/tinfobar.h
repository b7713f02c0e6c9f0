#pragma once

#include "app/core/infopanelmodel.h"
#include "app/widgets/spectrumview.h"
#include "base/colorroles.h"

#include <QTabWidget>

#include <array>
#include <functional>

class QTreeView;

namespace kivo {

// The info panel at the bottom of the main window: one tab per list of the model (newest
// entry on top) and the "Audio" tab, whose area the spectrum display takes over.
//
// The panel holds its height between InfoPanelModel::minHeight and maxHeight; each resize of
// the visible panel is passed to the model, which stores the height once the model has a
// settings store (give it the store after the stored height has been applied).
// A double click on a completed download asks ConfirmOpen and, on yes, hands the file to
// OpenFile, or its folder when the file could run (OpeningFor); both are hooks so that tests
// never open anything.
class TInfoBar : public QTabWidget
{
    Q_OBJECT
public:
    explicit TInfoBar(InfoPanelModel &model, QWidget *parent = nullptr);

    InfoPanelModel &Model() { return m_model; }
    QTreeView *ListView(InfoList list) const { return m_views[size_t(list)]; }
    // The "Audio" tab: the spectrum of what plays (drawn once an audio device is set on it).
    SpectrumView *AudioTab = nullptr;

    // (title, text) -> yes. The text keeps its "\r\n" line breaks; the default box shows
    // them as plain line breaks.
    std::function<bool(const QString &title, const QString &text)> ConfirmOpen;
    // Opens a file or folder with the desktop's handler.
    std::function<void(const QString &path)> OpenFile;

    // Background cEditBack, text cEdit of the scheme for the five lists.
    void ApplyColours(const ColorRoles &roles);
    void ApplyFont(const QFont &font);

    // The double-click handler of "Completed Downloads".
    void OpenDownload(int row);

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    InfoPanelModel &m_model;
    std::array<QTreeView *, infoListCount> m_views{};
};

} // namespace kivo
