/*
 * Collects messages in arrival order; the time goes only into the returned console line, not into
 * the stored text.
 */
#include "app/core/unhandlederrorlog.h"

namespace kivo {

QString UnhandledErrorLog::Add(const QString &message, const QTime &now)
{
    m_messages.append(message);
    m_occurred = true;
    return u'[' + now.toString(QStringLiteral("hh:mm:ss")) + QStringLiteral("]RIr2: ") + message;
}

QString UnhandledErrorLog::ReportText() const
{
    return m_messages.join(u'\n');
}

} // namespace kivo
