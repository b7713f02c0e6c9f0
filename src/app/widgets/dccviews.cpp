#include "app/widgets/dccviews.h"

#include "app/core/tmainform.h"
#include "app/widgets/tmainformview.h"
#include "dcc/widgets/tdccsrvwinview.h"
#include "dcc/widgets/transferdockview.h"
#include "textview/core/ircpalette.h"

#include <QDockWidget>
#include <QMdiSubWindow>

namespace kivo {

DccViews::DccViews(TMainFormView &view, dcc::DccSystem &dcc) : QObject(&view), m_view(view)
{
    m_dock = new dcc::TransferDockView(dcc);
    m_view.SetTransferView(m_dock);
    m_view.SetViewFactory(ChildWindow::Kind::Transfer, [](ChildWindow *window) -> QWidget * {
        auto *monitor = dynamic_cast<dcc::TDCCSrvWin *>(window);
        return monitor ? new dcc::TDCCSrvWinView(*monitor) : nullptr;
    });
    if (QMdiSubWindow *sub = m_view.SubWindowFor(&m_view.Form().TransferWindow()))
        sub->hide();
    connect(&m_view.Form(), &TMainForm::displaySettingsChanged, this, &DccViews::applyColours);
    applyColours();
}

DccViews::~DccViews()
{
    m_view.SetViewFactory(ChildWindow::Kind::Transfer, nullptr);
    // The dock draws the DCC system's slots: it goes before them.
    delete m_dock;
}

void DccViews::applyColours()
{
    const ColorRoles &roles = m_view.Form().Store().colorRoles();
    const QColor back = QColor::fromRgb(PaletteRgb(roles[cEditBack]));
    const QColor text = QColor::fromRgb(PaletteRgb(roles[cEdit]));
    if (m_dock)
        m_dock->ApplyColours(back, text);
    if (QMdiSubWindow *sub = m_view.SubWindowFor(&m_view.Form().TransferWindow())) {
        if (auto *monitor = qobject_cast<dcc::TDCCSrvWinView *>(sub->widget()))
            monitor->ApplyColours(back, text);
    }
}

} // namespace kivo
