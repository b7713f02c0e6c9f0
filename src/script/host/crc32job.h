#pragma once

#include <QString>

#include <atomic>
#include <cstdint>
#include <optional>
#include <thread>

namespace kivo::script {

// One CRC-32 of a file computed on a thread of its own, so that a large file never holds up the
// user-interface thread: that thread starts the job and then asks how far it is and, once it
// is done, for the checksum. Destroying a job that still runs stops it at its next block and
// waits for the thread.
class Crc32Job
{
public:
    explicit Crc32Job(QString path);
    ~Crc32Job();
    Crc32Job(const Crc32Job &) = delete;
    Crc32Job &operator=(const Crc32Job &) = delete;

    const QString &Path() const { return m_path; }
    // The share of the file read so far, 0 to 100.
    int Percent() const { return m_percent.load(); }
    bool Done() const { return m_done.load(std::memory_order_acquire); }
    // Once Done(): the checksum as 8 upper-case hex digits ("00000000" when the file could not
    // be read to its end).
    QString Result() const;

private:
    void run();

    const QString m_path;
    std::atomic<int> m_percent{0};
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_done{false};
    std::optional<std::uint32_t> m_crc; // written by the thread before m_done
    std::thread m_thread;
};

} // namespace kivo::script
