#pragma once

#include "options/core/optioncontrols.h"
#include "settings/settings.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <functional>

namespace kivo {

// The options dialog without widgets: a copy of the settings record that the controls of
// optionControls() edit, the rules between the controls, the page tree's current node, and
// the copy back into the record on OK.
//
// Values by kind: Check bool; Choice and Device int (the index; -1 for a device drop-down left
// unset because the stored device is not listed); Port the text as typed; every other kind a
// QString. A SmileyPack value is a pack name or "none".
class OptionsModel
{
public:
    static constexpr QStringView noSmileyPack = u"none";
    static constexpr QStringView defaultAudioDevice = u"Default Device (Default hardware)";

    explicit OptionsModel(const settings &record);

    // The descriptions of the audio devices 1, 2, ... (after the default device), and the smiley
    // packs found in the program folder; both before the dialog reads the values.
    void SetAudioDevices(const QStringList &descriptions);
    void SetSmileyPacks(const QStringList &names);

    // The entries of a Choice, EditableChoice, Device or SmileyPack control.
    QStringList Choices(int control) const;
    QVariant Value(int control) const;
    // False when the control cannot change now (a fixed control, one whose enabling check box
    // is not ticked, a choice out of range) or when the user took the change back.
    bool SetValue(int control, const QVariant &value);
    bool IsEnabled(int control) const;

    // The page tree.
    int CurrentNode() const { return m_node; }
    void SetCurrentNode(int node);
    OptionPage CurrentPage() const;
    QString HeaderText() const;

    // Asked when "Apply IRC colortables with channel listings" is ticked while the "&Options"
    // page is shown: true (Yes) unticks it again. Unset: the tick stays.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    static QString UnsupportedFeatureTitle() { return QStringLiteral("Unsupported feature"); }
    static QString UnsupportedFeatureText();

    // The caption of an event sound's button: the file name without its folder, ".." for none.
    static QString SoundCaption(const QString &file);

    // The record as edited so far (ports and the device as in the record until accepted).
    const settings &Edited() const { return m_edited; }

    // OK: copies every field the dialog shows into `target`. A port whose text is no number
    // leaves its field as it was; each such port gives one line for the console.
    QStringList AcceptInto(settings &target) const;

private:
    const OptionControl &control(int index) const;
    bool enabledByTicked(const OptionControl &c) const;

    settings m_edited;
    QHash<int, QString> m_portTexts;
    int m_device = 0; // the drop-down's index
    QStringList m_audioDevices;
    QStringList m_smileyPacks;
    int m_node = 0;
};

} // namespace kivo
