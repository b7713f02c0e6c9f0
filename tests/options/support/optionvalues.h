#pragma once

#include "options/core/optioncontrols.h"
#include "settings/settings.h"

#include <QString>
#include <QVariant>

#include <functional>

namespace kivo::test {

// A value for every control that differs from the record's default, of the kind the control
// takes. Templates get a leading blank (kept by their quotes in the file), ports a number.
QVariant nonDefaultValue(int control, const QVariant &current);

// Drives every changeable control to its non-default value through `set` (control, value), in
// an order that keeps dependent controls changeable: the check boxes that enable others are
// ticked first and set to their own value last.
void setEveryControl(const std::function<QVariant(int)> &get,
                     const std::function<bool(int, const QVariant &)> &set);

// The field bound to `control` as printable text.
QString fieldText(const settings &record, int control);

// The audio devices and smiley pack the tests offer.
QStringList testAudioDevices();
inline QString testSmileyPack()
{
    return QStringLiteral("happy.psm");
}

} // namespace kivo::test
