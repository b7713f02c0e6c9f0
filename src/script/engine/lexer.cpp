/*
 * Turns Pascal-style source text into a flat list of tokens, resolving comments, conditional
 * directives and include files on the way. One Lexer object serves a whole call of lex: run scans
 * one text, hands each directive comment to directive, and directive calls run again for an
 * include, so the included tokens land at the point of inclusion. Defines, the conditional stack,
 * the output and the error list are shared by these nested runs, while position and line counting
 * belong to each run. Problems are collected as errors with a position, and scanning goes on where
 * it can.
 */
#include "script/engine/lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <unordered_map>

namespace kivo::script {

namespace {

// Keys are in lower case, so callers must look up the lowered spelling. Words missing here, such
// as type names, come out as plain identifiers. The table is built at the first call and lives
// until the program ends, which tokName relies on.
const std::unordered_map<std::string, Tok> &keywords()
{
    static const std::unordered_map<std::string, Tok> map = {
        {"and", Tok::KAnd},
        {"array", Tok::KArray},
        {"as", Tok::KAs},
        {"begin", Tok::KBegin},
        {"case", Tok::KCase},
        {"class", Tok::KClass},
        {"const", Tok::KConst},
        {"constructor", Tok::KConstructor},
        {"destructor", Tok::KDestructor},
        {"div", Tok::KDiv},
        {"do", Tok::KDo},
        {"downto", Tok::KDownto},
        {"else", Tok::KElse},
        {"end", Tok::KEnd},
        {"except", Tok::KExcept},
        {"finally", Tok::KFinally},
        {"for", Tok::KFor},
        {"function", Tok::KFunction},
        {"goto", Tok::KGoto},
        {"if", Tok::KIf},
        {"in", Tok::KIn},
        {"inherited", Tok::KInherited},
        {"is", Tok::KIs},
        {"label", Tok::KLabel},
        {"mod", Tok::KMod},
        {"nil", Tok::KNil},
        {"not", Tok::KNot},
        {"object", Tok::KObject},
        {"of", Tok::KOf},
        {"or", Tok::KOr},
        {"packed", Tok::KPacked},
        {"private", Tok::KPrivate},
        {"procedure", Tok::KProcedure},
        {"program", Tok::KProgram},
        {"property", Tok::KProperty},
        {"protected", Tok::KProtected},
        {"public", Tok::KPublic},
        {"published", Tok::KPublished},
        {"raise", Tok::KRaise},
        {"record", Tok::KRecord},
        {"repeat", Tok::KRepeat},
        {"set", Tok::KSet},
        {"shl", Tok::KShl},
        {"shr", Tok::KShr},
        {"then", Tok::KThen},
        {"to", Tok::KTo},
        {"try", Tok::KTry},
        {"type", Tok::KType},
        {"until", Tok::KUntil},
        {"uses", Tok::KUses},
        {"var", Tok::KVar},
        {"while", Tok::KWhile},
        {"with", Tok::KWith},
        {"xor", Tok::KXor},
        {"unit", Tok::KUnit},
        {"interface", Tok::KInterface},
        {"implementation", Tok::KImplementation},
    };
    return map;
}

// The cast to unsigned char matters: passing a negative char to tolower is undefined, and bytes of
// non-ASCII text are negative where char is signed.
std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Letters and the underscore may start a name; digits are accepted from the second character on.
bool isIdentStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}
bool isIdentChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Holds references to the input and the result, so both must outlive it. The member order matters
// because lex fills it by aggregate initialisation.
struct Lexer
{
    const LexInput &in;
    LexResult &out;
    // Conditional stack: each entry says whether its branch is active and whether it was taken.
    struct Cond
    {
        // Whether the code around the $IFDEF was active. $ELSE may switch a branch on only if it
        // was, so both halves of a conditional inside a skipped region stay off.
        bool parentActive;
        bool active;
    };
    std::vector<Cond> conds;
    // Names are looked up in upper case, so initial defines must be given in upper case to match.
    // A name defined in an include file stays defined after that file ends.
    std::set<std::string> defines;
    // Number of includes currently open; 0 while the main text is scanned.
    int depth = 0;

