// Values: initialisation, copies, and the conversions between typed values, variants and host variants.
#include "script/engine/library.h"
#include "script/engine/statements.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kivo::script {

// Gives a slot the starting value of its type. Static arrays and records are allocated at once and
// filled by recursion, since their elements must be usable straight away; strings, dynamic arrays,
// big sets and objects start as a null pointer without an allocation. A null type leaves the slot
// Empty.
void initSlot(Value &v, const Type *t)
{
    // The cases below write the tag and union directly, so the old heap reference has to be
    // released first or it would leak.
    v.clear();
    if (!t)
        return;
    switch (t->k) {
    case TK::Int:
    case TK::Bool:
    case TK::Char:
    case TK::Enum:
        v.tag = Tag::Int;
        v.i = 0;
        break;
    case TK::Set:
        // The two set forms use different tags, so code that reads a set must make the same
        // isBigSet choice as here.
        if (t->isBigSet()) {
            v.tag = Tag::Set;
            v.p = nullptr;
        } else {
            v.tag = Tag::Int;
            v.i = 0;
        }
        break;
    case TK::Float:
        v.tag = Tag::Float;
        v.d = 0;
        break;
    case TK::Str:
        v.tag = Tag::Str;
        v.p = nullptr;
        break;
    case TK::WStr:
        v.tag = Tag::WStr;
        v.p = nullptr;
        break;
    case TK::DynArr:
    case TK::OpenArr:
    case TK::ConstArr:
        v.tag = Tag::Arr;
        v.p = nullptr;
        break;
    case TK::StaticArr: {
        auto *a = new ArrObj;
        a->low = t->lo;
        // Both bounds are included: 3..7 gives 7 - 3 + 1 = 5 slots, with low = 3 recording the
        // index of the first.
        a->items.resize(static_cast<size_t>(t->hi - t->lo + 1));
        for (Value &x : a->items)
            initSlot(x, t->elem);
        v.tag = Tag::Arr;
        // A new heap part starts with refs = 1, and the slot takes over that one reference, so no
        // retain is needed.
        v.p = a;
        break;
    }
    case TK::Record: {
        auto *r = new RecObj;
        r->fields.resize(t->fields.size());
        for (size_t i = 0; i < t->fields.size(); ++i)
            initSlot(r->fields[i], t->fields[i].type);
        v.tag = Tag::Rec;
        v.p = r;
        break;
    }
    case TK::ClassRef: // the class's ClassInfo as a number
        v.tag = Tag::Int;
        v.i = 0;
        break;
    case TK::Class:
    case TK::Nil:
        v.tag = Tag::Obj;
        v.p = nullptr;
        break;
    case TK::Proc:
        v.tag = Tag::Proc;
        // -1 stands for no routine; fromVariant stores the same number when the host variant is
        // not callable.
        v.i = -1;
        break;
    // Kinds without a case, such as Variant, stay Empty as clear left them.
    default:
        break;
    }
}

// Copies records and static arrays in depth, so that changing the copy leaves the source alone.
// Other values go through Value's copy constructor, which shares the heap part and raises its
// count: a dynamic array inside a record is therefore still shared by both copies.
Value cloneValue(const Value &v, const Type *t)
{
    if (!t)
        return v;
    if (t->k == TK::Record && v.tag == Tag::Rec && v.p) {
        auto *src = static_cast<RecObj *>(v.p);
        auto *r = new RecObj;
        // The Value owns the new record before it is filled, so an exception in a nested copy
        // frees the part already built.
        Value out = Value::ofHeap(Tag::Rec, r);
        r->fields.reserve(src->fields.size());
        // A field beyond the type's list is cloned with a null type, which makes it a plain shared
        // copy.
        for (size_t i = 0; i < src->fields.size(); ++i)
            r->fields.push_back(
                cloneValue(src->fields[i], i < t->fields.size() ? t->fields[i].type : nullptr));
        return out;
    }
    if (t->k == TK::StaticArr && v.tag == Tag::Arr && v.p) {
        auto *src = static_cast<ArrObj *>(v.p);
        auto *a = new ArrObj;
        // As with records, ownership is taken before the elements are copied.
        Value out = Value::ofHeap(Tag::Arr, a);
        a->low = src->low;
        a->items.reserve(src->items.size());
        for (const Value &x : src->items)
            a->items.push_back(cloneValue(x, t->elem));
        return out;
    }
    return v;
}

