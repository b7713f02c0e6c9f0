#include "base/messagetemplate.h"

#include <QByteArrayView>
#include <QStringView>

#include <iterator>

namespace kivo {
namespace {

template<typename String, typename View, typename Char, typename Pairs>
String expand(const String &text, const Pairs &values, Char percent)
{
    if (std::empty(values))
        return text;
    String out;
    out.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const qsizetype open = text.indexOf(percent, i);
        if (open < 0) {
            out.append(View(text).sliced(i));
            break;
        }
        out.append(View(text).sliced(i, open - i));
        const qsizetype close = text.indexOf(percent, open + 1);
        if (close < 0) {
            out.append(View(text).sliced(open));
            break;
        }
        const View name = View(text).sliced(open + 1, close - open - 1);
        decltype(&std::begin(values)->second) value = nullptr;
        for (const auto &pair : values) {
            if (View(pair.first) == name) {
                value = &pair.second;
                break;
            }
        }
        if (value) {
            out.append(*value);
            i = close + 1;
        } else {
            // Keep the first percent sign; the second may open a placeholder of its own.
            out.append(percent);
            out.append(name);
            i = close;
        }
    }
    return out;
}

} // namespace

QString expandTemplate(const QString &text, const TemplateValues &values)
{
    return expand<QString, QStringView>(text, values, QChar(u'%'));
}

QByteArray expandTemplate(const QByteArray &text, const TemplateBytes &values)
{
    return expand<QByteArray, QByteArrayView>(text, values, '%');
}

QByteArray expandTemplate(const QByteArray &text, QByteArrayView name, QByteArrayView value)
{
    const std::pair<QByteArrayView, QByteArrayView> values[] = {{name, value}};
    return expand<QByteArray, QByteArrayView>(text, values, '%');
}

} // namespace kivo