    // Looking at the top entry is enough, because each entry is pushed with its parent's state
    // already combined into it.
    bool active() const { return conds.empty() || conds.back().active; }

    void error(int file, int row, int col, std::string text)
    {
        // The list stops growing at 100 entries; later errors are dropped while scanning
        // continues.
        if (out.errors.size() < 100)
            out.errors.push_back({file, row, col, std::move(text)});
    }

    // Splits the body into an upper-case name and a trimmed argument: "ifdef Debug" gives IFDEF,
    // "Debug" and the word DEBUG. The conditionals are handled first because they must be tracked
    // in skipped code as well.
    void directive(const std::string &body, int file, int row, int col)
    {
        // body: text after "{$" up to "}"
        size_t i = 0;
        while (i < body.size() && isIdentChar(body[i]))
            ++i;
        std::string name = upper(body.substr(0, i));
        while (i < body.size() && std::isspace(static_cast<unsigned char>(body[i])))
            ++i;
        std::string arg = body.substr(i);
        while (!arg.empty() && std::isspace(static_cast<unsigned char>(arg.back())))
            arg.pop_back();
        // The leading identifier of the argument, used by the directives that take a symbol; text
        // after it is ignored. File names use the whole argument instead.
        std::string argWord;
        for (char c : arg) {
            if (!isIdentChar(c))
                break;
            argWord += c;
        }
        argWord = upper(argWord);
        if (name == "IFDEF" || name == "IFNDEF") {
            bool parent = active();
            // An empty or unknown word counts as not defined, so $IFNDEF takes its branch then.
            bool has = defines.count(argWord) > 0;
            conds.push_back({parent, parent && (name == "IFDEF" ? has : !has)});
            return;
        }
        if (name == "ELSE") {
            if (conds.empty()) {
                error(file, row, col, "$ELSE without $IFDEF");
                return;
            }
            // Inverts the branch just finished, but only under an active parent.
            conds.back().active = conds.back().parentActive && !conds.back().active;
            return;
        }
        if (name == "ENDIF") {
            if (conds.empty()) {
                error(file, row, col, "$ENDIF without $IFDEF");
                return;
            }
            conds.pop_back();
            return;
        }
        // From here on directives have effects, so skipped code must not define names or pull in
        // files.
        if (!active())
            return;
        if (name == "DEFINE") {
            if (!argWord.empty())
                defines.insert(argWord);
            return;
        }
        if (name == "UNDEF") {
            defines.erase(argWord);
            return;
        }
        if (name == "I" || name == "INCLUDE") {
            std::string fname = arg;
            // Quotes around the name are optional and are needed to keep leading or trailing
            // spaces, since the argument was already trimmed.
            if (fname.size() >= 2 && fname.front() == '\'' && fname.back() == '\'')
                fname = fname.substr(1, fname.size() - 2);
            if (fname.empty()) {
                error(file, row, col, "Missing include file name");
                return;
            }
            // Also ends the recursion when a file includes itself, directly or through others.
            if (depth >= 16) {
                error(file, row, col, "Includes nested too deeply: " + fname);
                return;
            }
            std::optional<std::string> text;
            // The text comes from the caller's include function. Without one, or when it returns
            // nothing, the include is reported as impossible to open.
            if (in.include)
                text = in.include(fname);
            if (!text) {
                error(file, row, col, "Cannot open include file: " + fname);
                return;
            }
            // Token::file is cast to 16 bits in run, so the number of files has to stay below
            // 65536.
            if (out.files.size() >= 60000) {
                error(file, row, col, "Too many include files");
                return;
            }
            // Each inclusion gets its own entry, even for a name included before. The index of the
            // new entry is what its tokens carry, so it must be added before run starts.
            out.files.push_back(fname);
            ++depth;
            // The local text stays alive for the whole nested run, which reads it by reference.
            run(*text, static_cast<int>(out.files.size() - 1));
            --depth;
            return;
        }
        // Other directives (compiler switches) are ignored.
    }

