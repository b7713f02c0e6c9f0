// Feeds a script text through compile and run with a step limit. Includes of any name resolve to a
// small fixed unit so the preprocessor's include path is exercised too.
#include "script/engine/scriptengine.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace kivo::script;
    if (size > 16384)
        return 0;
    Engine engine;
    engine.setStepLimit(20000);
    engine.setFileAccess(false);    // scripts of the fuzzer must not create or delete files
    engine.setExternalCalls(false); // nor call into system libraries
    for (int n = 0; n <= 16; ++n) { // writeln with any number of arguments, as the test scripts use it
        std::string decl = "procedure writeln";
        for (int k = 0; k < n; ++k)
            decl += (k ? "; const A" : "(const A") + std::to_string(k) + ": Variant";
        decl += n ? ");" : ";";
        engine.registerFunction(decl, [](NativeArgs &) { return Variant(); });
    }
    // the library's Sleep would stall the fuzzer: this one only counts the calls
    int64_t sleeps = 0;
    engine.registerFunction("procedure Sleep(Milliseconds: Cardinal);", [&sleeps](NativeArgs &) {
        ++sleeps;
        return Variant();
    });
    engine.registerFunction("procedure writecon(const t: string);", [](NativeArgs &) { return Variant(); });
    engine.registerFunction("Procedure GetNickFromCon (ServWin: LongInt; var Nick: String);",
                            [](NativeArgs &a) {
                                a[1] = Variant("nick");
                                return Variant();
                            });
    engine.setIncludeHandler([](const std::string &name) -> std::optional<std::string> {
        if (name.size() > 3 && name[0] == 'x')
            return std::nullopt;
        return std::string("const IncludedValue = 3;\n");
    });
    engine.setScript(std::string(reinterpret_cast<const char *>(data), size), "fuzz.ps");
    if (engine.compile()) {
        engine.runMain();
        engine.call("onMessage", {Variant(int64_t(1)), Variant("#c"), Variant("nick"), Variant("text")});
        engine.call("main", {});
    }
    (void)sleeps;
    return 0;
}
