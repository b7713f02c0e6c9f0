// Arbitrary bytes as the text of a message to split: the first byte chooses the budget. The
// parts must fit it, and joined with the blanks that were left out they give the text back.
#include "irc/messagesplit.h"

#include <QByteArray>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype budget = 10 + data[0];
    const QByteArray text(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const QByteArrayList parts = kivo::irc::SplitMessageText(text, budget);
    QByteArray joined;
    qsizetype pos = 0;
    for (const QByteArray &part : parts) {
        if (part.size() > std::max<qsizetype>(budget, 16))
            std::abort();
        if (!text.sliced(pos).startsWith(part))
            std::abort();
        pos += part.size();
        if (pos < text.size() && text[pos] == ' ')
            ++pos; // the blank a part ended at (left out)
    }
    if (pos != text.size())
        std::abort();
    return 0;
}