    // Skipped code is still scanned so that its directives are found, but its tokens are dropped
    // here.
    void push(Token t)
    {
        if (active())
            out.tokens.push_back(std::move(t));
    }

    // Each pass of the main loop consumes white space, a comment, or one token, and leaves i on
    // the first character not yet used.
    void run(const std::string &src, int file)
    {
        size_t n = src.size();
        size_t i = 0;
        int row = 1;
        size_t lineStart = 0;
        // Remembers how many conditionals the including text had open, so those opened in this
        // text can be told apart at its end.
        size_t condDepthAtStart = conds.size();
        // Columns count bytes from 1. newline must be called for each line feed passed, or later
        // positions would be wrong.
        auto col = [&](size_t pos) { return static_cast<int>(pos - lineStart) + 1; };
        auto newline = [&](size_t pos) {
            ++row;
            lineStart = pos + 1;
        };
        while (i < n) {
            char c = src[i];
            if (c == '\n') {
                newline(i);
                ++i;
                continue;
            }
            // A carriage return is skipped as white space, so lines ending in CR LF count once.
            // Zero bytes are skipped too.
            if (std::isspace(static_cast<unsigned char>(c)) || c == 0) {
                ++i;
                continue;
            }
            // The start position is saved now because a comment over several lines moves row and
            // lineStart before its error or directive is reported.
            int r = row, cl = col(i);
            if (c == '/' && i + 1 < n && src[i + 1] == '/') {
                // Stops on the line feed without consuming it, so the main loop counts the line.
                while (i < n && src[i] != '\n')
                    ++i;
                continue;
            }
            // Must come before the symbols, or "(*" would be read as a parenthesis and a star.
            // Each form ends only at its own closer, and comments do not nest.
            if (c == '{' || (c == '(' && i + 1 < n && src[i + 1] == '*')) {
                bool brace = c == '{';
                size_t start = i + (brace ? 1 : 2);
                size_t j = start;
                bool closed = false;
                while (j < n) {
                    if (brace && src[j] == '}') {
                        closed = true;
                        break;
                    }
                    if (!brace && src[j] == '*' && j + 1 < n && src[j + 1] == ')') {
                        closed = true;
                        break;
                    }
                    if (src[j] == '\n')
                        newline(j);
                    ++j;
                }
                if (!closed) {
                    error(file, r, cl, "Unterminated comment");
                    // The rest of the text belongs to the open comment, so scanning ends here; the
                    // check for open conditionals after the loop still runs.
                    i = n;
                    break;
                }
                // A dollar sign directly after either opener makes the comment a directive. The
                // closer cannot start with a dollar sign, so j is past start and the length does
                // not go below zero.
                if (start < n && src[start] == '$')
                    directive(src.substr(start + 1, j - start - 1), file, r, cl);
                i = j + (brace ? 1 : 2);
                continue;
            }
            Token t;
            t.file = static_cast<uint16_t>(file);
            t.row = r;
            t.col = cl;
            if (isIdentStart(c)) {
                size_t j = i;
                while (j < n && isIdentChar(src[j]))
                    ++j;
                // The original spelling is kept beside the lower-case text, which is the form used
                // for matching.
                t.orig = src.substr(i, j - i);
                t.text = lower(t.orig);
                auto k = keywords().find(t.text);
                t.kind = k == keywords().end() ? Tok::Ident : k->second;
                i = j;
                push(std::move(t));
                continue;
            }
            if (std::isdigit(static_cast<unsigned char>(c)) || c == '$') {
                size_t j = i;
                if (c == '$') {
                    ++j;
                    uint64_t v = 0;
                    size_t digits = 0;
                    // Gathers in unsigned arithmetic, where overflow wraps, so a literal that is
                    // too long can be read to its end before it is reported.
                    while (j < n && std::isxdigit(static_cast<unsigned char>(src[j]))) {
                        v = v * 16 + static_cast<uint64_t>(std::isdigit(static_cast<unsigned char>(src[j]))
                                                               ? src[j] - '0'
                                                               : std::tolower(src[j]) - 'a' + 10);
                        ++j;
                        ++digits;
                    }
                    if (digits == 0 || digits > 16)
                        error(file, r, cl, "Invalid hexadecimal number");
                    t.kind = Tok::Int;
                    // All 64 bits are kept, so $FFFFFFFFFFFFFFFF becomes -1.
                    t.ival = static_cast<int64_t>(v);
                    i = j;
                    push(std::move(t));
                    continue;
                }
                while (j < n && std::isdigit(static_cast<unsigned char>(src[j])))
                    ++j;
                bool isFloat = false;
                // The point belongs to the number only if a digit follows. This keeps the range
                // 1..5 as 1, '..' and 5 instead of reading "1." as a float.
                if (j + 1 < n && src[j] == '.' && std::isdigit(static_cast<unsigned char>(src[j + 1]))) {
                    isFloat = true;
                    ++j;
                    while (j < n && std::isdigit(static_cast<unsigned char>(src[j])))
                        ++j;
                }
                // The exponent is taken only once a digit is found after the optional sign.
                // Otherwise j stays before the letter, so "2else" gives the integer 2 and the word
                // else.
                if (j < n && (src[j] == 'e' || src[j] == 'E')) {
                    size_t k = j + 1;
                    if (k < n && (src[k] == '+' || src[k] == '-'))
                        ++k;
                    if (k < n && std::isdigit(static_cast<unsigned char>(src[k]))) {
                        isFloat = true;
                        j = k;
                        while (j < n && std::isdigit(static_cast<unsigned char>(src[j])))
                            ++j;
                    }
                }
                std::string num = src.substr(i, j - i);
                if (isFloat) {
                    t.kind = Tok::Float;
                    t.fval = std::strtod(num.c_str(), nullptr);
                } else {
                    t.kind = Tok::Int;
                    // strtoull sets errno on overflow but does not clear it, so an older value
                    // would look like a failure.
                    errno = 0;
                    unsigned long long v = std::strtoull(num.c_str(), nullptr, 10);
                    // A literal too large for Int64 becomes a float: 9223372036854775808 is one
                    // past the limit. The sign is a separate token, so a minus before it does not
                    // change this.
                    if (errno != 0 || v > static_cast<unsigned long long>(INT64_MAX)) {
                        t.kind = Tok::Float;
                        t.fval = std::strtod(num.c_str(), nullptr);
                    } else {
                        t.ival = static_cast<int64_t>(v);
                    }
                }
                i = j;
                push(std::move(t));
                continue;
            }
            if (c == '\'' || c == '#') {
                std::string value;
                bool ok = true;
                // Adjacent quoted parts and character codes join into one token: 'a'#13#10'b' is a
                // single string of four characters.
                while (i < n && (src[i] == '\'' || src[i] == '#')) {
                    if (src[i] == '#') {
                        size_t j = i + 1;
                        int64_t v = 0;
                        size_t digits = 0;
                        if (j < n && src[j] == '$') {
                            ++j;
                            // At most 8 hexadecimal digits, or 9 decimal ones below, are read, so
                            // v cannot overflow. Further digits are left for the next token.
                            while (j < n && std::isxdigit(static_cast<unsigned char>(src[j])) && digits < 8) {
                                v = v * 16 + (std::isdigit(static_cast<unsigned char>(src[j]))
                                                  ? src[j] - '0'
                                                  : std::tolower(src[j]) - 'a' + 10);
                                ++j;
                                ++digits;
                            }
                        } else {
                            while (j < n && std::isdigit(static_cast<unsigned char>(src[j])) && digits < 9) {
                                v = v * 10 + (src[j] - '0');
                                ++j;
                                ++digits;
                            }
                        }
                        // A lone # or #$ ends the literal, but what was gathered so far is still
                        // pushed as a string token.
                        if (digits == 0) {
                            error(file, r, cl, "Invalid character code");
                            ok = false;
                            i = j;
                            break;
                        }
                        // Codes below 256 are stored as one raw byte, so #65 and #$41 both add
                        // 'A', and #233 adds the byte E9 rather than its UTF-8 form.
                        if (v < 256) {
                            value += static_cast<char>(v);
                        } else { // a wide character code: stored as UTF-8
                            // Values past the last Unicode code point are replaced by U+FFFD
                            // before encoding.
                            uint32_t cp = static_cast<uint32_t>(v > 0x10FFFF ? 0xFFFD : v);
                            // Two bytes carry 5 and 6 bits: #$3B1 becomes CE B1.
                            if (cp < 0x800) {
                                value += static_cast<char>(0xC0 | (cp >> 6));
                                value += static_cast<char>(0x80 | (cp & 0x3F));
                            } else if (cp < 0x10000) {
                                // Three bytes carry 4, 6 and 6 bits: #$20AC becomes E2 82 AC.
                                value += static_cast<char>(0xE0 | (cp >> 12));
                                value += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                                value += static_cast<char>(0x80 | (cp & 0x3F));
                            } else {
                                // Four bytes carry 3, 6, 6 and 6 bits: #$1F600 becomes F0 9F 98
                                // 80.
                                value += static_cast<char>(0xF0 | (cp >> 18));
                                value += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                                value += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                                value += static_cast<char>(0x80 | (cp & 0x3F));
                            }
                        }
                        i = j;
                        continue;
                    }
                    // quoted part
                    size_t j = i + 1;
                    bool closed = false;
                    while (j < n) {
                        if (src[j] == '\'') {
                            // A doubled quote stands for one quote inside the string, so 'It''s'
                            // gives It's. It has to be tested before a quote is taken as the end.
                            if (j + 1 < n && src[j + 1] == '\'') {
                                value += '\'';
                                j += 2;
                                continue;
                            }
                            closed = true;
                            break;
                        }
                        // A string may not run over a line end. The line feed is left in place so
                        // the main loop counts it and scanning resumes on the next line.
                        if (src[j] == '\n')
                            break;
                        value += src[j];
                        ++j;
                    }
                    if (!closed) {
                        error(file, r, cl, "Unterminated string");
                        ok = false;
                        i = j;
                        break;
                    }
                    i = j + 1;
                }
                (void)ok;
                t.kind = Tok::String;
                t.text = std::move(value);
                push(std::move(t));
                continue;
            }
            // symbols
            auto two = [&](char a, char b) { return c == a && i + 1 < n && src[i + 1] == b; };
            // Tok::End doubles as the mark for "no symbol matched". Two-character symbols are
            // tried first, since ':=' would otherwise split into ':' and '='.
            Tok k = Tok::End;
            size_t len = 1;
            if (two(':', '=')) {
                k = Tok::Assign;
                len = 2;
            } else if (two('<', '=')) {
                k = Tok::Le;
                len = 2;
            } else if (two('>', '=')) {
                k = Tok::Ge;
                len = 2;
            } else if (two('<', '>')) {
                k = Tok::Ne;
                len = 2;
            } else if (two('.', '.')) {
                k = Tok::DotDot;
                len = 2;
            } else if (two('(', '.')) {
                // The digraphs '(.' and '.)' stand for square brackets and give the same tokens.
                k = Tok::LBracket;
                len = 2;
            } else if (two('.', ')')) {
                k = Tok::RBracket;
                len = 2;
            } else {
                switch (c) {
                case '+':
                    k = Tok::Plus;
                    break;
                case '-':
                    k = Tok::Minus;
                    break;
                case '*':
                    k = Tok::Star;
                    break;
                case '/':
                    k = Tok::Slash;
                    break;
                case '=':
                    k = Tok::Eq;
                    break;
                case '<':
                    k = Tok::Lt;
                    break;
                case '>':
                    k = Tok::Gt;
                    break;
                case '(':
                    k = Tok::LParen;
                    break;
                case ')':
                    k = Tok::RParen;
                    break;
                case '[':
                    k = Tok::LBracket;
                    break;
                case ']':
                    k = Tok::RBracket;
                    break;
                case '.':
                    k = Tok::Dot;
                    break;
                case ',':
                    k = Tok::Comma;
                    break;
                case ':':
                    k = Tok::Colon;
                    break;
                case ';':
                    k = Tok::Semi;
                    break;
                case '^':
                    k = Tok::Caret;
                    break;
                case '@':
                    k = Tok::At;
                    break;
                default:
                    break;
                }
            }
            if (k == Tok::End) {
                // Stray characters are reported only in active code, since a skipped region may
                // hold other text. Unprintable bytes appear as '?' in the message.
                if (active())
                    error(file, r, cl,
                          std::string("Invalid character '") +
                              (std::isprint(static_cast<unsigned char>(c)) ? std::string(1, c)
                                                                           : std::string("?")) +
                              "'");
                ++i;
                continue;
            }
            t.kind = k;
            i += len;
            push(std::move(t));
        }
        // A conditional must end in the text that opened it. Leftover entries are removed so that
        // the including text continues with its own state.
        if (conds.size() > condDepthAtStart) {
            error(file, row, col(n), "Missing $ENDIF");
            conds.resize(condDepthAtStart);
        }
    }
};

} // namespace

