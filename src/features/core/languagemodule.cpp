#include "features/core/languagemodule.h"

#include "base/delimitedtext.h"
#include "base/inidocument.h"
#include "base/inifile.h"

#include <QDir>
#include <QFile>

#include <optional>

namespace kivo {
namespace {

constexpr QStringView textSection = u"langobjects";
constexpr QStringView itemsSection = u"langobjects.items";

using Kind = LanguageControlKind;

// Which of the two sections a kind uses.
struct KindRow
{
    Kind kind;
    bool text;  // langobjects: caption, text or memo lines
    bool items; // langobjects.items: items or hint
};

constexpr KindRow kindRows[] = {
    {Kind::Label, true, false},     {Kind::Edit, true, false},     {Kind::Memo, true, false},
    {Kind::MenuItem, true, true},   {Kind::Button, true, false},   {Kind::GroupBox, true, false},
    {Kind::RadioGroup, true, true}, {Kind::TabSheet, true, false}, {Kind::ComboBox, false, true},
    {Kind::ListBox, false, true},
};

const KindRow &rowFor(Kind kind)
{
    for (const KindRow &row : kindRows) {
        if (row.kind == kind)
            return row;
    }
    return kindRows[0];
}

IniDocument readModule(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() > LanguageModule::maxFileBytes)
        return {};
    return IniDocument::parse(file.read(LanguageModule::maxFileBytes));
}

// The reader drops one pair of enclosing double quotes: a text that has them of its own gets
// one more pair, so it reads back as it was.
QString stored(const QString &value)
{
    if (value.size() >= 2 && value.startsWith(u'"') && value.endsWith(u'"'))
        return u'"' + value + u'"';
    return value;
}

struct Missing
{
    QString section;
    QString key;
    QString value;
};

} // namespace

bool LanguageModule::isValidName(const QString &name)
{
    if (name.isEmpty() || name == u"." || name == u"..")
        return false;
    for (QChar c : name) {
        if (c == u'/' || c == u'\\' || c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    }
    return true;
}

LanguageModule::LanguageModule(QString programFolder, QString dataFolder, QString name)
    : m_programFolder(std::move(programFolder)), m_dataFolder(std::move(dataFolder)), m_name(std::move(name))
{}

QString LanguageModule::modulePath() const
{
    return QDir(m_programFolder).filePath(fileName(m_name));
}

QString LanguageModule::collectedPath() const
{
    return QDir(m_dataFolder).filePath(fileName(m_name));
}

void LanguageModule::Apply(LanguageWindow &window) const
{
    if (!isValidName(m_name) || window.className.isEmpty())
        return;
    const IniDocument module = readModule(modulePath());
    std::vector<Missing> missing;
    const QString prefix = window.className + u'.';

    const QString captionKey = prefix + QStringLiteral("caption");
    if (window.hasCaption) {
        if (std::optional<QString> caption = module.value(textSection, captionKey)) {
            window.caption = *caption;
            window.captionChanged = true;
        } else {
            missing.push_back({textSection.toString(), captionKey, window.caption});
        }
    }

    for (LanguageControl &control : window.controls) {
        if (control.name.isEmpty())
            continue;
        const KindRow &row = rowFor(control.kind);
        const QString key = prefix + control.name;
        if (row.text) {
            const bool memo = control.kind == Kind::Memo;
            if (std::optional<QString> text = module.value(textSection, key)) {
                if (memo)
                    control.lines = splitDelimited(*text);
                else
                    control.text = *text;
                control.textChanged = true;
            } else {
                const QString current = memo ? joinDelimited(control.lines) : control.text;
                if (!current.isEmpty())
                    missing.push_back({textSection.toString(), key, current});
            }
        }
        if (row.items) {
            const bool hint = control.kind == Kind::MenuItem;
            if (std::optional<QString> items = module.value(itemsSection, key)) {
                if (hint)
                    control.hint = *items;
                else
                    control.items = splitDelimited(*items);
                control.itemsChanged = true;
            } else {
                const QString current = hint ? control.hint : joinDelimited(control.items);
                if (!current.isEmpty())
                    missing.push_back({itemsSection.toString(), key, current});
            }
        }
    }

    if (missing.empty())
        return;
    // Only keys the collected file does not hold yet are written (a text collected earlier,
    // perhaps already translated there, stays), in one replacement.
    IniFile collected(collectedPath());
    std::erase_if(missing, [&](const Missing &m) { return collected.hasKey(m.section, m.key); });
    if (missing.empty() || !QDir().mkpath(m_dataFolder))
        return;
    collected.update([&](IniDocument &doc) {
        for (const Missing &m : missing)
            doc.writeString(m.section, m.key, stored(m.value));
    });
}

namespace {

struct LanguageWord
{
    QStringView word;
    int wordCount; // 0: any number of words
    void (*run)(const QStringList &words, LanguageState &state, const LanguageCommandHooks &hooks);
};

void say(const LanguageCommandHooks &hooks, const QString &line)
{
    if (hooks.writeLine)
        hooks.writeLine(line);
}

void applyToMainWindow(const LanguageCommandHooks &hooks)
{
    if (hooks.applyToMainWindow)
        hooks.applyToMainWindow();
}

constexpr LanguageWord languageWords[] = {
    {u"LOCK", 0,
     [](const QStringList &, LanguageState &state, const LanguageCommandHooks &hooks) {
         if (hooks.lock)
             hooks.lock(state);
         say(hooks, QStringLiteral("LANGMODULE settings locked in Kivo.ini"));
     }},
    {u"ENABLE", 0,
     [](const QStringList &, LanguageState &state, const LanguageCommandHooks &hooks) {
         say(hooks, QStringLiteral("LANGMODULE enabled"));
         state.enabled = true;
         if (state.module.isEmpty())
             state.module = QStringLiteral("english");
         say(hooks, QStringLiteral("LANGMODULE loading module ") + state.module);
         applyToMainWindow(hooks);
     }},
    {u"DISABLE", 0,
     [](const QStringList &, LanguageState &state, const LanguageCommandHooks &hooks) {
         say(hooks, QStringLiteral("LANGMODULE disabled"));
         say(hooks, QStringLiteral("note: translations which are in effect will be gone after restart."));
         say(hooks, QStringLiteral("but newly spawned dialogs won't be translated anymore."));
         state.enabled = false;
     }},
    {u"LOADMODULE", 2,
     [](const QStringList &words, LanguageState &state, const LanguageCommandHooks &hooks) {
         const QString &name = words.at(1);
         if (!LanguageModule::isValidName(name)) {
             say(hooks, QStringLiteral("LANGMODULE module ") + name +
                            QStringLiteral(" refused: a module is named by a plain file name."));
             return;
         }
         say(hooks, QStringLiteral("LANGMODULE module ") + name + QStringLiteral(" selected."));
         state.module = name;
         if (state.enabled) {
             say(hooks, QStringLiteral("LANGMODULE applying new module's settings."));
             applyToMainWindow(hooks);
         }
     }},
};

} // namespace

void LanguageModuleCommand(const QStringList &words, LanguageState &state, const LanguageCommandHooks &hooks)
{
    if (words.isEmpty())
        return;
    for (const LanguageWord &row : languageWords) {
        if (words.front().compare(row.word, Qt::CaseInsensitive) != 0)
            continue;
        if (row.wordCount != 0 && words.size() != row.wordCount)
            continue;
        row.run(words, state, hooks);
    }
}

} // namespace kivo
