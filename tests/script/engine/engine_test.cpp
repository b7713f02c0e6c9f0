// The engine's host-facing interface: registration by declaration, var parameters written back,
// calls by name, includes and defines, message positions, globals, hooks and isolation.
#include "script/engine/client_api.h"
#include "script/engine/scriptengine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <stdexcept>
#include <thread>

namespace {

using namespace kivo::script;

// Returns the text of the first message of kind Error, skipping messages of other kinds, or an
// empty string when there is none. The tests stream it after a failed compile assertion, and gtest
// evaluates that operand only when the assertion fails.
std::string firstError(const Engine &e)
{
    for (const CompilerMessage &m : e.messages())
        if (m.kind == CompilerMessage::Kind::Error)
            return m.toString();
    return {};
}

// Pairs an engine with the lines its script writes, so a test can compare them afterwards. In
// spite of its name it only hands the script to the engine. Each test calls compile() itself,
// which leaves room to change settings first. The writecon callback captures this, so an instance
// must stay where it was built: a copy or a move would leave the callback writing to the old
// object's lines.
struct Compiled
{
    Engine engine;
    std::vector<std::string> out;
    explicit Compiled(const std::string &script, std::function<void(Engine &)> setup = nullptr)
    {
        // Returns an empty Variant because the declaration is a procedure and has no result to
        // give.
        engine.registerFunction("procedure writecon (const t: string)", [this](NativeArgs &a) {
            out.push_back(a[0].toString());
            return Variant();
        });
        // Setup runs before the script is set and long before compile(), so natives, types,
        // constants and defines exist when the compiler looks them up. The null check matters
        // because calling an empty std::function throws.
        if (setup)
            setup(engine);
        // This name comes back in message positions, as in "main.ps(4:15): Division by zero", and
        // several tests compare against it.
        engine.setScript(script, "main.ps");
    }
};

// Every declaration the client registers must parse as written (including a tab after `function`).
TEST(ScriptEngine, RegistersClientDeclarationsAsWritten)
{
    Engine e;
    // Registered ahead of the loop so that the class name is already known to a declaration that
    // uses it as a type.
    e.registerClass("TListBox");
    for (const kivo::script::test::ApiDeclaration &d : kivo::script::test::clientApi()) {
        std::string why;
        // EXPECT rather than ASSERT lets the loop go on, so one run reports each declaration that
        // fails together with the parser's reason.
        EXPECT_TRUE(e.registerFunction(
            d.declaration, [](NativeArgs &) { return Variant(); }, &why))
            << d.declaration << ": " << why;
    }
    // Compiling an empty program shows that the whole set of registrations together also leaves
    // the compiler working, beyond each one parsing alone.
    e.setScript("begin end.");
    EXPECT_TRUE(e.compile()) << firstError(e);
    std::string why;
    // Bad text must be refused through the return value, with a reason in why and without an
    // exception. The null callback plays no part because the declaration does not parse.
    EXPECT_FALSE(e.registerFunction("not a declaration", nullptr, &why));
    EXPECT_FALSE(why.empty());
}

TEST(ScriptEngine, WritesVarParametersBack)
{
    Compiled c(R"(
var
  win, chat: LongInt;
  chan, answer: string;
begin
  GetKivoState(win, chan, chat);
  writecon(IntToStr(win) + ' ' + chan + ' ' + IntToStr(chat));
  answer := 'default';
  if InputQuery('Caption', 'Prompt', answer) then
    writecon('answer ' + answer);
end.
)",
               [](Engine &e) {
                   e.registerFunction(
                       "Procedure GetKivoState (var ActServWin: LongInt; var ActChannel: String; "
                       "var ActChatWin: LongInt)",
                       [](NativeArgs &a) {
                           // Assigning to an argument slot is how a native writes a var parameter.
                           // The slots follow the declaration's order, so win becomes 7, chan
                           // "#kivo" and chat 9, which the script prints as "7 #kivo 9".
                           a[0] = Variant(int64_t(7));
                           a[1] = Variant("#kivo");
                           a[2] = Variant(int64_t(9));
                           return Variant();
                       });
                   // Two names share one type in "const ACaption, APrompt: string", and each still
                   // takes its own slot, so Value is a[2].
                   e.registerFunction(
                       "function InputQuery(const ACaption, APrompt: string; var Value: string): Boolean;",
                       [](NativeArgs &a) {
                           // The slot holds the script's value on entry, so a var parameter works
                           // in both directions: 'default' is read, extended and written back as
                           // "default+edited". Returning true sends the script into its then
                           // branch.
                           a[2] = Variant(a[2].toString() + "+edited");
                           return Variant(true);
                       });
               });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    EXPECT_EQ(c.out, (std::vector<std::string>{"7 #kivo 9", "answer default+edited"}));
}

