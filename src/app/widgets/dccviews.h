#pragma once

#include "dcc/widgets/transferdockview.h"

#include <QObject>
#include <QPointer>

namespace kivo {

class TMainFormView;

// The DCC views in the main window: the transfer dock's painter in the dock below the window
// list, and the send monitor's view for the transfer window ("DCC Server Window"), which
// stays hidden until the user brings it up (the "DCC Server" node, the "&Windows" menu) and
// hides again when closed. Both take the window list's colours. Lives no longer than the DCC
// system it shows.
class DccViews : public QObject
{
    Q_OBJECT
public:
    DccViews(TMainFormView &view, dcc::DccSystem &dcc);
    ~DccViews() override;

    dcc::TransferDockView *Dock() const { return m_dock; }

private:
    void applyColours();

    TMainFormView &m_view;
    QPointer<dcc::TransferDockView> m_dock;
};

} // namespace kivo
