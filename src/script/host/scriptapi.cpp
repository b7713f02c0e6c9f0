#include "script/host/scriptapi.h"

#include "base/childwindow.h"
#include "base/delimitedtext.h"
#include "base/inifile.h"
#include "base/safefilename.h"
#include "features/core/audiodevice.h"
#include "script/host/scriptapitable.h"
#include "script/host/scriptcipher.h"
#include "script/host/scriptclient.h"
#include "script/host/scripthost.h"
#include "script/host/scripthttp.h"
#include "script/host/scriptmenuobject.h"
#include "settings/settings.h"
#include "textview/core/textdecoding.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cctype>
#include <limits>

namespace kivo::script {

// The routines implemented here, by name exactly as declared. The declarations on the
// not-available list have no row; rowsMatchTheDeclarations() below holds the two together.
constexpr ScriptApi::Row ScriptApi::s_rows[] = {
    {"ReturnSystemTime", &ScriptApi::ReturnSystemTime},
    {"writecon", &ScriptApi::writecon},
    {"showmessage", &ScriptApi::showmessage},
    {"random", &ScriptApi::random},
    {"SendCMD", &ScriptApi::SendCMD},
    {"ModifyToolTipWait", &ScriptApi::ModifyToolTipWait},
    {"ModifyToolTipHideWait", &ScriptApi::ModifyToolTipHideWait},
    {"ForceHint", &ScriptApi::ForceHint},
    {"InputQuery", &ScriptApi::InputQuery},
    {"spawnwindow", &ScriptApi::spawnwindow},
    {"spawnwindowex", &ScriptApi::spawnwindowex},
    {"destroywindow", &ScriptApi::destroywindow},
    {"SetCaption", &ScriptApi::SetCaption},
    {"cleartext", &ScriptApi::cleartext},
    {"modifytext", &ScriptApi::modifytext},
    {"WriteText", &ScriptApi::WriteText},
    {"EnableMenu", &ScriptApi::EnableMenu},
    {"GetMainMenu", &ScriptApi::GetMainMenu},
    {"ClearMenu", &ScriptApi::ClearMenu},
    {"CreateMenuEntry", &ScriptApi::CreateMenuEntry},
    {"WindowExist", &ScriptApi::WindowExist},
    {"ObjectConvert", &ScriptApi::ObjectConvert},
    {"GetKivoState", &ScriptApi::GetKivoState},
    {"GetNickFromChannel", &ScriptApi::GetNickFromChannel},
    {"GetHoverNickFromChannel", &ScriptApi::GetHoverNickFromChannel},
    {"EnableUTF8onListBox", &ScriptApi::EnableUTF8onListBox},
    {"SendRaw", &ScriptApi::SendRaw},
    {"GetServerParam", &ScriptApi::GetServerParam},
    {"SendSvrCmd", &ScriptApi::SendSvrCmd},
    {"TimedSendRaw", &ScriptApi::TimedSendRaw},
    {"SendMsg", &ScriptApi::SendMsg},
    {"TimedSendMsg", &ScriptApi::TimedSendMsg},
    {"SendAction", &ScriptApi::SendAction},
    {"TimedSendAction", &ScriptApi::TimedSendAction},
    {"GetNickFromCon", &ScriptApi::GetNickFromCon},
    {"StringSplit", &ScriptApi::StringSplit},
    {"GetStringsCount", &ScriptApi::GetStringsCount},
    {"AddStrItem", &ScriptApi::AddStrItem},
    {"DelStrItem", &ScriptApi::DelStrItem},
    {"UTF8Decode", &ScriptApi::UTF8Decode},
    {"UTF8Encode", &ScriptApi::UTF8Encode},
    {"GetFileList", &ScriptApi::GetFileList},
    {"SelectFolder", &ScriptApi::SelectFolder},
    {"getfilesize", &ScriptApi::getfilesize},
    {"crc32file", &ScriptApi::crc32file},
    {"WriteINISetting", &ScriptApi::WriteINISetting},
    {"ReadINISetting", &ScriptApi::ReadINISetting},
    {"GetHTTP", &ScriptApi::GetHTTP},
    {"PostHTTP", &ScriptApi::PostHTTP},
    {"EnableTimer", &ScriptApi::EnableTimer},
    {"DisableTimer", &ScriptApi::DisableTimer},
    {"loadlibrary", &ScriptApi::loadlibrary},
    {"freelibrary", &ScriptApi::freelibrary},
    {"rundllprocnoparam", &ScriptApi::rundllprocnoparam},
    {"rundllprocparam", &ScriptApi::rundllprocparam},
    {"GetStreamTime", &ScriptApi::GetStreamTime},
    {"GetStreamTotalTime", &ScriptApi::GetStreamTotalTime},
    {"StopAllStreams", &ScriptApi::StopAllStreams},
    {"StopStream", &ScriptApi::StopStream},
    {"PauseStream", &ScriptApi::PauseStream},
    {"ResumeStream", &ScriptApi::ResumeStream},
    {"PlayStream", &ScriptApi::PlayStream},
    {"PlayStreamAt", &ScriptApi::PlayStreamAt},
    {"GetTagInfoFormatted", &ScriptApi::GetTagInfoFormatted},
    {"GetMaximumChannelID", &ScriptApi::GetMaximumChannelID},
    {"var_debug", &ScriptApi::var_debug},
    {"SendDCC", &ScriptApi::SendDCC},
    {"DCCPending", &ScriptApi::DCCPending},
    {"GetNrOfDCCs", &ScriptApi::GetNrOfDCCs},
    {"GetDCCList", &ScriptApi::GetDCCList},
    {"StopDCC", &ScriptApi::StopDCC},
    {"GetDCCSpeed", &ScriptApi::GetDCCSpeed},
};

constexpr bool ScriptApi::rowsMatchTheDeclarations()
{
    const auto rowsNamed = [](std::string_view name) {
        int n = 0;
        for (const Row &row : s_rows)
            n += row.name == name ? 1 : 0;
        return n;
    };
    const auto declared = [](std::string_view name) {
        for (std::string_view declaration : ScriptApiDeclarations) {
            if (ScriptApiRoutineName(declaration) == name)
                return true;
        }
        return false;
    };
    for (std::string_view declaration : ScriptApiDeclarations) {
        const std::string_view name = ScriptApiRoutineName(declaration);
        if (rowsNamed(name) + (ScriptApiIsNotAvailable(name) ? 1 : 0) != 1)
            return false;
    }
    for (const Row &row : s_rows) {
        if (!declared(row.name))
            return false;
    }
    for (std::string_view name : ScriptApiNotAvailable) {
        if (!declared(name))
            return false;
    }
    return true;
}

namespace {

// Compares two names without regard to letter case. The sizes are compared first because this form
// of std::equal takes no end for b and would read past a shorter one. The casts are needed since
// tolower is undefined for negative char values.
bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Narrows a script integer to a handle. A value that does not fit 32 bits becomes 0, which
// anyWindow takes as no window; a plain cast would turn 4294967297 into 1 and could reach a window
// the script never named.
std::int32_t handleOf(const Variant &value)
{
    const std::int64_t h = value.toInt();
    if (h < std::numeric_limits<std::int32_t>::min() || h > std::numeric_limits<std::int32_t>::max())
        return 0;
    return static_cast<std::int32_t>(h);
}

} // namespace

bool ScriptApi::IsImplemented(std::string_view name)
{
    static_assert(rowsMatchTheDeclarations(),
                  "every declared script routine needs exactly one row in ScriptApi::s_rows or a place on "
                  "ScriptApiNotAvailable, spelt as declared");
    return std::any_of(std::begin(s_rows), std::end(s_rows),
                       [&](const Row &r) { return sameName(r.name, name); });
}

// The closures registered here hold this, so the ScriptApi must live as long as the engine can
// call them. A declaration that fails is reported and the loop goes on, so one bad entry costs the
// script one function and not the rest of the table.
bool ScriptApi::RegisterWith(Engine &engine)
{
    // The form and control classes bring their own TListBox.
    if (!m_host.Env().RegisterControls)
        engine.registerClass("TListBox");
    bool all = true;
    for (std::string_view declaration : ScriptApiDeclarations) {
        const std::string name = ScriptApiName(declaration);
        const Row *row = std::find_if(std::begin(s_rows), std::end(s_rows),
                                      [&](const Row &r) { return sameName(r.name, name); });
        NativeFunction fn;
        if (row != std::end(s_rows)) {
            // The member pointer is copied into the closure, which then needs neither the row nor
            // the loop variable.
            fn = [this, handler = row->handler](NativeArgs &args) { return (this->*handler)(args); };
        } else {
            // The name is captured by value, because the loop's string is gone by the time a
            // script calls the function.
            fn = [this, name](NativeArgs &) {
                notAvailable(name);
                return Variant();
            };
        }
        std::string why;
        if (!engine.registerFunction(std::string(declaration), std::move(fn), &why)) {
            m_host.WriteLine(QStringLiteral("KSI: the script function ") + QString::fromStdString(name) +
                             QStringLiteral(" could not be registered: ") + QString::fromStdString(why));
            all = false;
        }
    }
    for (const ScriptApiConstant &c : ScriptApiConstants)
        engine.registerConstant(std::string(c.name), c.value);
    return all;
}

void ScriptApi::notAvailable(const std::string &name)
{
    m_host.ExecuteError(QString::fromStdString(name) +
                        QStringLiteral(" is not available in this client yet."));
}

// Copies by length and decodes nothing, so zero bytes inside the text survive. Handlers that need
// readable text pass the result on to FromScriptBytes; those that send or write raw text use the
// bytes as they are.
QByteArray ScriptApi::bytes(const Variant &value) const
{
    return QByteArray::fromStdString(value.toString());
}

Variant ScriptApi::text(const QByteArray &value) const
{
    return Variant(value.toStdString());
}

ChildWindow *ScriptApi::anyWindow(const Variant &handle)
{
    WindowRegistry *windows = m_host.Env().Windows;
    const std::int32_t h = handleOf(handle);
    return windows && h != 0 ? windows->findHandle(h) : nullptr;
}

// Reports both kinds of misuse itself, so callers just return on null and must not write a second
// line.
ChildWindow *ScriptApi::serverWindow(const Variant &handle)
{
    ChildWindow *window = anyWindow(handle);
    if (!window) {
        m_host.ExecuteError(QStringLiteral("Window handle is void."));
        return nullptr;
    }
    if (window->WindowKind() != ChildWindow::Kind::Server) {
        m_host.ExecuteError(QStringLiteral("Only connection windows can be invoked (use ServWin)"));
        return nullptr;
    }
    return window;
}

// ---- console, dialogs and miscellany ----

Variant ScriptApi::ReturnSystemTime(NativeArgs &)
{
    // The division comes before the cast, which keeps the low 32 bits; the script therefore sees a
    // number from 0 to 4294967295 and never a negative one.
    return Variant(static_cast<std::int64_t>(static_cast<std::uint32_t>(m_host.Ticks() / 1000)));
}

Variant ScriptApi::writecon(NativeArgs &a)
{
    m_host.WriteScriptLine(bytes(a[0]));
    return {};
}

Variant ScriptApi::showmessage(NativeArgs &a)
{
    m_host.Client().ShowMessage(m_host.FromScriptBytes(bytes(a[0])));
    return {};
}

// Gives a number from 0 to max - 1, so random(6) yields 0 to 5. A limit of zero or less gives 0,
// and the limit is capped at 2147483647 before it is narrowed to the generator's 32-bit argument.
Variant ScriptApi::random(NativeArgs &a)
{
    const std::int64_t max = a[0].toInt();
    if (max <= 0)
        return Variant(0);
    return Variant(static_cast<std::int64_t>(QRandomGenerator::global()->bounded(
        static_cast<quint32>(std::min<std::int64_t>(max, std::numeric_limits<std::int32_t>::max())))));
}

Variant ScriptApi::SendCMD(NativeArgs &a)
{
    // The script passes the command without its slash: "join #a" is carried out as "/join #a".
    m_host.Client().ExecuteConsoleCommand(QChar(u'/') + m_host.FromScriptBytes(bytes(a[0])));
    return {};
}

Variant ScriptApi::ForceHint(NativeArgs &)
{
    m_host.Client().CancelHint();
    return {};
}

Variant ScriptApi::ModifyToolTipWait(NativeArgs &a)
{
    // The clamp works on the 64-bit value before the cast, so a negative wait becomes 0 and a huge
    // one the largest int instead of wrapping round. ModifyToolTipHideWait follows the same rule.
    m_host.Client().SetHintWait(static_cast<int>(
        std::clamp<std::int64_t>(a[0].toInt(), 0, std::numeric_limits<std::int32_t>::max())));
    return {};
}

Variant ScriptApi::ModifyToolTipHideWait(NativeArgs &a)
{
    m_host.Client().SetHintHideWait(static_cast<int>(
        std::clamp<std::int64_t>(a[0].toInt(), 0, std::numeric_limits<std::int32_t>::max())));
    return {};
}

// The third argument serves both ways: its text goes into the question and the user's answer
// replaces it. Without an answer the slot stays as it was and the result is false; an empty answer
// still counts as one, which is why the client returns an optional.
Variant ScriptApi::InputQuery(NativeArgs &a)
{
    const std::optional<QString> value =
        m_host.Client().InputQuery(m_host.FromScriptBytes(bytes(a[0])), m_host.FromScriptBytes(bytes(a[1])),
                                   m_host.FromScriptBytes(bytes(a[2])));
    if (!value)
        return Variant(false);
    a[2] = text(m_host.ToScriptBytes(*value));
    return Variant(true);
}

Variant ScriptApi::SelectFolder(NativeArgs &a)
{
    return text(m_host.ToScriptBytes(m_host.Client().SelectFolder(m_host.FromScriptBytes(bytes(a[0])))));
}

// ---- windows ----

Variant ScriptApi::spawn(const Variant &caption, const QString &formName)
{
    // A form that could not be made gives 0, the same value anyWindow refuses, so a script can
    // test the result and a later call with it is reported as a void window.
    TusrForm *form = m_host.UserWindows().Spawn(m_host.FromScriptBytes(bytes(caption)), formName);
    return Variant(static_cast<std::int64_t>(form ? form->Handle() : 0));
}

Variant ScriptApi::spawnwindow(NativeArgs &a)
{
    return spawn(a[0], QStringLiteral("USR"));
}

Variant ScriptApi::spawnwindowex(NativeArgs &a)
{
    return spawn(a[0], m_host.FromScriptBytes(bytes(a[1])));
}

// Looks the handle up twice to tell two mistakes apart: a handle that names no window, and one
// that names a window of the client's own, which a script may not close. Neither pointer is used
// after Destroy.
Variant ScriptApi::destroywindow(NativeArgs &a)
{
    ChildWindow *window = anyWindow(a[0]);
    if (!window) {
        m_host.ExecuteError(QStringLiteral("DestroyWindow invoked @ void Window"));
        return {};
    }
    TusrForm *form = m_host.UserWindows().Find(window->Handle());
    if (!form) {
        m_host.ExecuteError(QStringLiteral("Only User Windows may be destroyed"));
        return {};
    }
    m_host.UserWindows().Destroy(*form);
    return {};
}

Variant ScriptApi::SetCaption(NativeArgs &a)
{
    ChildWindow *window = anyWindow(a[0]);
    if (!window) {
        m_host.ExecuteError(QStringLiteral("SetCaption invoked @ void Window"));
        return {};
    }
    const QString caption = m_host.FromScriptBytes(bytes(a[1]));
    // User windows are changed directly; a window that UserWindows does not know is left to the
    // client.
    if (TusrForm *form = m_host.UserWindows().Find(window->Handle()))
        form->SetCaption(caption);
    else
        m_host.Client().SetWindowCaption(*window, caption);
    return {};
}

Variant ScriptApi::cleartext(NativeArgs &a)
{
    ChildWindow *window = anyWindow(a[0]);
    if (!window) {
        m_host.ExecuteError(QStringLiteral("ClearText invoked @ void Window"));
        return {};
    }
    // A window that exists but is not a user window is left alone without a message.
    if (TusrForm *form = m_host.UserWindows().Find(window->Handle()))
        form->ClearText();
    return {};
}

Variant ScriptApi::modifytext(NativeArgs &a)
{
    ChildWindow *window = anyWindow(a[0]);
    if (!window) {
        m_host.ExecuteError(QStringLiteral("ClearText invoked @ void Window"));
        return {};
    }
    const std::int64_t line = a[1].toInt();
    TusrForm *form = m_host.UserWindows().Find(window->Handle());
    // The line number is checked as a 64-bit value before the cast, so an oversized one cannot
    // wrap round to a line that exists. A number out of range, or a window that is not a user
    // window, is ignored silently.
    if (form && line >= 0 && line <= std::numeric_limits<int>::max())
        form->ModifyText(static_cast<int>(line), bytes(a[2]));
    return {};
}

Variant ScriptApi::WriteText(NativeArgs &a)
{
    ChildWindow *window = anyWindow(a[0]);
    if (!window) {
        m_host.ExecuteError(QStringLiteral("WriteText invoked @ void Window"));
        return {};
    }
    // The text goes on as raw script bytes in both branches, unlike a caption, which is decoded
    // first.
    if (TusrForm *form = m_host.UserWindows().Find(window->Handle()))
        form->AddLine(bytes(a[1]));
    else
        m_host.Client().WriteText(*window, bytes(a[1]));
    return {};
}

// ---- menus ----

Variant ScriptApi::EnableMenu(NativeArgs &a)
{
    if (!m_host.Menus().Enable(handleOf(a[0])))
        m_host.WriteLine(QStringLiteral("KSI:EnableMenu:invalid handle."));
    return {};
}

Variant ScriptApi::GetMainMenu(NativeArgs &)
{
    return Variant(static_cast<std::int64_t>(m_host.Menus().MainMenu()));
}

Variant ScriptApi::ClearMenu(NativeArgs &a)
{
    if (!m_host.Menus().Clear(handleOf(a[0])))
        m_host.WriteLine(QStringLiteral("KSI:ClearMenu:invalid handle."));
    return {};
}

Variant ScriptApi::CreateMenuEntry(NativeArgs &a)
{
    const std::int32_t entry =
        m_host.Menus().CreateEntry(handleOf(a[0]), m_host.FromScriptBytes(bytes(a[1])));
    // The negative value is also returned to the script, which can test it besides the console
    // line.
    if (entry < 0)
        m_host.WriteLine(QStringLiteral("KSI:CreateMenuEntry:invalid handle."));
    return Variant(static_cast<std::int64_t>(entry));
}

Variant ScriptApi::WindowExist(NativeArgs &a)
{
    return Variant(anyWindow(a[0]) != nullptr);
}

// The object is null when the handle names nothing. The type name is filled even then, since
// ObjectConvert shows it in its question.
struct ScriptApi::Converted
{
    std::shared_ptr<NativeObject> object;
    QString typeName;
};

// The object behind a handle: a script menu item, a script control, or the frame of a current
// child window; nothing for any other number (it is never taken for an address).
ScriptApi::Converted ScriptApi::convertedObject(std::int32_t handle)
{
    // Menu items are looked up first, so a number known both as a menu item and as a window gives
    // the menu item. The wrapper keeps the host and the handle instead of a pointer to the item.
    if (handle != 0 && m_host.Menus().Find(handle))
        return {std::make_shared<ScriptMenuObject>(m_host, handle), QStringLiteral("TMenuItem")};
    ChildWindow *window = anyWindow(Variant(static_cast<std::int64_t>(handle)));
    // A null window is handed on as well, because the handle may name a control and not a window.
    // Handle 0 is kept out of both lookups.
    if (handle != 0 && m_host.Controls().Convert) {
        const ScriptHost::ConvertedObject found = m_host.Controls().Convert(handle, window);
        if (found.Object)
            return {found.Object, found.TypeName};
    }
    return {nullptr, QStringLiteral("Unknown TObject decendant")};
}

// Two settings guard this call: advancedscript must be on, and with confirmadvanced on the user is
// asked too. Both refusals write a line and return an empty value; a handle that names nothing
// also gives an empty value, but without a line.
Variant ScriptApi::ObjectConvert(NativeArgs &a)
{
    if (!m_host.Env().Settings->advancedscript) {
        m_host.WriteLine(
            QStringLiteral("[ObjectConvert]: Requires Advanced Scripting Functions to be enabled."));
        return {};
    }
    const auto notConfirmed = [this] {
        m_host.WriteLine(
            QStringLiteral("[ObjectConvert]: Requires Advanced Scripting Functions to be confirmed."));
        return Variant();
    };
    // A remembered no ends the call here, before any lookup and whatever confirmadvanced says now.
    // A remembered yes passes and returns at the test of confirmadvanced below, without a
    // question.
    if (m_conversionRemembered && !m_lastConversionAnswer)
        return notConfirmed();
    // The lookup precedes the question because the question names the type found.
    const std::int32_t handle = handleOf(a[0]);
    const Converted converted = convertedObject(handle);
    const Variant result = converted.object ? Variant(converted.object) : Variant();
    if (!m_host.Env().Settings->confirmadvanced || m_conversionRemembered)
        return result;
    bool makeDefault = false;
    // The answer counts for this call alone unless the box was ticked. After a no with the box
    // ticked, both later tests see m_conversionRemembered true and m_lastConversionAnswer false,
    // so each further call is refused until ResetScriptState clears the first flag. The old answer
    // may stay behind then, as it is read only while that flag is set or just after a new
    // question.
    m_lastConversionAnswer = m_host.Client().ConfirmObjectConversion(static_cast<std::uint32_t>(handle),
                                                                     converted.typeName, &makeDefault);
    m_conversionRemembered = makeDefault;
    if (!m_lastConversionAnswer)
        return notConfirmed();
    return result;
}

// All three arguments are var parameters: they are overwritten with the current state and the
// function itself returns nothing.
Variant ScriptApi::GetKivoState(NativeArgs &a)
{
    const ActiveState state = m_host.Client().CurrentState();
    a[0] = Variant(static_cast<std::int64_t>(state.ServerWindow));
    a[1] = text(state.Channel);
    a[2] = Variant(static_cast<std::int64_t>(state.ChannelWindow));
    return {};
}

// Writes the console line itself, with the calling function's name in front. Callers turn the null
// into an empty nick.
ChildWindow *ScriptApi::channelWindow(const Variant &handle, const char *function)
{
    ChildWindow *window = anyWindow(handle);
    if (!window || window->WindowKind() != ChildWindow::Kind::Channel) {
        m_host.WriteLine(u'[' + QLatin1String(function) + QStringLiteral("]: Invalid Window Handle."));
        return nullptr;
    }
    return window;
}

Variant ScriptApi::GetNickFromChannel(NativeArgs &a)
{
    ChildWindow *channel = channelWindow(a[0], "GetNickFromChannel");
    return text(channel ? m_host.Client().SelectedNick(*channel) : QByteArray());
}

Variant ScriptApi::GetHoverNickFromChannel(NativeArgs &a)
{
    ChildWindow *channel = channelWindow(a[0], "GetHoverNickFromChannel");
    return text(channel ? m_host.Client().HoverNick(*channel) : QByteArray());
}

Variant ScriptApi::EnableUTF8onListBox(NativeArgs &a)
{
    // The argument is the list box itself and not a handle, so it is passed on unconverted. An
    // unset function and a refusal give the same message.
    if (!m_host.Controls().EnableUtf8ListBox || !m_host.Controls().EnableUtf8ListBox(a[0]))
        m_host.ExecuteError(QStringLiteral("EnableUTF8onListBox: no list box of this script"));
    return {};
}

// ---- server connections ----

void ScriptApi::send(SendKind kind, NativeArgs &a)
{
    ChildWindow *server = serverWindow(a[0]);
    if (!server)
        return;
    if (kind == SendKind::Raw) {
        m_host.Client().QueueSend(*server, kind, QByteArray(), bytes(a[1]));
        return;
    }
    const QByteArray target = bytes(a[1]);
    const QByteArray content = bytes(a[2]);
    m_host.Client().QueueSend(*server, kind, target, content);
    m_host.Client().ShowOwnText(*server, kind, target, content);
}

Variant ScriptApi::SendRaw(NativeArgs &a)
{
    send(SendKind::Raw, a);
    return {};
}

Variant ScriptApi::SendMsg(NativeArgs &a)
{
    send(SendKind::Message, a);
    return {};
}

Variant ScriptApi::SendAction(NativeArgs &a)
{
    send(SendKind::Action, a);
    return {};
}

Variant ScriptApi::GetServerParam(NativeArgs &a)
{
    ChildWindow *server = serverWindow(a[0]);
    if (!server)
        return {};
    return text(m_host.Client().ServerParam(*server, bytes(a[1])));
}

Variant ScriptApi::SendSvrCmd(NativeArgs &a)
{
    ChildWindow *server = serverWindow(a[0]);
    if (server)
        m_host.Client().ExecuteServerCommand(*server, m_host.FromScriptBytes(bytes(a[1])));
    return {};
}

Variant ScriptApi::GetNickFromCon(NativeArgs &a)
{
    ChildWindow *server = serverWindow(a[0]);
    // With a wrong handle the var parameter keeps its old value, and serverWindow has already
    // written the reason.
    if (server)
        a[1] = text(m_host.Client().OwnNick(*server));
    return {};
}

void ScriptApi::timedSend(SendKind kind, const Variant &window, const Variant &target, const Variant &content,
                          const Variant &seconds)
{
    timedMsgObj send;
    send.Kind = kind;
    send.Content = bytes(content);
    send.Target = bytes(target);
    const std::int64_t s = std::clamp<std::int64_t>(seconds.toInt(), -1'000'000, 100'000'000);
    send.Ticks = static_cast<int>(s * 10);
    send.Window = handleOf(window);
    m_host.Timers().AddTimedSend(send);
}

Variant ScriptApi::TimedSendRaw(NativeArgs &a)
{
    timedSend(SendKind::Raw, a[0], Variant(std::string()), a[1], a[2]);
    return {};
}

Variant ScriptApi::TimedSendMsg(NativeArgs &a)
{
    timedSend(SendKind::Message, a[0], a[1], a[2], a[3]);
    return {};
}

Variant ScriptApi::TimedSendAction(NativeArgs &a)
{
    timedSend(SendKind::Action, a[0], a[1], a[2], a[3]);
    return {};
}

void ScriptApi::CarryOutTimedSend(const timedMsgObj &timed)
{
    NativeArgs args{Variant(static_cast<std::int64_t>(timed.Window))};
    if (timed.Kind == SendKind::Raw) {
        args.push_back(text(timed.Content));
    } else {
        args.push_back(text(timed.Target));
        args.push_back(text(timed.Content));
    }
    send(timed.Kind, args);
}

// ---- lists and text ----

Variant ScriptApi::StringSplit(NativeArgs &a)
{
    // The index counts from 0. One outside the list gives empty text, which a script cannot tell
    // from an item that is empty; GetStringsCount gives the bounds.
    const QList<QByteArray> items = splitDelimited(bytes(a[0]));
    const std::int64_t index = a[1].toInt();
    if (index < 0 || index >= items.size())
        return Variant(std::string());
    return text(items[qsizetype(index)]);
}

Variant ScriptApi::GetStringsCount(NativeArgs &a)
{
    return Variant(static_cast<std::int64_t>(splitDelimited(bytes(a[0])).size()));
}

// Appends to the list held in the first argument and returns the index of the new item. With "a,b"
// and the item "c" the list becomes "a,b,c", which splits into three items, so the result is 2.
Variant ScriptApi::AddStrItem(NativeArgs &a)
{
    QByteArray data = bytes(a[0]);
    // Quoted as every list writer quotes (a blank, a control character, a comma or a double
    // quote), so that StringSplit gives the item back as it was.
    const QByteArray item = quoteDelimitedItem(QByteArrayView(bytes(a[1])));
    // An empty list gets no comma, as a leading one would put an empty item in front of the first.
    if (!data.isEmpty())
        data += ',';
    data += item;
    a[0] = text(data);
    return Variant(static_cast<std::int64_t>(splitDelimited(data).size() - 1));
}

Variant ScriptApi::DelStrItem(NativeArgs &a)
{
    // The list is split and joined again even when the index is out of range and nothing is
    // removed, so the argument is always written back in the form joinDelimited gives it.
    QList<QByteArray> items = splitDelimited(bytes(a[0]));
    const std::int64_t index = a[1].toInt();
    if (index >= 0 && index < items.size())
        items.removeAt(qsizetype(index));
    a[0] = text(joinDelimited(items));
    return {};
}

// Wide strings cross the engine boundary as UTF-8. UTF8Decode reads the bytes leniently (a
// byte that is no part of a UTF-8 form stands for the Latin letter of its value), so its
// result is always well-formed; UTF8Encode writes the text's UTF-8 bytes.
Variant ScriptApi::UTF8Decode(NativeArgs &a)
{
    return text(WideToUtf8(Utf8ToWide(bytes(a[0]))));
}

Variant ScriptApi::UTF8Encode(NativeArgs &a)
{
    return text(WideToUtf8(QString::fromUtf8(bytes(a[0]))));
}

// ---- files and folders ----

// A search mask as scripts write it: a name ending in ".*" also matches the names without an
// extension ("*.*" is every file, "readme.*" finds "readme" too).
QStringList ScriptApi::FileMaskFilters(const QString &mask)
{
    QStringList filters{mask};
    if (mask.endsWith(QStringLiteral(".*")))
        filters.append(mask.chopped(2));
    return filters;
}

Variant ScriptApi::GetFileList(NativeArgs &a)
{
    const QFileInfo mask(m_host.FromScriptBytes(bytes(a[0])));
    const QStringList names =
        QDir(mask.path()).entryList(FileMaskFilters(mask.fileName()), QDir::Files | QDir::Hidden, QDir::Name);
    QList<QByteArray> items;
    for (const QString &name : names)
        items.append(name.toUtf8());
    return text(joinDelimited(items));
}

Variant ScriptApi::getfilesize(NativeArgs &a)
{
    QFile file(m_host.FromScriptBytes(bytes(a[0])));
    // A file that cannot be opened gives 0, the same as an empty file.
    if (!file.open(QIODevice::ReadOnly))
        return Variant(0);
    // The size is cut to a signed 32-bit number: 3000000000 bytes come out as -1294967296.
    return Variant(static_cast<std::int64_t>(static_cast<std::int32_t>(file.size())));
}

Variant ScriptApi::crc32file(NativeArgs &a)
{
    return text(Crc32::File(m_host.FromScriptBytes(bytes(a[0]))).toLatin1());
}

// A script names its settings file; the name stays a single entry of ScriptFiles (no
// separators, no "..") as log names do, so a script cannot read or write beside it.
QString ScriptApi::scriptFilePath(const Variant &fileName) const
{
    return m_host.Env().DataFolder + QStringLiteral("/ScriptFiles/") +
           SafeFileName(m_host.FromScriptBytes(bytes(fileName)) + QStringLiteral(".ini"));
}

Variant ScriptApi::WriteINISetting(NativeArgs &a)
{
    const QString path = scriptFilePath(a[0]);
    const bool ok =
        QDir().mkpath(QFileInfo(path).path()) &&
        IniFile(path).writeString(m_host.FromScriptBytes(bytes(a[1])), m_host.FromScriptBytes(bytes(a[2])),
                                  m_host.FromScriptBytes(bytes(a[3])));
    if (!ok)
        m_host.WriteLine(QStringLiteral("[WriteINISetting]: failed."));
    return {};
}

Variant ScriptApi::ReadINISetting(NativeArgs &a)
{
    IniFile ini(scriptFilePath(a[0]));
    const QString value =
        ini.readString(m_host.FromScriptBytes(bytes(a[1])), m_host.FromScriptBytes(bytes(a[2])),
                       m_host.FromScriptBytes(bytes(a[3])));
    return text(m_host.ToScriptBytes(value));
}

// ---- HTTP ----

namespace {

// What GetHTTP and PostHTTP send besides the address.
HttpRequest scriptRequest(const QString &url)
{
    // Gives each call a fresh request, so the fields PostHTTP changes do not carry over to a later
    // GetHTTP. The timeout is three seconds.
    HttpRequest request;
    request.Url = url;
    request.UserAgent = "Mozilla/4.0 (compatible; MSIE 7.0)";
    request.ContentType = "text/html; charset=UTF-8";
    request.AcceptLanguage = "en";
    request.TimeoutMs = 3000;
    return request;
}

} // namespace

// The answer is the function's own result, so the script waits here until the request has ended.
// Failures come back as fixed words in place of a body: a script has to compare the result with
// HTTP_FAIL and GZIP_NOT_SUPPORTED before using it.
Variant ScriptApi::GetHTTP(NativeArgs &a)
{
    const QString url = m_host.FromScriptBytes(bytes(a[0]));
    m_host.WriteLine(QStringLiteral("Script is downloading information off ") + url);
    QString error;
    const std::optional<HttpResponse> response = m_host.Client().Http(scriptRequest(url), &error);
    if (!response) {
        m_host.WriteLine(QStringLiteral("ERROR: ") + error);
        m_host.WriteLine(QStringLiteral("HTTP Request failed or timed out. returning HTTP_FAIL"));
        return Variant("HTTP_FAIL");
    }
    // A compressed body is not unpacked; the script gets the word instead of bytes it could not
    // read.
    if (response->ContentEncoding == "gzip")
        return Variant("GZIP_NOT_SUPPORTED");
    return text(response->Body);
}

// The second argument is a delimited list, which FormBody turns into the request body. Unlike
// GetHTTP it passes no place for the error text, so the console shows only the general failure
// line, and a body is returned whatever its encoding.
Variant ScriptApi::PostHTTP(NativeArgs &a)
{
    const QString url = m_host.FromScriptBytes(bytes(a[0]));
    m_host.WriteLine(QStringLiteral("Script is posting/downloading information off ") + url);
    HttpRequest request = scriptRequest(url);
    request.Post = true;
    // Replaces the type set by scriptRequest, because the body is a form.
    request.ContentType = "application/x-www-form-urlencoded";
    request.Referer = url.toUtf8();
    request.Body = ScriptHttp::FormBody(splitDelimited(QByteArrayView(bytes(a[1]))));
    const std::optional<HttpResponse> response = m_host.Client().Http(request, nullptr);
    if (!response) {
        m_host.WriteLine(QStringLiteral("HTTP Request failed or timed out. returning HTTP_FAIL"));
        return Variant("HTTP_FAIL");
    }
    return text(response->Body);
}

// ---- timers ----

Variant ScriptApi::EnableTimer(NativeArgs &a)
{
    // A negative interval becomes 0 and one too large for an int is capped, both before the cast.
    const std::int64_t msec =
        std::clamp<std::int64_t>(a[1].toInt(), 0, std::numeric_limits<std::int32_t>::max());
    if (!m_host.Timers().EnableTimer(m_host.FromScriptBytes(bytes(a[0])), static_cast<int>(msec)))
        m_host.WriteLine(QStringLiteral("[EnableTimer]: Unable to create a timer.. timer buffer is full."));
    return {};
}

Variant ScriptApi::DisableTimer(NativeArgs &a)
{
    if (!m_host.Timers().DisableTimer(m_host.FromScriptBytes(bytes(a[0]))))
        m_host.WriteLine(QStringLiteral("[DisableTimer]: Timer object not found.."));
    return {};
}

// ---- libraries ----

Variant ScriptApi::loadlibrary(NativeArgs &a)
{
    return Variant(static_cast<std::int64_t>(m_host.Libraries().Load(bytes(a[0]))));
}

Variant ScriptApi::freelibrary(NativeArgs &a)
{
    // A handle beyond 32 bits reaches Free as 0.
    return Variant(m_host.Libraries().Free(handleOf(a[0])));
}

Variant ScriptApi::rundllprocnoparam(NativeArgs &a)
{
    m_host.Libraries().Run(handleOf(a[0]), bytes(a[1]));
    return {};
}

Variant ScriptApi::rundllprocparam(NativeArgs &a)
{
    m_host.Libraries().Run(handleOf(a[0]), bytes(a[1]), bytes(a[2]));
    return {};
}

// ---- audio ----
// The eight playback slots of the audio device. Without a device (a host with no sound) every
// call does nothing and the readings are 0 or empty, as they are while no device is open.

namespace {

int slotOf(const Variant &value)
{
    const std::int64_t slot = value.toInt();
    return slot >= 1 && slot <= AudioDevice::slotCount ? static_cast<int>(slot) : 0;
}

} // namespace

Variant ScriptApi::GetStreamTime(NativeArgs &a)
{
    AudioDevice *audio = m_host.Audio();
    return Variant(audio ? audio->GetStreamTime(slotOf(a[0])) : 0.0);
}

Variant ScriptApi::GetStreamTotalTime(NativeArgs &a)
{
    AudioDevice *audio = m_host.Audio();
    return Variant(audio ? audio->GetStreamTotalTime(slotOf(a[0])) : 0.0);
}

Variant ScriptApi::StopAllStreams(NativeArgs &)
{
    if (AudioDevice *audio = m_host.Audio())
        audio->StopAllStreams();
    return {};
}

Variant ScriptApi::StopStream(NativeArgs &a)
{
    if (AudioDevice *audio = m_host.Audio())
        audio->StopStream(slotOf(a[0]));
    return {};
}

Variant ScriptApi::PauseStream(NativeArgs &a)
{
    if (AudioDevice *audio = m_host.Audio())
        audio->PauseStream(slotOf(a[0]));
    return {};
}

Variant ScriptApi::ResumeStream(NativeArgs &a)
{
    if (AudioDevice *audio = m_host.Audio())
        audio->ResumeStream(slotOf(a[0]));
    return {};
}

Variant ScriptApi::PlayStream(NativeArgs &a)
{
    const QString file = m_host.FromScriptBytes(bytes(a[0]));
    if (AudioDevice *audio = m_host.Audio())
        audio->PlayStream(file);
    else
        m_host.WriteLine(
            QStringLiteral("[BASS]: Unable to play stream. BASS device failed or not initailized."));
    return {};
}

Variant ScriptApi::PlayStreamAt(NativeArgs &a)
{
    AudioDevice *audio = m_host.Audio();
    if (!audio)
        return {};
    // The flags are a 32-bit word of the audio library; larger numbers keep their low bits.
    const auto flags = static_cast<quint32>(static_cast<std::uint64_t>(a[2].toInt()) & 0xFFFFFFFFu);
    audio->PlayStreamAt(m_host.FromScriptBytes(bytes(a[0])), slotOf(a[1]), flags);
    return {};
}

// A WideString result: it crosses into the engine as UTF-8 whatever parseutf8 says.
Variant ScriptApi::GetTagInfoFormatted(NativeArgs &a)
{
    AudioDevice *audio = m_host.Audio();
    if (!audio)
        return Variant(std::string());
    return text(audio->GetTagInfoFormatted(slotOf(a[0]), m_host.FromScriptBytes(bytes(a[1]))).toUtf8());
}

Variant ScriptApi::GetMaximumChannelID(NativeArgs &)
{
    return Variant(AudioDevice::GetMaximumChannelID());
}

// var_debug(name, var v): traces a global variable; the tracer reads it while the script is
// loaded. A local variable is refused (it is gone once its routine returns).
Variant ScriptApi::var_debug(NativeArgs &a)
{
    const QString name = m_host.FromScriptBytes(bytes(a.at(0)));
    // Asks the engine which global stands behind the second argument (index 1, counted from 0).
    // The value in the argument list would not do, since the tracer goes on reading the variable
    // after this call has returned.
    const GlobalRef ref = m_host.ScriptEngine().argumentGlobal(1);
    if (!ref.valid()) {
        m_host.ExecuteError(QStringLiteral("var_debug: only global variables can be traced (") + name + u')');
        return {};
    }
    m_host.Tracer().TraceVariable(name, ref, VariableTracer::KindInteger);
    return {};
}

// ---- DCC ----

Variant ScriptApi::SendDCC(NativeArgs &a)
{
    ChildWindow *server = serverWindow(a[0]);
    if (!server)
        return Variant(false);
    switch (m_host.Client().SendDCC(*server, bytes(a[1]), m_host.FromScriptBytes(bytes(a[2])))) {
    case ScriptClient::DccOffer::Sent:
        return Variant(true);
    case ScriptClient::DccOffer::Pending:
        m_host.WriteLine(QStringLiteral("[SendDCC]: cannot send file.. queue in transit!"));
        break;
    case ScriptClient::DccOffer::InvalidFile:
        m_host.WriteLine(QStringLiteral("[SendDCC]: Invalid filename."));
        break;
    case ScriptClient::DccOffer::Refused:
        break;
    case ScriptClient::DccOffer::NotAvailable:
        notAvailable("SendDCC");
        break;
    }
    return Variant(false);
}

Variant ScriptApi::DCCPending(NativeArgs &)
{
    return Variant(m_host.Client().DCCPending());
}

Variant ScriptApi::GetNrOfDCCs(NativeArgs &)
{
    return Variant(m_host.Client().GetNrOfDCCs());
}

Variant ScriptApi::GetDCCList(NativeArgs &)
{
    return text(m_host.ToScriptBytes(m_host.Client().GetDCCList()));
}

Variant ScriptApi::StopDCC(NativeArgs &a)
{
    QString error;
    const std::int64_t id = a[0].toInt();
    m_host.Client().StopDCC(id < 0 || id > std::numeric_limits<int>::max() ? -1 : int(id), error);
    if (!error.isEmpty())
        m_host.WriteLine(error);
    return {};
}

Variant ScriptApi::GetDCCSpeed(NativeArgs &a)
{
    QString error;
    const std::int64_t id = a[0].toInt();
    const qint64 speed =
        m_host.Client().GetDCCSpeed(id < 0 || id > std::numeric_limits<int>::max() ? -1 : int(id), error);
    if (!error.isEmpty())
        m_host.WriteLine(error);
    return Variant(static_cast<std::int64_t>(static_cast<std::int32_t>(std::min<qint64>(speed, 0x7fffffff))));
}

} // namespace kivo::script
