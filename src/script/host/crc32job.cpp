#include "script/host/crc32job.h"

#include "script/host/scriptcipher.h"

#include <utility>

namespace kivo::script {

Crc32Job::Crc32Job(QString path) : m_path(std::move(path))
{
    m_thread = std::thread([this] { run(); });
}

Crc32Job::~Crc32Job()
{
    m_cancel.store(true);
    if (m_thread.joinable())
        m_thread.join();
}

void Crc32Job::run()
{
    m_crc = Crc32::FileChecksum(m_path, [this](qint64 done, qint64 size) {
        m_percent.store(size > 0 ? static_cast<int>((done * 100 + size / 2) / size) : 100);
        return !m_cancel.load();
    });
    m_done.store(true, std::memory_order_release);
}

QString Crc32Job::Result() const
{
    return Crc32::Text(Done() && m_crc ? *m_crc : 0);
}

} // namespace kivo::script
