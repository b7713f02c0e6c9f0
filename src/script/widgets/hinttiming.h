#pragma once

#include <QObject>
#include <QPointer>

namespace kivo::script {

class HintStyle;

// The application's hint timing that scripts set (ModifyToolTipWait, ModifyToolTipHideWait): the
// delay before a hint shows, answered by a proxy style over the application's style (installed at
// the first change), and how long a hint stays, applied by showing every widget's hint with that
// display time (an application event filter, installed at the first change). Until a script
// changes them the platform's timing holds. User-interface thread only.
class HintTiming : public QObject
{
    Q_OBJECT
public:
    explicit HintTiming(QObject *parent = nullptr);
    ~HintTiming() override;

    void SetWaitMs(int msec);
    void SetHideWaitMs(int msec);
    int HideWaitMs() const { return m_hideMs; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<HintStyle> m_style;
    int m_hideMs = -1; // -1: the platform's display time
    bool m_filtering = false;
};

} // namespace kivo::script
