#pragma once

#include "script/engine/scriptengine.h"
#include "script/host/scripttimers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <string>
#include <string_view>

namespace kivo {
class ChildWindow;
}

namespace kivo::script {

class ScriptHost;

// The client's script API: registers every row of the declaration table (scriptapitable.h)
// with the engine and carries out the calls. The routines on the table's not-available list
// (they wait for their subsystems) write
// "[Execute Error]: KSI: <name> is not available in this client yet." and return an empty or
// zero result; every other declaration has its row here, which the build checks. Misuse (a void or wrong
// window handle, a full timer buffer ...) gives the console line of its function and an empty or zero result;
// nothing raises into the script. User-interface thread only.
class ScriptApi
{
public:
    explicit ScriptApi(ScriptHost &host) : m_host(host) {}

    // Registers the whole table and the constants; returns false when a declaration did not
    // register (the reason goes to the console).
    bool RegisterWith(Engine &engine);
    // A new script was loaded: choices remembered for the old one are forgotten.
    void ResetScriptState() { m_conversionRemembered = false; }
    // Whether the row of that routine (letter case ignored) does its work here.
    static bool IsImplemented(std::string_view name);
    // The name filters of a search mask (GetFileList).
    static QStringList FileMaskFilters(const QString &mask);
    // A delayed send fell due: carried out as SendRaw, SendMsg or SendAction with their checks.
    void CarryOutTimedSend(const timedMsgObj &send);

    using Handler = Variant (ScriptApi::*)(NativeArgs &args);

private:
    // Handle checks: the window, or null after the console line.
    ChildWindow *serverWindow(const Variant &handle);
    ChildWindow *anyWindow(const Variant &handle);
    QByteArray bytes(const Variant &value) const;
    Variant text(const QByteArray &value) const;
    Variant spawn(const Variant &caption, const QString &formName);
    void notAvailable(const std::string &name);

    Variant ReturnSystemTime(NativeArgs &a);
    Variant writecon(NativeArgs &a);
    Variant showmessage(NativeArgs &a);
    Variant random(NativeArgs &a);
    Variant SendCMD(NativeArgs &a);
    Variant ForceHint(NativeArgs &a);
    Variant ModifyToolTipWait(NativeArgs &a);
    Variant ModifyToolTipHideWait(NativeArgs &a);
    Variant InputQuery(NativeArgs &a);
    Variant SelectFolder(NativeArgs &a);
    Variant spawnwindow(NativeArgs &a);
    Variant spawnwindowex(NativeArgs &a);
    Variant destroywindow(NativeArgs &a);
    Variant SetCaption(NativeArgs &a);
    Variant cleartext(NativeArgs &a);
    Variant modifytext(NativeArgs &a);
    Variant WriteText(NativeArgs &a);
    Variant EnableMenu(NativeArgs &a);
    Variant GetMainMenu(NativeArgs &a);
    Variant ClearMenu(NativeArgs &a);
    Variant CreateMenuEntry(NativeArgs &a);
    Variant WindowExist(NativeArgs &a);
    Variant ObjectConvert(NativeArgs &a);
    Variant GetKivoState(NativeArgs &a);
    Variant GetNickFromChannel(NativeArgs &a);
    Variant GetHoverNickFromChannel(NativeArgs &a);
    Variant EnableUTF8onListBox(NativeArgs &a);
    Variant SendRaw(NativeArgs &a);
    Variant GetServerParam(NativeArgs &a);
    Variant SendSvrCmd(NativeArgs &a);
    Variant TimedSendRaw(NativeArgs &a);
    Variant SendMsg(NativeArgs &a);
    Variant TimedSendMsg(NativeArgs &a);
    Variant SendAction(NativeArgs &a);
    Variant TimedSendAction(NativeArgs &a);
    Variant GetNickFromCon(NativeArgs &a);
    Variant StringSplit(NativeArgs &a);
    Variant GetStringsCount(NativeArgs &a);
    Variant AddStrItem(NativeArgs &a);
    Variant DelStrItem(NativeArgs &a);
    Variant UTF8Decode(NativeArgs &a);
    Variant UTF8Encode(NativeArgs &a);
    Variant GetFileList(NativeArgs &a);
    Variant getfilesize(NativeArgs &a);
    Variant crc32file(NativeArgs &a);
    Variant WriteINISetting(NativeArgs &a);
    Variant ReadINISetting(NativeArgs &a);
    Variant GetHTTP(NativeArgs &a);
    Variant PostHTTP(NativeArgs &a);
    Variant EnableTimer(NativeArgs &a);
    Variant DisableTimer(NativeArgs &a);
    Variant loadlibrary(NativeArgs &a);
    Variant freelibrary(NativeArgs &a);
    Variant rundllprocnoparam(NativeArgs &a);
    Variant rundllprocparam(NativeArgs &a);
    Variant GetStreamTime(NativeArgs &a);
    Variant GetStreamTotalTime(NativeArgs &a);
    Variant StopAllStreams(NativeArgs &a);
    Variant StopStream(NativeArgs &a);
    Variant PauseStream(NativeArgs &a);
    Variant ResumeStream(NativeArgs &a);
    Variant PlayStream(NativeArgs &a);
    Variant PlayStreamAt(NativeArgs &a);
    Variant GetTagInfoFormatted(NativeArgs &a);
    Variant GetMaximumChannelID(NativeArgs &a);
    Variant var_debug(NativeArgs &a);
    Variant SendDCC(NativeArgs &a);
    Variant DCCPending(NativeArgs &a);
    Variant GetNrOfDCCs(NativeArgs &a);
    Variant GetDCCList(NativeArgs &a);
    Variant StopDCC(NativeArgs &a);
    Variant GetDCCSpeed(NativeArgs &a);

    void send(SendKind kind, NativeArgs &a);
    void timedSend(SendKind kind, const Variant &window, const Variant &target, const Variant &content,
                   const Variant &seconds);
    QString scriptFilePath(const Variant &fileName) const;
    ChildWindow *channelWindow(const Variant &handle, const char *function);
    // What a handle names for ObjectConvert.
    struct Converted;
    Converted convertedObject(std::int32_t handle);

    // A routine carried out here, by its name exactly as declared.
    struct Row
    {
        std::string_view name;
        Handler handler;
    };
    static const Row s_rows[];
    // True when every declaration has exactly one row or is on the not-available list, and
    // every row and every listed name is a declaration (checked at compile time).
    static constexpr bool rowsMatchTheDeclarations();

    ScriptHost &m_host;
    // ObjectConvert: the user's answer is remembered for the rest of the script's session when
    // the check box was ticked; the last answer given.
    bool m_conversionRemembered = false;
    bool m_lastConversionAnswer = false;
};

} // namespace kivo::script
