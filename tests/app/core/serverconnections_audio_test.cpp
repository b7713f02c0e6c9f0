// Sound in the composed application: event sounds of server windows through the audio device,
// the console words, and the device's lines when the settings are applied. The server window
// runs on a fake transport; sound plays on SDL's dummy driver.
#include "app/core/serverconnections.h"

#include "conversation/core/tchatwin.h"
#include "features/core/audiodevice.h"
#include "mainformfixture.h"
#include "server/support/fakesession.h"
#include "soundfiles.h"
#include "support/wait.h"

#include <gmock/gmock.h>
#include <sndfile.h>

namespace kivo {
namespace {

using ::testing::Contains;
using ::testing::IsSupersetOf;

class ServerConnectionsAudio : public test::MainFormFixture
{
protected:
    void SetUp() override
    {
        qputenv("SDL_AUDIODRIVER", "dummy");
        form = makeForm();
        audio = std::make_unique<AudioDevice>(form->Console(), form->Settings());
        sessions = std::make_unique<ServerConnections>(*form);
        sessions->setAudio(audio.get());
        ASSERT_TRUE(form->Create());
        test::ToneFile wave;
        wave.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
        wave.frames = 44100;
        sound = data.path() + QStringLiteral("/ops.wav");
        ASSERT_TRUE(test::writeSound(sound, wave));
    }
    void TearDown() override
    {
        session.reset();
        sessions.reset();
        audio.reset();
        form.reset();
    }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<ServerConnections> sessions;
    std::unique_ptr<test::FakeSession> session;
    QString sound;
};

// Nothing at start waits for the sound system: the first sound opens the device, silently.
TEST_F(ServerConnectionsAudio, TheFirstSoundOpensTheDeviceSilently)
{
    EXPECT_FALSE(audio->DeviceOpen());
    form->ExecuteConsoleCommand(QStringLiteral("/PLAYSTREAM ") + sound);
    EXPECT_TRUE(audio->DeviceOpen());
    EXPECT_EQ(audio->FileIn(1), sound);
    EXPECT_FALSE(form->Console().Text().contains(QStringLiteral("[BASS]")));
}

TEST_F(ServerConnectionsAudio, OwnOperatorStatusPlaysOnOpsAndAnotherUsersDoesNot)
{
    settings &s = form->Settings();
    s.nick = QStringLiteral("me");
    s.audio_events = true;
    s.on_ops = sound;
    session = std::make_unique<test::FakeSession>();
    auto env = session->environment();
    env.Services = &sessions->services();
    env.Settings = &s;
    session->server = std::make_unique<server::TservWin>(env, QStringLiteral("irc.example.net"));
    session->join("#c", "me bob");
    session->recv(":op!o@h MODE #c +o bob");
    EXPECT_EQ(audio->FileIn(1), QString());
    session->recv(":op!o@h MODE #c +o me");
    EXPECT_EQ(audio->FileIn(1), sound);
    EXPECT_NE(audio->State(1), AudioDevice::SlotState::Stopped);

    s.audio_events = false;
    session->recv(":op!o@h MODE #c -o me");
    session->recv(":op!o@h MODE #c +o me");
    EXPECT_EQ(audio->FileIn(2), QString());
}

TEST_F(ServerConnectionsAudio, ConsoleWordsPlayAndFreeStreams)
{
    // Handled by the console: typed in a server window it never reaches the server.
    EXPECT_EQ(form->ExecuteConsoleCommand(QStringLiteral("/PLAYSTREAM ") + sound), CommandResult::Handled);
    form->ExecuteConsoleCommand(QStringLiteral("/PLAYSTREAM ") + sound);
    EXPECT_EQ(audio->FileIn(1), sound);
    EXPECT_EQ(audio->FileIn(2), sound);
    form->ExecuteConsoleCommand(QStringLiteral("/FREESTREAMS"));
    EXPECT_EQ(audio->FileIn(1), QString());
    EXPECT_EQ(audio->FileIn(2), QString());

    form->ExecuteConsoleCommand(QStringLiteral("/PLAYSTREAM ") + data.path() + QStringLiteral("/none.wav"));
    KIVO_TRY_VERIFY(form->Console().Lines().contains(QStringLiteral("[BASS]: Unable to play the stream.")));
}

// The script's player: a boot script plays a generated tone in the first free slot, pauses and
// resumes it, reads its position, length and formatted tags, and stops it; the test asks for
// each step with a console word (the script's own routines) while the sound plays.
TEST_F(ServerConnectionsAudio, BootScriptPlaysPausesResumesReadsAndStopsATone)
{
    test::ToneFile wave;
    wave.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    wave.frames = 3 * 44100;
    wave.title = "Test Tone";
    wave.artist = "Kivo";
    const QString tone = data.path() + QStringLiteral("/tone.flac");
    ASSERT_TRUE(test::writeSound(tone, wave));
    writeScript(QStringLiteral("boot.ps"), "procedure PAUSETONE(Param: string);\n"
                                           "begin PauseStream(1); end;\n"
                                           "procedure RESUMETONE(Param: string);\n"
                                           "begin ResumeStream(1); end;\n"
                                           "procedure STOPTONE(Param: string);\n"
                                           "begin StopStream(1); end;\n"
                                           "procedure TONEINFO(Param: string);\n"
                                           "begin\n"
                                           "  writecon('position ' + FloatToStr(GetStreamTime(1)));\n"
                                           "  writecon('length ' + FloatToStr(GetStreamTotalTime(1)));\n"
                                           "  writecon('tags ' + GetTagInfoFormatted(1, '%ARTI - %TITL'));\n"
                                           "end;\n"
                                           "begin\n"
                                           "  PlayStream('" +
                                               tone.toUtf8() +
                                               "');\n"
                                               "  writecon('slots ' + IntToStr(GetMaximumChannelID));\n"
                                               "end.\n");
    // Made again so that the boot script written above runs at start.
    sessions.reset();
    audio.reset();
    form = makeForm();
    audio = std::make_unique<AudioDevice>(form->Console(), form->Settings());
    sessions = std::make_unique<ServerConnections>(*form);
    sessions->setAudio(audio.get());
    ASSERT_TRUE(form->Create());
    form->FirstShown(); // the boot script runs
    EXPECT_THAT(form->Console().Lines(), Contains(QStringLiteral("slots 8")));
    EXPECT_EQ(audio->FileIn(1), tone);
    ASSERT_TRUE(test::waitUntil([&] { return audio->GetStreamTime(1) > 0.1; }));

    // The routine's lines, parsed: position, length and tags.
    const auto info = [&] {
        const qsizetype before = form->Console().Lines().size();
        form->ExecuteConsoleCommand(QStringLiteral("/TONEINFO"));
        return form->Console().Lines().mid(before);
    };
    const auto seconds = [](const QString &line) { return line.section(u' ', 1).toDouble(); };

    form->ExecuteConsoleCommand(QStringLiteral("/PAUSETONE"));
    EXPECT_EQ(audio->State(1), AudioDevice::SlotState::Paused);
    QStringList lines = info();
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    const double pausedAt = seconds(lines[0]);
    EXPECT_GT(pausedAt, 0.1);
    EXPECT_NEAR(seconds(lines[1]), 3.0, 0.001);
    EXPECT_EQ(lines[2], QStringLiteral("tags Kivo - Test Tone"));
    EXPECT_EQ(seconds(info()[0]), pausedAt); // paused: the position holds

    form->ExecuteConsoleCommand(QStringLiteral("/RESUMETONE"));
    EXPECT_NE(audio->State(1), AudioDevice::SlotState::Paused);
    ASSERT_TRUE(test::waitUntil([&] { return audio->GetStreamTime(1) > pausedAt + 0.1; }));
    EXPECT_GT(seconds(info()[0]), pausedAt);

    form->ExecuteConsoleCommand(QStringLiteral("/STOPTONE"));
    EXPECT_EQ(audio->FileIn(1), QString());
    EXPECT_EQ(audio->State(1), AudioDevice::SlotState::Stopped);
    lines = info();
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], QStringLiteral("position 0"));
    EXPECT_EQ(lines[2], QStringLiteral("tags "));
    EXPECT_FALSE(form->Console().Text().contains(QStringLiteral("not available")));
}

