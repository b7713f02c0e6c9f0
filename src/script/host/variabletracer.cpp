/*
 * Turns a list of traced globals into rows of display text, with each Refresh walking the entries
 * in the order they were registered.
 */
#include "script/host/variabletracer.h"

#include <algorithm>

namespace kivo::script {

bool VariableTracer::TraceVariable(const QString &name, GlobalRef location, int kind)
{
    if (m_entries.size() >= size_t(MaxEntries))
        return false;
    m_entries.push_back({name, location, kind});
    return true;
}

void VariableTracer::Reset()
{
    m_entries.clear();
    m_rows.clear();
    ++m_generation;
}

void VariableTracer::Refresh(const std::function<Variant(GlobalRef)> &read,
                             const std::function<QString(const QByteArray &)> &decode)
{
    for (const Entry &entry : m_entries) {
        // Rows are matched by name alone, so a name registered twice shares one row: the first
        // entry adds it and the second fills it in the same pass. From then on the later entry's
        // value is the one that stays.
        auto row =
            std::find_if(m_rows.begin(), m_rows.end(), [&](const Row &r) { return r.Name == entry.Name; });
        if (row == m_rows.end()) {
            m_rows.push_back({entry.Name, QString()});
            continue;
        }
        const Variant value = read(entry.Location);
        if (entry.VarKind == KindString)
            row->Value = decode(QByteArray::fromStdString(value.toString()));
        else
            row->Value = QString::number(value.toInt());
    }
}

} // namespace kivo::script
