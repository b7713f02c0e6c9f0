#pragma once

#include "server/support/fakesession.h"
#include "support/qtprinters.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>

namespace kivo::test {

// A fixture with one FakeSession named `session`; a failing test prints everything the
// session saw.
class ServerWindowTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        if (HasFailure())
            std::cout << session.dump().toStdString();
    }
    FakeSession session;
};

} // namespace kivo::test

// The WeeChat-style checks: feed a server line, check what the client sent, check what a
// window shows. CHECK_SENT and CHECK_SRV/CHECK_CHAN look at what is new since their last check.
#define RECV(line) session.recv(QByteArray(line))
#define CHECK_SENT(line) EXPECT_THAT(session.takeSent(), ::testing::Contains(QByteArray(line)))
#define CHECK_NO_SENT() EXPECT_THAT(session.takeSent(), ::testing::IsEmpty())
#define CHECK_SRV(line) EXPECT_THAT(session.newServerLines(), ::testing::Contains(QByteArray(line)))
#define CHECK_NO_SRV() EXPECT_THAT(session.newServerLines(), ::testing::IsEmpty())
#define CHECK_CHAN(channel, line)                                                                            \
    EXPECT_THAT(session.newChannelLines(QByteArray(channel)), ::testing::Contains(QByteArray(line)))
#define CHECK_NO_CHAN(channel) EXPECT_THAT(session.newChannelLines(QByteArray(channel)), ::testing::IsEmpty())
