// TStrings and TStringList.
//
// Text joins the lines with CR LF, as the original platform does, so SaveToFile writes CR LF line
// ends; setting Text and LoadFromFile split at CR LF, LF or a lone CR. Errors are EStringListError
// ("List index out of bounds (5)"), files EFOpenError / EFCreateError naming the file.
#include "script/engine/classes_impl.h"

#include <algorithm>
#include <cctype>

namespace kivo::script {

namespace {

// Implements string lists for scripts: StringList holds the items and settings, and the
// registration function at the end exposes it as TStrings and TStringList. Script calls arrive
// with a NativeObject, are cast by sl, and end in a StringList method or a direct edit of items.
// Edits run the script's OnChanging handler before and OnChange after, unless updateCount is above
// zero. Bulk loads raise updateCount and pass each string to add, so the sorted and duplicates
// rules apply to them too. While sorted is set, find relies on the items being in compare order.
std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

[[noreturn]] void listError(const std::string &msg)
{
    libraryError(msg, "EStringListError");
}

[[noreturn]] void indexError(int64_t i)
{
    listError("List index out of bounds (" + std::to_string(i) + ")");
}

// Ordinal values of TDuplicates.
enum Duplicates { DupIgnore = 0, DupAccept = 1, DupError = 2 };

// Must be owned by a shared_ptr, because event handlers receive the list as a shared object; the
// registered constructor uses make_shared.
class StringList : public NativeObject, public std::enable_shared_from_this<StringList>
{
public:
    struct Item
    {
        std::string s;
        // Travels with its string through sorting, moving and copying between lists.
        Variant obj;
    };
    explicit StringList(Engine &e) : engine(e) {}

    Engine &engine;
    std::vector<Item> items;
    // While set, items must stay in compare order, so Insert and replacing a string are refused
    // and add picks the place itself.
    bool sorted = false;
    bool caseSensitive = false;
    // Consulted only while the list is sorted; an unsorted list takes repeated strings under each
    // setting.
    int duplicates = DupIgnore;
    char delimiter = ',';
    char quoteChar = '"';
    char nameSep = '=';
    bool strictDelimiter = false;
    // A number kept for the script's Capacity property only; the vector manages its own memory.
    int64_t capacity = 0;
    // Nesting depth of updates. Above zero, neither event runs.
    int updateCount = 0;
    // Script callbacks; a value that is not a valid callable counts as no handler.
    Variant onChange, onChanging;

    int64_t count() const { return static_cast<int64_t>(items.size()); }
    // Without caseSensitive both sides are lowered first, which also decides where punctuation
    // sorts: "B" comes after "_" when compared as "b", but before it when case counts. The result
    // is reduced to -1, 0 or 1.
    int compare(const std::string &a, const std::string &b) const
    {
        int r = caseSensitive ? a.compare(b) : lower(a).compare(lower(b));
        return r < 0 ? -1 : r > 0 ? 1 : 0;
    }
    void check(int64_t i) const
    {
        if (i < 0 || i >= count())
            indexError(i);
    }
    // Runs a script handler with the list as its argument. A failure inside the handler is raised
    // again here, so an error in OnChanging stops the edit before the items are touched.
    void fire(const Variant &handler)
    {
        if (updateCount > 0 || handler.kind() != Variant::Kind::Callable || !handler.toCallable().valid())
            return;
        std::shared_ptr<NativeObject> self = shared_from_this();
        if (!engine.call(handler.toCallable(), {Variant(self)}))
            libraryError(engine.lastErrorMessage(), "Exception");
    }
    void changing() { fire(onChanging); }
    void changed() { fire(onChange); }

