#include "script/widgets/prescriptview.h"

#include "script/host/prescriptmodel.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QListWidget>
#include <QPointer>
#include <QVBoxLayout>

namespace kivo::script {

PreScriptView::PreScriptView(PreScriptModel &model, QWidget *parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
{
    setWindowTitle(PreScriptModel::Caption());
    Messages = new QListWidget(this);
    Messages->setObjectName(QStringLiteral("Messages"));
    Messages->setSelectionMode(QAbstractItemView::SingleSelection);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(Messages);
    resize(420, 180);

    model.OnChanged = [view = QPointer<PreScriptView>(this), &model](PreScriptModel::Change change) {
        if (!view)
            return;
        switch (change) {
        case PreScriptModel::Change::Shown:
            view->shown(model);
            break;
        case PreScriptModel::Change::Hidden:
            view->m_running = false;
            view->hide();
            break;
        case PreScriptModel::Change::LineAdded:
            view->lineAdded(model);
            break;
        }
    };
}

void PreScriptView::closeEvent(QCloseEvent *event)
{
    // Only the end of the run hides it.
    if (m_running)
        event->ignore();
    else
        event->accept();
}

void PreScriptView::shown(const PreScriptModel &model)
{
    m_running = true;
    Messages->clear();
    Messages->addItems(model.Lines());
    if (QWidget *owner = parentWidget(); owner && owner->isVisible())
        move(owner->frameGeometry().center() - rect().center());
    show();
    raise();
    // The window system maps a new window and asks for its first paint through events. Taking
    // those here, before the main block starts, puts the window on the screen. User input,
    // timers and sockets wait; calls already queued run (the host refuses a load or run then).
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    paintNow(model.SelectedRow());
}

void PreScriptView::lineAdded(const PreScriptModel &model)
{
    const QStringList &lines = model.Lines();
    while (Messages->count() < lines.size())
        Messages->addItem(lines.at(Messages->count()));
    paintNow(model.SelectedRow());
}

// The list lays its items out on a timer and the window repaints from the event loop, which
// does not run before the main block ends: both are done here at once.
void PreScriptView::paintNow(int row)
{
    Messages->doItemsLayout();
    if (row >= 0) {
        Messages->setCurrentRow(row);
        Messages->scrollToItem(Messages->item(row));
    }
    repaint();
}

} // namespace kivo::script