TEST(ScriptEngine, CallsRoutinesByNameWithoutRegardToCase)
{
    // The routines cover the shapes a host calls: a procedure with a side effect on a global,
    // functions returning a string or an integer, and one with a var parameter. The main body is
    // empty, so the output comes only from the calls made by the host.
    Compiled c(R"(
var
  count: Integer;

procedure onMessage(ServWin: LongInt; Channel, User, Msg: String);
begin
  count := count + 1;
  writecon(IntToStr(ServWin) + Channel + User + Msg);
end;

function onCTCP(ServWin: LongInt; User, Channel, Command, Args: String): String;
begin
  if Command = 'VERSION' then
    Result := 'kivo script'
  else
    Result := '';
end;

function Add(a, b: Integer): Integer;
begin
  Result := a + b;
end;

procedure Bump(var x: Integer);
begin
  x := x + 1;
end;

begin
end.
)");
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain());
    Variant result;
    ASSERT_TRUE(c.engine.call("ONMESSAGE", {int64_t(3), "#c", "bob", "hi"}, &result)) << c.engine.lastError();
    ASSERT_TRUE(c.engine.call("onmessage", {int64_t(4), "#d", "amy", "yo"}, &result));
    EXPECT_EQ(c.out, (std::vector<std::string>{"3#cbobhi", "4#damyyo"}));
    // A procedure leaves the result empty, even though the caller passed somewhere to store one.
    EXPECT_TRUE(result.isEmpty());
    ASSERT_TRUE(c.engine.call("OnCtcp", {int64_t(1), "bob", "", "VERSION", ""}, &result));
    EXPECT_EQ(result.toString(), "kivo script");
    // arguments are converted to the parameter types
    ASSERT_TRUE(c.engine.call("add", {"40", int64_t(2)}, &result));
    // The string "40" becomes the Integer 40 before the call, so the sum is 42.
    EXPECT_EQ(result.toInt(), 42);
    // a var parameter of a routine called by the host is a temporary
    ASSERT_TRUE(c.engine.call("bump", {int64_t(1)}, &result));
    // Both onMessage calls added one to count, which started at 0. The value 2 shows that the two
    // spellings reached the same routine and that globals keep their values from one call to the
    // next.
    EXPECT_EQ(c.engine.read(c.engine.global("count")).toInt(), 2);
}

TEST(ScriptEngine, UnknownProcedureFails)
{
    Compiled c("procedure Known; begin end; begin end.");
    ASSERT_TRUE(c.engine.compile());
    // Given a value beforehand so that the later isEmpty() check proves a failed call clears the
    // result instead of leaving stale data in it.
    Variant result("unchanged");
    EXPECT_FALSE(c.engine.call("onJoin", {int64_t(1), "#c", "bob"}, &result));
    EXPECT_EQ(c.engine.lastError(), "Unknown procedure");
    EXPECT_TRUE(result.isEmpty());
    EXPECT_TRUE(c.engine.hasRoutine("KNOWN"));
    EXPECT_FALSE(c.engine.hasRoutine("onJoin"));
    // An engine that has never been given a script reports the same error as one that lacks the
    // routine, so a host needs no separate check before calling.
    Engine notCompiled;
    EXPECT_FALSE(notCompiled.call("anything", {}));
    EXPECT_EQ(notCompiled.lastError(), "Unknown procedure");
}

TEST(ScriptEngine, IncludesAndConditionalDefines)
{
    // lib.ps ends with an include of its own, so resolving it needs a second trip through the
    // handler. The map is captured by reference and has to outlive the compile.
    std::map<std::string, std::string> files = {
        {"lib.ps", "function LibName: string;\nbegin\n  Result := 'lib';\nend;\n{$I nested.ps}\n"},
        {"nested.ps", "const Nested = 5;\n"},
    };
    Compiled c(R"({$I lib.ps}
begin
{$IFDEF HOSTFLAG}
  writecon('host flag ' + LibName + IntToStr(Nested));
{$ELSE}
  writecon('no flag');
{$ENDIF}
end.
)",
               [&](Engine &e) {
                   // The handler returns the file's text, or nullopt when it has no such file,
                   // which is how an include is reported as missing.
                   e.setIncludeHandler([&](const std::string &name) -> std::optional<std::string> {
                       auto it = files.find(name);
                       if (it == files.end())
                           return std::nullopt;
                       return it->second;
                   });
                   // Defined in lower case while the script tests HOSTFLAG, so the branch is taken
                   // only if define names ignore case.
                   e.define("hostflag");
               });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain());
    // LibName supplies "lib" and the constant from the nested file supplies 5. Both had to be
    // visible to code that follows the include line in the main script.
    EXPECT_EQ(c.out, (std::vector<std::string>{"host flag lib5"}));
}

TEST(ScriptEngine, MessagesNameTheIncludedFileAndRow)
{
    // One expected failure. The include field is the text served for inc.ps, while file, row and
    // col say where the first message must point, and text is a fragment it must contain.
    struct Case
    {
        const char *name;
        std::string include;
        std::string file;
        int row, col;
        const char *text;
    };
    // Rows and columns count from 1 in the named file. The open quote in "const B = 'open;"
    // follows ten characters, hence column 11. In the third case the include is good and the error
    // is the plus sign in "begin s := 1 + 'x'", column 14 of row 3 of the main script, which shows
    // that its own row count resumes after an include.
    const Case cases[] = {
        {"error in include", "procedure P;\nbegin\n  undefinedThing;\nend;\n", "inc.ps", 3, 3,
         "Unknown identifier"},
        {"lexer error in include", "const A = 1;\nconst B = 'open;\n", "inc.ps", 2, 11,
         "Unterminated string"},
        {"error after include", "const A = 1;\n", "main.ps", 3, 14, "Incompatible types"},
        {"missing include", "", "main.ps", 1, 1, "Cannot open include file: missing.ps"},
    };
    for (const Case &k : cases) {
        // A fresh engine for each case keeps messages and handlers of one from reaching the next.
        Engine e;
        e.setIncludeHandler([&](const std::string &name) -> std::optional<std::string> {
            if (name == "inc.ps")
                return k.include;
            return std::nullopt;
        });
        // Only the case expecting an error in row 1 of main.ps asks for missing.ps, and the others
        // include inc.ps. The type error in the last line is present in all of them, so the cases
        // with a faulty include also show that the earlier error is reported first.
        std::string main =
            std::string(k.file == "main.ps" && k.row == 1 ? "{$I missing.ps}" : "{$I inc.ps}") +
            "\nvar s: string;\nbegin s := 1 + 'x'; end.\n";
        e.setScript(main, "main.ps");
        EXPECT_FALSE(e.compile()) << k.name;
        // Must hold before front() is called, since front() on an empty container is undefined.
        ASSERT_FALSE(e.messages().empty()) << k.name;
        const CompilerMessage &m = e.messages().front();
        EXPECT_EQ(m.kind, CompilerMessage::Kind::Error) << k.name;
        EXPECT_EQ(m.file, k.file) << k.name;
        EXPECT_EQ(m.row, k.row) << k.name << ": " << m.toString();
        EXPECT_EQ(m.col, k.col) << k.name << ": " << m.toString();
        // Compares a fragment only, so the message may carry further detail around it.
        EXPECT_NE(m.text.find(k.text), std::string::npos) << k.name << ": " << m.toString();
    }
}

