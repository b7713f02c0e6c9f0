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

TEST_F(ServerConnectionsAudio, StartUpOpensTheDeviceSilently)
{
    EXPECT_TRUE(audio->DeviceOpen());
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
