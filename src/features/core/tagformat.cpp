/*
 * Expands a tag format in one pass from left to right. formatTags starts an Expander at the top
 * level; expand copies plain text, puts in field values and, for a function, calls itself once per
 * argument and gives the results to apply. All levels share one read position, so each call goes
 * on exactly where the inner one stopped.
 */
#include "features/core/tagformat.h"

#include <QStringList>

namespace kivo {

namespace {

// Bounds the recursion of expand, so a deeply nested format cannot exhaust the stack.
constexpr int maxDepth = 32;

const char *const fieldNames[] = {"TITL", "ARTI", "ALBM", "GNRE", "YEAR", "CMNT", "TRCK",
                                  "COMP", "COPY", "SUBT", "AART", "DISC", "PUBL"};

bool isField(QStringView word)
{
    for (const char *name : fieldNames) {
        if (word == QLatin1String(name))
            return true;
    }
    return false;
}

// Only a letter at the start or right after white space is raised; any other character before it
// keeps it lower. "AC/DC LIVE (DEMO)" becomes "Ac/dc Live (demo)".
QString capitalised(const QString &text)
{
    QString out = text.toLower();
    bool start = true;
    for (QChar &c : out) {
        if (c.isLetter()) {
            if (start)
                c = c.toUpper();
            start = false;
        } else {
            start = c.isSpace();
        }
    }
    return out;
}

class Expander
{
public:
    Expander(const QString &format, const QHash<QString, QString> &fields) : m_text(format), m_fields(fields)
    {}

    // Expands from m_pos up to the end, or (inArgument) up to an unescaped "," or ")".
    QString expand(int depth, bool inArgument)
    {
        QString out;
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            // The end character is left unread, because the caller has to see whether it was ","
            // (another argument follows) or ")".
            if (inArgument && (c == u',' || c == u')'))
                return out;
            if (c != u'%') {
                out += c;
                ++m_pos;
                continue;
            }
            const QStringView rest = QStringView(m_text).mid(m_pos + 1);
            if (!rest.isEmpty() &&
                (rest[0] == u'%' || rest[0] == u',' || rest[0] == u'(' || rest[0] == u')')) {
                out += rest[0];
                m_pos += 2;
                continue;
            }
            const QStringView word = rest.left(4);
            if (word.size() == 4 && isField(word)) {
                // The value goes straight to the output and is not scanned again, so a "%" or ","
                // inside a title stays plain text.
                out += m_fields.value(word.toString());
                m_pos += 5;
                continue;
            }
            if (word.size() == 4 && rest.size() > 4 && rest[4] == u'(' && depth < maxDepth &&
                isFunction(word)) {
                const QString name = word.toString();
                m_pos += 6;
                QStringList args;
                for (;;) {
                    // Each argument is expanded, even one that apply drops, since the read
                    // position must get past it. With ARTI "Abba", "%IFV1(%ARTI,%ARTI - )"
                    // collects "Abba" and "Abba - " and gives "Abba - "; without ARTI the first is
                    // empty and so is the result.
                    args << expand(depth + 1, true);
                    if (m_pos >= m_text.size())
                        break; // unclosed: take what is there
                    const QChar end = m_text[m_pos++];
                    if (end == u')')
                        break;
                }
                out += apply(name, args);
                continue;
            }
            // Only the "%" is copied here; the characters after it are then read as ordinary text.
            out += c;
            ++m_pos;
        }
        return out;
    }

private:
    static bool isFunction(QStringView word)
    {
        return word == u"IFV1" || word == u"IFV2" || word == u"IUPC" || word == u"ILWC" || word == u"ICAP" ||
               word == u"ITRM";
    }

    static QString apply(const QString &name, const QStringList &args)
    {
        // Missing arguments count as empty and surplus ones are ignored.
        const auto arg = [&args](int i) { return i < args.size() ? args[i] : QString(); };
        if (name == u"IFV1")
            return arg(0).isEmpty() ? QString() : arg(1);
        if (name == u"IFV2")
            return arg(0).isEmpty() ? arg(2) : arg(1);
        if (name == u"IUPC")
            return arg(0).toUpper();
        if (name == u"ILWC")
            return arg(0).toLower();
        if (name == u"ICAP")
            return capitalised(arg(0));
        return arg(0).trimmed(); // ITRM
    }

    // Both are references, so the format and the fields must outlive the Expander.
    const QString &m_text;
    const QHash<QString, QString> &m_fields;
    qsizetype m_pos = 0;
};

} // namespace

QString formatTags(const QString &format, const QHash<QString, QString> &fields)
{
    // At the top level "," and ")" are plain text.
    Expander expander(format, fields);
    return expander.expand(0, false);
}

} // namespace kivo
