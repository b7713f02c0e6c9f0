// The standard library: system, string, conversion, mathematics and date routines.
#include "script/engine/library.h"
#include "script/engine/textsearch.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <thread>

namespace kivo::script {

namespace {

// Implements the built-in script routines as a table in which each entry pairs a Pascal-style
// declaration with a lambda that does the work. A lambda finds its arguments in declaration order:
// ordinals and sets in a[n].i, floats in a[n].d, strings through S(a, n) and var parameters
// through a[n].ref. Failures leave through rtError or convertError as script exceptions, not as
// return values. The routines share state through Ctx: randomState links Randomize to Random, and
// excStack feeds the exception queries. libraryRoutines joins this table with the format, sysutils
// and date tables into one list.
std::string upperStr(std::string s)
{
    // The cast to unsigned char matters for bytes from 0x80 up: where char is signed they are
    // negative, and std::toupper is undefined for such values.
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

int64_t checkedRound(double d, bool trunc)
{
    // The test is negated so that NaN, for which both comparisons are false, fails too. The limits
    // lie just inside the int64_t range of about 9.22e18, because casting a double beyond that
    // range is undefined.
    if (!(d > -9.2e18 && d < 9.2e18))
        rtError("Invalid floating point operation", -1, 0, 0, "EInvalidOp");
    // The cast drops the fraction toward zero, so -2.7 gives -2. The other path takes halves to
    // the even neighbour under the default rounding mode: 2.5 gives 2 and 3.5 gives 4.
    if (trunc)
        return static_cast<int64_t>(d);
    // banker's rounding, as the language does
    return static_cast<int64_t>(std::nearbyint(d));
}

bool isBlank(char c)
{
    // Control characters such as tab, line feed and zero count as blank along with the space.
    // Without the cast, bytes of UTF-8 text could be negative and would be trimmed as well.
    return static_cast<unsigned char>(c) <= ' ';
}

// ---------------------------------------------------------------- strings

Value copyStr(const std::string &s, int64_t index, int64_t count)
{
    int64_t len = static_cast<int64_t>(s.size());
    // A start before the first character is moved to 1 without shortening count, so Copy('abc',
    // -1, 2) gives 'ab'.
    if (index < 1)
        index = 1;
    if (count <= 0 || index > len)
        return str({});
    // Count is compared with what remains instead of being added to index. With len 5, index 4 and
    // count 10, two characters remain and count becomes 2. The check above has already ensured
    // that at least one remains.
    if (count > len - index + 1)
        count = len - index + 1;
    return str(s.substr(static_cast<size_t>(index - 1), static_cast<size_t>(count)));
}

std::string replaceAll(const std::string &s, const std::string &from, const std::string &to, bool all,
                       bool icase)
{
    // An empty pattern would add nothing to pos after a match, so the loop could not move on
    // through the text.
    if (from.empty())
        return s;
    // Matches are looked up in hay but the text is copied from s, so the parts between matches
    // keep their case. This relies on lowerStr keeping the byte length, since positions in hay are
    // used as positions in s.
    std::string hay = icase ? lowerStr(s) : s;
    std::string needle = icase ? lowerStr(from) : from;
    std::string out;
    size_t pos = 0;
    for (;;) {
        size_t k = findText(hay, needle, pos);
        if (k == std::string::npos)
            break;
        // Replacing '-' by '+' in 'a-b-c': the first match at 1 makes out 'a+' and pos 2, the
        // second at 3 makes it 'a+b+' and pos 4, and the tail then adds 'c'.
        out.append(s, pos, k - pos);
        out += to;
        // The search goes on behind the match in the source and never looks at inserted text, so
        // replacing 'a' by 'aa' comes to an end.
        pos = k + from.size();
        if (!all)
            break;
    }
    // This adds the rest after the last match, or the whole string if there was none. When pos
    // equals the length, append accepts it and adds nothing.
    out.append(s, pos, std::string::npos);
    return out;
}

uint64_t nextRandom(Ctx &c)
{
    // This is a xorshift generator: the shifts advance the stored state, while the final
    // multiplication scrambles only the returned number. A state of zero would stay zero for good,
    // so anything that sets randomState must give it a nonzero value.
    uint64_t x = c.randomState;
    x ^= x >> 12;
    x ^= x << 25;
    x ^= x >> 27;
    c.randomState = x;
    return x * 0x2545F4914F6CDD1DULL;
}

std::string trimLeft(const std::string &s)
{
    // For a string made up of blanks, i ends at the length, where substr returns an empty string
    // and does not throw.
    size_t i = 0;
    while (i < s.size() && isBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string trimRight(const std::string &s)
{
    size_t n = s.size();
    // The test for n > 0 has to come first, since n is unsigned and n - 1 would wrap around for an
    // empty string.
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

std::string excMessage(Ctx &c)
{
    // The last entry of the stack is the current exception. With no exception on the stack the
    // message is empty, so scripts may ask for it at any time.
    return c.excStack.empty() ? std::string() : c.excStack.back().message;
}

// Ordinals of TIFException (see libraryTypes) and the exception classes they stand for.
enum IfException : int64_t {
    // Each number is the position of the name in the TIFException list, counted from 0. Adding or
    // removing a name in that list shifts the later ones, and these values must follow.
    ifNoError = 0,
    ifOutOfRange = 10,
    ifTypeMismatch = 12,
    ifDivideByZero = 15,
    ifMathError = 16,
    ifOutOfMemory = 19,
    ifException = 20,
    ifNullPointer = 21,
    ifCustomError = 24,
};

int64_t excType(Ctx &c)
{
    if (c.excStack.empty())
        return ifNoError;
    const std::string &cls = c.excStack.back().className;
    // Plain Exception counts as a custom error, so the text given to RaiseException(Msg) comes
    // back unchanged when a script passes ExceptionType and ExceptionParam to ExceptionToString.
    static const std::pair<const char *, int64_t> kinds[] = {
        {"Exception", ifCustomError},        {"EDivByZero", ifDivideByZero},
        {"EZeroDivide", ifDivideByZero},     {"EInvalidOp", ifMathError},
        {"EOverflow", ifMathError},          {"ERangeError", ifOutOfRange},
        {"EOutOfMemory", ifOutOfMemory},     {"EVariantError", ifTypeMismatch},
        {"EAccessViolation", ifNullPointer},
    };
    // Class names are compared exactly and ancestors are not looked at, so a class missing from
    // the table ends up as ifException, even if it descends from a listed one.
    for (const auto &[name, kind] : kinds)
        if (cls == name)
            return kind;
    return ifException;
}

const char *excClassFor(int64_t kind)
{
    // Roughly the way back from excType. Where several classes share a kind, one is picked:
    // ifDivideByZero gives EDivByZero, not EZeroDivide, and ifMathError gives EInvalidOp. Custom
    // errors and kinds without a case become a plain Exception.
    switch (kind) {
    case ifDivideByZero:
        return "EDivByZero";
    case ifMathError:
        return "EInvalidOp";
    case ifOutOfRange:
        return "ERangeError";
    case ifOutOfMemory:
        return "EOutOfMemory";
    case ifNullPointer:
        return "EAccessViolation";
    default:
        return "Exception";
    }
}

std::string excToString(int64_t kind, const std::string &param)
{
    // Param is the whole text for a custom error, a suffix for some kinds and ignored for others.
    // An out-of-range error with 'row 5' reads 'Out of range: row 5', and with an empty param the
    // colon is dropped as well.
    switch (kind) {
    case ifNoError:
        return "Not an error";
    case ifCustomError:
        return param;
    case ifDivideByZero:
        return "Division by zero";
    case ifMathError:
        return "Math error" + (param.empty() ? std::string() : ": " + param);
    case ifOutOfRange:
        return "Out of range" + (param.empty() ? std::string() : ": " + param);
    case ifOutOfMemory:
        return "Out of memory";
    case ifTypeMismatch:
        return "Type mismatch";
    case ifNullPointer:
        return "Null pointer exception";
    default:
        return "Exception: " + param;
    }
}

// Zero-based position of character I (from 1) of a string value; out of range fails like S[I].
size_t charIndex(const Value &s, int64_t i)
{
    // Both bounds are checked while i is still signed, because a negative i cast to size_t would
    // become a huge position. An empty string rejects every index.
    if (i < 1 || i > static_cast<int64_t>(s.strLen()))
        rtError("Index out of range (" + std::to_string(i) + ")", -1, 0, 0, "ERangeError");
    return static_cast<size_t>(i - 1);
}

// S filled up with Fill to Width characters, on the left or the right; never longer than 64 MiB.
std::string padded(const std::string &s, int64_t width, char fill, bool left)
{
    // The limit is tested before any memory is requested, so an oversized width becomes a script
    // exception instead of a huge allocation.
    if (width > (int64_t(1) << 26))
        rtError("Out of memory", -1, 0, 0, "EOutOfMemory");
    // Negative widths return here too, which keeps the unsigned subtraction below from wrapping. A
    // string that is already wide enough is returned whole, not cut.
    if (width <= static_cast<int64_t>(s.size()))
        return s;
    // For '42' with width 5 and fill '0', pad holds three zeros, giving '00042' on the left or
    // '42000' on the right.
    std::string pad(static_cast<size_t>(width) - s.size(), fill);
    return left ? pad + s : s + pad;
}

double strToFloat(const std::string &s, bool &ok)
{
    std::string t = trimRight(trimLeft(s));
    // A comma is accepted as the decimal separator, not as a thousands separator: '1,5' reads as
    // 1.5, while '1,234.5' turns into '1.234.5' and is refused because parsing stops at the second
    // point.
    for (char &ch : t)
        if (ch == ',')
            ch = '.';
    char *end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // Parsing must reach the end of the text, so '12abc' fails. Empty text needs its own test,
    // since strtod then stops at the terminator as well. The isfinite test refuses overflow and
    // the words 'inf' and 'nan'. Callers must check ok before using the result.
    ok = !t.empty() && end && *end == 0 && std::isfinite(d);
    return d;
}

} // namespace

// Changes the case of ASCII letters and of the accented Latin letters that UTF-8 writes as 0xC3
// plus one byte; other bytes pass through. The length stays the same, because the two cases differ
// by 0x20 in the second byte: small e acute, C3 A9, becomes C3 89.
std::string ansiCase(std::string s, bool upper)
{
    for (size_t k = 0; k < s.size(); ++k) {
        auto c = static_cast<unsigned char>(s[k]);
        if (c < 0x80) {
            s[k] = static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
        } else if (c == 0xC3 && k + 1 < s.size()) {
            // U+00C0..U+00DE (capitals, not U+00D7) and U+00E0..U+00FE (small, not U+00F7)
            auto d = static_cast<unsigned char>(s[k + 1]);
            // The ranges are those of the second byte: A0 to BE for small letters and 80 to 9E for
            // capitals. B7 and 97 are the division and multiplication signs, which have no case.
            // Sharp s (9F) and y with diaeresis (BF) fall outside and stay as they are.
            if (upper && d >= 0xA0 && d <= 0xBE && d != 0xB7)
                s[k + 1] = static_cast<char>(d - 0x20);
            else if (!upper && d >= 0x80 && d <= 0x9E && d != 0x97)
                s[k + 1] = static_cast<char>(d + 0x20);
            // The second byte belongs to the character just handled, so the loop steps over it.
            ++k;
        }
    }
    return s;
}

// Pairs type names with their declarations in script syntax. The order inside an enumeration
// carries meaning: StringReplace tests bit 1 of the set for rfReplaceAll and bit 2 for
// rfIgnoreCase, and the IfException values count positions in TIFException.
const std::vector<std::pair<const char *, const char *>> &libraryTypes()
{
    static const std::vector<std::pair<const char *, const char *>> types = {
        {"TReplaceFlag", "(rfReplaceAll, rfIgnoreCase)"},
        {"TReplaceFlags", "set of TReplaceFlag"},
        {"TNotifyEvent", "procedure(Sender: TObject) of object"},
        {"TDuplicates", "(dupIgnore, dupAccept, dupError)"},
        {"TStringListSortCompare", "function(List: TStringList; Index1, Index2: Integer): Integer"},
        {"TFloatFormat", "(ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency)"},
        // The error kinds of the classic exception functions (ExceptionType, RaiseException(Ex, Param)).
        {"TIFException",
         "(ErNoError, erCannotImport, erInvalidType, ErInternalError, erInvalidHeader, erInvalidOpcode, "
         "erInvalidOpcodeParameter, erNoMainProc, erOutOfGlobalVarsRange, erOutOfProcRange, ErOutOfRange, "
         "erOutOfStackRange, ErTypeMismatch, erUnexpectedEof, erVersionError, ErDivideByZero, ErMathError, "
         "erCouldNotCallProc, erOutofRecordRange, erOutOfMemory, erException, erNullPointerException, "
         "erNullVariantError, erInterfaceNotSupported, erCustomError)"},
    };
    return types;
}

const std::vector<LibraryRoutine> &libraryRoutines()
{
    // The lambda runs once, on the first call, and later calls return the same list. The tables
    // are reached through functions, so each is built when first asked for and does not depend on
    // the order in which source files initialize their statics.
    static const std::vector<LibraryRoutine> list = [] {
        std::vector<LibraryRoutine> all = systemRoutines();
        // Pointers are used because a braced list cannot hold references. The entries are copied
        // behind the system routines, in the order named here.
        for (const auto *part : {&formatRoutines(), &sysutilsRoutines(), &dateRoutines()})
            all.insert(all.end(), part->begin(), part->end());
        return all;
    }();
    return list;
}

// The argument indexes and fields used in a lambda must agree with its declaration string, and the
// C++ compiler cannot check that. Overloads such as Copy, Max and BoolToStr are separate entries
// with the same name but different parameters. Procedures return an empty Value().
const std::vector<LibraryRoutine> &systemRoutines()
{
    static const std::vector<LibraryRoutine> list = {
        // strings
        {"function IntToStr(Value: Int64): string;", [](Ctx &, Value *a, int) { return str(std::to_string(a[0].i)); }},
        {"function StrToInt(const S: string): Integer;",
         [](Ctx &, Value *a, int) {
             int64_t v;
             // The text is parsed as 64 bits and then checked against 32, so '3000000000' is
             // refused here but accepted by StrToInt64. The parse must stay first in the
             // condition, because v has no value until it succeeds.
             if (!strToInt64(S(a, 0), v) || v > INT32_MAX || v < INT32_MIN)
                 convertError("'" + S(a, 0) + "' is not a valid integer value");
             return integer(v);
         }},
        {"function StrToInt64(const S: string): Int64;",
         [](Ctx &, Value *a, int) {
             int64_t v;
             if (!strToInt64(S(a, 0), v))
                 convertError("'" + S(a, 0) + "' is not a valid integer value");
             return integer(v);
         }},
        {"function StrToIntDef(const S: string; Default: Integer): Integer;",
         [](Ctx &, Value *a, int) {
             int64_t v;
             // Text that is no number and a number too large for 32 bits both lead to the default,
             // which is returned without a range check of its own.
             if (!strToInt64(S(a, 0), v) || v > INT32_MAX || v < INT32_MIN)
                 return integer(a[1].i);
             return integer(v);
         }},
        {"function StrToInt64Def(const S: string; Default: Int64): Int64;",
         [](Ctx &, Value *a, int) {
             int64_t v;
             return integer(strToInt64(S(a, 0), v) ? v : a[1].i);
         }},
        {"function IntToHex(Value: Int64; Digits: Integer): string;",
         [](Ctx &, Value *a, int) {
             char buf[32];
             // The unsigned cast prints negative values in two's complement, so -1 gives sixteen F
             // digits. Even the longest result fits easily into buf.
             std::snprintf(buf, sizeof buf, "%llX", static_cast<unsigned long long>(a[0].i));
             std::string s = buf;
             // Digits is a minimum width, capped at 64: 255 with 4 digits goes from 'FF' to
             // '00FF', while a longer number is never cut.
             while (static_cast<int64_t>(s.size()) < std::min<int64_t>(a[1].i, 64))
                 s.insert(s.begin(), '0');
             return str(s);
         }},
        {"function FloatToStr(Value: Extended): string;", [](Ctx &, Value *a, int) { return str(floatToStr(a[0].d)); }},
        {"function StrToFloat(const S: string): Extended;",
         [](Ctx &, Value *a, int) {
             bool ok;
             double d = strToFloat(S(a, 0), ok);
             if (!ok)
                 convertError("'" + S(a, 0) + "' is not a valid floating point value");
             return flt(d);
         }},
        {"function StrToFloatDef(const S: string; Default: Extended): Extended;",
         [](Ctx &, Value *a, int) {
             bool ok;
             // The same parser as StrToFloat is used, so both accept the same texts and differ
             // only in what happens on failure.
             double d = strToFloat(S(a, 0), ok);
             return flt(ok ? d : a[1].d);
         }},
        {"function BoolToStr(B: Boolean; UseBoolStrs: Boolean): string;",
         [](Ctx &, Value *a, int) { return str(a[1].i ? (a[0].i ? "True" : "False") : (a[0].i ? "-1" : "0")); }},
        {"function BoolToStr(B: Boolean): string;", [](Ctx &, Value *a, int) { return str(a[0].i ? "-1" : "0"); }},
        {"function UpperCase(const S: string): string;", [](Ctx &, Value *a, int) { return str(upperStr(S(a, 0))); }},
        {"function LowerCase(const S: string): string;", [](Ctx &, Value *a, int) { return str(lowerStr(S(a, 0))); }},
        {"function AnsiUpperCase(const S: string): string;", [](Ctx &, Value *a, int) { return str(ansiCase(S(a, 0), true)); }},
        {"function AnsiLowerCase(const S: string): string;", [](Ctx &, Value *a, int) { return str(ansiCase(S(a, 0), false)); }},
        {"function UpCase(C: Char): Char;",
         [](Ctx &, Value *a, int) { return integer(std::toupper(static_cast<int>(a[0].i & 0xFF))); }},
        {"function Trim(const S: string): string;", [](Ctx &, Value *a, int) { return str(trimRight(trimLeft(S(a, 0)))); }},
        {"function TrimLeft(const S: string): string;", [](Ctx &, Value *a, int) { return str(trimLeft(S(a, 0))); }},
        {"function TrimRight(const S: string): string;", [](Ctx &, Value *a, int) { return str(trimRight(S(a, 0))); }},
        {"function StringOfChar(Ch: Char; Count: Integer): string;",
         [](Ctx &, Value *a, int) {
             // Only the upper limit raises an error; a negative count is raised to 0 below and
             // gives an empty string.
             if (a[1].i > (int64_t(1) << 26))
                 rtError("Out of memory", -1, 0, 0, "EOutOfMemory");
             return str(std::string(static_cast<size_t>(std::max<int64_t>(a[1].i, 0)), static_cast<char>(a[0].i)));
         }},
        {"function StringReplace(const S, OldPattern, NewPattern: string; Flags: TReplaceFlags): string;",
         [](Ctx &, Value *a, int) { return str(replaceAll(S(a, 0), S(a, 1), S(a, 2), a[3].i & 1, a[3].i & 2)); }},
        {"function Copy(const S: string; Index, Count: Integer): string;",
         [](Ctx &, Value *a, int) { return copyStr(S(a, 0), a[1].i, a[2].i); }},
        {"function Copy(const S: string; Index: Integer): string;",
         [](Ctx &, Value *a, int) { return copyStr(S(a, 0), a[1].i, INT32_MAX); }},
        {"function Pos(const SubStr, S: string): Integer;",
         [](Ctx &, Value *a, int) {
             // Positions are reported from 1, which leaves 0 free to mean not found. An empty
             // SubStr counts as not found.
             if (a[0].strLen() == 0)
                 return integer(0);
             size_t k = findText(S(a, 1), S(a, 0));
             return integer(k == std::string::npos ? 0 : static_cast<int64_t>(k) + 1);
         }},
        {"function PosEx(const SubStr, S: string; Offset: Integer): Integer;",
         [](Ctx &, Value *a, int) {
             // The offset is checked before it is turned into a zero-based position, so 0 or a
             // negative value cannot wrap around.
             if (a[0].strLen() == 0 || a[2].i < 1 || a[2].i > static_cast<int64_t>(a[1].strLen()))
                 return integer(0);
             // The result counts from the start of S, not from the offset: PosEx('a', 'banana', 3)
             // searches from position 2, finds the letter at 3 and returns 4.
             size_t k = findText(S(a, 1), S(a, 0), static_cast<size_t>(a[2].i - 1));
             return integer(k == std::string::npos ? 0 : static_cast<int64_t>(k) + 1);
         }},
        // The classic string helpers: StrGet/StrSet index like S[I] (with the same range check), PadL/PadR pad
        // with blanks and PadZ with zeros to a width, Replicate repeats a character.
        {"function StrGet(var S: string; I: Integer): Char;",
         [](Ctx &, Value *a, int) { return integer(static_cast<unsigned char>(a[0].ref->str()[charIndex(*a[0].ref, a[1].i)])); }},
        {"function StrGet2(S: string; I: Integer): Char;",
         [](Ctx &, Value *a, int) { return integer(static_cast<unsigned char>(S(a, 0)[charIndex(a[0], a[1].i)])); }},
        {"procedure StrSet(C: Char; I: Integer; var S: string);",
         [](Ctx &, Value *a, int) {
             Value &s = *a[2].ref;
             // The index is checked before the string is opened for writing, so a failing call
             // leaves S unchanged.
             size_t k = charIndex(s, a[1].i);
             s.mutableStr()[k] = static_cast<char>(a[0].i);
             return Value();
         }},
        {"function PadL(const S: string; Width: Integer): string;",
         [](Ctx &, Value *a, int) { return str(padded(S(a, 0), a[1].i, ' ', true)); }},
        {"function PadR(const S: string; Width: Integer): string;",
         [](Ctx &, Value *a, int) { return str(padded(S(a, 0), a[1].i, ' ', false)); }},
        {"function PadZ(const S: string; Width: Integer): string;",
         [](Ctx &, Value *a, int) { return str(padded(S(a, 0), a[1].i, '0', true)); }},
        {"function Replicate(C: Char; Count: Integer): string;",
         [](Ctx &, Value *a, int) { return str(padded(std::string(), a[1].i, static_cast<char>(a[0].i), true)); }},
        {"procedure Delete(var S: string; Index, Count: Integer);",
         [](Ctx &, Value *a, int) {
             Value &s = *a[0].ref;
             int64_t len = static_cast<int64_t>(s.strLen()), idx = a[1].i, cnt = a[2].i;
             // An index outside the string or a count below 1 leaves S as it is, without the error
             // StrSet would raise. A count past the end is cut: deleting 10 characters from
             // position 4 of 'hello' removes min(10, 2) and leaves 'hel'.
             if (idx >= 1 && idx <= len && cnt > 0)
                 s.mutableStr().erase(static_cast<size_t>(idx - 1), static_cast<size_t>(std::min(cnt, len - idx + 1)));
             return Value();
         }},
        {"procedure Insert(const Source: string; var S: string; Index: Integer);",
         [](Ctx &, Value *a, int) {
             Value &s = *a[1].ref;
             int64_t len = static_cast<int64_t>(s.strLen());
             // An index out of range is moved to the nearest valid place instead of failing. The
             // value len + 1 means appending, so index 9 in 'abc' becomes 4 and the text goes in
             // at offset 3.
             int64_t idx = std::clamp<int64_t>(a[2].i, 1, len + 1);
             // The source is held in its own string, so the insertion does not depend on the
             // argument staying unchanged if both parameters name the same variable.
             std::string src = S(a, 0);
             if (!src.empty())
                 s.mutableStr().insert(static_cast<size_t>(idx - 1), src);
             return Value();
         }},
        {"function Format(const Fmt: string; const Args: array of const): string;",
         [](Ctx &, Value *a, int) {
             std::vector<Value> args;
             // If the argument is not an array or its pointer is null, args stays empty and the
             // format text is processed without arguments.
             if (a[1].tag == Tag::Arr && a[1].p)
                 args = static_cast<ArrObj *>(a[1].p)->items;
             return str(formatText(S(a, 0), args));
         }},
        {"function CompareText(const S1, S2: string): Integer;",
         [](Ctx &, Value *a, int) { return integer(lowerStr(S(a, 0)).compare(lowerStr(S(a, 1)))); }},
        {"function CompareStr(const S1, S2: string): Integer;",
         [](Ctx &, Value *a, int) { return integer(S(a, 0).compare(S(a, 1))); }},
        {"function AnsiCompareText(const S1, S2: string): Integer;",
         [](Ctx &, Value *a, int) { return integer(ansiCase(S(a, 0), false).compare(ansiCase(S(a, 1), false))); }},
        {"function SameText(const S1, S2: string): Boolean;",
         [](Ctx &, Value *a, int) { return integer(lowerStr(S(a, 0)) == lowerStr(S(a, 1))); }},
        {"function QuotedStr(const S: string): string;",
         [](Ctx &, Value *a, int) { return str("'" + replaceAll(S(a, 0), "'", "''", true, false) + "'"); }},
        {"function StringOfString(const S: string; Count: Integer): string;",
         [](Ctx &, Value *a, int) {
             std::string out;
             // The product is computed in double because it could overflow as an integer. Eight
             // characters repeated 8388608 times reach the limit exactly and still pass. A
             // negative count gives a product that is not positive, and the loop then adds
             // nothing.
             if (static_cast<double>(a[0].strLen()) * static_cast<double>(a[1].i) > double(1 << 26))
                 rtError("Out of memory", -1, 0, 0, "EOutOfMemory");
             for (int64_t i = 0; i < a[1].i; ++i)
                 out += S(a, 0);
             return str(out);
         }},
        {"function IsDelimiter(const Delimiters, S: string; Index: Integer): Boolean;",
         [](Ctx &, Value *a, int) {
             int64_t i = a[2].i;
             // The bounds are tested first, and the short circuit keeps S from being read outside
             // its length. An index out of range gives False, not an error.
             return integer(i >= 1 && i <= static_cast<int64_t>(a[1].strLen()) &&
                            S(a, 0).find(S(a, 1)[static_cast<size_t>(i - 1)]) != std::string::npos);
         }},
        // mathematics
        {"function Round(X: Extended): Int64;", [](Ctx &, Value *a, int) { return integer(checkedRound(a[0].d, false)); }},
        {"function Trunc(X: Extended): Int64;", [](Ctx &, Value *a, int) { return integer(checkedRound(a[0].d, true)); }},
        {"function Int(X: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::trunc(a[0].d)); }},
        {"function Frac(X: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(a[0].d - std::trunc(a[0].d)); }},
        {"function Sqrt(X: Extended): Extended;",
         [](Ctx &, Value *a, int) {
             // std::sqrt would return NaN for a negative number; the check turns that into an
             // exception the script can catch.
             if (a[0].d < 0)
                 rtError("Invalid floating point operation", -1, 0, 0, "EInvalidOp");
             return flt(std::sqrt(a[0].d));
         }},
        {"function Sin(X: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::sin(a[0].d)); }},
        {"function Cos(X: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::cos(a[0].d)); }},
        {"function Tan(X: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::tan(a[0].d)); }},
        {"function ArcTan(X: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::atan(a[0].d)); }},
        {"function Exp(X: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::exp(a[0].d)); }},
        {"function Ln(X: Extended): Extended;",
         [](Ctx &, Value *a, int) {
             // Zero is refused along with negative numbers, since its logarithm would be minus
             // infinity.
             if (a[0].d <= 0)
                 rtError("Invalid floating point operation", -1, 0, 0, "EInvalidOp");
             return flt(std::log(a[0].d));
         }},
        {"function Power(Base, Exponent: Extended): Extended;",
         [](Ctx &, Value *a, int) { return flt(std::pow(a[0].d, a[1].d)); }},
        {"function Odd(X: Int64): Boolean;", [](Ctx &, Value *a, int) { return integer(a[0].i & 1); }},
        {"function Max(A, B: Int64): Int64;", [](Ctx &, Value *a, int) { return integer(std::max(a[0].i, a[1].i)); }},
        {"function Min(A, B: Int64): Int64;", [](Ctx &, Value *a, int) { return integer(std::min(a[0].i, a[1].i)); }},
        {"function Max(A, B: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::max(a[0].d, a[1].d)); }},
        {"function Min(A, B: Extended): Extended;", [](Ctx &, Value *a, int) { return flt(std::min(a[0].d, a[1].d)); }},
        {"function Random(Range: Integer): Integer;",
         [](Ctx &c, Value *a, int) {
             // This also keeps the remainder below from dividing by zero. The generator is not
             // advanced in this case. For a positive range the result runs from 0 to Range - 1.
             if (a[0].i <= 0)
                 return integer(0);
             return integer(static_cast<int64_t>(nextRandom(c) % static_cast<uint64_t>(a[0].i)));
         }},
        {"function Random: Extended;",
         [](Ctx &c, Value *, int) { return flt(static_cast<double>(nextRandom(c) >> 11) / 9007199254740992.0); }},
        {"procedure Randomize;",
         [](Ctx &c, Value *, int) {
             // Setting the lowest bit guarantees a nonzero state, which nextRandom needs in order
             // to produce anything but zeros.
             c.randomState = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) | 1;
             return Value();
         }},
        // system
        {"function GetTickCount: Cardinal;",
         [](Ctx &, Value *, int) {
             auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
             // The count is cut to 32 bits and so starts again at 0 about every 49.7 days. The
             // clock's starting point is unspecified, so only differences between two calls mean
             // anything.
             return integer(static_cast<uint32_t>(ms));
         }},
        {"procedure Sleep(Milliseconds: Cardinal);",
         [](Ctx &, Value *a, int) {
             // The wait is held between 0 and 60000 milliseconds, so a request for 90000 returns
             // after about a minute. The calling thread is blocked throughout.
             std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp<int64_t>(a[0].i, 0, 60000)));
             return Value();
         }},
        {"function ExceptionMessage: string;", [](Ctx &c, Value *, int) { return str(excMessage(c)); }},
        {"function GetExceptionMessage: string;", [](Ctx &c, Value *, int) { return str(excMessage(c)); }},
        {"function ExceptObject: TObject;",
         [](Ctx &c, Value *, int) {
             // With no current exception the result is an object value with a null pointer, so it
             // still has the object tag that the declared TObject result calls for.
             if (c.excStack.empty())
                 return Value::ofHeap(Tag::Obj, nullptr);
             return c.excStack.back().object;
         }},
        {"function ExceptionClassName: string;",
         [](Ctx &c, Value *, int) { return str(c.excStack.empty() ? std::string() : c.excStack.back().className); }},
        {"procedure RaiseException(const Msg: string);",
         [](Ctx &, Value *a, int) -> Value { rtError(S(a, 0), -1, 0, 0, "Exception"); }},
        // The classic forms: RaiseException(erCustomError, 'text'); except ... ExceptionToString(ExceptionType,
        // ExceptionParam).
        {"procedure RaiseException(Ex: TIFException; const Param: string);",
         [](Ctx &, Value *a, int) -> Value { rtError(excToString(a[0].i, S(a, 1)), -1, 0, 0, excClassFor(a[0].i)); }},
        {"function ExceptionType: TIFException;", [](Ctx &c, Value *, int) { return integer(excType(c)); }},
        {"function ExceptionParam: string;", [](Ctx &c, Value *, int) { return str(excMessage(c)); }},
        {"function ExceptionToString(Ex: TIFException; const Param: string): string;",
         [](Ctx &, Value *a, int) { return str(excToString(a[0].i, S(a, 1))); }},
        {"function VarIsEmpty(const V: Variant): Boolean;", [](Ctx &, Value *a, int) { return integer(a[0].tag == Tag::Empty); }},
        {"function VarToStr(const V: Variant): string;", [](Ctx &, Value *a, int) { return str(valueToString(a[0])); }},
    };
    // The table is static, so the returned reference stays valid after the call and later calls do
    // not rebuild it.
    return list;
}

} // namespace kivo::script
