#pragma once

#include "settings/settings.h"

#include <QString>
#include <QStringView>

#include <span>

namespace kivo {

// The pages of the options dialog, in the order of their nodes in the page tree.
enum class OptionPage {
    Connect,
    Identd,
    Servers,
    Firewall,
    Toys,
    Options,
    Irc,
    Highlight,
    Dcc,
    Logging,
    Messages,
    Formatting,
    AutoComplete,
    Audio,
};
inline constexpr int optionPageCount = 14;

struct OptionPageInfo
{
    OptionPage page;
    QStringView caption; // the page's own caption ("&Connect")
    QStringView help;    // the help text under the page's controls (may be empty)
};
std::span<const OptionPageInfo> optionPages();
const OptionPageInfo &optionPage(OptionPage page);

// One node of the page tree: choosing it shows `page` and sets the header text. A node whose
// page is another node's page (node 6, "Options - Advanced") only changes the header.
struct OptionNode
{
    QStringView text; // the node's text in the tree
    OptionPage page;
    QStringView header; // the header text above the page
    int parent;         // the parent node, -1 for a root
};
std::span<const OptionNode> optionNodes();

// One control of a page, bound to one field of the settings record. The dialog builds its
// controls from this table, in table order within each page, and the model reads and writes
// the record through it, so every control is edited, enabled and copied back the same way.
struct OptionControl
{
    enum Kind {
        Check,          // check box (bool)
        Text,           // one-line text (QString)
        Port,           // a number edited as text (int); a text that is no number keeps the field
        Choice,         // one of `choices` (int: the index), radio buttons
        EditableChoice, // a drop-down that also accepts text (QString)
        Folder,         // a folder name with a ".." chooser titled `chooserTitle` (QString)
        Template,       // a row of the message template table (QString)
        Device,         // the audio device drop-down (int: the device, 0 the default one)
        SmileyPack,     // the smiley pack drop-down (QString, "none" for no pack)
        SoundFile,      // an event sound: a ".." button showing the file's name (QString)
    };

    OptionPage page;
    QStringView caption;
    Kind kind;
    SettingsField::Member member;
    std::span<const QStringView> choices = {};
    QStringView chooserTitle = {};
    // The check box that must be ticked for this control to be changeable (a control name,
    // empty when always changeable).
    QStringView enabledBy = {};
    // Shown but never changeable.
    bool fixed = false;
    // A password: the edit shows bullets instead of the text.
    bool secret = false;

    // The settings field's name (for objectName and tests).
    QStringView name() const;
};

std::span<const OptionControl> optionControls();
// The control bound to the field named `name` (letter case ignored), or -1.
int optionControlIndex(QStringView name);

} // namespace kivo