std::string floatToStr(double d)
{
    // NaN and the infinities are spelled here because "%g" would give them in lower case and could
    // put a sign on a NaN.
    if (std::isnan(d))
        return "NAN";
    if (std::isinf(d))
        return d > 0 ? "INF" : "-INF";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", d);
    std::string s = buf;
    // The dialect's exponent: a capital E, a minus sign only, no leading zeros (1E20, 1.5E-7)
    // rather than C's 1e+20 and 1.5e-07.
    size_t e = s.find('e');
    if (e == std::string::npos)
        return s;
    // For "1.5e-07", e is 3 and exp becomes "-"; digits steps past the sign and the zero to the 7,
    // which gives "1.5E-7".
    size_t digits = e + 1;
    std::string exp = s[digits] == '-' ? "-" : "";
    if (s[digits] == '+' || s[digits] == '-')
        ++digits;
    // The bound leaves at least one digit, so an exponent cannot vanish.
    while (digits + 1 < s.size() && s[digits] == '0')
        ++digits;
    s.replace(e, std::string::npos, "E" + exp + s.substr(digits));
    return s;
}

// The text form used when variants are joined, compared as text or converted to a string. Empty
// gives "", as do arrays, records, sets and procedure values, which have no text of their own.
std::string valueToString(const Value &v)
{
    switch (v.tag) {
    case Tag::Int:
        return std::to_string(v.i);
    case Tag::Bool:
        return v.i ? "True" : "False";
    case Tag::Float:
        return floatToStr(v.d);
    case Tag::Str:
        return v.str();
    case Tag::WStr:
        return utf16ToUtf8(v.wstr());
    case Tag::Empty:
        return {};
    case Tag::Obj:
        return v.p ? "(object)" : "nil";
    default:
        return {};
    }
}

namespace {
// A script object (of a script class, without a host object) handed to the host, such as an object
// kept in a string list's Objects: the host keeps it alive and hands it back unchanged.
class ScriptObjectRef : public NativeObject
{
public:
    explicit ScriptObjectRef(const Value &v) : value(v) {}
    // Holding a Value keeps one counted reference to the script object for as long as some host
    // variant shares this wrapper.
    Value value;
};
} // namespace

// Tests identity, not equality of contents. An empty variant counts as a null object, so empty
// matches empty and empty matches a null object, but two variants both holding the number 5 do not
// match.
bool sameObject(const Variant &a, const Variant &b)
{
    if (a.kind() != Variant::Kind::Object || b.kind() != Variant::Kind::Object)
        return a.isEmpty() && b.kind() == Variant::Kind::Object   ? !b.toObject()
               : b.isEmpty() && a.kind() == Variant::Kind::Object ? !a.toObject()
                                                                  : a.isEmpty() && b.isEmpty();
    if (a.toObject() == b.toObject())
        return true;
    // toVariant makes a new wrapper each time, so one script object may arrive in two different
    // wrappers. The heap pointers inside them decide.
    auto *x = dynamic_cast<ScriptObjectRef *>(a.toObject().get());
    auto *y = dynamic_cast<ScriptObjectRef *>(b.toObject().get());
    return x && y && x->value.p == y->value.p;
}

