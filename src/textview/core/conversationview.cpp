#include "textview/core/conversationview.h"

#include "base/safefilename.h"
#include "base/userlistchecks.h"
#include "textview/core/formatcodes.h"
#include "textview/core/textdecoding.h"
#include "textview/core/timeformat.h"

#include <QDir>
#include <QFile>

namespace kivo {

ConversationView::ConversationView(TextBoxPort &box) : m_box(box) {}

QByteArray ConversationView::SubstituteSmileys(const QByteArray &line) const
{
    const auto &table = m_settings.smileys;
    if (!table || table->isEmpty() || !m_settings.smileysEnabled || !m_settings.smileyPackLoaded)
        return line;
    return table->Substitute(line);
}

QByteArray ConversationView::TimeStampFor(int kind) const
{
    const bool stamp = (kind == KindServer && m_settings.add_time_before_servermessages) ||
                       (kind == KindConversation && m_settings.add_time_before_messages);
    if (!stamp)
        return {};
    return TimeStampPrefix(m_settings.cTimeStmp, FormatDateTime(m_settings._timeform, Clock()));
}

void ConversationView::AddLine(const QByteArray &line)
{
    const QByteArray text = SubstituteSmileys(line);
    const QByteArray prefix = TimeStampFor(ViewKind);
    QByteArray shown = prefix;
    shown.append(text);

    if ((ViewKind == KindServer && m_settings.loggingServer) ||
        (ViewKind == KindConversation && m_settings.loggingChannel))
        WriteLogLine(shown);

    if (Burst && m_box.PaintingEnabled())
        m_box.SetPaintingEnabled(false);
    m_box.AppendLine(shown);
    if (!Burst)
        WasAtBottom = m_box.IsAtBottom();

    if (OnConsoleLine)
        OnConsoleLine(StripCodes(shown));
    Burst = true;
}

void ConversationView::rndroptiTimer()
{
    if (Burst) {
        m_box.SetPaintingEnabled(true);
        m_box.Repaint();
        if (WasAtBottom)
            m_box.ScrollToBottom();
    }
    Burst = false;
}

QString ConversationView::LogFilePath() const
{
    if (LogFileName.isEmpty())
        return {};
    // A log file name comes from channel names, nicks and host names, which the network
    // chooses: it names one file inside the log folder and can never reach outside it.
    return m_settings.loggingPath + u'/' + SafeFileName(Utf8ToWide(LogFileName));
}

const QString &ConversationView::logName()
{
    if (LogFileName != m_logNameSource) {
        m_logNameSource = LogFileName;
        m_logName = Utf8ToWide(LogFileName);
    }
    return m_logName;
}

void ConversationView::WriteLogLine(const QByteArray &line)
{
    if (LogFileName.isEmpty() || !m_settings.loggingEnable || m_settings.loggingPath.isEmpty())
        return;
    if (m_settings.log) {
        m_settings.log->WriteLogLine(m_settings.loggingPath, logName(), line);
        return;
    }
    QDir().mkpath(m_settings.loggingPath);
    // Opened, written and closed per line, so a crash loses nothing. A file that cannot be
    // appended to is left alone (never truncated) and the line is dropped.
    QFile file(LogFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    file.write(line);
    file.write("\r\n", 2);
    file.close();
}

} // namespace kivo
