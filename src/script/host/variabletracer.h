#pragma once

#include "script/engine/scriptengine.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace kivo::script {

// The variable tracer's table: the script variables registered with "var_debug", and the
// name/value rows the tracer window shows. Refresh (every 500 ms in the window) gives each
// traced variable's row its current value, or adds a row with an empty value for a variable
// seen for the first time (it gets its value at the next refresh).
//
// Only global variables are traced: they live as long as the compiled script, so their
// references stay good until the next LoadScript, which empties the table (Reset). A local
// variable would be gone once its routine returned, so var_debug refuses it instead of keeping
// a reference that could not be read safely.
// User-interface thread only.
class VariableTracer
{
public:
    static constexpr int MaxEntries = 16000;
    enum Kind { KindInteger = 0, KindString = 1 };

    struct Entry
    {
        QString Name;
        GlobalRef Location;
        int VarKind = KindInteger;
    };
    struct Row
    {
        QString Name;
        QString Value;
    };

    // Appends an entry while the table holds fewer than MaxEntries; false when it was ignored.
    bool TraceVariable(const QString &name, GlobalRef location, int kind);
    // Empties the table and the rows (a new script was loaded).
    void Reset();
    // One refresh with the script's current values; `read` gives a global's value.
    void Refresh(const std::function<Variant(GlobalRef)> &read,
                 const std::function<QString(const QByteArray &)> &decode);

    const std::vector<Entry> &Entries() const { return m_entries; }
    const std::vector<Row> &Rows() const { return m_rows; }
    // Counts Reset calls, so a window can tell its rows must be rebuilt.
    int Generation() const { return m_generation; }

private:
    std::vector<Entry> m_entries;
    std::vector<Row> m_rows;
    int m_generation = 0;
};

} // namespace kivo::script