TEST(ScriptEngine, RunTimeErrorsCarryPositionsAndLeaveTheEngineUsable)
{
    // The raw string opens with a line break, so row 1 is empty and "Result := a div b;" stands in
    // row 4. Its div operator begins at column 15, which gives the 4:15 expected below. Adding or
    // removing a line above it changes that position.
    Compiled c(R"(
function Divide(a, b: Integer): Integer;
begin
  Result := a div b;
end;

procedure Forever;
begin
  while True do ;
end;

begin
end.
)");
    ASSERT_TRUE(c.engine.compile());
    Variant r;
    EXPECT_FALSE(c.engine.call("Divide", {int64_t(1), int64_t(0)}, &r));
    // lastError() puts file, row and column in front, while lastErrorMessage() gives the bare
    // text, for a host that shows the position in its own way.
    EXPECT_EQ(c.engine.lastError(), "main.ps(4:15): Division by zero");
    EXPECT_EQ(c.engine.lastErrorMessage(), "Division by zero");
    EXPECT_TRUE(c.engine.call("Divide", {int64_t(9), int64_t(3)}, &r));
    EXPECT_EQ(r.toInt(), 3);
    // Without a limit the call to Forever would not return. It runs into the limit and fails, yet
    // the Divide call after it succeeds under the same setting, so the steps already spent are not
    // held against a later call.
    c.engine.setStepLimit(100000);
    EXPECT_FALSE(c.engine.call("Forever", {}));
    EXPECT_NE(c.engine.lastError().find("Step limit exceeded"), std::string::npos);
    EXPECT_TRUE(c.engine.call("Divide", {int64_t(8), int64_t(2)}, &r));
    EXPECT_EQ(r.toInt(), 4);
}

TEST(ScriptEngine, NativeErrorsBecomeScriptExceptions)
{
    Compiled c(R"(
begin
  try
    HostFails('bad input');
  except
    writecon('caught: ' + ExceptionMessage);
  end;
end.
)",
               [](Engine &e) {
                   // The lambda needs its explicit return type: a body that only throws would
                   // otherwise be deduced as returning void. The text given to runtime_error is
                   // what the script reads from ExceptionMessage.
                   e.registerFunction(
                       "procedure HostFails(const Why: string);",
                       [](NativeArgs &a) -> Variant { throw std::runtime_error(a[0].toString()); });
               });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    // The run counts as successful because the script handled the exception itself.
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    EXPECT_EQ(c.out, (std::vector<std::string>{"caught: bad input"}));
}

// var_debug-style registration: the host keeps a reference to the global passed by var and reads it
// later, while locals and fields give no reference.
TEST(ScriptEngine, VarArgumentsNameTheirGlobals)
{
    std::map<std::string, GlobalRef> traced;
    // Filled in by the setup callback, since the native needs the engine to ask about its
    // arguments and the engine does not exist before Compiled is built.
    Engine *engine = nullptr;
    Compiled c(R"(
var
  counter: LongInt;
procedure Local;
var
  x: LongInt;
begin
  var_debug('local', x);
end;
begin
  var_debug('counter', counter);
  Local;
  counter := 41;
  counter := counter + 1;
end.
)",
               [&](Engine &e) {
                   engine = &e;
                   e.registerFunction("Procedure var_debug (tracename: string; var trace_addr: longint)",
                                      [&](NativeArgs &a) {
                                          // Index 1 is the second argument, trace_addr. The
                                          // question can only be asked while the native call is
                                          // running, so the answer is stored for later use.
                                          traced[a[0].toString()] = engine->argumentGlobal(1);
                                          return Variant();
                                      });
               });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    ASSERT_TRUE(traced["counter"].valid());
    EXPECT_FALSE(traced["local"].valid());
    // The script assigned 41 and then added 1 after var_debug had returned. Reading 42 shows that
    // the reference follows the variable and is no snapshot from the time of the call.
    EXPECT_EQ(c.engine.read(traced["counter"]).toInt(), 42);
    EXPECT_FALSE(c.engine.argumentGlobal(0).valid()); // outside a native call
}

