#include "script/host/scriptcipher.h"

#include <QFile>

#include <array>

namespace kivo::script {

namespace {

constexpr char hexDigits[] = "0123456789ABCDEF";

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return 0;
}

// Entry n is what eight shift steps make of the byte n, so Update can fold in a whole byte with
// one lookup instead of eight steps.
constexpr std::array<std::uint32_t, 256> makeTable()
{
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> crcTable = makeTable();

} // namespace

QByteArray ScriptCipher::EncipherLine(QByteArrayView line)
{
    QByteArray out;
    out.reserve(line.size() * 2);
    for (char c : line) {
        // With the key 0x5A, 'A' (0x41) becomes 0x1B and is written as "1B".
        const auto b = static_cast<unsigned char>(static_cast<unsigned char>(c) ^ Key);
        out.append(hexDigits[b >> 4]);
        out.append(hexDigits[b & 0x0F]);
    }
    return out;
}

QByteArray ScriptCipher::DecipherLine(QByteArrayView line)
{
    QByteArray out;
    out.reserve(line.size() / 2);
    // The bound k + 1 keeps the second read inside the line. "1B" gives 1 * 16 + 11 = 27, and 27
    // XOR 0x5A is 'A' again.
    for (qsizetype k = 0; k + 1 < line.size(); k += 2) {
        const int b = hexValue(line[k]) * 16 + hexValue(line[k + 1]);
        out.append(static_cast<char>(static_cast<unsigned char>(b ^ Key)));
    }
    return out;
}

std::uint32_t Crc32::Update(std::uint32_t crc, QByteArrayView bytes)
{
    for (char c : bytes)
        crc = crcTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF] ^ (crc >> 8);
    return crc;
}

QString Crc32::Text(std::uint32_t crc)
{
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0')).toUpper();
}

QString Crc32::File(const QString &path)
{
    return Text(FileChecksum(path, {}).value_or(0));
}

std::optional<std::uint32_t> Crc32::FileChecksum(const QString &path,
                                                 const std::function<bool(qint64, qint64)> &progress)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = file.size();
    qint64 done = 0;
    std::uint32_t crc = 0xFFFFFFFFu;
    QByteArray block(32768, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(block.data(), block.size());
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        crc = Update(crc, QByteArrayView(block.constData(), got));
        done += got;
        if (progress && !progress(done, size))
            return std::nullopt;
    }
    return crc ^ 0xFFFFFFFFu;
}

} // namespace kivo::script
