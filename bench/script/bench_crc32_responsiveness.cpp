// How responsive the main window's event loop stays while "&Compute CRC32 of a file" checks a
// 100 MiB file: a 10 ms timer (the application's TimerLatenessProbe) notes the worst lateness of
// its ticks from the request until the checksum is on the console. Side by side in one run: the
// same file checked on the user-interface thread itself (Crc32::File, as the check ran before),
// where the timer cannot tick until the file is done.
//   bench_crc32_responsiveness [MiB]
#include "app/core/timerlatenessprobe.h"
#include "base/consolesink.h"
#include "script/host/scriptcipher.h"
#include "script/host/scripthost.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

class Console : public kivo::ConsoleSink
{
public:
    QList<QByteArray> lines;
    void WriteLine(const QByteArray &text) override { lines.append(text); }
};

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const qint64 mib = argc > 1 ? QByteArray(argv[1]).toLongLong() : 100;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.bin"));
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return 1;
        QByteArray block(1 << 20, Qt::Uninitialized);
        for (qsizetype k = 0; k < block.size(); ++k)
            block[k] = static_cast<char>(k * 131 + 7);
        for (qint64 k = 0; k < mib; ++k)
            file.write(block);
    }

    // On the user-interface thread (the reference).
    qint64 syncWorst = 0;
    qint64 syncMs = 0;
    QString syncSum;
    {
        kivo::TimerLatenessProbe probe(dir.filePath(QStringLiteral("sync.txt")));
        QTimer::singleShot(50, [&] {
            QElapsedTimer t;
            t.start();
            syncSum = kivo::script::Crc32::File(path);
            syncMs = t.elapsed();
            QTimer::singleShot(50, &app, &QCoreApplication::quit);
        });
        app.exec();
        syncWorst = probe.WorstLatenessMs();
    }

    // Through the host's menu command (a thread of its own, progress on the status line).
    Console console;
    kivo::settings settings;
    kivo::script::ScriptHost::Environment env;
    env.Console = &console;
    env.Settings = &settings;
    env.DataFolder = dir.path();
    env.ScriptsFolder = dir.path();
    kivo::script::ScriptHost host(env);
    qint64 jobWorst = 0;
    qint64 jobMs = 0;
    {
        kivo::TimerLatenessProbe probe(dir.filePath(QStringLiteral("job.txt")));
        QElapsedTimer t;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (!console.lines.isEmpty() && console.lines.back().startsWith("equals [")) {
                jobMs = t.elapsed();
                app.quit();
            }
        });
        QTimer::singleShot(50, [&] {
            t.start();
            host.ComputeCrc32(path);
            poll.start(1);
        });
        app.exec();
        jobWorst = probe.WorstLatenessMs();
    }
    const QByteArray jobLine = console.lines.isEmpty() ? QByteArray() : console.lines.back();
    std::printf("file: %lld MiB\n", static_cast<long long>(mib));
    std::printf("on the UI thread:  checksum %s in %lld ms, worst 10 ms timer lateness %lld ms\n",
                qPrintable(syncSum), static_cast<long long>(syncMs), static_cast<long long>(syncWorst));
    std::printf("menu command:      %s in %lld ms, worst 10 ms timer lateness %lld ms\n", jobLine.constData(),
                static_cast<long long>(jobMs), static_cast<long long>(jobWorst));
    return jobLine == "equals [" + syncSum.toLatin1() + ']' ? 0 : 1;
}
