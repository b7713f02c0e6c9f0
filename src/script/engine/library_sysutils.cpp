// More system utilities: quoted strings, Try conversions, mathematics, file names and files.
//
// File names are Linux paths ('/' separates folders). The routines that touch files (FileExists,
// DeleteFile, RenameFile, ForceDirectories ...) work on the paths the script gives; when the host
// turned file access off, the queries answer False and the changes raise EFOpenError.
#include "script/engine/library.h"
#include "script/engine/textsearch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sys/stat.h>
#include <unistd.h>

namespace kivo::script {

namespace {

// Doubles each quote inside the text so that dequoted can restore it: it's with a single quote
// becomes 'it''s'.
std::string quoted(const std::string &s, char q)
{
    std::string out(1, q);
    for (char c : s) {
        out += c;
        if (c == q)
            out += q;
    }
    out += q;
    return out;
}

// AnsiDequotedStr: the text between the quotes with doubled quotes undone; S unchanged when it does
// not start with the quote.
std::string dequoted(const std::string &s, char q)
{
    if (s.empty() || s[0] != q)
        return s;
    std::string out;
    size_t i = 1;
    while (i < s.size()) {
        // Two quotes in a row yield one; a single quote ends the text and whatever follows it is
        // ignored.
        if (s[i] == q) {
            if (i + 1 < s.size() && s[i + 1] == q) {
                out += q;
                i += 2;
                continue;
            }
            return out;
        }
        out += s[i++];
    }
    // Reached when the closing quote is missing; the text collected so far is the result.
    return out;
}

// d may be overwritten even when the result is false, so callers pass a local variable and copy it
// only on success.
bool parseFloat(const std::string &text, double &d)
{
    size_t b = 0, e = text.size();
    // Blanks and control characters up to code 32 are trimmed at both ends. The unsigned cast
    // keeps bytes from 128 upwards from looking negative and being trimmed too.
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    std::string t = text.substr(b, e - b);
    if (t.empty())
        return false;
    // strtod would also accept "inf", "nan" and hexadecimal forms such as 0x1F; this filter
    // rejects them beforehand.
    for (char c : t)
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' ||
              c == 'E'))
            return false;
    char *end = nullptr;
    d = std::strtod(t.c_str(), &end);
    // The whole text must be consumed, which refuses "1-2" and "1.5e", and the finite test refuses
    // overflow such as 1e999.
    return end && *end == 0 && std::isfinite(d);
}

// Writes through the reference held by a var parameter, so the caller's variable changes and not
// just the argument slot.
void setRef(Value &ref, Value v)
{
    *ref.ref = std::move(v);
}

// Marked noreturn, so the callers need no return of their own after a denial.
[[noreturn]] void fileDenied(const std::string &name)
{
    rtError("Cannot open file \"" + name + "\". File access is disabled", -1, 0, 0, "EFOpenError");
}

