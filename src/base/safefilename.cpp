/*
 * Replaces characters one for one, so different names can give one result: "a/b" and "a_b" both
 * become "a_b".
 */
#include "base/safefilename.h"

namespace kivo {

QString SafeFileName(const QString &name)
{
    QString s = name;
    for (QChar &c : s) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = u'_';
    }
    if (s.isEmpty() || s == u"." || s == u"..")
        s = QString(s.size() + 1, u'_');
    return s;
}

} // namespace kivo
