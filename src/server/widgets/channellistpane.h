#pragma once

#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;
class QSpinBox;

namespace kivo::server {

class TListWin;
class TListWinView;

// The channel list window as the main window shows it: a filter row (a text matched against
// channel names and topics, and a least number of users) above the list, with the count of
// the channels shown. Sorting is by a click on a column's header.
class ChannelListPane : public QWidget
{
    Q_OBJECT
public:
    explicit ChannelListPane(TListWin &list, QWidget *parent = nullptr);

    TListWinView *View() const { return m_view; }
    QLineEdit *FilterEdit() const { return m_filter; }
    QSpinBox *MinUsers() const { return m_minUsers; }
    QLabel *CountLabel() const { return m_count; }

private:
    void applyFilter();
    void updateCount();

    QPointer<TListWin> m_list;
    TListWinView *m_view = nullptr;
    QLineEdit *m_filter = nullptr;
    QSpinBox *m_minUsers = nullptr;
    QLabel *m_count = nullptr;
};

} // namespace kivo::server