Variant toVariant(const Value &v, const Type *t)
{
    // A reference slot is followed one step, so that the value it points to is converted.
    const Value &x = v.tag == Tag::Ref ? *v.ref : v;
    // The static type goes first because typed booleans, characters and enums are all stored with
    // tag Int; the tag alone would turn a boolean into a number. With no type, or a kind not
    // listed here, the tag decides below.
    if (t) {
        switch (t->k) {
        case TK::Bool:
            return Variant(x.i != 0);
        case TK::Int:
        case TK::Enum:
            return Variant(x.i);
        case TK::Set:
            if (t->isBigSet())
                return Variant();
            return Variant(x.i);
        case TK::Char:
            // A wide character becomes its UTF-8 text, possibly several bytes long; a narrow one
            // stays a single byte.
            if (t->isWideChar())
                return Variant(unitToUtf8(x.i));
            return Variant(std::string(1, static_cast<char>(x.i)));
        case TK::Float:
            return Variant(x.d);
        case TK::Str:
            return Variant(x.str());
        case TK::WStr:
            return Variant(utf16ToUtf8(x.wstr()));
        default:
            break;
        }
    }
    switch (x.tag) {
    case Tag::Int:
        return Variant(x.i);
    case Tag::Bool:
        return Variant(x.i != 0);
    case Tag::Float:
        return Variant(x.d);
    case Tag::Str:
        return Variant(x.str());
    case Tag::WStr:
        return Variant(utf16ToUtf8(x.wstr()));
    case Tag::Obj:
        // A host object is passed as its own shared pointer, while a live script object is wrapped
        // in a ScriptObjectRef that fromVariant can unwrap. Nil and freed objects both arrive as a
        // null object.
        if (x.p) {
            auto *o = static_cast<ObjObj *>(x.p);
            if (o->native)
                return Variant(o->native);
            if (!o->freed)
                return Variant(std::shared_ptr<NativeObject>(std::make_shared<ScriptObjectRef>(x)));
        }
        return Variant(std::shared_ptr<NativeObject>());
    case Tag::Proc: {
        ScriptCallable c;
        c.routine = static_cast<int>(x.i);
        if (x.aux) {
            // The bound object counts its own references, so the shared_ptr gets one of them here
            // and its deleter gives it back. Without the increment, the deleter would drop a
            // reference still owned by the script value.
            ++x.aux->refs;
            Heap *h = x.aux;
            c.self = std::shared_ptr<void>(h, [](void *p) {
                auto *hp = static_cast<Heap *>(p);
                if (--hp->refs == 0)
                    delete hp;
            });
        }
        return Variant(c);
    }
    default:
        return Variant();
    }
}