TEST(ScriptEngine, ConstantsGlobalsAndHooks)
{
    std::vector<std::string> calls;
    Compiled c(R"(
var
  counter: LongInt;
  name: string;
procedure Tick;
begin
  counter := counter + HOST_STEP;
  name := 'ticked';
end;
begin
  counter := 1;
end.
)",
               [&](Engine &e) {
                   // The script names HOST_STEP, so the constant has to be registered before
                   // compile().
                   e.registerConstant("HOST_STEP", 10);
                   // One hook runs before a call and the other after it, the latter also being
                   // told whether the call succeeded.
                   e.setCallHooks([&](const std::string &n) { calls.push_back("before " + n); },
                                  [&](const std::string &n, bool ok) {
                                      calls.push_back("after " + n + (ok ? " ok" : " failed"));
                                  });
               });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    // Taken after compile() and before the first run. The same reference then reads 0, 1 and 21 as
    // the script changes the variable, so a host can look it up once and keep it.
    GlobalRef counter = c.engine.global("COUNTER");
    ASSERT_TRUE(counter.valid());
    EXPECT_FALSE(c.engine.global("nothing").valid());
    EXPECT_EQ(c.engine.read(counter).toInt(), 0);
    ASSERT_TRUE(c.engine.runMain());
    EXPECT_EQ(c.engine.read(counter).toInt(), 1);
    ASSERT_TRUE(c.engine.call("tick", {}));
    ASSERT_TRUE(c.engine.call("tick", {}));
    // The main body set 1 and each of the two Tick calls added HOST_STEP, giving 1 + 10 + 10 = 21.
    EXPECT_EQ(c.engine.read(counter).toInt(), 21);
    EXPECT_EQ(c.engine.read(c.engine.global("name")).toString(), "ticked");
    // The hooks receive the name as the script declares it, "Tick", although the host asked for
    // "tick". The earlier runMain() adds no entries, so the main body does not trigger them.
    EXPECT_EQ(calls,
              (std::vector<std::string>{"before Tick", "after Tick ok", "before Tick", "after Tick ok"}));
}

// A small host object behind the script class TButton. Its fields are plain C++ state that the
// registered getters and setters read and write, so the tests can check from the C++ side what a
// script did.
class Button : public NativeObject
{
public:
    std::string caption = "OK";
    std::vector<std::string> items{"a", "b", "c"};
    // Empty until a script assigns a handler, after which it holds a callable that can be passed
    // to Engine::call.
    Variant onClick;
};

TEST(ScriptEngine, HostClassesWithMethodsPropertiesAndEvents)
{
    // Shares ownership of the button with the script, so the object can still be examined and its
    // event raised after the main body has finished.
    std::shared_ptr<Button> made;
    Compiled c(
        R"(
var
  b: TButton;
  clicks: Integer;

procedure Clicked(Sender: TObject);
begin
  clicks := clicks + 1;
  writecon('clicked ' + TButton(Sender).Caption);
end;

begin
  b := TButton.Create(nil);
  b.Caption := 'Press';
  writecon(b.Caption + ' ' + b[1] + ' ' + b.Items[2] + ' ' + IntToStr(b.Twice(21)));
  b[0] := 'z';
  b.OnClick := @Clicked;
end.
)",
        [&](Engine &e) {
            // The event type is registered before the class because the OnClick declaration below
            // names it.
            e.registerType("TNotifyEvent", "procedure(Sender: TObject) of object");
            auto &cls = e.registerClass("TButton", "TObject");
            cls.constructor("constructor Create(AOwner: TObject);", [&](NativeArgs &) {
                made = std::make_shared<Button>();
                return made;
            });
            // The object arrives as a separate pointer, so a[0] is the method's first declared
            // parameter and not the instance.
            cls.method("function Twice(x: Integer): Integer;",
                       [](NativeObject *, NativeArgs &a) { return Variant(a[0].toInt() * 2); });
            // The getter and setter may use static_cast because the constructor registered for
            // this class makes a Button. A constructor returning another type would make these
            // casts undefined.
            cls.property(
                "property Caption: string;",
                [](NativeObject *o, NativeArgs &) { return Variant(static_cast<Button *>(o)->caption); },
                [](NativeObject *o, NativeArgs &, const Variant &v) {
                    static_cast<Button *>(o)->caption = v.toString();
                });
            // The index reaches both callbacks through NativeArgs. As the default property, Items
            // can be left out in the script: b[1] means b.Items[1]. The at() calls throw for an
            // index outside the vector, including a negative one, which the cast turns into a very
            // large number.
            cls.property(
                "property Items[Index: Integer]: string; default;",
                [](NativeObject *o, NativeArgs &i) {
                    return Variant(static_cast<Button *>(o)->items.at(static_cast<size_t>(i[0].toInt())));
                },
                [](NativeObject *o, NativeArgs &i, const Variant &v) {
                    static_cast<Button *>(o)->items.at(static_cast<size_t>(i[0].toInt())) = v.toString();
                });
            cls.property(
                "property OnClick: TNotifyEvent;",
                [](NativeObject *o, NativeArgs &) { return static_cast<Button *>(o)->onClick; },
                [](NativeObject *o, NativeArgs &, const Variant &v) {
                    static_cast<Button *>(o)->onClick = v;
                });
        });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    ASSERT_TRUE(made);
    EXPECT_EQ(made->caption, "Press");
    EXPECT_EQ(made->items[0], "z");
    // Has to be established before toCallable() is used on the stored value.
    ASSERT_EQ(made->onClick.kind(), Variant::Kind::Callable);
    // the host raises the event: the handler runs with the object as Sender
    ASSERT_TRUE(
        c.engine.call(made->onClick.toCallable(), {Variant(std::static_pointer_cast<NativeObject>(made))}))
        << c.engine.lastError();
    EXPECT_EQ(c.engine.read(c.engine.global("clicks")).toInt(), 1);
    // The first line joins the new caption, items[1], items[2] and Twice(21). The second comes
    // from the handler reading Caption through Sender, so the object passed in by the host is seen
    // as the same TButton.
    EXPECT_EQ(c.out, (std::vector<std::string>{"Press b c 42", "clicked Press"}));
}

