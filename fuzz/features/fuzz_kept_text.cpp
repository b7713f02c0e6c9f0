// Kept text of channel windows: the file of a host and channel the network named, and the
// lines of such a file. Input: host, a NUL, channel, a NUL, the file's bytes. The file always
// lies two levels below StateData whatever the names; any file reads without trouble, its
// lines hold no line break, and lines written back as the store writes them read the same.
#include "features/core/kepttextfiles.h"

#include <cstdint>
#include <cstdlib>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

bool plainName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20)
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    const qsizetype first = bytes.indexOf('\0');
    const qsizetype second = first < 0 ? -1 : bytes.indexOf('\0', first + 1);
    const QString host = QString::fromUtf8(bytes.left(first < 0 ? bytes.size() : first));
    const QString channel =
        first < 0 ? QString() : QString::fromUtf8(bytes.mid(first + 1, second < 0 ? -1 : second - first - 1));
    const QByteArray content = second < 0 ? QByteArray() : bytes.mid(second + 1);

    static const QString folder = QStringLiteral("/data");
    const KeptTextFiles files(folder);
    const QString path = files.PathFor(host, channel);
    const QString prefix = folder + QStringLiteral("/StateData/");
    check(path.startsWith(prefix));
    const QStringList names = path.mid(prefix.size()).split(u'/');
    check(names.size() == 2 && plainName(names[0]) && plainName(names[1]));

    const QList<QByteArray> lines = KeptTextFiles::SplitLines(content);
    QByteArray written;
    for (const QByteArray &line : lines) {
        check(!line.contains('\n'));
        written += line + "\r\n";
    }
    check(KeptTextFiles::SplitLines(written) == lines);
    return 0;
}
