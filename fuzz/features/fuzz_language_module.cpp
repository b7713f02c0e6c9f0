// Language modules (<name>.lng) come with add-ons from anywhere: any module file reads without
// trouble and its texts reach the controls as the file has them; the texts a module lacks
// are collected into the data folder and read back from there as they were.
//
// Input: the module file's bytes; its first line is also the text of every control of a
// window the module does not know, so that those texts are collected.
#include "features/core/languagemodule.h"

#include "base/inidocument.h"

#include <QDir>
#include <QFile>

#include <cstdint>
#include <cstdlib>
#include <stdlib.h>

using namespace kivo;

namespace {

void check(bool condition)
{
    if (!condition)
        std::abort();
}

struct Folders
{
    QString root;
    Folders()
    {
        char name[] = "/dev/shm/kivo-fuzz-lng-XXXXXX";
        root = QString::fromLocal8Bit(mkdtemp(name));
        QDir().mkpath(root + QStringLiteral("/program"));
    }
    ~Folders() { QDir(root).removeRecursively(); }
    QString program() const { return root + QStringLiteral("/program"); }
    QString data() const { return root + QStringLiteral("/data"); }
};

LanguageWindow window(const QString &className, const QString &text)
{
    using K = LanguageControlKind;
    LanguageWindow w;
    w.className = className;
    w.caption = text;
    const std::pair<const char *, K> controls[] = {
        {"label", K::Label},    {"edit", K::Edit},      {"memo", K::Memo},        {"menu", K::MenuItem},
        {"button", K::Button},  {"group", K::GroupBox}, {"radio", K::RadioGroup}, {"tab", K::TabSheet},
        {"combo", K::ComboBox}, {"list", K::ListBox},
    };
    for (const auto &[name, kind] : controls) {
        LanguageControl c;
        c.name = QString::fromLatin1(name);
        c.kind = kind;
        c.text = text;
        c.lines = QStringList{text, text};
        c.items = QStringList{text};
        c.hint = text;
        w.controls.push_back(c);
    }
    return w;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    static const Folders folders;
    const QByteArray bytes(reinterpret_cast<const char *>(data), qsizetype(size));
    {
        QFile module(folders.program() + QStringLiteral("/fuzz.lng"));
        if (!module.open(QIODevice::WriteOnly | QIODevice::Truncate) || module.write(bytes) != bytes.size())
            std::abort();
    }
    QFile::remove(folders.data() + QStringLiteral("/fuzz.lng"));
    const LanguageModule language(folders.program(), folders.data(), QStringLiteral("fuzz"));
    const IniDocument doc = IniDocument::parse(bytes);

    // A window the module may know: what it has reaches the controls.
    LanguageWindow known = window(QStringLiteral("TFuzzWin"), QStringLiteral("text"));
    language.Apply(known);
    if (known.captionChanged)
        check(known.caption == doc.value(u"langobjects", u"TFuzzWin.caption"));
    for (const LanguageControl &c : known.controls) {
        if (c.textChanged && c.kind != LanguageControlKind::Memo)
            check(c.text == doc.value(u"langobjects", QStringLiteral("TFuzzWin.") + c.name));
        if (c.itemsChanged && c.kind == LanguageControlKind::MenuItem)
            check(c.hint == doc.value(u"langobjects.items", QStringLiteral("TFuzzWin.") + c.name));
    }

    // A window it does not know: its texts are collected and read back from there as they were.
    const QString text = QString::fromUtf8(bytes.left(bytes.indexOf('\n'))).remove(u'\r').trimmed();
    if (text.isEmpty() || doc.hasSection(u"langobjects") || doc.hasSection(u"langobjects.items"))
        return 0;
    LanguageWindow unknown = window(QStringLiteral("TOther"), text);
    language.Apply(unknown);
    QFile file(folders.data() + QStringLiteral("/fuzz.lng"));
    check(file.open(QIODevice::ReadOnly));
    const IniDocument collected = IniDocument::parse(file.readAll());
    check(collected.value(u"langobjects", u"TOther.caption") == text);
    check(collected.value(u"langobjects", u"TOther.label") == text);
    check(collected.value(u"langobjects.items", u"TOther.menu") == text);
    return 0;
}
