#pragma once

#include <QHash>
#include <QString>

namespace kivo {

// Expands a tag format string over a file's tag fields, as scripts write it for
// GetTagInfoFormatted:
//
//   format   -> { text | "%%" | "%" FIELD | "%" FUNC "(" arg { "," arg } ")" }
//   FIELD    -> TITL ARTI ALBM GNRE YEAR CMNT TRCK COMP COPY SUBT AART DISC PUBL
//   FUNC     -> IFV1(x,a)    a when x expands to something, else nothing
//               IFV2(x,a,b)  a when x expands to something, else b
//               IUPC(x) ILWC(x) ICAP(x) ITRM(x)   upper case, lower case, capitals, trimmed
//   arg      -> a format in which "," and ")" end the argument; "%," "%(" "%)" are literal
//
// A field the file lacks expands to nothing; an unknown "%" word stays as written. Nesting is
// limited (deeper text is kept literally), so any input is safe.
QString formatTags(const QString &format, const QHash<QString, QString> &fields);

} // namespace kivo
