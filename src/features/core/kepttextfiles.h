#pragma once

#include "base/userlistchecks.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace kivo {

// The kept text of channel windows (keepwindowstate): one file per server host and channel,
// data folder + "/StateData/" + host + "/" + channel, holding the view's lines, each ended
// by CR LF. Host and channel are names the network chose and are made safe (SafeFileName):
// the file always lies two levels below StateData. A file is replaced whole (a crash leaves
// the old or the new text, never a mix); a file larger than MaxSize is not read.
class KeptTextFiles : public KeptTextStore
{
public:
    static constexpr qint64 MaxSize = 64 * 1024 * 1024;

    explicit KeptTextFiles(const QString &dataFolder) : m_dataFolder(dataFolder) {}

    QString PathFor(const QString &host, const QString &channel) const;
    // The lines of a file's text: ended by LF, a CR before it dropped; a last line without an
    // end counts.
    static QList<QByteArray> SplitLines(const QByteArray &data);

    bool SaveKeptText(const QString &host, const QString &channel, const QList<QByteArray> &lines) override;
    bool LoadKeptText(const QString &host, const QString &channel, QList<QByteArray> &lines) override;

private:
    QString m_dataFolder;
};

} // namespace kivo
