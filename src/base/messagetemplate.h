#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <utility>
#include <vector>

// Message templates: texts with placeholders written as a name between two percent signs,
// such as "* %nick% has joined %channel%".
//
// Expansion replaces each placeholder whose name is supplied (names compared with letter
// case) by its value; when a name is supplied twice the first pair wins. Placeholders that
// are not supplied, and lone percent signs, stay as they are. The text is scanned once from
// left to right and an inserted value is never scanned again, so a value that itself holds
// "%nick%" (a quit reason, say) is shown as it is.
namespace kivo {

using TemplateValues = std::vector<std::pair<QString, QString>>;
using TemplateBytes = std::vector<std::pair<QByteArray, QByteArray>>;

QString expandTemplate(const QString &text, const TemplateValues &values);
QByteArray expandTemplate(const QByteArray &text, const TemplateBytes &values);
// The same with one placeholder, without building a list (every shown message uses it).
QByteArray expandTemplate(const QByteArray &text, QByteArrayView name, QByteArrayView value);

} // namespace kivo
