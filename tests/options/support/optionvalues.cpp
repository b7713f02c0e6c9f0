/*
 * Gives the option tests changed values and feeds them through the getter and setter the caller
 * passes, so the bare model and the dialog are driven by the same code. The kind of a control
 * decides its value, and fieldText turns the bound field into text so that two records can be
 * compared.
 */
#include "optionvalues.h"

#include <QSet>

namespace kivo::test {

QStringList testAudioDevices()
{
    return {QStringLiteral("Speakers"), QStringLiteral("Headphones")};
}

QVariant nonDefaultValue(int index, const QVariant &current)
{
    const OptionControl &c = optionControls()[size_t(index)];
    const QString name = c.name().toString();
    switch (c.kind) {
    case OptionControl::Check:
        return !current.toBool();
    case OptionControl::Port:
        return QString::number(current.toString().toInt() + 1111);
    case OptionControl::Choice:
        // Moves to the next choice and wraps at the end: with three choices, 2 becomes 0, and an
        // unset -1 also becomes 0.
        return (current.toInt() + 1) % int(c.choices.size());
    case OptionControl::Device:
        return 2;
    case OptionControl::SmileyPack:
        return testSmileyPack();
    case OptionControl::EditableChoice:
        return QStringLiteral("LINUX");
    case OptionControl::Template:
        return QStringLiteral(" %nick% changed ") + name;
    case OptionControl::Folder:
        return QStringLiteral("/tmp/kivo folder/") + name;
    case OptionControl::SoundFile:
        return QStringLiteral("/tmp/sounds/") + name + QStringLiteral(" \u00e9t\u00e9.wav");
    case OptionControl::Text:
        return QStringLiteral("changed ") + name + QStringLiteral(" \u00fc");
    }
    return {};
}

void setEveryControl(const std::function<QVariant(int)> &get,
                     const std::function<bool(int, const QVariant &)> &set)
{
    const auto controls = optionControls();
    QSet<int> enablers;
    for (const OptionControl &c : controls) {
        if (!c.enabledBy.isEmpty())
            enablers.insert(optionControlIndex(c.enabledBy));
    }
    QHash<int, QVariant> enablerTargets;
    for (int i : enablers) {
        // The target is worked out before the box is ticked, because it is the opposite of the
        // current value. A box that starts off gets the target on; computed after ticking, it
        // would come out as off, the default.
        enablerTargets.insert(i, nonDefaultValue(i, get(i)));
        set(i, true);
    }
    for (int i = 0; i < int(controls.size()); ++i) {
        if (!enablers.contains(i) && !controls[size_t(i)].fixed)
            set(i, nonDefaultValue(i, get(i)));
    }
    for (auto it = enablerTargets.cbegin(); it != enablerTargets.cend(); ++it)
        set(it.key(), it.value());
}

QString fieldText(const settings &record, int index)
{
    const OptionControl &c = optionControls()[size_t(index)];
    return std::visit(
        [&](auto member) -> QString {
            const auto &value = record.*member;
            // Quotes make leading blanks and empty strings visible in a failure message.
            if constexpr (std::is_same_v<std::decay_t<decltype(value)>, QString>)
                return u'"' + value + u'"';
            else
                return QString::number(value);
        },
        c.member);
}

} // namespace kivo::test
