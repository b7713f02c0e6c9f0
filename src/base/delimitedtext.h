#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

// Delimited list text: the one-line form of a list of strings (alias lines, favorites,
// highlight rules, DCC offers, timed sends, monitor rows, profile records, command
// arguments, servers.ini entries).
//
// Writing joins the items with the separator and encloses in the quote character every item
// that contains a blank, a control character (anything at or below U+0020), the separator or
// the quote character; quote characters inside such an item are doubled. An empty item is
// written as nothing, except that a list holding one empty item, and an empty item in a list
// whose separator is a blank, are written as two quotes.
//
// Reading skips leading blanks and control characters; an item that begins with the quote
// character runs to the matching quote (a doubled quote inside stands for one; a missing
// closing quote ends the item at the end of the text); any other item runs to the next
// separator, blank or control character. Blanks after an item are skipped, one separator is
// consumed, and a separator at the very end of the text adds one empty item.
//
// The separator and the quote character are parameters: a comma and a double quote by
// default; blank, ':', '=', '@' separators and the '|' quote of servers.ini are used too.
// The QByteArray overloads work on bytes (conversation text) with the same rules.
namespace kivo {

QStringList splitDelimited(QStringView text, QChar separator = u',', QChar quote = u'"');
QString joinDelimited(const QStringList &items, QChar separator = u',', QChar quote = u'"');

QList<QByteArray> splitDelimited(QByteArrayView text, char separator = ',', char quote = '"');
QByteArray joinDelimited(const QList<QByteArray> &items, char separator = ',', char quote = '"');

// One item as the writer puts it into a list: quoted when it has to be, else as it is.
QString quoteDelimitedItem(QStringView item, QChar separator = u',', QChar quote = u'"');
QByteArray quoteDelimitedItem(QByteArrayView item, char separator = ',', char quote = '"');

// Appends one item to a list text (a separator first when the text is not empty) and
// returns the index of the new item, that is the item count of the new text minus one.
qsizetype appendDelimitedItem(QString &text, QStringView item, QChar separator = u',', QChar quote = u'"');

} // namespace kivo