// WideString crosses the host boundary as UTF-8: arguments, var arguments, results, globals and calls.
TEST(ScriptEngine, WideStringsReachTheHostAsUtf8)
{
    std::string seen;
    Compiled c(
        R"(
var
  w: WideString;

function Units(const s: WideString): Integer;
begin
  Result := Length(s);
end;

begin
  w := HostText;
  writecon(IntToStr(Length(w)));
  HostSee(w + WideChar($263A));
  HostAppend(w);
end.
)",
        [&](Engine &e) {
            // The accented letter takes two bytes in UTF-8, so this is six bytes but five
            // characters. The script's Length must report 5, which shows the text was decoded on
            // the way in and not copied byte by byte.
            e.registerFunction("function HostText: WideString;",
                               [](NativeArgs &) { return Variant(std::string("h\xC3\xA9llo")); });
            e.registerFunction("procedure HostSee(const s: WideString);", [&](NativeArgs &a) {
                seen = a[0].toString();
                return Variant();
            });
            // Appends a character outside the 16-bit range, four bytes in UTF-8. It has to survive
            // the write back into the global as well as the later read by the host.
            e.registerFunction("procedure HostAppend(var s: WideString);", [](NativeArgs &a) {
                a[0] = Variant(a[0].toString() + "\xF0\x9F\x98\x80");
                return Variant();
            });
        });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    EXPECT_EQ(c.out, (std::vector<std::string>{"5"}));
    EXPECT_EQ(seen, "h\xC3\xA9llo\xE2\x98\xBA");
    EXPECT_EQ(c.engine.read(c.engine.global("w")).toString(), "h\xC3\xA9llo\xF0\x9F\x98\x80");
    Variant units;
    // Length counts UTF-16 units: the emoji needs a surrogate pair and the exclamation mark one
    // unit, so five bytes of input give 3.
    ASSERT_TRUE(c.engine.call("Units", {Variant(std::string("\xF0\x9F\x98\x80!"))}, &units));
    EXPECT_EQ(units.toInt(), 3);
}

// inherited Create(...) in a script constructor makes the host part with the given arguments.
TEST(ScriptEngine, InheritedCreateBuildsTheHostPartOfAScriptClass)
{
    // Records the caption seen by the host constructor, which proves that the script's computed
    // argument arrived at construction and was not set through the property afterwards.
    std::vector<std::string> captions;
    Compiled c(
        R"(
type
  TMyButton = class(TButton)
    Extra: Integer;
    constructor Create(n: Integer);
  end;
var
  b: TMyButton;

constructor TMyButton.Create(n: Integer);
begin
  inherited Create('button ' + IntToStr(n));
  Extra := n;
end;

begin
  b := TMyButton.Create(3);
  writecon(b.Caption + ' ' + IntToStr(b.Extra));
  b.Caption := 'changed';
  writecon(b.Caption);
end.
)",
        [&](Engine &e) {
            auto &cls = e.registerClass("TButton", "TObject");
            cls.constructor("constructor Create(const ACaption: string);", [&](NativeArgs &a) {
                auto b = std::make_shared<Button>();
                b->caption = a[0].toString();
                captions.push_back(b->caption);
                return b;
            });
            cls.property(
                "property Caption: string;",
                [](NativeObject *o, NativeArgs &) { return Variant(static_cast<Button *>(o)->caption); },
                [](NativeObject *o, NativeArgs &, const Variant &v) {
                    static_cast<Button *>(o)->caption = v.toString();
                });
        });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    // "button 3" is read from the host object and the final 3 from the script's own field, so both
    // halves of one instance are in use. The second line shows that a write to an inherited
    // property reaches the host part.
    EXPECT_EQ(c.out, (std::vector<std::string>{"button 3 3", "changed"}));
    // Guards back(), which is undefined on an empty vector.
    ASSERT_FALSE(captions.empty());
    EXPECT_EQ(captions.back(), "button 3");
}

TEST(ScriptEngine, EnginesAreIndependentAndRunOnWorkerThreads)
{
    // Both scripts use the same names with different values, so state shared between the engines
    // would show up as a wrong number.
    Compiled a("var x: Integer; procedure Set1; begin x := 1; end; begin x := 10; end.");
    Compiled b("var x: Integer; procedure Set1; begin x := 2; end; begin x := 20; end.");
    ASSERT_TRUE(a.engine.compile());
    ASSERT_TRUE(b.engine.compile());
    ASSERT_TRUE(a.engine.runMain());
    ASSERT_TRUE(b.engine.runMain());
    bool ok = false;
    // The worker is joined before anything else touches the engine, so only one thread uses it at
    // a time, and the join makes the write to ok visible here.
    std::thread worker([&] { ok = a.engine.call("set1", {}); });
    worker.join();
    EXPECT_TRUE(ok);
    // Set1 ran only in the first engine, changing its x from 10 to 1, while the second still holds
    // the 20 from its own main body.
    EXPECT_EQ(a.engine.read(a.engine.global("x")).toInt(), 1);
    EXPECT_EQ(b.engine.read(b.engine.global("x")).toInt(), 20);
}

