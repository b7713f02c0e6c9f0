#include "base/inidocument.h"
#include "settings/settings.h"

#include "support/qtprinters.h"
#include "support/text.h"
#include "support/wait.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <signal.h>

namespace {

using kivo::test::s;

// Kivo.ini after the writer was killed: whole, and every field from one generation, which is
// the last reported one or the one being written.
void checkFile(const QByteArray &bytes, int lastReported, int iteration)
{
    const kivo::IniDocument doc = kivo::IniDocument::parse(bytes);
    ASSERT_EQ(doc.readString(u"mine", u"foreign"), s("kept")) << "iteration " << iteration;
    ASSERT_TRUE(bytes.startsWith("; hand-written comment\n")) << "iteration " << iteration;
    int generation = -1;
    for (const kivo::SettingsField &field : kivo::settingsFields()) {
        if (field.storage != kivo::SettingsField::Stored && field.storage != kivo::SettingsField::Quoted)
            continue;
        if (!std::holds_alternative<int kivo::settings::*>(field.member))
            continue;
        const int value = doc.readInteger(field.section, field.key, -1);
        if (generation < 0)
            generation = value;
        ASSERT_EQ(value, generation) << "iteration " << iteration << " key "
                                     << field.key.toString().toStdString();
    }
    for (const kivo::SettingsField &field : kivo::settingsFields()) {
        if (field.storage != kivo::SettingsField::Stored ||
            !std::holds_alternative<QString kivo::settings::*>(field.member))
            continue;
        ASSERT_EQ(doc.readString(field.section, field.key), s("gen") + QString::number(generation))
            << "iteration " << iteration << " key " << field.key.toString().toStdString();
    }
    ASSERT_GE(generation, lastReported) << "iteration " << iteration;
    ASSERT_LE(generation, lastReported + 1) << "iteration " << iteration;
}

TEST(CrashSafety, KilledWriterNeverDamagesKivoIni)
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(s("Kivo.ini"));
    {
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("; hand-written comment\n[mine]\nforeign=kept\n");
    }
    QRandomGenerator random(20261215);
    for (int iteration = 0; iteration < 200; ++iteration) {
        QProcess writer;
        writer.setProcessChannelMode(QProcess::SeparateChannels);
        writer.start(s(KIVO_CRASH_WRITER), {dir.path()});
        ASSERT_TRUE(writer.waitForStarted(10000));
        const int killAfter = int(random.bounded(1, 6));
        int lastReported = 0;
        QByteArray pending;
        ASSERT_TRUE(kivo::test::waitUntil(
            [&] {
                pending += writer.readAllStandardOutput();
                qsizetype nl;
                while ((nl = pending.indexOf('\n')) >= 0) {
                    const QByteArray line = pending.left(nl);
                    pending.remove(0, nl + 1);
                    if (line.startsWith("saved "))
                        lastReported = line.mid(6).toInt();
                }
                return lastReported >= killAfter || writer.state() == QProcess::NotRunning;
            },
            60000));
        ASSERT_EQ(writer.state(), QProcess::Running) << writer.readAllStandardError().toStdString();
        ::kill(pid_t(writer.processId()), SIGKILL);
        ASSERT_TRUE(writer.waitForFinished(10000));
        // Output written before the kill may still be in the pipe.
        pending += writer.readAllStandardOutput();
        for (const QByteArray &line : pending.split('\n')) {
            if (line.startsWith("saved "))
                lastReported = line.mid(6).toInt();
        }

        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        checkFile(f.readAll(), lastReported, iteration);
        if (::testing::Test::HasFatalFailure())
            return;
        // Temporary files of killed writers may stay behind; they never replace Kivo.ini.
    }
}

} // namespace
