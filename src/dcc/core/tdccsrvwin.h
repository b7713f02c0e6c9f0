#pragma once

#include "base/childwindow.h"
#include "dcc/core/dccstate.h"
#include "dcc/core/dccsystem.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>

#include <functional>

namespace kivo::dcc {

// The send monitor's view, laid out without drawing: a header bar, then one line per used row
// with the nick and a bar of the row's percent under the description. Logical pixels.
struct SendMonitorLayout
{
    struct Row
    {
        QString Nick;
        QPoint NickAt; // top-left of the nick text
        QRect Grey;    // the whole bar
        QRect Red;     // the part done
        QString Label; // description + " (" + percent + "%)", drawn over the bar
        QPoint LabelAt;
    };
    bool Empty = true; // nothing to show: the background only
    QRect Header;
    QString HeaderNick = QStringLiteral("nickname ");
    QString HeaderFile = QStringLiteral("| filename");
    QPoint HeaderNickAt;
    QPoint HeaderFileAt;
    QList<Row> Rows;
    int ContentWidth = 0;
    int ContentHeight = 0;
};

// Lays out the used rows; `measure` gives a text's width and `lineHeight` one text line's
// height in the monitor's font. `scroll` moves every line up.
SendMonitorLayout LayOutSendMonitor(const QList<SendRow> &rows,
                                    const std::function<int(const QString &)> &measure, int lineHeight,
                                    int scroll = 0);

// The send monitor ("DCC Server Window"): one row per connection of the DCC server, file sends
// and chats, with their progress. The rows and their one-second speed pass belong to the DCC
// system it is attached to; this window shows them and asks its view to repaint every two
// seconds (Timer1). It is made with the main window, before the console, and lives as long
// as the program: closing it only hides its view. User-interface thread only.
class TDCCSrvWin : public QObject, public ChildWindow
{
    Q_OBJECT
public:
    static constexpr int RepaintIntervalMs = 2000;

    explicit TDCCSrvWin(QObject *parent = nullptr);
    ~TDCCSrvWin() override;

    Kind WindowKind() const override { return Kind::Transfer; }
    QString Caption() const override { return QStringLiteral("DCC Server Window"); }
    // The monitor stays; its view hides.
    void RequestClose() override {}

    // The DCC system whose rows are shown (null: none, the monitor is empty).
    void Attach(DccSystem *dcc);
    DccSystem *Dcc() const { return m_dcc; }

    // A copy of the rows, taken under the DCC lock.
    QList<SendRow> Rows() const;
    qint64 TotalSendSpeed() const;

    // Every two seconds: the view repaints.
    QTimer Timer1;
    void Timer1Timer() { emit repaintRequested(); }

signals:
    void repaintRequested();

private:
    QPointer<DccSystem> m_dcc;
};

} // namespace kivo::dcc
