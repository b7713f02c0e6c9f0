#pragma once

#include "irc/support/fakeirctransport.h"
#include "irc/support/irceventrecorder.h"
#include "irc/tidirc.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace kivo::test {

// A test fixture with an engine on a fake transport. connectOnline() registers it as "me"
// on irc.example.net; recordEvents() starts recording the engine's events. On failure the
// whole conversation and the recorded events are printed.
class IrcEngineTest : public ::testing::Test
{
protected:
    IrcEngineTest() : engine(std::make_unique<kivo::irc::TIdIRC>()), irc(*engine)
    {
        auto transport = std::make_unique<FakeIrcTransport>();
        fake = transport.get();
        irc.SetTransport(std::move(transport));
        irc.Host = QStringLiteral("irc.example.net");
        irc.SetNick("me");
        irc.AltNick = "me_";
    }

    void TearDown() override
    {
        if (HasFailure()) {
            std::cout << "---- conversation ----\n" << fake->dump().toStdString();
            if (events)
                std::cout << "---- events ----\n" << events->dump().toStdString();
            std::cout << "----------------------\n";
        }
        // The engine raises nothing while it is destroyed: handlers that refer to locals of
        // the test body, gone by now, may stay assigned.
        fake = nullptr;
        engine.reset();
    }

    // Records every event from now on (see IrcEventRecorder for `leaveOut`).
    IrcEventRecorder &recordEvents(const QByteArrayList &leaveOut = {})
    {
        events = std::make_unique<IrcEventRecorder>(irc, leaveOut);
        return *events;
    }

    void connectOnline()
    {
        irc.Connect();
        fake->feed(":irc.example.net 001 me :Welcome");
        fake->takeSent();
    }

    // Connects, joins `channel` and feeds a names reply with `names`.
    void joinWithNames(const QByteArray &channel, const QByteArray &names)
    {
        connectOnline();
        fake->feed(":me!u@h JOIN " + channel);
        fake->feed(":irc.example.net 353 me = " + channel + " :" + names);
        fake->feed(":irc.example.net 366 me " + channel + " :End of /NAMES list.");
        fake->takeSent();
    }

    std::unique_ptr<kivo::irc::TIdIRC> engine;
    kivo::irc::TIdIRC &irc;
    FakeIrcTransport *fake = nullptr;
    std::unique_ptr<IrcEventRecorder> events;
};

} // namespace kivo::test
