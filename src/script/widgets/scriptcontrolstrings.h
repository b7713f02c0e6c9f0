#pragma once

#include "script/engine/scriptengine.h"

#include <memory>

namespace kivo::script {

class ScriptControl;

// TMemo.Lines, TListBox.Items and TComboBox.Items as scripts see them (class TControlStrings):
// the lines of the control itself, read and written through it, so a closed control gives its
// error line here too.
class ScriptControlStrings : public NativeObject
{
public:
    explicit ScriptControlStrings(std::shared_ptr<ScriptControl> control) : m_control(std::move(control)) {}
    ScriptControl &Control() const { return *m_control; }
    static void Register(Engine &engine);

private:
    std::shared_ptr<ScriptControl> m_control;
};

} // namespace kivo::script
