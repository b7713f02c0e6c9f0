#include "script/debug/widgets/tvtrace.h"

#include "script/host/scripthost.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo::script {

TVTrace::TVTrace(ScriptHost &host, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowMinimizeButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_host(host)
{
    setWindowTitle(QStringLiteral("Variable tracer"));
    vl = new QTreeWidget(this);
    vl->setRootIsDecorated(false);
    vl->setHeaderLabels({QStringLiteral("Name"), QStringLiteral("Value")});
    vl->setColumnWidth(0, 150);
    vl->setColumnWidth(1, 213);
    OkButton = new QPushButton(QStringLiteral("&Ok"), this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(vl);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    layout->addLayout(buttons);
    setFixedSize(400, 300);
    connect(OkButton, &QPushButton::clicked, this, &QWidget::close);
    m_timer.setInterval(RefreshMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { RefreshTick(); });
}

void TVTrace::showEvent(QShowEvent *event)
{
    RefreshTick();
    m_timer.start();
    QDialog::showEvent(event);
}

void TVTrace::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QDialog::hideEvent(event);
}

void TVTrace::RefreshTick()
{
    m_host.RefreshTracer();
    const std::vector<VariableTracer::Row> &rows = m_host.Tracer().Rows();
    while (vl->topLevelItemCount() > int(rows.size()))
        delete vl->takeTopLevelItem(vl->topLevelItemCount() - 1);
    for (size_t i = 0; i < rows.size(); ++i) {
        QTreeWidgetItem *item = vl->topLevelItem(int(i));
        if (!item) {
            item = new QTreeWidgetItem;
            vl->addTopLevelItem(item);
        }
        item->setText(0, rows[i].Name);
        item->setText(1, rows[i].Value);
    }
}

} // namespace kivo::script
