#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

namespace kivo {

// The kinds of control a language module translates. A window hands over only controls of
// these kinds; everything else is left as it is.
enum class LanguageControlKind {
    Label,      // text
    Edit,       // text
    Memo,       // lines
    MenuItem,   // text (caption) and hint
    Button,     // text: push, check, radio and tool buttons
    GroupBox,   // text (title)
    RadioGroup, // text (title) and items
    TabSheet,   // text (the tab's caption)
    ComboBox,   // items
    ListBox,    // items
};

// One control of a window, named as the module keys it, with its current texts. Apply
// replaces the texts that the module has and sets the matching *Changed flag.
struct LanguageControl
{
    QString name;
    LanguageControlKind kind = LanguageControlKind::Label;
    QString text;
    QStringList lines;
    QStringList items;
    QString hint;
    bool textChanged = false;  // text (or lines) replaced
    bool itemsChanged = false; // items (or hint) replaced
};

// A window as a language module sees it: its class name (the keys' prefix), caption and
// controls.
struct LanguageWindow
{
    QString className;
    QString caption;
    bool hasCaption = true; // false: the program sets the caption from data; left alone
    bool captionChanged = false;
    std::vector<LanguageControl> controls;
};

// A language module "<name>.lng": an INI file with the sections `langobjects` (captions and
// texts, keyed "<class>.caption" and "<class>.<control>") and `langobjects.items` (item
// lists and hints). Lists are delimited list texts.
//
// Modules are read from the program folder. The texts a module does not have yet are
// collected into the file of the same name in the data folder (the program folder is not
// the user's to write), so that running once with a new module leaves a complete file to
// translate there. User-interface thread only; each call reads the files again.
class LanguageModule
{
public:
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    // Whether `name` may name a module: a plain file name (no separator, no control
    // character, not "." or "..", not empty), so "<name>.lng" lies directly in its folder.
    static bool isValidName(const QString &name);
    static QString fileName(const QString &name) { return name + QStringLiteral(".lng"); }

    LanguageModule(QString programFolder, QString dataFolder, QString name);

    const QString &name() const { return m_name; }
    QString modulePath() const;    // the module that is read
    QString collectedPath() const; // where missing texts are written

    // Replaces the window's caption and control texts with those of the module; the texts it
    // lacks (captions always, other texts when not empty) are written into the collected
    // file. A missing module reads as an empty one; write failures are not reported. Does
    // nothing for an invalid name or an empty class name.
    void Apply(LanguageWindow &window) const;

private:
    QString m_programFolder;
    QString m_dataFolder;
    QString m_name;
};

// The language module in use: switched on and chosen by "/LANGMODULE" and the "&Language"
// menu, stored in Kivo.ini only by "/LANGMODULE LOCK".
struct LanguageState
{
    bool enabled = false;
    QString module = QStringLiteral("english");
};

// What "/LANGMODULE" does around the state.
struct LanguageCommandHooks
{
    std::function<void(const QString &line)> writeLine;
    std::function<void(const LanguageState &state)> lock; // writes language/module and enabled
    std::function<void()> applyToMainWindow;
};

// "/LANGMODULE" with at least one word. The first word, compared without letter case, is
// tried against LOCK, ENABLE, DISABLE and LOADMODULE in this order, each independently;
// LOADMODULE needs exactly one further word, a valid module name (another is refused with a
// console line). Unknown words do nothing.
void LanguageModuleCommand(const QStringList &words, LanguageState &state, const LanguageCommandHooks &hooks);

} // namespace kivo