TEST(ScriptEngine, RecompilingReplacesTheScript)
{
    Compiled c("procedure Old; begin end; begin end.");
    ASSERT_TRUE(c.engine.compile());
    EXPECT_TRUE(c.engine.hasRoutine("old"));
    c.engine.setScript("procedure New; begin end; begin end.", "main.ps");
    ASSERT_TRUE(c.engine.compile());
    EXPECT_FALSE(c.engine.hasRoutine("old"));
    EXPECT_TRUE(c.engine.hasRoutine("new"));
    // The name x is not declared, so this compile fails. The program compiled before it is not
    // kept as a fallback: isCompiled() turns false and its routine can no longer be called.
    c.engine.setScript("begin x end.", "main.ps");
    EXPECT_FALSE(c.engine.compile());
    EXPECT_FALSE(c.engine.isCompiled());
    EXPECT_FALSE(c.engine.call("new", {}));
}

// A host that turns file access off: no script routine or class reads, creates or deletes a file.
TEST(ScriptEngine, FileAccessCanBeTurnedOff)
{
    // Each file operation has its own try block, so a refusal in one does not skip the rest. The
    // existence checks stand outside any try: they must answer false without raising, or the run
    // itself would fail.
    Compiled c(R"(
var
  L: TStringList;
begin
  L := TStringList.Create;
  if FileExists('/etc/hostname') or DirectoryExists('/tmp') then
    writecon('visible');
  try
    L.LoadFromFile('/etc/hostname');
  except
    on E: EFOpenError do writecon(E.Message);
  end;
  try
    L.SaveToFile('/tmp/kivo-should-not-exist.txt');
  except
    on E: EFOpenError do writecon('save refused');
  end;
  try
    TFileStream.Create('/tmp/kivo-should-not-exist.txt', fmCreate);
  except
    on E: EFOpenError do writecon('create refused');
  end;
  try
    DeleteFile('/tmp/kivo-should-not-exist.txt');
  except
    on E: EFOpenError do writecon('delete refused');
  end;
end.)");
    EXPECT_TRUE(c.engine.fileAccess());
    // Access is on by default, so a host has to turn it off explicitly, here before the script is
    // compiled.
    c.engine.setFileAccess(false);
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    // No "visible" line may appear first. Only the load handler prints E.Message, so the full
    // wording is checked once and the others confirm just the exception class.
    std::vector<std::string> want = {"Cannot open file \"/etc/hostname\". File access is disabled",
                                     "save refused", "create refused", "delete refused"};
    EXPECT_EQ(c.out, want);
}

// External calls with more parameters than registers, of both kinds and mixed, into a test library.
TEST(ScriptEngine, ExternalCallsPassManyIntegerAndFloatParameters)
{
    // A library path supplied by the build as a string literal. It is joined into the declarations
    // below, which name an external as routine@library.
    std::string lib = KIVO_EXT_TEST_LIB;
    Compiled c(
        "function Sum12(a, b, c, d, e, f, g, h, i, j, k, l: Int64): Int64; external 'kivo_sum12@" + lib +
        "';\n"
        "function Mix(a: Integer; x: Double; s: string; y: Single; b: Int64; z: Double): Double; "
        "external 'kivo_mix@" +
        lib +
        "';\n"
        "function Sum16(a, b, c, d, e, f, g, h, i, j, k, l, m, n, o, p: Double; scale: Integer): Double; "
        "external 'kivo_sum16@" +
        lib +
        "';\n"
        "function Halve(x: Single): Single; external 'kivo_halve@" +
        lib +
        "';\n"
        "function IsEven(n: Integer): Boolean; external 'kivo_is_even@" +
        lib +
        "';\n"
        "begin\n"
        "  writecon(IntToStr(Sum12(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 100)));\n"
        "  writecon(FloatToStr(Mix(1, 2, 'abc', 4, 5, 0.5)));\n"
        "  writecon(FloatToStr(Sum16(1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 3)));\n"
        "  writecon(FloatToStr(Halve(5)));\n"
        "  if IsEven(4) and not IsEven(3) then writecon('bool');\n"
        "end.");
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    // The numbers suit sums weighted by position, where a misplaced argument would show. 1 to 11
    // add up to 66, and 12 times 100 makes 1266. For Sum16, 1 to 15 add up to 120, 16 times 2
    // makes 152, and the scale of 3 gives 456. In 54321.5 each argument of Mix has its own digit,
    // with 'abc' as 3.
    std::vector<std::string> want = {"1266", "54321.5", "456", "2.5", "bool"};
    EXPECT_EQ(c.out, want);
}

// A host may refuse `external` declarations altogether (the fuzzer does).
TEST(ScriptEngine, ExternalCallsCanBeTurnedOff)
{
    Compiled c("function abs(n: Integer): Integer; external 'abs@libc.so.6';\nbegin\nend.");
    // Set before compile(), because the refusal is a compile error at the declaration. The script
    // never calls the routine, so declaring it is enough to be rejected.
    c.engine.setExternalCalls(false);
    EXPECT_FALSE(c.engine.compile());
    EXPECT_NE(firstError(c.engine).find("External routines are disabled"), std::string::npos)
        << firstError(c.engine);
}

