#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace kivo::script {

// The enciphered script form (.cps files): every byte of a line XOR a fixed key, written as two
// upper-case hex digits. A fixed scrambling so that the source is not plain to read, with no
// integrity check; files are exchangeable between builds with the same key.
class ScriptCipher
{
public:
    static constexpr unsigned char Key = 0x5A;

    static QByteArray EncipherLine(QByteArrayView line);
    // Pairs of characters; a trailing single character is ignored. Hex digits of either letter
    // case count, any other character counts as 0.
    static QByteArray DecipherLine(QByteArrayView line);
};

// The CRC-32 of IEEE 802.3 (reflected, polynomial EDB88320, initial value and final XOR all
// ones), table driven.
class Crc32
{
public:
    // Folds bytes into a running value that starts at 0xFFFFFFFF; the checksum is the final
    // value XOR 0xFFFFFFFF.
    static std::uint32_t Update(std::uint32_t crc, QByteArrayView bytes);
    static std::uint32_t Of(QByteArrayView bytes) { return Update(0xFFFFFFFFu, bytes) ^ 0xFFFFFFFFu; }
    // 8 upper-case hex digits.
    static QString Text(std::uint32_t crc);
    // The checksum of a file read in blocks of 32768 bytes; "00000000" when the file cannot be
    // opened or read (and for an empty file, whose checksum is 0).
    static QString File(const QString &path);
    // The same block by block, telling `progress` the bytes read so far and the file's size
    // after every block; nothing when the file cannot be read or `progress` returned false.
    static std::optional<std::uint32_t> FileChecksum(const QString &path,
                                                     const std::function<bool(qint64, qint64)> &progress);
};

} // namespace kivo::script
