#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>

class QPushButton;
class QTreeWidget;

namespace kivo::script {

class ScriptHost;

// The variable tracer window ("Variable tracer"): the name/value rows of the host's tracer,
// refreshed every 500 ms while shown. Created at start-up, shown from the script menu.
class TVTrace : public QDialog
{
public:
    static constexpr int RefreshMs = 500;

    explicit TVTrace(ScriptHost &host, QWidget *parent = nullptr);

    // The 500 ms timer's handler: refreshes the tracer and the list.
    void RefreshTick();

    QTreeWidget *vl = nullptr;
    QPushButton *OkButton = nullptr;
    QTimer &Timer() { return m_timer; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    ScriptHost &m_host;
    QTimer m_timer;
};

} // namespace kivo::script