// The main file takes index 0 in the file list, so it has to be entered before any include. The
// defines are copied, which leaves the caller's set unchanged by $DEFINE and $UNDEF.
LexResult lex(const LexInput &in)
{
    LexResult out;
    out.files.push_back(in.mainFile);
    Lexer l{in, out, {}, in.defines, 0};
    l.run(in.text, 0);
    Token end;
    end.kind = Tok::End;
    // The list ends with an End token even for empty input, so a reader can stop on it without
    // checking bounds. It is placed one column after the start of the last token, where an error
    // about a premature end can point, or at row 1, column 1 if there are no tokens.
    if (!out.tokens.empty()) {
        end.file = out.tokens.back().file;
        end.row = out.tokens.back().row;
        end.col = out.tokens.back().col + 1;
    } else {
        end.row = 1;
        end.col = 1;
    }
    out.tokens.push_back(end);
    return out;
}

// Gives a readable name for messages. The pointer refers to a literal or to a key of the static
// keyword table, so the caller must not free it and may keep it.
const char *tokName(Tok t)
{
    switch (t) {
    case Tok::End:
        return "end of file";
    case Tok::Ident:
        return "identifier";
    case Tok::Int:
        return "integer";
    case Tok::Float:
        return "number";
    case Tok::String:
        return "string";
    case Tok::Plus:
        return "'+'";
    case Tok::Minus:
        return "'-'";
    case Tok::Star:
        return "'*'";
    case Tok::Slash:
        return "'/'";
    case Tok::Eq:
        return "'='";
    case Tok::Ne:
        return "'<>'";
    case Tok::Lt:
        return "'<'";
    case Tok::Le:
        return "'<='";
    case Tok::Gt:
        return "'>'";
    case Tok::Ge:
        return "'>='";
    case Tok::LParen:
        return "'('";
    case Tok::RParen:
        return "')'";
    case Tok::LBracket:
        return "'['";
    case Tok::RBracket:
        return "']'";
    case Tok::Dot:
        return "'.'";
    case Tok::DotDot:
        return "'..'";
    case Tok::Comma:
        return "','";
    case Tok::Colon:
        return "':'";
    case Tok::Semi:
        return "';'";
    case Tok::Assign:
        return "':='";
    case Tok::Caret:
        return "'^'";
    case Tok::At:
        return "'@'";
    default:
        break;
    }
    // Keywords are found by searching the table by value; each kind occurs there once, so the
    // spelling is unambiguous. The walk is linear, which is acceptable for messages but not for
    // use per token.
    for (const auto &[name, kind] : keywords())
        if (kind == t)
            return name.c_str();
    return "token";
}

} // namespace kivo::script