// stat follows symbolic links, so a link to a folder counts as a folder; any failure, including a
// missing path, answers false.
bool isDir(const std::string &p)
{
    struct stat sb
    {
    };
    return ::stat(p.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

size_t lastSlash(const std::string &p)
{
    return p.rfind('/');
}

// Position of the dot that starts the extension, or npos. A dot before the last slash belongs to a
// folder name, so "/a.b/c" has no extension.
size_t extDot(const std::string &p)
{
    size_t dot = p.rfind('.');
    size_t slash = lastSlash(p);
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string::npos;
    return dot;
}

// Creates missing parents first by calling itself on the part before the last slash. For "a/b/c"
// it descends to "a" and then makes the folders on the way back; the first failure stops the
// chain.
bool forceDirectories(const std::string &path)
{
    if (path.empty())
        return false;
    std::string p = path;
    // Trailing slashes would make the parent the same folder again; a lone "/" is kept.
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    // An existing folder counts as success and ends the recursion.
    if (isDir(p))
        return true;
    size_t slash = lastSlash(p);
    // A slash at position 0 means the parent is the root, and no slash means a relative name;
    // neither has a parent to create.
    if (slash != std::string::npos && slash > 0 && !forceDirectories(p.substr(0, slash)))
        return false;
    // EEXIST is accepted if the path is a folder by now, for instance when another process created
    // it after the check above.
    return ::mkdir(p.c_str(), 0777) == 0 || (errno == EEXIST && isDir(p));
}

} // namespace

const std::vector<LibraryRoutine> &sysutilsRoutines()
{
    static const std::vector<LibraryRoutine> list = {
        // strings
        {"function AnsiPos(const SubStr, S: string): Integer;",
         [](Ctx &, Value *a, int) {
             // An empty search text is answered with 0, not with a match at position 1.
             if (a[0].strLen() == 0)
                 return integer(0);
             // The text to search is passed first and the substring second, the reverse of the
             // script's order. Script positions start at 1, so 0 is free to mean not found.
             size_t k = findText(S(a, 1), S(a, 0));
             return integer(k == std::string::npos ? 0 : static_cast<int64_t>(k) + 1);
         }},
        {"function AnsiQuotedStr(const S: string; Quote: Char): string;",
         [](Ctx &, Value *a, int) { return str(quoted(S(a, 0), static_cast<char>(a[1].i))); }},
        {"function AnsiDequotedStr(const S: string; AQuote: Char): string;",
         [](Ctx &, Value *a, int) { return str(dequoted(S(a, 0), static_cast<char>(a[1].i))); }},
        {"function AnsiCompareStr(const S1, S2: string): Integer;",
         [](Ctx &, Value *a, int) { return integer(S(a, 0).compare(S(a, 1))); }},
        {"function SameStr(const S1, S2: string): Boolean;",
         [](Ctx &, Value *a, int) { return boolean(S(a, 0) == S(a, 1)); }},
        {"function AnsiSameText(const S1, S2: string): Boolean;",
         [](Ctx &, Value *a, int) { return boolean(ansiCase(S(a, 0), false) == ansiCase(S(a, 1), false)); }},
        {"function AnsiSameStr(const S1, S2: string): Boolean;",
         [](Ctx &, Value *a, int) { return boolean(S(a, 0) == S(a, 1)); }},
        {"procedure FillChar(var S: string; Count: Integer; Value: Char);",
         [](Ctx &, Value *a, int) {
             int64_t n = a[1].i;
             // A count of zero or less leaves the string untouched.
             if (n <= 0)
                 return Value();
             // Tested before the string is resized, so an absurd count raises an error instead of
             // allocating.
             if (n > (int64_t(1) << 26))
                 rtError("Out of memory", -1, 0, 0, "EOutOfMemory");
             std::string &s = a[0].ref->mutableStr();
             // The string grows when it is too short but is never shortened: filling 2 characters
             // of abcdef with x gives xxcdef.
             if (static_cast<int64_t>(s.size()) < n)
                 s.resize(static_cast<size_t>(n));
             std::fill_n(s.begin(), static_cast<size_t>(n), static_cast<char>(a[2].i));
             return Value();
         }},
        // conversions
        {"function TryStrToInt(const S: string; var Value: Integer): Boolean;",
         [](Ctx &, Value *a, int) {
             int64_t v;
             // Parsed as 64 bits and then checked against the 32-bit range, so 3000000000 is
             // refused here but fits TryStrToInt64. The variable is written only on success and
             // otherwise keeps its old value.
             if (!strToInt64(S(a, 0), v) || v > INT32_MAX || v < INT32_MIN)
                 return boolean(false);
             setRef(a[1], integer(v));
             return boolean(true);
         }},
        {"function TryStrToInt64(const S: string; var Value: Int64): Boolean;",
         [](Ctx &, Value *a, int) {
             int64_t v;
             if (!strToInt64(S(a, 0), v))
                 return boolean(false);
             setRef(a[1], integer(v));
             return boolean(true);
         }},
        {"function TryStrToFloat(const S: string; var Value: Extended): Boolean;",
         [](Ctx &, Value *a, int) {
             double d;
             if (!parseFloat(S(a, 0), d))
                 return boolean(false);
             setRef(a[1], flt(d));
             return boolean(true);
         }},
        {"function StrToBool(const S: string): Boolean;",
         [](Ctx &, Value *a, int) {
             // Words are compared in lower case, and other text must be an integer, where any
             // nonzero value such as -1 is True.
             std::string t = lowerStr(S(a, 0));
             int64_t v;
             if (t == "true" || t == "yes")
                 return boolean(true);
             if (t == "false" || t == "no")
                 return boolean(false);
             if (strToInt64(t, v))
                 return boolean(v != 0);
             // The message quotes the text as the script passed it, not the lowered copy.
             rtError("'" + S(a, 0) + "' is not a valid boolean value", -1, 0, 0, "EConvertError");
         }},
        // mathematics
        {"function Pi: Extended;", [](Ctx &, Value *, int) { return flt(std::numbers::pi); }},
        {"function Ceil(X: Extended): Integer;",
         [](Ctx &, Value *a, int) {
             double d = std::ceil(a[0].d);
             // The test is negated so that NaN, for which every comparison is false, also raises
             // the error. The limits lie just inside the 64-bit range, since casting a larger
             // double would be undefined.
             if (!(d > -9.2e18 && d < 9.2e18))
                 rtError("Invalid floating point operation", -1, 0, 0, "EInvalidOp");
             return integer(static_cast<int64_t>(d));
         }},
        {"function Floor(X: Extended): Integer;",
         [](Ctx &, Value *a, int) {
             double d = std::floor(a[0].d);
             // Same guard as in Ceil: NaN, infinities and values too large for the cast end here.
             if (!(d > -9.2e18 && d < 9.2e18))
                 rtError("Invalid floating point operation", -1, 0, 0, "EInvalidOp");
             return integer(static_cast<int64_t>(d));
         }},
        {"function Log10(X: Extended): Extended;",
         [](Ctx &, Value *a, int) {
             // Zero and negative numbers raise an error here, where log10 itself would return
             // minus infinity or NaN.
             if (a[0].d <= 0)
                 rtError("Invalid floating point operation", -1, 0, 0, "EInvalidOp");
             return flt(std::log10(a[0].d));
         }},
        {"function Log2(X: Extended): Extended;",
         [](Ctx &, Value *a, int) {
             if (a[0].d <= 0)
                 rtError("Invalid floating point operation", -1, 0, 0, "EInvalidOp");
             return flt(std::log2(a[0].d));
         }},
        {"function IntPower(Base: Extended; Exponent: Integer): Extended;",
         [](Ctx &, Value *a, int) { return flt(std::pow(a[0].d, static_cast<double>(a[1].i))); }},
        {"function ArcTan2(Y, X: Extended): Extended;",
         [](Ctx &, Value *a, int) { return flt(std::atan2(a[0].d, a[1].d)); }},
        {"function ArcSin(X: Extended): Extended;",
         [](Ctx &, Value *a, int) { return flt(std::asin(a[0].d)); }},
        {"function ArcCos(X: Extended): Extended;",
         [](Ctx &, Value *a, int) { return flt(std::acos(a[0].d)); }},
        {"function Hypot(X, Y: Extended): Extended;",
         [](Ctx &, Value *a, int) { return flt(std::hypot(a[0].d, a[1].d)); }},
        // file names
        {"function ExtractFileName(const FileName: string): string;",
         [](Ctx &, Value *a, int) {
             size_t k = lastSlash(S(a, 0));
             // A name ending in '/' gives an empty result. This and ExtractFilePath split at the
             // same slash, so path plus name always rebuilds the input.
             return str(k == std::string::npos ? S(a, 0) : S(a, 0).substr(k + 1));
         }},
        {"function ExtractFilePath(const FileName: string): string;",
         [](Ctx &, Value *a, int) {
             size_t k = lastSlash(S(a, 0));
             // The final slash is kept: "/a/b.txt" gives "/a/".
             return str(k == std::string::npos ? std::string() : S(a, 0).substr(0, k + 1));
         }},
        {"function ExtractFileDir(const FileName: string): string;",
         [](Ctx &, Value *a, int) {
             size_t k = lastSlash(S(a, 0));
             // The final slash is dropped, giving "/a" for "/a/b.txt", except for the root, where
             // "/a" gives "/" and not an empty string.
             return str(k == std::string::npos ? std::string() : S(a, 0).substr(0, k == 0 ? 1 : k));
         }},
        {"function ExtractFileExt(const FileName: string): string;",
         [](Ctx &, Value *a, int) {
             size_t k = extDot(S(a, 0));
             // The dot is part of the result, as in ".txt".
             return str(k == std::string::npos ? std::string() : S(a, 0).substr(k));
         }},
        {"function ChangeFileExt(const FileName, Extension: string): string;",
         [](Ctx &, Value *a, int) {
             size_t k = extDot(S(a, 0));
             // The extension is appended as given, so it must bring its own dot; an empty one just
             // removes the old extension.
             return str((k == std::string::npos ? S(a, 0) : S(a, 0).substr(0, k)) + S(a, 1));
         }},
        {"function IncludeTrailingPathDelimiter(const S: string): string;",
         [](Ctx &, Value *a, int) {
             // An empty string becomes "/", the root folder.
             return str(!S(a, 0).empty() && S(a, 0).back() == '/' ? S(a, 0) : S(a, 0) + "/");
         }},
        {"function IncludeTrailingBackslash(const S: string): string;",
         [](Ctx &, Value *a, int) {
             // Despite the name it works with '/', exactly like IncludeTrailingPathDelimiter.
             return str(!S(a, 0).empty() && S(a, 0).back() == '/' ? S(a, 0) : S(a, 0) + "/");
         }},
        {"function ExcludeTrailingPathDelimiter(const S: string): string;",
         [](Ctx &, Value *a, int) {
             std::string s = S(a, 0);
             // Removes one slash at most and leaves a lone "/" alone, because an empty string
             // would no longer name the root.
             if (s.size() > 1 && s.back() == '/')
                 s.pop_back();
             return str(s);
         }},
        {"function GetCurrentDir: string;",
         [](Ctx &, Value *, int) {
             char buf[4096];
             // An empty string reports failure, which includes a path too long for the buffer.
             return str(::getcwd(buf, sizeof buf) ? std::string(buf) : std::string());
         }},
        // files
        {"function FileExists(const FileName: string): Boolean;",
         [](Ctx &c, Value *a, int) {
             struct stat sb
             {
             };
             // fileAccess is tested first, so the disk is not touched when access is off. Anything
             // that is not a folder counts as a file, and a dangling link does not exist because
             // stat follows it.
             return boolean(c.fileAccess && ::stat(S(a, 0).c_str(), &sb) == 0 && !S_ISDIR(sb.st_mode));
         }},
        {"function DirectoryExists(const Directory: string): Boolean;",
         [](Ctx &c, Value *a, int) { return boolean(c.fileAccess && isDir(S(a, 0))); }},
        {"function DeleteFile(const FileName: string): Boolean;",
         [](Ctx &c, Value *a, int) {
             if (!c.fileAccess)
                 fileDenied(S(a, 0));
             // Folders are refused, as are links to folders, since isDir follows them. For a link
             // to a file, unlink removes the link and leaves its target.
             return boolean(!isDir(S(a, 0)) && ::unlink(S(a, 0).c_str()) == 0);
         }},
        {"function RenameFile(const OldName, NewName: string): Boolean;",
         [](Ctx &c, Value *a, int) {
             if (!c.fileAccess)
                 fileDenied(S(a, 0));
             // like the original, an existing target is not replaced
             struct stat sb
             {
             };
             // On Linux rename would silently replace an existing file, hence this check. lstat
             // does not follow links, so even a dangling link counts as an existing target.
             if (::lstat(S(a, 1).c_str(), &sb) == 0)
                 return boolean(false);
             return boolean(std::rename(S(a, 0).c_str(), S(a, 1).c_str()) == 0);
         }},
        {"function CreateDir(const Dir: string): Boolean;",
         [](Ctx &c, Value *a, int) {
             if (!c.fileAccess)
                 fileDenied(S(a, 0));
             // Makes a single level: a missing parent or an already existing folder gives False,
             // whereas ForceDirectories creates the parents and accepts an existing folder.
             return boolean(::mkdir(S(a, 0).c_str(), 0777) == 0);
         }},
        {"function RemoveDir(const Dir: string): Boolean;",
         [](Ctx &c, Value *a, int) {
             if (!c.fileAccess)
                 fileDenied(S(a, 0));
             // rmdir removes empty folders only, so one with contents gives False and stays as it
             // is.
             return boolean(::rmdir(S(a, 0).c_str()) == 0);
         }},
        {"function ForceDirectories(Dir: string): Boolean;",
         [](Ctx &c, Value *a, int) {
             if (!c.fileAccess)
                 fileDenied(S(a, 0));
             return boolean(forceDirectories(S(a, 0)));
         }},
    };
    return list;
}

} // namespace kivo::script