// A host decides where `external` libraries may load from: the resolver maps a script's library
// name to the file to load, or refuses it at compile time.
TEST(ScriptEngine, LibraryResolverDecidesWhereExternalsLoadFrom)
{
    const auto setup = [](Engine &e) {
        // Returns the file to load for a name it accepts and nullopt to refuse. A script can thus
        // use a short name such as testlib without knowing the real path.
        e.setLibraryResolver([](const std::string &library) -> std::optional<std::string> {
            if (library == "testlib")
                return std::string(KIVO_EXT_TEST_LIB);
            return std::nullopt;
        });
    };
    Compiled allowed("function IsEven(n: Integer): Boolean; external 'kivo_is_even@testlib';\n"
                     "begin if IsEven(4) then writecon('even'); end.",
                     setup);
    ASSERT_TRUE(allowed.engine.compile()) << firstError(allowed.engine);
    ASSERT_TRUE(allowed.engine.runMain()) << allowed.engine.lastError();
    EXPECT_EQ(allowed.out, std::vector<std::string>{"even"});

    // Uses the same resolver with a name it does not map. The expected message quotes the name as
    // the script wrote it.
    Compiled refused("function abs(n: Integer): Integer; external 'abs@libc.so.6';\nbegin\nend.", setup);
    EXPECT_FALSE(refused.engine.compile());
    EXPECT_NE(firstError(refused.engine).find("Library 'libc.so.6' is not in a place"), std::string::npos)
        << firstError(refused.engine);
}

// A routine a host withdraws (an unloaded plug-in) is unknown to the next compile.
TEST(ScriptEngine, UnregisteredFunctionsAreGoneAtTheNextCompile)
{
    Compiled c("begin writecon(IntToStr(Twice(21))); end.", [](Engine &e) {
        e.registerFunction("function Twice(n: Integer): Integer",
                           [](NativeArgs &a) { return Variant(a[0].toInt() * 2); });
    });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    // The same declaration text that registered the routine identifies it for removal. The second
    // attempt returns false because nothing is left to remove.
    EXPECT_TRUE(c.engine.unregisterFunction("function Twice(n: Integer): Integer"));
    EXPECT_FALSE(c.engine.unregisterFunction("function Twice(n: Integer): Integer"));
    ASSERT_TRUE(c.engine.runMain()) << "the compiled program keeps its copy";
    EXPECT_EQ(c.out, std::vector<std::string>{"42"});
    // Compiles the same script text again without a new setScript(). Twice is now unknown, so it
    // fails where the first compile succeeded.
    EXPECT_FALSE(c.engine.compile());
}

// Library routines are registered when a script first names them. Registering them all shows every
// library declaration parses; a script's own names still shadow them, also inside routines.
TEST(ScriptEngine, LibraryRoutinesRegisterOnFirstUse)
{
    Engine whole;
    // Has to be set before compile(), which then registers the library in full instead of by need.
    whole.setWholeLibrary(true);
    whole.setScript("begin end.");
    ASSERT_TRUE(whole.compile()) << firstError(whole);
    // Stricter than a successful compile: no message of any kind may be left, not merely no
    // errors.
    EXPECT_TRUE(whole.messages().empty()) << firstError(whole);

    Compiled c("function Trim(const s: string): string;\n"
               "begin\n  Result := '[' + s + ']';\nend;\n"
               "function Wrap(n: Integer): string;\n"
               "var Copy: Integer;\n"
               "begin\n  Copy := n;\n  Result := Trim(IntToStr(Copy)) + UpperCase('x');\nend;\n"
               "begin\n  writecon(Wrap(3) + LowerCase('Y'));\nend.");
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    // The script's own Trim wraps 3 as "[3]", while the local Copy is a plain integer and hides
    // the library routine of that name. UpperCase and LowerCase are not redefined, so they come
    // from the library and add "X" and "y".
    std::vector<std::string> want = {"[3]Xy"};
    EXPECT_EQ(c.out, want);
}