    // Binary search as TStringList.Find: true when found; index is the match or the insert position.
    bool find(const std::string &s, int64_t &index) const
    {
        // Looking for "d" in a, c, e: mid 1 is smaller, so lo becomes 2; mid 2 is greater, so hi
        // becomes 1; the loop ends with index 2, the place where "d" belongs.
        int64_t lo = 0, hi = count() - 1;
        bool found = false;
        while (lo <= hi) {
            int64_t mid = (lo + hi) / 2;
            int c = compare(items[static_cast<size_t>(mid)].s, s);
            if (c < 0) {
                lo = mid + 1;
            } else {
                // On a match hi drops below mid as well, so the search continues to the left and
                // ends at the first of several equal items.
                hi = mid - 1;
                if (c == 0) {
                    found = true;
                    // Where duplicates are not accepted one match is enough: lo is now above hi,
                    // which ends the loop with index at the match.
                    if (duplicates != DupAccept)
                        lo = mid;
                }
            }
        }
        index = lo;
        return found;
    }
    int64_t indexOf(const std::string &s) const
    {
        // The binary search is valid only in compare order; an unsorted list is scanned from the
        // front and gives the first match.
        if (sorted) {
            int64_t i;
            return find(s, i) ? i : -1;
        }
        for (size_t i = 0; i < items.size(); ++i)
            if (compare(items[i].s, s) == 0)
                return static_cast<int64_t>(i);
        return -1;
    }
    void insertAt(int64_t i, std::string s, Variant obj)
    {
        // Limits the number of items, not their total length.
        if (items.size() >= static_cast<size_t>(maxBufferSize))
            libraryError("Out of memory", "EOutOfMemory");
        changing();
        items.insert(items.begin() + i, Item{std::move(s), std::move(obj)});
        changed();
    }
    // Returns the index where the string now stands. An unsorted list appends; a sorted one uses
    // the position from find, which is set even when nothing matched. With DupAccept a repeated
    // string goes in front of its equals.
    int64_t add(const std::string &s, Variant obj = Variant())
    {
        int64_t i = count();
        if (sorted && find(s, i)) {
            // The existing item is kept with its own object; the object passed in is dropped and
            // no event runs.
            if (duplicates == DupIgnore)
                return i;
            if (duplicates == DupError)
                listError("String list does not allow duplicates");
        }
        insertAt(i, s, std::move(obj));
        return i;
    }
    void insert(int64_t i, const std::string &s, Variant obj)
    {
        if (sorted)
            listError("Operation not allowed on sorted list");
        // An index equal to the count is allowed and appends.
        if (i < 0 || i > count())
            indexError(i);
        insertAt(i, s, std::move(obj));
    }
    void remove(int64_t i)
    {
        check(i);
        changing();
        items.erase(items.begin() + i);
        changed();
    }
    void clear()
    {
        // Clearing an empty list runs no events.
        if (items.empty())
            return;
        changing();
        items.clear();
        changed();
    }
    // Sorts by a comparison of two indices; a merge sort that stays in bounds whatever the comparison
    // answers (a script comparison need not be consistent).
    template<class Cmp> void sortBy(Cmp cmp)
    {
        if (items.size() < 2)
            return;
        changing();
        // Only indices are sorted and the items stay in place until the end, so a comparison that
        // raises an error leaves the list in its old order.
        std::vector<int64_t> order(items.size()), tmp(items.size());
        for (size_t i = 0; i < order.size(); ++i)
            order[i] = static_cast<int64_t>(i);
        // Merges neighbouring runs of length 1, 2, 4 and so on. For c, a, b the order 0,1,2
        // becomes 1,0,2 after width 1 and 1,2,0 after width 2, which reads a, b, c.
        for (size_t width = 1; width < order.size(); width *= 2) {
            for (size_t lo = 0; lo < order.size(); lo += 2 * width) {
                // Both bounds are cut to the size, so a last run without a partner has mid equal
                // to hi and is just copied.
                size_t mid = std::min(lo + width, order.size()), hi = std::min(lo + 2 * width, order.size());
                size_t a = lo, b = mid, k = lo;
                while (a < mid && b < hi)
                    tmp[k++] = cmp(order[b], order[a]) < 0 ? order[b++] : order[a++];
                while (a < mid)
                    tmp[k++] = order[a++];
                while (b < hi)
                    tmp[k++] = order[b++];
            }
            order.swap(tmp);
        }
        // A script comparison can add or delete items in this same list; with a different count
        // the indices in order no longer fit, so the sort stops before moving anything.
        if (order.size() != items.size())
            listError("List changed while sorting");
        std::vector<Item> sortedItems;
        sortedItems.reserve(items.size());
        for (int64_t i : order)
            sortedItems.push_back(std::move(items[static_cast<size_t>(i)]));
        items = std::move(sortedItems);
        changed();
    }
    void sort()
    {
        sortBy([this](int64_t a, int64_t b) {
            return compare(items[static_cast<size_t>(a)].s, items[static_cast<size_t>(b)].s);
        });
    }
    // Each line gets a line end, the last one too: a and b give "a\r\nb\r\n", 6 bytes. An empty
    // list gives an empty string.
    std::string text() const
    {
        std::string out;
        for (const auto &it : items) {
            // The 2 stands for the line end, so the limit is tested before the string grows.
            if (out.size() + it.s.size() + 2 > static_cast<size_t>(maxBufferSize))
                libraryError("Out of memory", "EOutOfMemory");
            out += it.s;
            out += "\r\n";
        }
        return out;
    }
    void setText(const std::string &t)
    {
        changing();
        // Keeps add from running the events for each line; the single pair around the loop stands
        // for the whole load.
        ++updateCount;
        items.clear();
        size_t i = 0;
        while (i < t.size()) {
            size_t j = i;
            while (j < t.size() && t[j] != '\r' && t[j] != '\n')
                ++j;
            // In a sorted list this places the line by order and applies the duplicates rule, so
            // the result may differ from the text's order and line count.
            add(t.substr(i, j - i));
            // Steps over the LF of a CR LF pair so that it does not count as a second line end.
            if (j < t.size() && t[j] == '\r' && j + 1 < t.size() && t[j + 1] == '\n')
                ++j;
            // A line end at the very end of the text brings i to the size, so it adds no empty
            // last line; "a\n\nb" still gives a, an empty line and b.
            i = j + 1;
        }
        --updateCount;
        changed();
    }
    std::string delimitedText(char sep, char quote) const
    {
        // A single empty item would otherwise look the same as an empty list, so it is written as
        // two quote characters.
        if (items.size() == 1 && items[0].s.empty())
            return std::string(2, quote);
        std::string out;
        for (size_t k = 0; k < items.size(); ++k) {
            const std::string &s = items[k].s;
            bool needQuote = false;
            // Blanks and control characters need quotes only when strictDelimiter is off, because
            // the reader then splits at them. A separator or quote inside the item needs them in
            // both modes.
            for (char c : s)
                if ((!strictDelimiter && static_cast<unsigned char>(c) <= ' ') || c == sep || c == quote ||
                    c == '\0')
                    needQuote = true;
            if (k)
                out += sep;
            if (needQuote) {
                out += quote;
                for (char c : s) {
                    // A quote inside a quoted item is doubled, so c"d is written as "c""d".
                    if (c == quote)
                        out += quote;
                    out += c;
                }
                out += quote;
            } else {
                out += s;
            }
            if (out.size() > static_cast<size_t>(maxBufferSize))
                libraryError("Out of memory", "EOutOfMemory");
        }
        return out;
    }
    // The inverse of delimitedText. Without strict, blanks separate items just as sep does, so "a
    // b,c" gives three items; with strict it gives "a b" and "c".
    void setDelimitedText(const std::string &t, char sep, char quote, bool strict)
    {
        changing();
        ++updateCount;
        items.clear();
        size_t i = 0, n = t.size();
        // sep is excluded, so a space or tab chosen as the separator is not skipped as padding.
        auto blank = [&](char c) { return !strict && static_cast<unsigned char>(c) <= ' ' && c != sep; };
        auto skipBlanks = [&] {
            while (i < n && blank(t[i]))
                ++i;
        };
        skipBlanks();
        while (i < n) {
            std::string item;
            // Inside quotes, separators and blanks are ordinary characters and a doubled quote
            // stands for one. Without a closing quote the item runs to the end of the text.
            if (t[i] == quote) {
                ++i;
                while (i < n) {
                    if (t[i] == quote) {
                        if (i + 1 < n && t[i + 1] == quote) {
                            item += quote;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += t[i++];
                }
            } else {
                while (i < n && t[i] != sep && !(strict ? false : static_cast<unsigned char>(t[i]) <= ' '))
                    item += t[i++];
            }
            // Reached with an empty item when two separators follow each other, so "a,,b" keeps
            // its empty middle item.
            add(item);
            skipBlanks();
            if (i < n && t[i] == sep) {
                ++i;
                skipBlanks();
                // A separator at the very end announces one more, empty item: "a," gives two
                // items. The main loop would not run again to add it.
                if (i >= n)
                    add(std::string());
            }
        }
        --updateCount;
        changed();
    }
    // Finds the first item whose text before its first separator equals name, following
    // caseSensitive. Items without a separator are passed over, so a result of 0 or more means
    // that the item contains one.
    int64_t indexOfName(const std::string &name) const
    {
        std::string n = lower(name);
        for (size_t i = 0; i < items.size(); ++i) {
            auto eq = items[i].s.find(nameSep);
            if (eq != std::string::npos &&
                (caseSensitive ? items[i].s.substr(0, eq) == name : lower(items[i].s.substr(0, eq)) == n))
                return static_cast<int64_t>(i);
        }
        return -1;
    }
    void assign(const StringList &src)
    {
        // Clearing the items first would lose them when a list is assigned to itself.
        if (&src == this)
            return;
        changing();
        ++updateCount;
        items.clear();
        // The formatting settings are taken over, while sorted, duplicates and caseSensitive stay
        // those of this list and decide how add places the copied items.
        delimiter = src.delimiter;
        quoteChar = src.quoteChar;
        nameSep = src.nameSep;
        strictDelimiter = src.strictDelimiter;
        for (const Item &it : src.items)
            add(it.s, it.obj);
        --updateCount;
        changed();
    }
};

StringList *sl(NativeObject *o)
{
    auto *x = dynamic_cast<StringList *>(o);
    if (!x)
        libraryError("Access violation: object is nil", "EAccessViolation");
    return x;
}

// Nil and objects that are not string lists get the same message, since the cast gives null for
// both. Equals does its own cast because it answers False there.
StringList *otherList(const Variant &v)
{
    auto *x = dynamic_cast<StringList *>(v.toObject().get());
    if (!x)
        libraryError("Cannot assign a nil to a TStringList", "EConvertError");
    return x;
}

Stream *streamArg(const Variant &v)
{
    auto *x = dynamic_cast<Stream *>(v.toObject().get());
    if (!x)
        libraryError("Access violation: stream is nil", "EAccessViolation");
    return x;
}

// Only the first byte counts; an empty string gives the fallback, so the three character
// properties keep a usable value.
char charOf(const Variant &v, char fallback)
{
    std::string s = v.toString();
    return s.empty() ? fallback : s[0];
}

} // namespace

void registerStringListClasses(Engine &e)
{
    Engine *eng = &e;
    // No constructor is registered for TStrings here; the handlers below expect the StringList
    // that TStringList creates.
    auto &strings = e.registerClass("TStrings", "TObject");
    strings.method("function Add(const S: string): Integer;",
                   [](NativeObject *o, NativeArgs &a) { return Variant(sl(o)->add(a[0].toString())); });
    strings.method("function AddObject(const S: string; AObject: TObject): Integer;",
                   [](NativeObject *o, NativeArgs &a) { return Variant(sl(o)->add(a[0].toString(), a[1])); });
    strings.method("procedure Append(const S: string);", [](NativeObject *o, NativeArgs &a) {
        sl(o)->add(a[0].toString());
        return none();
    });
    strings.method("procedure Insert(Index: Integer; const S: string);", [](NativeObject *o, NativeArgs &a) {
        sl(o)->insert(a[0].toInt(), a[1].toString(), Variant());
        return none();
    });
    strings.method("procedure InsertObject(Index: Integer; const S: string; AObject: TObject);",
                   [](NativeObject *o, NativeArgs &a) {
                       sl(o)->insert(a[0].toInt(), a[1].toString(), a[2]);
                       return none();
                   });
    strings.method("procedure Delete(Index: Integer);", [](NativeObject *o, NativeArgs &a) {
        sl(o)->remove(a[0].toInt());
        return none();
    });
    strings.method("procedure Clear;", [](NativeObject *o, NativeArgs &) {
        sl(o)->clear();
        return none();
    });
    strings.method("procedure Exchange(Index1, Index2: Integer);", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        // Both indices are checked before OnChanging runs, so a bad one causes neither an event
        // nor a change.
        l->check(a[0].toInt());
        l->check(a[1].toInt());
        l->changing();
        std::swap(l->items[static_cast<size_t>(a[0].toInt())], l->items[static_cast<size_t>(a[1].toInt())]);
        l->changed();
        return none();
    });
    strings.method("procedure Move(CurIndex, NewIndex: Integer);", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        int64_t from = a[0].toInt(), to = a[1].toInt();
        // Equal positions end here without running the events.
        if (from == to)
            return none();
        l->check(from);
        if (l->sorted)
            listError("Operation not allowed on sorted list");
        l->check(to);
        l->changing();
        StringList::Item it = std::move(l->items[static_cast<size_t>(from)]);
        l->items.erase(l->items.begin() + from);
        // The index counts after the removal, so the item ends up exactly at the requested place:
        // Move(0, 2) on a, b, c, d gives b, c, a, d. The last index works too, as it then equals
        // the shortened size and appends.
        l->items.insert(l->items.begin() + to, std::move(it));
        l->changed();
        return none();
    });
    strings.method("function IndexOf(const S: string): Integer;",
                   [](NativeObject *o, NativeArgs &a) { return Variant(sl(o)->indexOf(a[0].toString())); });
    strings.method("function IndexOfName(const Name: string): Integer;", [](NativeObject *o, NativeArgs &a) {
        return Variant(sl(o)->indexOfName(a[0].toString()));
    });
    strings.method("function IndexOfObject(AObject: TObject): Integer;", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        for (size_t i = 0; i < l->items.size(); ++i)
            if (sameObject(l->items[i].obj, a[0]))
                return Variant(static_cast<int64_t>(i));
        return Variant(-1);
    });
    strings.method("procedure BeginUpdate;", [](NativeObject *o, NativeArgs &) {
        ++sl(o)->updateCount;
        return none();
    });
    strings.method("procedure EndUpdate;", [](NativeObject *o, NativeArgs &) {
        auto *l = sl(o);
        // Only the call that ends the outermost update runs OnChange, and it does so whether or
        // not anything changed. A call without a matching BeginUpdate does nothing.
        if (l->updateCount > 0 && --l->updateCount == 0)
            l->changed();
        return none();
    });
    strings.method("procedure AddStrings(Strings: TStrings);", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        // Copied first because the source may be this same list, whose items would grow while
        // being read.
        std::vector<StringList::Item> copy = otherList(a[0])->items;
        l->changing();
        ++l->updateCount;
        for (auto &it : copy)
            l->add(it.s, it.obj);
        --l->updateCount;
        l->changed();
        return none();
    });
    strings.method("procedure Assign(Source: TStrings);", [](NativeObject *o, NativeArgs &a) {
        sl(o)->assign(*otherList(a[0]));
        return none();
    });
    // Compares the strings byte for byte and in order, ignoring caseSensitive and the attached
    // objects. Nil is unequal to a list and raises no error.
    strings.method("function Equals(Strings: TStrings): Boolean;", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        auto *other = dynamic_cast<StringList *>(a[0].toObject().get());
        if (!other || other->items.size() != l->items.size())
            return Variant(false);
        for (size_t i = 0; i < l->items.size(); ++i)
            if (l->items[i].s != other->items[i].s)
                return Variant(false);
        return Variant(true);
    });
    strings.method("procedure LoadFromFile(const FileName: string);", [eng](NativeObject *o, NativeArgs &a) {
        std::string data = readWholeFile(*eng, a[0].toString());
        // Drops a UTF-8 byte order mark, which would otherwise become part of the first line. Data
        // shorter than three bytes just does not match.
        if (data.compare(0, 3, "\xEF\xBB\xBF") == 0)
            data.erase(0, 3);
        sl(o)->setText(data);
        return none();
    });
    strings.method("procedure SaveToFile(const FileName: string);", [eng](NativeObject *o, NativeArgs &a) {
        writeWholeFile(*eng, a[0].toString(), sl(o)->text());
        return none();
    });
    strings.method("procedure LoadFromStream(Stream: TStream);", [](NativeObject *o, NativeArgs &a) {
        Stream *s = streamArg(a[0]);
        // Reads from the stream's current position to its end, without rewinding as the
        // LoadFromStream of TMemoryStream does. A stream already at its end empties the list.
        sl(o)->setText(s->read(s->size() - s->pos));
        return none();
    });
    strings.method("procedure SaveToStream(Stream: TStream);", [](NativeObject *o, NativeArgs &a) {
        streamArg(a[0])->write(sl(o)->text());
        return none();
    });
    strings.property("property Count: Integer;",
                     [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->count()); });
    strings.property(
        "property Capacity: Integer;",
        [](NativeObject *o, NativeArgs &) { return Variant(std::max(sl(o)->capacity, sl(o)->count())); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            auto *l = sl(o);
            // The capacity cannot go below the current count. When the list later outgrows it, the
            // getter reports the count instead.
            if (v.toInt() < l->count() || v.toInt() > maxBufferSize)
                listError("List capacity out of bounds (" + std::to_string(v.toInt()) + ")");
            l->capacity = v.toInt();
        });
    strings.property(
        "property Strings[Index: Integer]: string; default;",
        [](NativeObject *o, NativeArgs &i) {
            auto *l = sl(o);
            l->check(i[0].toInt());
            return Variant(l->items[static_cast<size_t>(i[0].toInt())].s);
        },
        [](NativeObject *o, NativeArgs &i, const Variant &v) {
            auto *l = sl(o);
            // A replaced string could break the order that find depends on.
            if (l->sorted)
                listError("Operation not allowed on sorted list");
            l->check(i[0].toInt());
            l->changing();
            l->items[static_cast<size_t>(i[0].toInt())].s = v.toString();
            l->changed();
        });
    strings.property(
        "property Objects[Index: Integer]: TObject;",
        [](NativeObject *o, NativeArgs &i) {
            auto *l = sl(o);
            l->check(i[0].toInt());
            return l->items[static_cast<size_t>(i[0].toInt())].obj;
        },
        [](NativeObject *o, NativeArgs &i, const Variant &v) {
            auto *l = sl(o);
            l->check(i[0].toInt());
            // Allowed on a sorted list, since objects play no part in the order.
            l->changing();
            l->items[static_cast<size_t>(i[0].toInt())].obj = v;
            l->changed();
        });
    strings.property(
        "property Text: string;", [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->text()); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->setText(v.toString()); });
    strings.property(
        "property CommaText: string;",
        [](NativeObject *o, NativeArgs &) {
            auto *l = sl(o);
            bool strict = l->strictDelimiter;
            // delimitedText takes the blank rule from this flag, and CommaText quotes items
            // containing blanks whatever the script has set for DelimitedText.
            l->strictDelimiter = false;
            std::string t = l->delimitedText(',', '"');
            l->strictDelimiter = strict;
            return Variant(t);
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            sl(o)->setDelimitedText(v.toString(), ',', '"', false);
        });
    strings.property(
        "property Delimiter: Char;",
        [](NativeObject *o, NativeArgs &) { return Variant(std::string(1, sl(o)->delimiter)); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->delimiter = charOf(v, ','); });
    strings.property(
        "property QuoteChar: Char;",
        [](NativeObject *o, NativeArgs &) { return Variant(std::string(1, sl(o)->quoteChar)); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->quoteChar = charOf(v, '"'); });
    strings.property(
        "property NameValueSeparator: Char;",
        [](NativeObject *o, NativeArgs &) { return Variant(std::string(1, sl(o)->nameSep)); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->nameSep = charOf(v, '='); });
    strings.property(
        "property StrictDelimiter: Boolean;",
        [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->strictDelimiter); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->strictDelimiter = v.toBool(); });
    strings.property(
        "property DelimitedText: string;",
        [](NativeObject *o, NativeArgs &) {
            auto *l = sl(o);
            return Variant(l->delimitedText(l->delimiter, l->quoteChar));
        },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            auto *l = sl(o);
            l->setDelimitedText(v.toString(), l->delimiter, l->quoteChar, l->strictDelimiter);
        });
    strings.property("property Names[Index: Integer]: string;", [](NativeObject *o, NativeArgs &i) {
        auto *l = sl(o);
        l->check(i[0].toInt());
        const std::string &s = l->items[static_cast<size_t>(i[0].toInt())].s;
        auto eq = s.find(l->nameSep);
        // An item without a separator has an empty name; of several separators the first one ends
        // the name.
        return Variant(eq == std::string::npos ? std::string() : s.substr(0, eq));
    });
    strings.property(
        "property ValueFromIndex[Index: Integer]: string;",
        [](NativeObject *o, NativeArgs &i) {
            auto *l = sl(o);
            l->check(i[0].toInt());
            const std::string &s = l->items[static_cast<size_t>(i[0].toInt())].s;
            auto eq = s.find(l->nameSep);
            return Variant(eq == std::string::npos ? std::string() : s.substr(eq + 1));
        },
        [](NativeObject *o, NativeArgs &i, const Variant &v) {
            auto *l = sl(o);
            l->check(i[0].toInt());
            std::string &s = l->items[static_cast<size_t>(i[0].toInt())].s;
            auto eq = s.find(l->nameSep);
            l->changing();
            // Keeps the name and replaces what follows the first separator. An item without a
            // separator has no name to keep, so "abc" set to "5" becomes "=5".
            s = (eq == std::string::npos ? std::string() : s.substr(0, eq)) + l->nameSep + v.toString();
            l->changed();
        });
    strings.property(
        "property Values[const Name: string]: string;",
        [](NativeObject *o, NativeArgs &i) {
            auto *l = sl(o);
            int64_t k = l->indexOfName(i[0].toString());
            if (k < 0)
                return Variant(std::string());
            const std::string &s = l->items[static_cast<size_t>(k)].s;
            // indexOfName only returns items that contain the separator, so find succeeds here.
            return Variant(s.substr(s.find(l->nameSep) + 1));
        },
        [](NativeObject *o, NativeArgs &i, const Variant &v) {
            auto *l = sl(o);
            std::string name = i[0].toString();
            int64_t k = l->indexOfName(name);
            std::string value = v.toString();
            // An empty value deletes the item, or does nothing if there is none, so this property
            // does not create "Name=" entries.
            if (value.empty()) {
                if (k >= 0)
                    l->remove(k);
            } else if (k < 0) {
                l->add(name + l->nameSep + value);
            } else {
                l->changing();
                // The name is written as the script spelled it now: setting Values['port'] to 81
                // turns "Port=80" into "port=81" when case is ignored.
                l->items[static_cast<size_t>(k)].s = name + l->nameSep + value;
                l->changed();
            }
        });

    auto &list = e.registerClass("TStringList", "TStrings");
    list.constructor("constructor Create;",
                     [eng](NativeArgs &) { return std::make_shared<StringList>(*eng); });
    list.method("function Find(const S: string; var Index: Integer): Boolean;",
                [](NativeObject *o, NativeArgs &a) {
                    int64_t i = 0;
                    bool found = sl(o)->find(a[0].toString(), i);
                    // Set on failure too, giving the place where the string would go. The search
                    // itself is only meaningful on a sorted list.
                    a[1] = Variant(i);
                    return Variant(found);
                });
    list.method("procedure Sort;", [](NativeObject *o, NativeArgs &) {
        sl(o)->sort();
        return none();
    });
    list.method("procedure CustomSort(Compare: TStringListSortCompare);",
                [eng](NativeObject *o, NativeArgs &a) {
                    auto *l = sl(o);
                    if (a[0].kind() != Variant::Kind::Callable || !a[0].toCallable().valid())
                        libraryError("Access violation: sort comparison is nil", "EAccessViolation");
                    ScriptCallable fn = a[0].toCallable();
                    std::shared_ptr<NativeObject> self = l->shared_from_this();
                    l->sortBy([&](int64_t x, int64_t y) {
                        Variant r;
                        if (!eng->call(fn, {Variant(self), Variant(x), Variant(y)}, &r))
                            libraryError(eng->lastErrorMessage(), "Exception");
                        // The script's result is 64 bits wide, and a plain cast to int could lose
                        // its sign: 4294967296 would become 0, while clamping gives 1.
                        return static_cast<int>(std::clamp<int64_t>(r.toInt(), -1, 1));
                    });
                    return none();
                });
    list.property(
        "property Sorted: Boolean;", [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->sorted); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            auto *l = sl(o);
            // Sorting comes before the flag is set, so the items are in order by the time find is
            // used. Repeated strings already in the list stay, and switching the flag off leaves
            // the order as it is.
            if (v.toBool() && !l->sorted)
                l->sort();
            l->sorted = v.toBool();
        });
    list.property(
        "property CaseSensitive: Boolean;",
        [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->caseSensitive); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            auto *l = sl(o);
            if (l->caseSensitive == v.toBool())
                return;
            // Set before sorting, because compare reads it; a sorted list needs the new order or
            // the binary search would miss items.
            l->caseSensitive = v.toBool();
            if (l->sorted)
                l->sort();
        });
    list.property(
        "property Duplicates: TDuplicates;",
        [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->duplicates); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            // Numbers outside 0 to 2 become the nearest valid setting. Only later additions are
            // affected; the items present are not checked again.
            sl(o)->duplicates = static_cast<int>(std::clamp<int64_t>(v.toInt(), DupIgnore, DupError));
        });
    list.property(
        "property OnChange: TNotifyEvent;", [](NativeObject *o, NativeArgs &) { return sl(o)->onChange; },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->onChange = v; });
    list.property(
        "property OnChanging: TNotifyEvent;", [](NativeObject *o, NativeArgs &) { return sl(o)->onChanging; },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->onChanging = v; });
}

} // namespace kivo::script
