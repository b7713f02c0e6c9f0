#pragma once

namespace kivo::script {

class Engine;
class ScriptHost;

// Registers the form and control classes scripts build their own windows from: TControl (the
// common properties), TForm, TButton, TLabel, TEdit, TMemo, TListBox, TComboBox, TCheckBox,
// TPanel, TControlStrings, and the modal results mrNone to mrNo. Set as the host's
// Environment::RegisterControls. A form lives until the user or the script closes it, whatever
// becomes of the script's variables; forms still open when the engine goes are destroyed with it.
class ScriptControlLibrary
{
public:
    static void Register(ScriptHost &host, Engine &engine);
};

} // namespace kivo::script
