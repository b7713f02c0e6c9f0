#pragma once

#include "irc/tidirc.h"
#include "support/qtprinters.h" // lines print as text in test failures

#include <QByteArray>
#include <QByteArrayList>
#include <QByteArrayView>

#include <memory>

namespace kivo::test {

// Records the events of one engine as printable lines, one per event, in the order the
// engine raised them: "OnMessage bob #chat hello", "OnStateChange irsLoggingOn".
//
// Attaching assigns every On... event of the engine, and its OnChannelUpdate (which the
// engine copies into the channel records it creates from then on), except the events named
// in `leaveOut`. A few events change what the engine does merely by being assigned: an
// assigned OnList keeps the list rows, an assigned OnNicksInUse is asked for a nick (the
// recorder keeps the one offered). Leave those out where a test pins the unassigned
// behaviour. A test may assign its own handler to an event after attaching.
//
// Arguments are written as:
//   user     its nick; "srv:" + its address when it has no nick (a server); "nil"
//   channel  its name; "nil"
//   text     as it is; free text that may be empty or hold blanks stands last, or in [..]
// and each event adds the fields a reader needs (a parted user's reason, a channel's end
// reason); see the table in irceventrecorder.cpp.
//
// The lines are shared between the recorder and the handlers it assigned, so the recorder
// and the engine may be destroyed in either order.
class IrcEventRecorder
{
public:
    explicit IrcEventRecorder(kivo::irc::TIdIRC &irc, const QByteArrayList &leaveOut = {});

    QByteArrayList lines() const;
    QByteArrayList take(); // the lines so far; they are forgotten
    void clear();
    bool has(QByteArrayView line) const;
    // The lines of one event without the event's name: of("OnSend") gives the sent lines.
    QByteArrayList of(QByteArrayView event) const;
    // The whole lines that start with `prefix` ("OnDCC": every DCC event).
    QByteArrayList linesStartingWith(QByteArrayView prefix) const;
    QByteArray dump() const; // every line, each ended by LF

    // Adds a line of the test's own (a marker between steps).
    void note(const QByteArray &line);
    // Formats every event but keeps no line (fuzzing: only the reading matters).
    void setKeepLines(bool keep);
    // Bytes of every line formatted so far, kept or not.
    qint64 bytesFormatted() const;

    static QByteArray userText(const kivo::irc::TIdIRCUser *user);
    static QByteArray channelText(const kivo::irc::TIdIRCChannel *channel);
    static QByteArray stateName(kivo::irc::TIdIRCState state);
    static QByteArray updateName(kivo::irc::TIdIRCChannelUpdateType type);

private:
    struct Log;
    std::shared_ptr<Log> m_log;
};

} // namespace kivo::test