namespace {
// Reads a whole number with an optional sign, in decimal or in hex after "$" or "0x"; blanks and
// tabs around it are ignored. " -$1F " is trimmed, sets neg, then base 16, and gives 1 * 16 + 15 =
// 31, so -31. Other characters make it fail, and out is written only on success.
bool parseInt(const std::string &s, int64_t &out)
{
    std::string t = s;
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.pop_back();
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == '-' || t[i] == '+'))
        neg = t[i++] == '-';
    int base = 10;
    if (i < t.size() && t[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < t.size() && t[i] == '0' && (t[i + 1] == 'x' || t[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Rejects text with no digits, such as "", "-" or "$".
    if (i >= t.size())
        return false;
    uint64_t v = 0;
    for (; i < t.size(); ++i) {
        int d;
        char ch = t[i];
        if (ch >= '0' && ch <= '9')
            d = ch - '0';
        else if (base == 16 && ch >= 'a' && ch <= 'f')
            d = ch - 'a' + 10;
        else if (base == 16 && ch >= 'A' && ch <= 'F')
            d = ch - 'A' + 10;
        else
            return false;
        // Tested before the multiplication, because an unsigned overflow would wrap silently: v *
        // base + d fits exactly when v is not above this quotient.
        if (v > (UINT64_MAX - static_cast<uint64_t>(d)) / static_cast<uint64_t>(base))
            return false;
        v = v * static_cast<uint64_t>(base) + static_cast<uint64_t>(d);
    }
    // A decimal must fit the signed range, where the negative side reaches one further. Hex may
    // use all 64 bits, so $FFFFFFFFFFFFFFFF reads as -1.
    if (base == 10 && v > static_cast<uint64_t>(INT64_MAX) + (neg ? 1 : 0))
        return false;
    // Negating in unsigned arithmetic avoids signed overflow for the smallest value,
    // -9223372036854775808.
    out = neg ? static_cast<int64_t>(0 - v) : static_cast<int64_t>(v);
    return true;
}
} // namespace

bool strToInt64(const std::string &s, int64_t &out)
{
    return parseInt(s, out);
}

// Turns a host variant into a slot of static type t, the counterpart of toVariant. The result has
// the tag that initSlot would choose for the type, except that a Variant target takes its tag from
// the variant's kind.
Value fromVariant(const Variant &v, const Type *t)
{
    if (!t)
        return Value();
    switch (t->k) {
    case TK::Int:
    case TK::Enum:
        return Value::ofInt(truncInt(v.toInt(), t));
    case TK::Set:
        // Big sets do not travel through host variants: toVariant sends an empty variant, and the
        // result here is the empty set.
        if (t->isBigSet()) {
            Value r;
            initSlot(r, t);
            return r;
        }
        return Value::ofInt(truncInt(v.toInt(), t));
    case TK::Bool:
        return Value::ofInt(v.toBool() ? 1 : 0);
    case TK::WStr:
        return Value::ofWStr(utf8ToUtf16(v.toString()));
    case TK::Char: {
        if (v.kind() == Variant::Kind::String && t->isWideChar()) {
            std::u16string w = utf8ToUtf16(v.toString());
            // Only the first UTF-16 unit is kept, and an empty string gives character 0.
            return Value::ofInt(w.empty() ? 0 : w[0]);
        }
        if (v.kind() == Variant::Kind::String) {
            std::string s = v.toString();
            return Value::ofInt(s.empty() ? 0 : static_cast<unsigned char>(s[0]));
        }
        // A number keeps only the bits that fit the character: 321 becomes 65 for a narrow one.
        return Value::ofInt(v.toInt() & (t->isWideChar() ? 0xFFFF : 0xFF));
    }
    case TK::Float:
        return Value::ofFloat(v.toFloat());
    case TK::Str:
        return Value::ofStr(v.toString());
    case TK::Class:
    case TK::Nil: {
        Value r;
        r.tag = Tag::Obj;
        r.p = nullptr;
        // Unwrapping comes before the host-object branch. Otherwise a script object coming back
        // would be wrapped as a foreign one and lose its identity and fields.
        if (auto *ref = dynamic_cast<ScriptObjectRef *>(v.toObject().get()))
            return ref->value;
        if (v.kind() == Variant::Kind::Object && v.toObject()) {
            // A new ObjObj is made on each conversion, so two slots for one host object differ in
            // p and share only native. registry stays null, as the list is for script objects.
            auto *o = new ObjObj;
            o->native = v.toObject();
            o->cls = t->cls;
            r.p = o;
        }
        return r;
    }
    case TK::Proc: {
        Value r;
        r.tag = Tag::Proc;
        r.i = v.kind() == Variant::Kind::Callable ? v.toCallable().routine : -1;
        if (v.kind() == Variant::Kind::Callable && v.toCallable().self) {
            // self was made from a Heap pointer in toVariant, which makes this cast back valid.
            // The new slot then takes a reference of its own, independent of the variant's
            // lifetime.
            auto *h = static_cast<Heap *>(v.toCallable().self.get());
            ++h->refs;
            r.aux = h;
        }
        return r;
    }
    case TK::Variant:
        switch (v.kind()) {
        case Variant::Kind::Bool: {
            Value b = Value::ofInt(v.toInt() != 0);
            // The Bool tag keeps the value a boolean inside the variant, so it prints as True or
            // False and not as 1 or 0.
            b.tag = Tag::Bool;
            return b;
        }
        case Variant::Kind::Int:
            return Value::ofInt(v.toInt());
        case Variant::Kind::Float:
            return Value::ofFloat(v.toFloat());
        case Variant::Kind::String:
            return Value::ofStr(v.toString());
        default:
            return Value();
        }
    // Kinds with no conversion from a host variant get their type's starting value.
    default: {
        Value r;
        initSlot(r, t);
        return r;
    }
    }
}

// A variant (dynamic value) converted to a static type at run time.
Value variantToType(const Value &vin, const Type *t, int file, int row, int col)
{
    Value v = vin;
    if (v.tag == Tag::WStr) // variants hold UTF-8 strings
        v = Value::ofStr(utf16ToUtf8(v.wstr()));
    if (t->k == TK::WStr)
        return Value::ofWStr(utf8ToUtf16(valueToString(v)));
    // Has to come before the Char case below, which takes the first byte: "é" is two bytes in
    // UTF-8, and only decoding the text gives the whole character.
    if (t->k == TK::Char && t->isWideChar() && v.tag == Tag::Str) {
        std::u16string w = utf8ToUtf16(v.str());
        return Value::ofInt(w.empty() ? 0 : w[0]);
    }
    // Booleans turn into words only for a string target; for the rest they count as 0 or 1 from
    // here on.
    if (v.tag == Tag::Bool) {
        if (t->k == TK::Str)
            return Value::ofStr(v.i ? "True" : "False");
        v.tag = Tag::Int;
    }
    auto bad = [&]() -> Value {
        rtError("Could not convert variant of type (" +
                    std::string(v.tag == Tag::Str     ? "String"
                                : v.tag == Tag::Float ? "Double"
                                : v.tag == Tag::Int   ? "Integer"
                                                      : "Empty") +
                    ") into type (" + t->name + ")",
                file, row, col, "EVariantTypeCastError");
    };
    switch (t->k) {
    case TK::Int:
    case TK::Enum:
    case TK::Bool:
    case TK::Set:
        if (t->isBigSet())
            return bad();
        if (v.tag == Tag::Int)
            return Value::ofInt(t->k == TK::Bool ? v.i != 0 : truncInt(v.i, t));
        if (v.tag == Tag::Empty)
            return Value::ofInt(0);
        if (v.tag == Tag::Float) {
            // Casting a double outside the int64 range is undefined, so the limits lie just inside
            // it. Written as a negation, the test rejects NaN too.
            if (!(v.d > -9.2e18 && v.d < 9.2e18))
                return bad();
            // nearbyint follows the current rounding mode, by default to the nearest with ties to
            // even: 2.5 gives 2 and 3.5 gives 4.
            return Value::ofInt(truncInt(static_cast<int64_t>(std::nearbyint(v.d)), t));
        }
        if (v.tag == Tag::Str) {
            // The words are matched in any letter case. Other text must be a whole number, so for
            // a boolean "2" gives 1 and "0" gives 0, while "yes" fails.
            if (t->k == TK::Bool) {
                std::string s = v.str();
                for (char &ch : s)
                    ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
                if (s == "true")
                    return Value::ofInt(1);
                if (s == "false")
                    return Value::ofInt(0);
            }
            int64_t x;
            if (parseInt(v.str(), x))
                return Value::ofInt(t->k == TK::Bool ? x != 0 : truncInt(x, t));
        }
        return bad();
    case TK::Char:
        if (v.tag == Tag::Str)
            return Value::ofInt(v.strLen() ? static_cast<unsigned char>(v.str()[0]) : 0);
        if (v.tag == Tag::Int)
            return Value::ofInt(v.i & (t->isWideChar() ? 0xFFFF : 0xFF));
        return bad();
    case TK::Float:
        if (v.tag == Tag::Float)
            return v;
        if (v.tag == Tag::Int)
            return Value::ofFloat(static_cast<double>(v.i));
        if (v.tag == Tag::Empty)
            return Value::ofFloat(0);
        if (v.tag == Tag::Str) {
            char *end = nullptr;
            std::string s = v.str();
            double d = std::strtod(s.c_str(), &end);
            // The entire string must be consumed: "1.5" passes, but "1.5x" stops at the x and is
            // refused, as is an empty string.
            if (!s.empty() && end && *end == 0)
                return Value::ofFloat(d);
        }
        return bad();
    case TK::Str:
        if (v.tag == Tag::Str)
            return v;
        return Value::ofStr(valueToString(v));
    case TK::Variant:
        return v;
    default:
        if (v.tag == Tag::Obj || v.tag == Tag::Arr || v.tag == Tag::Proc)
            return v;
        return bad();
    }
}

// ---------------------------------------------------------------- conversions

Value ToVariant::eval(Ctx &c)
{
    // The static type picks the conversion, since characters and booleans are plain Ints once
    // evaluated. Characters become strings and wide text becomes UTF-8, the only string form
    // variants hold.
    if (from->k == TK::Char && from->isWideChar())
        return Value::ofStr(unitToUtf8(e->evalInt(c)));
    if (from->k == TK::Char)
        return Value::ofStr(std::string(1, static_cast<char>(e->evalInt(c))));
    if (from->k == TK::WStr)
        return Value::ofStr(utf16ToUtf8(e->eval(c).wstr()));
    if (from->k == TK::Bool) {
        Value v = Value::ofInt(e->evalInt(c) != 0);
        v.tag = Tag::Bool;
        return v;
    }
    // Other types already have the form a variant uses.
    return e->eval(c);
}

namespace {
// Returns -1, 0 or 1, which VariantBin::eval tests against zero for all six comparison operators.
// Two strings compare byte by byte, so "10" comes before "9".
int variantCompare(const Value &a, const Value &b, const Expr *at)
{
    if (a.tag == Tag::Str || b.tag == Tag::Str) {
        if (a.tag == Tag::Str && b.tag == Tag::Str) {
            int k = a.str().compare(b.str());
            return k < 0 ? -1 : k > 0;
        }
        // number against string: compare as numbers when the string is a number
        const Value &s = a.tag == Tag::Str ? a : b;
        char *end = nullptr;
        double d = std::strtod(s.str().c_str(), &end);
        // Text that is not fully a number makes both sides compare as strings: "abc" against 5
        // compares "abc" with "5" and gives 1.
        if (s.strLen() == 0 || !end || *end) {
            std::string x = valueToString(a), y = valueToString(b);
            int k = x.compare(y);
            return k < 0 ? -1 : k > 0;
        }
        double o = a.tag == Tag::Str ? (b.tag == Tag::Float ? b.d : static_cast<double>(b.i))
                                     : (a.tag == Tag::Float ? a.d : static_cast<double>(a.i));
        // Puts the operands back in a, b order so that the sign is right whichever side was the
        // string. "10" against 9 gives x = 10, y = 9 and so 1.
        double x = a.tag == Tag::Str ? d : o, y = a.tag == Tag::Str ? o : d;
        return x < y ? -1 : x > y;
    }
    if (a.tag == Tag::Float || b.tag == Tag::Float) {
        double x = a.tag == Tag::Float ? a.d : static_cast<double>(a.i);
        double y = b.tag == Tag::Float ? b.d : static_cast<double>(b.i);
        return x < y ? -1 : x > y;
    }
    // Empty counts as 0 here, so it equals the integer 0.
    if ((a.tag == Tag::Int || a.tag == Tag::Empty) && (b.tag == Tag::Int || b.tag == Tag::Empty)) {
        int64_t x = a.tag == Tag::Int ? a.i : 0, y = b.tag == Tag::Int ? b.i : 0;
        return x < y ? -1 : x > y;
    }
    // Objects and other heap values compare by identity. The 1 means different, not greater.
    if (a.tag == b.tag && a.isHeap() == b.isHeap())
        return a.p == b.p ? 0 : 1;
    at->fail("Invalid variant operation", "EVariantError");
}
} // namespace

Value VariantBin::eval(Ctx &c)
{
    // The left operand is evaluated first, which matters when the operands have side effects.
    Value a = l->eval(c), b = r->eval(c);
    // Only the local copies are retagged; booleans then act as 0 and 1, so True + 1 is 2.
    if (a.tag == Tag::Bool)
        a.tag = Tag::Int;
    if (b.tag == Tag::Bool)
        b.tag = Tag::Int;
    switch (op) {
    case Op::Eq:
        return Value::ofInt(variantCompare(a, b, this) == 0);
    case Op::Ne:
        return Value::ofInt(variantCompare(a, b, this) != 0);
    case Op::Lt:
        return Value::ofInt(variantCompare(a, b, this) < 0);
    case Op::Le:
        return Value::ofInt(variantCompare(a, b, this) <= 0);
    case Op::Gt:
        return Value::ofInt(variantCompare(a, b, this) > 0);
    case Op::Ge:
        return Value::ofInt(variantCompare(a, b, this) >= 0);
    default:
        break;
    }
    // Two strings are joined even when both look like numbers: "2" + "3" is "23".
    if (op == Op::Add && (a.tag == Tag::Str && b.tag == Tag::Str))
        return Value::ofStr(a.str() + b.str());
    // Turns an operand into an Int or Float. Strings are tried as integers first, which keeps
    // large whole numbers exact and accepts hex: "$10" gives 16 and "2.5" gives a Float. Empty
    // gives 0.
    auto num = [&](const Value &v) -> Value {
        if (v.tag == Tag::Int || v.tag == Tag::Float)
            return v;
        if (v.tag == Tag::Empty)
            return Value::ofInt(0);
        if (v.tag == Tag::Str) {
            int64_t x;
            if (strToInt64(v.str(), x))
                return Value::ofInt(x);
            char *end = nullptr;
            double d = std::strtod(v.str().c_str(), &end);
            if (v.strLen() && end && !*end)
                return Value::ofFloat(d);
        }
        fail("Could not convert variant to a number", "EVariantTypeCastError");
    };
    if (op == Op::Add && (a.tag == Tag::Str || b.tag == Tag::Str)) {
        // string + number: numeric when the string is a number, else concatenation
        int64_t x;
        const Value &s = a.tag == Tag::Str ? a : b;
        // "a" + 5 is joined to "a5" here, while "10" + 5 goes on to num and gives 15.
        if (!strToInt64(s.str(), x))
            return Value::ofStr(valueToString(a) + valueToString(b));
    }
    Value x = num(a), y = num(b);
    // FDiv works on doubles even for two integers, so 7 / 2 is 3.5. For the rest, one Float
    // operand is enough to widen the other, and operators without a floating form, such as Mod or
    // Shl, then fail.
    if (op == Op::FDiv || x.tag == Tag::Float || y.tag == Tag::Float) {
        double p = x.tag == Tag::Float ? x.d : static_cast<double>(x.i);
        double q = y.tag == Tag::Float ? y.d : static_cast<double>(y.i);
        switch (op) {
        case Op::Add:
            return Value::ofFloat(p + q);
        case Op::Sub:
            return Value::ofFloat(p - q);
        case Op::Mul:
            return Value::ofFloat(p * q);
        case Op::FDiv:
            if (q == 0)
                fail("Division by zero", "EZeroDivide");
            return Value::ofFloat(p / q);
        default:
            fail("Invalid variant operation", "EVariantError");
        }
    }
    // Both operands are Int from here on.
    int64_t p = x.i, q = y.i;
    switch (op) {
    case Op::Add:
        return Value::ofInt(wrapAdd(p, q));
    case Op::Sub:
        return Value::ofInt(wrapSub(p, q));
    case Op::Mul:
        return Value::ofInt(wrapMul(p, q));
    case Op::Div:
    case Op::Mod:
        if (q == 0)
            fail("Division by zero", "EDivByZero");
        // The smallest int64 divided by -1 overflows, which is undefined in C++ and traps on some
        // processors. Negating with wrapSub, and a remainder of 0, avoid the division.
        if (q == -1)
            return Value::ofInt(op == Op::Div ? wrapSub(0, p) : 0);
        // C++ division rounds toward zero: -7 div 2 is -3 and -7 mod 2 is -1.
        return Value::ofInt(op == Op::Div ? p / q : p % q);
    case Op::And:
        return Value::ofInt(p & q);
    case Op::Or:
        return Value::ofInt(p | q);
    case Op::Xor:
        return Value::ofInt(p ^ q);
    case Op::Shl:
        // The mask keeps the count in 0..63, since shifting by 64 or more is undefined; a count of
        // 65 shifts by 1.
        return Value::ofInt(static_cast<int64_t>(static_cast<uint64_t>(p) << (q & 63)));
    case Op::Shr:
        // The unsigned cast makes this a logical shift that fills with zeros: -1 shr 60 is 15.
        return Value::ofInt(static_cast<int64_t>(static_cast<uint64_t>(p) >> (q & 63)));
    default:
        fail("Invalid variant operation", "EVariantError");
    }
}

} // namespace kivo::script
