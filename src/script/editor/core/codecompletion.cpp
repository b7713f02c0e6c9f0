#include "script/editor/core/codecompletion.h"

#include "base/delimitedtext.h"
#include "base/inidocument.h"

#include <QFile>

#include <algorithm>
#include <map>

namespace kivo::script {
namespace {

constexpr qint64 maxFileSize = 16 * 1024 * 1024;

// The two-item entries of a section in key order n0, n1, ... below COUNT. Only keys that exist
// are visited, so a huge COUNT costs nothing; a missing key would be skipped anyway.
QList<QStringList> sectionEntries(const IniDocument &ini, QStringView section)
{
    const int count = ini.readInteger(section, u"COUNT", 1);
    std::map<int, QString> byIndex;
    for (const QString &key : ini.keyNames(section)) {
        if (key.size() < 2 || (key.at(0) != u'n' && key.at(0) != u'N'))
            continue;
        const QStringView digits = QStringView(key).mid(1);
        // "n" + the decimal index as written by an integer's text: no sign, no leading zero.
        if (!std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }) ||
            (digits.size() > 1 && digits.at(0) == u'0') || digits.size() > 9)
            continue;
        const int index = digits.toInt();
        if (index < count && byIndex.find(index) == byIndex.end())
            byIndex.emplace(index, ini.readString(section, key));
    }
    QList<QStringList> entries;
    for (const auto &[index, value] : byIndex) {
        QStringList items = splitDelimited(value);
        if (items.size() == 2)
            entries.append(items);
    }
    return entries;
}

} // namespace

CodeCompletion CodeCompletion::Parse(QByteArrayView iniText)
{
    const IniDocument ini = IniDocument::parse(iniText);
    CodeCompletion result;
    for (const QStringList &items : sectionEntries(ini, u"QUICKHELP"))
        result.m_proposals.append({items.at(0), items.at(1)});
    for (const QStringList &items : sectionEntries(ini, u"CODEHINT")) {
        result.m_hintNames.append(items.at(0));
        result.m_hintTexts.append(items.at(1));
    }
    return result;
}

CodeCompletion CodeCompletion::Load(const QString &path)
{
    QFile file(path);
    if (file.size() > maxFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    return Parse(file.readAll());
}

QString CodeCompletion::HintFor(const QString &name) const
{
    const qsizetype index = m_hintNames.indexOf(name.toUpper());
    return index < 0 ? QString() : m_hintTexts.at(index);
}

} // namespace kivo::script
