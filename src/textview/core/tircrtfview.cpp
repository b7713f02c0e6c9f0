#include "textview/core/tircrtfview.h"

#include "base/privatefiles.h"
#include "base/safefilename.h"
#include "base/userlistchecks.h"
#include "textview/core/formatcodes.h"
#include "textview/core/textdecoding.h"
#include "textview/core/timeformat.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace kivo {

QByteArray Tircrtfview::substituteSmileys(const QByteArray &line) const
{
    const auto &table = m_settings.smileys;
    if (!table || table->isEmpty() || !m_settings.smileysEnabled || !m_settings.smileyPackLoaded)
        return line;
    return table->Substitute(line);
}

QByteArray Tircrtfview::timeStampFor(int kind) const
{
    const bool stamp = (kind == KindServer && m_settings.add_time_before_servermessages) ||
                       (kind == KindConversation && m_settings.add_time_before_messages);
    if (!stamp)
        return {};
    return TimeStampPrefix(m_settings.cTimeStmp, FormatDateTime(m_settings._timeform, Clock()));
}

void Tircrtfview::AddLine(const QByteArray &line)
{
    const QByteArray text = substituteSmileys(line);
    const QByteArray prefix = timeStampFor(ViewKind);
    QByteArray shown = prefix;
    shown.append(text);

    if ((ViewKind == KindServer && m_settings.loggingServer) ||
        (ViewKind == KindConversation && m_settings.loggingChannel))
        WriteLogLine(shown);

    if (Burst && m_box->PaintingEnabled())
        m_box->SetPaintingEnabled(false);
    m_box->AppendLine(shown);
    if (!Burst)
        WasAtBottom = m_box->IsAtBottom();

    if (onConsoleLine)
        onConsoleLine(StripCodes(shown));
    Burst = true;
}

void Tircrtfview::rndroptiTimer()
{
    if (Burst) {
        m_box->SetPaintingEnabled(true);
        m_box->Repaint();
        if (WasAtBottom)
            m_box->ScrollToBottom();
    }
    Burst = false;
}

void Tircrtfview::attachTextBox(TextBoxPort *box, LineBuffer *lines)
{
    TextBoxPort *newBox = box ? box : &m_ownBox;
    LineBuffer *newLines = (box && lines) ? lines : &m_ownBox.Buffer();
    if (newBox == m_box && newLines == m_lines)
        return;
    if (newLines != m_lines) {
        // A smaller limit on the new side keeps the newest lines, as appending would, and the
        // marks move up with them.
        newLines->SetLines(m_lines->Lines());
        const qint64 dropped = m_lines->Count() - newLines->Count();
        newLines->MarkLine = int(std::max<qint64>(m_lines->MarkLine - dropped, -1));
        newLines->Mark2Line = int(std::max<qint64>(m_lines->Mark2Line - dropped, -1));
    }
    m_box = newBox;
    m_lines = newLines;
    // A burst on the old box ends with it: the new one is painted now.
    Burst = false;
    WasAtBottom = false;
    m_box->ScrollToBottom();
    m_box->Repaint();
}

QString Tircrtfview::logFilePath() const
{
    if (LogFileName.isEmpty())
        return {};
    // A log file name comes from channel names, nicks and host names, which the network
    // chooses: it names one file inside the log folder and can never reach outside it.
    return m_settings.loggingPath + u'/' + SafeFileName(Utf8ToWide(LogFileName));
}

const QString &Tircrtfview::logName()
{
    if (LogFileName != m_logNameSource) {
        m_logNameSource = LogFileName;
        m_logName = Utf8ToWide(LogFileName);
    }
    return m_logName;
}

void Tircrtfview::WriteLogLine(const QByteArray &line)
{
    if (LogFileName.isEmpty() || !m_settings.loggingEnable || m_settings.loggingPath.isEmpty())
        return;
    if (m_settings.log) {
        m_settings.log->WriteLogLine(m_settings.loggingPath, logName(), line);
        return;
    }
    makePrivateFolder(m_settings.loggingPath);
    // Opened, written and closed per line, so a crash loses nothing. A file that cannot be
    // appended to is left alone (never truncated) and the line is dropped. A new log may be
    // read by its owner alone.
    QFile file(logFilePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return;
    file.write(line);
    file.write("\r\n", 2);
    file.close();
}

} // namespace kivo
