// Lexer and preprocessor: script text (with its includes and conditional defines) to tokens.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace kivo::script {

// Defines the data that passes through lexing: a LexInput goes into lex(), and a LexResult comes
// back holding the tokens, the names of the files read and the messages. Tok gives each symbol and
// keyword its own value, so code that reads tokens can switch on the kind instead of comparing
// text. A default Token has the kind End, the same kind that closes the token list.
enum class Tok : uint8_t {
    End,
    Ident,
    Int,
    Float,
    String, // also character codes: 'a'#13#10'b'
    // symbols
    Plus,
    Minus,
    Star,
    Slash,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    LParen,
    RParen,
    LBracket,
    RBracket,
    Dot,
    DotDot,
    Comma,
    Colon,
    Semi,
    Assign,
    Caret,
    At,
    // keywords
    KAnd,
    KArray,
    KAs,
    KBegin,
    KCase,
    KClass,
    KConst,
    KConstructor,
    KDestructor,
    KDiv,
    KDo,
    KDownto,
    KElse,
    KEnd,
    KExcept,
    KFinally,
    KFor,
    KForward,
    KFunction,
    KGoto,
    KIf,
    KIn,
    KInherited,
    KIs,
    KLabel,
    KMod,
    KNil,
    KNot,
    KObject,
    KOf,
    KOr,
    KOut,
    KPacked,
    KPrivate,
    KProcedure,
    KProgram,
    KProperty,
    KProtected,
    KPublic,
    KPublished,
    KRaise,
    KRecord,
    KRepeat,
    KSet,
    KShl,
    KShr,
    KThen,
    KTo,
    KTry,
    KType,
    KUntil,
    KUses,
    KVar,
    KWhile,
    KWith,
    KXor,
    KExternal,
    KOverride,
    KVirtual,
    KUnit,
    KInterface,
    KImplementation,
};

struct Token
{
    Tok kind = Tok::End;
    // Sixteen bits can tell at most 65536 files apart, while LexMessage keeps its file number in
    // an int.
    uint16_t file = 0;
    int row = 0;
    int col = 0;
    std::string text; // identifiers: lower case; strings: the value
    std::string orig; // identifiers as written
    int64_t ival = 0;
    double fval = 0;
};

struct LexMessage
{
    int file;
    int row;
    int col;
    std::string text;
};

struct LexInput
{
    std::string text;
    std::string mainFile;
    // The optional keeps an include that was not found (nullopt) distinct from one that exists but
    // is empty.
    std::function<std::optional<std::string>(const std::string &)> include;
    std::set<std::string> defines; // upper case
};

struct LexResult
{
    std::vector<Token> tokens;      // ends with Tok::End
    std::vector<std::string> files; // index 0: main file
    // Errors come back as data beside the tokens, so a caller has to look here before relying on
    // the token list.
    std::vector<LexMessage> errors;
};

LexResult lex(const LexInput &in);
const char *tokName(Tok t);

} // namespace kivo::script
