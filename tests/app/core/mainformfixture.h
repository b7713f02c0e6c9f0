#pragma once

#include "app/core/tmainform.h"

#include "support/fakedesktop.h"
#include "support/ngircdserver.h"
#include "support/tempdatadir.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kivo::test {

// One main window's behaviour in a temporary data folder, a temporary program folder and a
// made-up desktop. Every question to the user is answered by a recorder: `events` lists what
// was asked, in order ("message:<title>", "wizard", "options", "report:<count>", ...).
class MainFormFixture : public ::testing::Test
{
protected:
    MainFormFixture() : m_savedCurrent(QDir::currentPath()) {}
    ~MainFormFixture() override { QDir::setCurrent(m_savedCurrent); }

    QString programFolder() const { return m_program.path(); }
    void writeProgramFile(const QString &name, const QByteArray &content) const;
    // Writes a script into the data folder's scripts folder (made when missing).
    void writeScript(const QString &name, const QByteArray &text) const;

    std::unique_ptr<TMainForm> makeForm(QStringList arguments = {});
    // Records the questions; the wizard "finishes" like the real one (executed, saved).
    void recordHooks(TMainForm &form);

    QStringList events;
    QStringList messages; // full texts of the message boxes
    bool wizardFinishes = true;
    TempDataDir data;
    FakeDesktop desktop;

private:
    QTemporaryDir m_program;
    QString m_savedCurrent;
};

// The same with a real ngircd on loopback, started before each test (skipped without ngircd).
class MainFormWithNgircd : public MainFormFixture
{
protected:
    void SetUp() override
    {
        if (!NgircdServer::isAvailable())
            GTEST_SKIP() << "ngircd is not installed";
        ASSERT_TRUE(server.start()) << server.errorString().toStdString();
    }
    NgircdServer server;
};

} // namespace kivo::test
