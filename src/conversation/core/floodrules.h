#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>

namespace kivo {

// The parameter of channel mode +f as the mode editor reads and writes it:
//
//   param = "[" rule { "," rule } "]:" seconds
//   rule  = count type-letter "#" action-letter minutes
//
// for example "[10j#i5,10c#C5]:30": 10 joins in 30 seconds set +i for 5 minutes, 10 CTCPs
// set +C for 5 minutes. The five rule types are joins (j), CTCPs (c), messages (m), nick
// changes (n) and text lines (t); a text rule kicks or bans and has no minutes.
struct FloodRule
{
    int Count = 10;
    int Action = 0; // index into the type's actions (ActionLetters / ActionCaptions)
    int Minutes = 5;
    bool Enabled = false;

    friend bool operator==(const FloodRule &, const FloodRule &) = default;
};

class FloodRules
{
public:
    enum Type { Joins, Ctcps, Messages, Nicks, Texts, TypeCount };
    static constexpr char TypeLetters[] = "jcmnt";

    std::array<FloodRule, TypeCount> Rules{};
    int FloodSeconds = 30;

    // The action letters of a type, by action index ("iR" for joins).
    static QByteArrayView ActionLetters(Type type);
    // The choices the advanced dialog shows for a type, by action index.
    static QList<QString> ActionCaptions(Type type);

    // Reads a stored +f parameter over the current rules. A parameter without ":" changes
    // nothing. Mentioned rules become enabled (action 0, minutes 1 unless given); rules of
    // unknown types are ignored, unmentioned ones keep what they had. False, with the rules
    // left as they were and the offending text in `badNumber`, when a count, minutes or the
    // seconds are not decimal integers.
    bool Read(QByteArrayView parameter, QByteArray *badNumber = nullptr);
    // The parameter of the enabled rules in the order j, c, m, n, t; empty when none is
    // enabled.
    QByteArray Compose() const;
    bool AnyEnabled() const;

    friend bool operator==(const FloodRules &, const FloodRules &) = default;
};

} // namespace kivo
