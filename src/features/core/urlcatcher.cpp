#include "features/core/urlcatcher.h"

#include "features/core/listfile.h"

#include <QDir>
#include <QFile>

#include <utility>

namespace kivo {

UrlCatcher::UrlCatcher(QString dataFolder)
    : m_path(QDir(dataFolder).filePath(QStringLiteral("urlcatcher.dat")))
{}

bool UrlCatcher::load()
{
    const ListFileLines file = readListFile(m_path);
    const bool whole = loadLines(file.lines) && file.whole;
    m_setAside.clear();
    m_keepFile = false;
    if (!whole && file.result != ReadResult::Missing) {
        // The damaged file is kept as it is beside the new one, which holds what could be read
        // and, from now on, what is caught.
        m_setAside = setAside();
        if (m_setAside.isEmpty() || !save())
            m_keepFile = true;
    }
    return whole;
}

bool UrlCatcher::loadLines(const QList<QByteArray> &lines)
{
    bool whole = lines.size() % 2 == 0;
    m_entries.clear();
    for (qsizetype i = 0; i + 1 < lines.size(); i += 2) {
        CaughtUrl entry{lines[i], lines[i + 1]};
        if (!isListWord(entry.nick) || !isListWord(entry.address)) {
            whole = false;
            continue;
        }
        m_entries.append(std::move(entry));
    }
    return whole;
}

QString UrlCatcher::setAside() const
{
    for (int n = 0; n < 1000; ++n) {
        const QString target =
            m_path + QStringLiteral(".damaged") + (n == 0 ? QString() : u'.' + QString::number(n));
        if (QFile::exists(target))
            continue;
        return QFile::rename(m_path, target) ? target : QString();
    }
    return {};
}

namespace {

// False when the text cannot hold an address: each one found holds "//" or "www." (in any
// case). Most lines hold neither, and this look needs no lower-cased copy.
bool mayHoldUrl(QByteArrayView text)
{
    if (text.indexOf(QByteArrayView("//")) >= 0)
        return true;
    // From each dot (rarer than a w), the three bytes before it.
    for (qsizetype dot = text.indexOf('.', 3); dot >= 0; dot = text.indexOf('.', dot + 1)) {
        if ((text[dot - 3] | 0x20) == 'w' && (text[dot - 2] | 0x20) == 'w' && (text[dot - 1] | 0x20) == 'w')
            return true;
    }
    return false;
}

} // namespace

QList<QByteArray> UrlCatcher::findUrls(const QByteArray &plainText)
{
    QList<QByteArray> found;
    if (!mayHoldUrl(plainText))
        return found;
    // ASCII lower-casing keeps every byte where it was, so positions carry over.
    const QByteArray lower = plainText.toLower();
    qsizetype from = 0;
    for (;;) {
        qsizetype start = lower.indexOf("http://", from);
        const qsizetype secure = lower.indexOf("https://", from);
        if (secure >= 0 && (start < 0 || secure < start))
            start = secure;
        if (start < 0)
            start = lower.indexOf("www.", from);
        if (start < 0)
            return found;
        const qsizetype end = plainText.indexOf(' ', start);
        if (end < 0) {
            found.append(plainText.mid(start));
            return found;
        }
        found.append(plainText.mid(start, end - start));
        from = end;
    }
}

bool UrlCatcher::CatchUrls(const QByteArray &nick, const QByteArray &plainText)
{
    const QList<QByteArray> urls = findUrls(plainText);
    if (urls.isEmpty())
        return false;
    for (const QByteArray &url : urls)
        m_entries.append({nick, url});
    if (!m_keepFile)
        save();
    // True means something was caught, whether or not it reached the file.
    return true;
}

bool UrlCatcher::clear()
{
    m_entries.clear();
    // The list in memory stays changed even when the write fails; the same holds for the other
    // edits.
    return save();
}

bool UrlCatcher::removeAt(qsizetype index)
{
    if (index < 0 || index >= m_entries.size())
        return false;
    m_entries.removeAt(index);
    return save();
}

bool UrlCatcher::removeFromNick(const QByteArray &nick)
{
    m_entries.removeIf([&](const CaughtUrl &entry) { return entry.nick == nick; });
    return save();
}

bool UrlCatcher::removeAddress(const QByteArray &address)
{
    m_entries.removeIf([&](const CaughtUrl &entry) { return entry.address == address; });
    return save();
}

bool UrlCatcher::save()
{
    QList<QByteArray> lines;
    lines.reserve(m_entries.size() * 2);
    for (const CaughtUrl &entry : m_entries) {
        lines.append(entry.nick);
        lines.append(entry.address);
    }
    if (!writeListFile(m_path, lines))
        return false;
    // The file now matches the list, so catching may write it again.
    m_keepFile = false;
    return true;
}

} // namespace kivo