// Every word "/HELP" lists is carried out once the application is composed.
TEST_F(ServerConnectionsAudio, EveryWordTheHelpListsHasItsCommand)
{
    int listed = 0;
    for (const QString &line : ConsoleInterpreter::helpLines()) {
        if (!line.startsWith(u'/'))
            continue;
        const QString word = line.section(u' ', 0, 0).mid(1);
        ++listed;
        EXPECT_TRUE(form->Interpreter().hasCommand(word)) << word.toStdString();
    }
    EXPECT_EQ(listed, 21);
}

TEST_F(ServerConnectionsAudio, AppliedSettingsReopenTheDeviceWithItsLines)
{
    form->ExecuteConsoleCommand(QStringLiteral("/PLAYSTREAM ") + sound);
    ASSERT_TRUE(audio->DeviceOpen());
    form->Settings().bass_device = 99;
    form->Store().ApplySettings();
    EXPECT_FALSE(audio->DeviceOpen());
    form->ExecuteConsoleCommand(QStringLiteral("/PLAYSTREAM ") + sound);
    EXPECT_THAT(form->Console().Lines(),
                IsSupersetOf({QStringLiteral("[BASS]: Freed locked device."),
                              QStringLiteral("[BASS]: Initializing device #99"),
                              QStringLiteral("[BASS]: Unable to initialize device. check settings. Set to "
                                             "\"default device\" if not sure"),
                              QStringLiteral("[BASS]: Unable to play stream. BASS device failed or not "
                                             "initailized.")}));
}

} // namespace
} // namespace kivo
