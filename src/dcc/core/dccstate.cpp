#include "dcc/core/dccstate.h"

namespace kivo::dcc {

int DccState::FindFreeSlot() const
{
    for (int i = 0; i < TransferSlots; ++i) {
        if (!Slots[i])
            return i + 1;
    }
    return -1;
}

int DccState::AddRow(const QByteArray &nick, const QString &description)
{
    SendRow row;
    row.Nick = nick.isEmpty() || nick == "-" ? QByteArrayLiteral("?") : nick;
    row.Description = description;
    for (int i = 0; i < Rows.size(); ++i) {
        if (!Rows[i].Used()) {
            Rows[i] = row;
            return i;
        }
    }
    Rows.append(row);
    return int(Rows.size() - 1);
}

bool DccState::RowStopped(int row) const
{
    return row < 0 || row >= Rows.size() || !Rows[row].Used();
}

void DccState::FreeRow(int row)
{
    if (row >= 0 && row < Rows.size())
        Rows[row].Nick = QByteArrayLiteral("-");
}

int DccState::UsedRows() const
{
    int n = 0;
    for (const SendRow &r : Rows)
        n += r.Used() ? 1 : 0;
    return n;
}

} // namespace kivo::dcc