// A script routine the host calls back during a native call: its exception reaches the calling
// script with its class (whatever the host reports); a failure the host handles itself does not
// linger; a step limit hit in the callback stays fatal.
TEST(ScriptEngine, CallbackExceptionsReachTheCallingScript)
{
    Compiled c(R"(
type
  EMine = class(Exception)
    Code: Integer;
  end;

procedure Fails(N: Integer);
var
  e: EMine;
begin
  e := EMine.Create('mine ' + IntToStr(N));
  e.Code := N;
  raise e;
end;

procedure Forever(N: Integer);
begin
  while True do ;
end;

procedure Run;
begin
  try
    Each(@Fails);
  except
    on E: EMine do
      writecon(E.ClassName + ' ' + E.Message + ' ' + IntToStr(E.Code));
  end;
  Quiet(@Fails);
  try
    Each(nil);
  except
    on E: Exception do
      writecon(E.ClassName + ' ' + E.Message);
  end;
end;

procedure Loop;
begin
  try
    Each(@Forever);
  except
    writecon('caught');
  end;
end;

begin
end.
)",
               [](Engine &e) {
                   e.registerType("TCallback", "procedure(N: Integer)");
                   // A pointer copied into the callbacks, which are stored in the engine it points
                   // to. Compiled holds that engine in place, so the address stays good for as
                   // long as they can run.
                   auto *eng = &e;
                   // Calls back into the engine that is already running it. When the callback
                   // fails it throws its own "callback failed", yet the script must catch the
                   // original EMine and not this replacement.
                   e.registerFunction("procedure Each(Fn: TCallback);", [eng](NativeArgs &a) -> Variant {
                       // A nil callback can show up as a value of another kind or as a callable
                       // that is not valid, so both are checked before the call.
                       if (a[0].kind() != Variant::Kind::Callable || !a[0].toCallable().valid())
                           throw std::runtime_error("no callback");
                       if (!eng->call(a[0].toCallable(), {Variant(int64_t(7))}))
                           throw std::runtime_error("callback failed");
                       return Variant();
                   });
                   e.registerFunction("procedure Quiet(Fn: TCallback);", [eng](NativeArgs &a) {
                       // Swallowing the failure here must leave nothing pending. Run goes straight
                       // on to Each(nil), where a leftover EMine would appear in place of the
                       // plain Exception.
                       eng->call(a[0].toCallable(), {Variant(int64_t(1))}); // failure ignored
                       return Variant();
                   });
               });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.call("Run", {})) << c.engine.lastError();
    // The callback gets 7, which appears in both the message and Code. Quiet leaves no line of its
    // own, and the host's runtime_error arrives as the base class Exception.
    EXPECT_EQ(c.out, (std::vector<std::string>{"EMine mine 7 7", "Exception no callback"}));
    // Emptied so that the last check can tell whether Loop's except block wrote anything.
    c.out.clear();
    c.engine.setStepLimit(10000);
    EXPECT_FALSE(c.engine.call("Loop", {}));
    EXPECT_NE(c.engine.lastError().find("Step limit exceeded"), std::string::npos) << c.engine.lastError();
    // The except block in Loop must not have run: a script that could catch the step limit would
    // be able to carry on past it.
    EXPECT_TRUE(c.out.empty());
}

// A dispatcher sees every piece of host code (routine, constructor, method, property) and none of
// the engine's own classes; what the host code throws reaches the script through it.
TEST(ScriptEngine, HostCodeGoesThroughTheDispatcher)
{
    // Runs the given host code at once on the calling thread. The count goes up before fn() so
    // that a call ending in an exception is included, and the exception is left to pass through to
    // the engine.
    struct Counting : NativeDispatcher
    {
        int runs = 0;
        void run(const std::function<void()> &fn) override
        {
            ++runs;
            fn();
        }
    } dispatcher;
    struct Probe : NativeObject
    {
        int value = 0;
    };
    Compiled c(
        R"(
var p: TProbe; l: TStringList;
begin
  l := TStringList.Create;
  l.Add('a');
  writecon(l[0]);
  l.Free;
  p := TProbe.Create;
  p.Value := p.Value + 1;
  try
    HostFails;
  except
    writecon('caught ' + ExceptionMessage);
  end;
end.
)",
        [](Engine &e) {
            // The registration calls are chained, each one returning the class being described.
            e.registerClass("TProbe")
                .constructor("constructor Create;", [](NativeArgs &) { return std::make_shared<Probe>(); })
                .property(
                    "property Value: Integer;",
                    [](NativeObject *o, NativeArgs &) { return Variant(static_cast<Probe *>(o)->value); },
                    [](NativeObject *o, NativeArgs &, const Variant &v) {
                        static_cast<Probe *>(o)->value = int(v.toInt());
                    });
            e.registerFunction("procedure HostFails;",
                               [](NativeArgs &) -> Variant { throw std::runtime_error("no"); });
        });
    // The engine is given a plain pointer, so the dispatcher has to outlive the runs that use it.
    // It is declared before the engine and is therefore destroyed after it.
    c.engine.setNativeDispatcher(&dispatcher);
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    ASSERT_TRUE(c.engine.runMain()) << c.engine.lastError();
    // The string list works as usual, giving "a", and HostFails is still caught by the script
    // although its exception had to pass through run().
    EXPECT_EQ(c.out, (std::vector<std::string>{"a", "caught no"}));
    // writecon twice, TProbe.Create, Value read and written, HostFails
    EXPECT_EQ(dispatcher.runs, 6);
}

// interrupt() from another thread ends a running loop; the engine runs again once cleared.
TEST(ScriptEngine, InterruptStopsARunFromAnotherThread)
{
    // Atomic because the script's thread sets it while this one polls it.
    std::atomic<bool> looping{false};
    Compiled c("procedure Loop; begin while True do Started; end;\nprocedure Quick; begin end;\nbegin end.",
               [&](Engine &e) {
                   e.registerFunction("procedure Started;", [&](NativeArgs &) {
                       looping = true;
                       return Variant();
                   });
               });
    ASSERT_TRUE(c.engine.compile()) << firstError(c.engine);
    // Starts as true so that the false expected later can only come from the call itself.
    bool ok = true;
    std::thread runner([&] { ok = c.engine.call("Loop", {}); });
    // Waits until the script has entered its loop, so the interrupt meets a run in progress and
    // not one that has yet to start.
    while (!looping)
        std::this_thread::yield();
    c.engine.interrupt();
    // The join comes before ok and the error text are read, since the runner thread writes both.
    runner.join();
    EXPECT_FALSE(ok);
    EXPECT_EQ(c.engine.lastErrorMessage(), "Script stopped");
    // The request stays in force after the run it stopped: even a routine that does nothing fails
    // until clearInterrupt() is called.
    EXPECT_FALSE(c.engine.call("Quick", {}));
    c.engine.clearInterrupt();
    EXPECT_TRUE(c.engine.call("Quick", {})) << c.engine.lastError();
}

} // namespace
