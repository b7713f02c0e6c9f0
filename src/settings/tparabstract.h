#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

#include <array>
#include <functional>
#include <variant>

namespace kivo {

struct settings;

// The option table: keywords that bind text names to settings fields, behind the console
// command "/OPTION". A fixed table of 100 entries; an entry with an empty keyword is free.
class TParAbstract
{
public:
    // Kind bits.
    enum Kind : int {
        Boolean = 1,   // "ON" / "OFF"
        Integer = 2,   // decimal
        Text = 4,      // as it is
        Procedure = 8, // the setter decides (with Integer: shown as a number)
    };
    using FieldRef = std::variant<std::monostate, bool *, int *, QString *>;
    using Setter = std::function<void(const QString &value)>;

    static constexpr int capacity = 100;

    // Stores the keyword upper-cased in the first free entry; does nothing when all are used.
    void registerOption(QStringView keyword, FieldRef field, Setter setter, int kind);
    // All keywords in table order as one comma text.
    QString list() const;
    QStringList keywords() const;
    // The value of the entry: "ON"/"OFF" for booleans, else the decimal integer, else the text,
    // else "INVALID" for a procedure without a number; empty for an unknown keyword.
    QString get(QStringView keyword) const;
    enum class SetResult { Done, UnknownKeyword, NotANumber };
    // Procedure entries: the setter gets the value. Booleans: true only for "ON" in any letter
    // case. Integers: a value that is not a number leaves the field as it was (NotANumber).
    // Texts: stored as they are. An unknown keyword does nothing.
    SetResult set(QStringView keyword, const QString &value);
    bool exists(QStringView keyword) const;

private:
    struct Entry
    {
        QString keyword;
        FieldRef field;
        Setter setter;
        int kind = 0;
    };
    const Entry *find(QStringView keyword) const;

    std::array<Entry, capacity> m_entries;
};

// Fills the table with the 77 keywords bound to the fields of `s` (which must outlive it).
void registerSettingsOptions(TParAbstract &table, settings &s);

} // namespace kivo
