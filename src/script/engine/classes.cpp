// The classes library: TObject, exceptions, TStrings/TStringList and streams, registered through the
// same host-class interface a host uses.
#include "library.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace kivo::script {

namespace {

std::string lower(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

class StringList : public NativeObject
{
public:
    std::vector<std::string> items;
    bool sorted = false;
    bool caseSensitive = false;
    int duplicates = 0; // 0 accept, 1 ignore, 2 error
    std::string delimiter = ",";

    int compare(const std::string &a, const std::string &b) const
    {
        return caseSensitive ? a.compare(b) : lower(a).compare(lower(b));
    }
    int64_t indexOf(const std::string &s) const
    {
        for (size_t i = 0; i < items.size(); ++i)
            if (compare(items[i], s) == 0)
                return static_cast<int64_t>(i);
        return -1;
    }
    void sort()
    {
        std::stable_sort(items.begin(), items.end(),
                         [this](const std::string &a, const std::string &b) { return compare(a, b) < 0; });
    }
    int64_t add(const std::string &s)
    {
        if (items.size() >= (size_t(1) << 26))
            throw std::runtime_error("Out of memory");
        if (!sorted) {
            items.push_back(s);
            return static_cast<int64_t>(items.size() - 1);
        }
        auto it = std::lower_bound(
            items.begin(), items.end(), s,
            [this](const std::string &a, const std::string &b) { return compare(a, b) < 0; });
        if (it != items.end() && compare(*it, s) == 0) {
            if (duplicates == 1)
                return it - items.begin();
            if (duplicates == 2)
                throw std::runtime_error("String list does not allow duplicates");
        }
        it = items.insert(it, s);
        return it - items.begin();
    }
    void check(int64_t i) const
    {
        if (i < 0 || i >= static_cast<int64_t>(items.size()))
            throw std::runtime_error("List index out of bounds (" + std::to_string(i) + ")");
    }
    std::string text() const
    {
        std::string out;
        for (const auto &s : items) {
            out += s;
            out += "\r\n";
        }
        return out;
    }
    void setText(const std::string &t)
    {
        items.clear();
        size_t i = 0;
        while (i < t.size()) {
            size_t j = i;
            while (j < t.size() && t[j] != '\r' && t[j] != '\n')
                ++j;
            items.push_back(t.substr(i, j - i));
            if (j < t.size() && t[j] == '\r')
                ++j;
            if (j < t.size() && t[j] == '\n')
                ++j;
            i = j;
        }
        if (sorted)
            sort();
    }
    std::string delimitedText(char sep) const
    {
        std::string out;
        for (size_t k = 0; k < items.size(); ++k) {
            const std::string &s = items[k];
            bool quote = s.empty() ? false : false;
            for (char c : s)
                if (static_cast<unsigned char>(c) <= ' ' || c == sep || c == '"')
                    quote = true;
            if (k)
                out += sep;
            if (quote) {
                out += '"';
                for (char c : s) {
                    if (c == '"')
                        out += '"';
                    out += c;
                }
                out += '"';
            } else {
                out += s;
            }
        }
        return out;
    }
    void setDelimitedText(const std::string &t, char sep)
    {
        items.clear();
        size_t i = 0, n = t.size();
        auto skipBlanks = [&] {
            while (i < n && static_cast<unsigned char>(t[i]) <= ' ' && t[i] != sep)
                ++i;
        };
        skipBlanks();
        while (i < n) {
            std::string item;
            if (t[i] == '"') {
                ++i;
                while (i < n) {
                    if (t[i] == '"') {
                        if (i + 1 < n && t[i + 1] == '"') {
                            item += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += t[i++];
                }
            } else {
                while (i < n && t[i] != sep && static_cast<unsigned char>(t[i]) > ' ')
                    item += t[i++];
            }
            items.push_back(item);
            skipBlanks();
            if (i < n && t[i] == sep) {
                ++i;
                skipBlanks();
                if (i >= n)
                    items.emplace_back();
            }
        }
        if (sorted)
            sort();
    }
};

class Stream : public NativeObject
{
public:
    std::string data; // memory streams
    std::fstream file;
    bool isFile = false;
    int64_t pos = 0;

    int64_t size()
    {
        if (!isFile)
            return static_cast<int64_t>(data.size());
        file.clear();
        auto cur = file.tellg();
        file.seekg(0, std::ios::end);
        int64_t s = static_cast<int64_t>(file.tellg());
        file.seekg(cur);
        return s < 0 ? 0 : s;
    }
    std::string read(int64_t count)
    {
        if (count <= 0)
            return {};
        count = std::min<int64_t>(count, std::max<int64_t>(size() - pos, 0));
        std::string out(static_cast<size_t>(count), '\0');
        if (isFile) {
            file.clear();
            file.seekg(pos);
            file.read(out.data(), count);
            out.resize(static_cast<size_t>(file.gcount()));
        } else {
            out = data.substr(static_cast<size_t>(pos), static_cast<size_t>(count));
        }
        pos += static_cast<int64_t>(out.size());
        return out;
    }
    int64_t write(const std::string &s)
    {
        if (isFile) {
            file.clear();
            file.seekp(pos);
            file.write(s.data(), static_cast<std::streamsize>(s.size()));
        } else {
            if (pos + static_cast<int64_t>(s.size()) > (int64_t(1) << 28))
                throw std::runtime_error("Out of memory");
            if (static_cast<size_t>(pos) + s.size() > data.size())
                data.resize(static_cast<size_t>(pos) + s.size());
            data.replace(static_cast<size_t>(pos), s.size(), s);
        }
        pos += static_cast<int64_t>(s.size());
        return static_cast<int64_t>(s.size());
    }
};

template<class T> T *as(NativeObject *o)
{
    auto *x = dynamic_cast<T *>(o);
    if (!x)
        throw std::runtime_error("Access violation: object is nil");
    return x;
}

StringList *sl(NativeObject *o)
{
    return as<StringList>(o);
}

} // namespace

void registerLibraryClasses(Engine &e)
{
    auto &exc = e.registerClass("Exception", "TObject");
    exc.constructor("constructor Create(const Msg: string);", [](NativeArgs &a) {
        auto x = std::make_shared<ExceptionObject>();
        x->message = a.empty() ? std::string() : a[0].toString();
        return x;
    });
    exc.property(
        "property Message: string;",
        [](NativeObject *o, NativeArgs &) { return Variant(as<ExceptionObject>(o)->message); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            as<ExceptionObject>(o)->message = v.toString();
        });
    for (const char *name :
         {"EConvertError", "EDivByZero", "EZeroDivide", "ERangeError", "EAccessViolation", "EOutOfMemory",
          "EInvalidOp", "EVariantError", "EVariantTypeCastError", "EInvalidCast", "EInvalidPointer",
          "EStringListError", "EStreamError", "EAbort"}) {
        e.registerClass(name, "Exception")
            .constructor("constructor Create(const Msg: string);", [](NativeArgs &a) {
                auto x = std::make_shared<ExceptionObject>();
                x->message = a.empty() ? std::string() : a[0].toString();
                return x;
            });
    }

    auto &strings = e.registerClass("TStrings", "TObject");
    strings.method("function Add(const S: string): Integer;",
                   [](NativeObject *o, NativeArgs &a) { return Variant(sl(o)->add(a[0].toString())); });
    strings.method("procedure Append(const S: string);", [](NativeObject *o, NativeArgs &a) {
        sl(o)->add(a[0].toString());
        return Variant();
    });
    strings.method("procedure Insert(Index: Integer; const S: string);", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        int64_t i = a[0].toInt();
        if (i < 0 || i > static_cast<int64_t>(l->items.size()))
            throw std::runtime_error("List index out of bounds (" + std::to_string(i) + ")");
        l->items.insert(l->items.begin() + i, a[1].toString());
        return Variant();
    });
    strings.method("procedure Delete(Index: Integer);", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        l->check(a[0].toInt());
        l->items.erase(l->items.begin() + a[0].toInt());
        return Variant();
    });
    strings.method("procedure Clear;", [](NativeObject *o, NativeArgs &) {
        sl(o)->items.clear();
        return Variant();
    });
    strings.method("function IndexOf(const S: string): Integer;",
                   [](NativeObject *o, NativeArgs &a) { return Variant(sl(o)->indexOf(a[0].toString())); });
    strings.method("function IndexOfName(const Name: string): Integer;", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        std::string n = lower(a[0].toString());
        for (size_t i = 0; i < l->items.size(); ++i) {
            auto eq = l->items[i].find('=');
            if (eq != std::string::npos && lower(l->items[i].substr(0, eq)) == n)
                return Variant(static_cast<int64_t>(i));
        }
        return Variant(-1);
    });
    strings.method("procedure Exchange(Index1, Index2: Integer);", [](NativeObject *o, NativeArgs &a) {
        auto *l = sl(o);
        l->check(a[0].toInt());
        l->check(a[1].toInt());
        std::swap(l->items[static_cast<size_t>(a[0].toInt())], l->items[static_cast<size_t>(a[1].toInt())]);
        return Variant();
    });
    strings.method("procedure Sort;", [](NativeObject *o, NativeArgs &) {
        sl(o)->sort();
        return Variant();
    });
    strings.method("procedure AddStrings(Strings: TStrings);", [](NativeObject *o, NativeArgs &a) {
        auto *src = dynamic_cast<StringList *>(a[0].toObject().get());
        if (src) {
            std::vector<std::string> copy = src->items;
            for (auto &s : copy)
                sl(o)->add(s);
        }
        return Variant();
    });
    strings.method("procedure Assign(Source: TStrings);", [](NativeObject *o, NativeArgs &a) {
        auto *src = dynamic_cast<StringList *>(a[0].toObject().get());
        sl(o)->items = src ? src->items : std::vector<std::string>{};
        return Variant();
    });
    strings.method("procedure LoadFromFile(const FileName: string);", [](NativeObject *o, NativeArgs &a) {
        std::ifstream f(a[0].toString(), std::ios::binary);
        if (!f)
            throw std::runtime_error("Cannot open file \"" + a[0].toString() + "\"");
        std::stringstream ss;
        ss << f.rdbuf();
        sl(o)->setText(ss.str());
        return Variant();
    });
    strings.method("procedure SaveToFile(const FileName: string);", [](NativeObject *o, NativeArgs &a) {
        std::ofstream f(a[0].toString(), std::ios::binary | std::ios::trunc);
        if (!f)
            throw std::runtime_error("Cannot create file \"" + a[0].toString() + "\"");
        f << sl(o)->text();
        return Variant();
    });
    strings.property("property Count: Integer;", [](NativeObject *o, NativeArgs &) {
        return Variant(static_cast<int64_t>(sl(o)->items.size()));
    });
    strings.property(
        "property Strings[Index: Integer]: string; default;",
        [](NativeObject *o, NativeArgs &i) {
            auto *l = sl(o);
            l->check(i[0].toInt());
            return Variant(l->items[static_cast<size_t>(i[0].toInt())]);
        },
        [](NativeObject *o, NativeArgs &i, const Variant &v) {
            auto *l = sl(o);
            l->check(i[0].toInt());
            l->items[static_cast<size_t>(i[0].toInt())] = v.toString();
        });
    strings.property(
        "property Text: string;", [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->text()); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->setText(v.toString()); });
    strings.property(
        "property CommaText: string;",
        [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->delimitedText(',')); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->setDelimitedText(v.toString(), ','); });
    strings.property(
        "property Delimiter: Char;", [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->delimiter); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            std::string d = v.toString();
            sl(o)->delimiter = d.empty() ? "," : d.substr(0, 1);
        });
    strings.property(
        "property DelimitedText: string;",
        [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->delimitedText(sl(o)->delimiter[0])); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            sl(o)->setDelimitedText(v.toString(), sl(o)->delimiter[0]);
        });
    strings.property("property Names[Index: Integer]: string;", [](NativeObject *o, NativeArgs &i) {
        auto *l = sl(o);
        l->check(i[0].toInt());
        const std::string &s = l->items[static_cast<size_t>(i[0].toInt())];
        auto eq = s.find('=');
        return Variant(eq == std::string::npos ? std::string() : s.substr(0, eq));
    });
    strings.property(
        "property Values[const Name: string]: string;",
        [](NativeObject *o, NativeArgs &i) {
            auto *l = sl(o);
            std::string n = lower(i[0].toString());
            for (const std::string &s : l->items) {
                auto eq = s.find('=');
                if (eq != std::string::npos && lower(s.substr(0, eq)) == n)
                    return Variant(s.substr(eq + 1));
            }
            return Variant(std::string());
        },
        [](NativeObject *o, NativeArgs &i, const Variant &v) {
            auto *l = sl(o);
            std::string name = i[0].toString();
            std::string n = lower(name);
            for (size_t k = 0; k < l->items.size(); ++k) {
                auto eq = l->items[k].find('=');
                if (eq != std::string::npos && lower(l->items[k].substr(0, eq)) == n) {
                    if (v.toString().empty())
                        l->items.erase(l->items.begin() + static_cast<int64_t>(k));
                    else
                        l->items[k] = name + "=" + v.toString();
                    return;
                }
            }
            if (!v.toString().empty())
                l->add(name + "=" + v.toString());
        });

    auto &list = e.registerClass("TStringList", "TStrings");
    list.constructor("constructor Create;", [](NativeArgs &) { return std::make_shared<StringList>(); });
    list.property(
        "property Sorted: Boolean;", [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->sorted); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            sl(o)->sorted = v.toBool();
            if (sl(o)->sorted)
                sl(o)->sort();
        });
    list.property(
        "property CaseSensitive: Boolean;",
        [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->caseSensitive); },
        [](NativeObject *o, NativeArgs &, const Variant &v) { sl(o)->caseSensitive = v.toBool(); });
    list.property(
        "property Duplicates: Integer;",
        [](NativeObject *o, NativeArgs &) { return Variant(sl(o)->duplicates); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            sl(o)->duplicates = static_cast<int>(v.toInt());
        });
    e.registerConstant("dupAccept", 0);
    e.registerConstant("dupIgnore", 1);
    e.registerConstant("dupError", 2);

    auto &stream = e.registerClass("TStream", "TObject");
    stream.method("function Read(var Buffer: string; Count: Longint): Longint;",
                  [](NativeObject *o, NativeArgs &a) {
                      std::string s = as<Stream>(o)->read(std::min<int64_t>(a[1].toInt(), int64_t(1) << 28));
                      a[0] = Variant(s);
                      return Variant(static_cast<int64_t>(s.size()));
                  });
    stream.method("function Write(const Buffer: string; Count: Longint): Longint;",
                  [](NativeObject *o, NativeArgs &a) {
                      std::string s = a[0].toString();
                      if (a[1].toInt() < static_cast<int64_t>(s.size()))
                          s.resize(static_cast<size_t>(std::max<int64_t>(a[1].toInt(), 0)));
                      return Variant(as<Stream>(o)->write(s));
                  });
    stream.method("function ReadString(Count: Longint): string;", [](NativeObject *o, NativeArgs &a) {
        return Variant(as<Stream>(o)->read(std::min<int64_t>(a[0].toInt(), int64_t(1) << 28)));
    });
    stream.method("procedure WriteString(const S: string);", [](NativeObject *o, NativeArgs &a) {
        as<Stream>(o)->write(a[0].toString());
        return Variant();
    });
    stream.method("function Seek(Offset: Int64; Origin: Word): Int64;", [](NativeObject *o, NativeArgs &a) {
        auto *s = as<Stream>(o);
        int64_t base = a[1].toInt() == 1 ? s->pos : a[1].toInt() == 2 ? s->size() : 0;
        s->pos = std::max<int64_t>(0, base + a[0].toInt());
        return Variant(s->pos);
    });
    stream.property("property Size: Int64;",
                    [](NativeObject *o, NativeArgs &) { return Variant(as<Stream>(o)->size()); });
    stream.property(
        "property Position: Int64;",
        [](NativeObject *o, NativeArgs &) { return Variant(as<Stream>(o)->pos); },
        [](NativeObject *o, NativeArgs &, const Variant &v) {
            as<Stream>(o)->pos = std::max<int64_t>(0, v.toInt());
        });
    e.registerConstant("soFromBeginning", 0);
    e.registerConstant("soFromCurrent", 1);
    e.registerConstant("soFromEnd", 2);

    e.registerClass("TMemoryStream", "TStream").constructor("constructor Create;", [](NativeArgs &) {
        return std::make_shared<Stream>();
    });
    e.registerClass("TStringStream", "TStream")
        .constructor("constructor Create(const AString: string);",
                     [](NativeArgs &a) {
                         auto s = std::make_shared<Stream>();
                         s->data = a[0].toString();
                         return s;
                     })
        .property("property DataString: string;",
                  [](NativeObject *o, NativeArgs &) { return Variant(as<Stream>(o)->data); });
    e.registerClass("TFileStream", "TStream")
        .constructor("constructor Create(const FileName: string; Mode: Word);", [](NativeArgs &a) {
            auto s = std::make_shared<Stream>();
            s->isFile = true;
            int64_t mode = a[1].toInt();
            std::ios::openmode m = std::ios::binary | std::ios::in;
            if ((mode & 0xFF00) == 0xFF00)
                m = std::ios::binary | std::ios::in | std::ios::out | std::ios::trunc;
            else if ((mode & 3) != 0)
                m |= std::ios::out;
            s->file.open(a[0].toString(), m);
            if (!s->file.is_open())
                throw std::runtime_error("Cannot open file \"" + a[0].toString() + "\"");
            return s;
        });
    e.registerConstant("fmCreate", 0xFF00);
    e.registerConstant("fmOpenRead", 0);
    e.registerConstant("fmOpenWrite", 1);
    e.registerConstant("fmOpenReadWrite", 2);
    e.registerConstant("fmShareDenyNone", 0x40);
    e.registerConstant("fmShareDenyWrite", 0x20);
    e.registerConstant("fmShareExclusive", 0x10);
}

} // namespace kivo::script
