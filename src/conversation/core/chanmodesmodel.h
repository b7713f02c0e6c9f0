#pragma once

#include "conversation/core/channelmodechange.h"
#include "conversation/core/floodrules.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <array>

namespace kivo {

class Tchatwin;

// What the channel mode editor and its advanced dialog edit, without a widget: the mode check
// boxes (t n i m k l p s and, in the advanced dialog, f R C O M N), the key and limit texts,
// the flood rules of +f, the topic, and the ban, exception and invite lists that the server
// fills while the editor is open. OK sends one MODE line with the changes only, and a TOPIC
// line when the topic text differs from the channel's.
//
// The channel window must outlive the model; while open it is the window's ModeEditor.
// User-interface thread only.
class ChanModesModel : public QObject
{
    Q_OBJECT
public:
    explicit ChanModesModel(Tchatwin &channel, QObject *parent = nullptr);
    ~ChanModesModel() override;

    // The channel window; null once it has gone.
    Tchatwin *Channel() const;
    // "Channel Modes [" + channel + "]".
    QString Caption() const;

    // Takes the channel's modes, key, limit, flood rule and topics, asks the server for the
    // three lists and tells the channel's view so. False, with nothing sent and Error set,
    // when the stored flood rule has a number that is not a decimal integer.
    bool Open();
    // OK: sends what changed. False, with nothing sent and Error set, when the limit is
    // checked but not a decimal integer.
    bool Apply();
    // The MODE line's mode text that Apply would send now (empty when nothing changed), or
    // false when the limit is not a number.
    bool PendingModeChange(QByteArray &modes) const;
    QString Error;
    // The conversion error of a text that should have been a decimal integer.
    static QString NotAnInteger(const QString &text);

    // ---- the check boxes, by mode letter (t n i m k l p s f R C O M N) ----
    bool Checked(char letter) const { return m_want.Flag(letter); }
    // Private (+p) and secret (+s) exclude each other: checking one unchecks the other.
    void SetChecked(char letter, bool on);
    bool FloodEnabled() const { return Checked('f'); }

    // ---- texts ----
    QString KeyStr;
    QString Limit;
    QStringList Topics; // the topic history, oldest first
    QString TopicText;  // the topic to set
    FloodRules Flood;

    // ---- the lists ('b' bans, 'e' exceptions, 'I' invites) ----
    static constexpr char ListLetters[] = "beI";
    const QByteArrayList &List(char list) const;
    // An entry the server sent (367, 348, 346); other letters are ignored.
    void AddListEntry(char list, const QByteArray &mask);
    // The server's end of a list (368, 349, 347).
    void EndList(char list);
    bool ListComplete(char list) const;
    // "&Remove": "MODE <channel> -b <entry>", the list is emptied and fetched again
    // ("MODE <channel> +b"). A row outside the list does nothing.
    void RemoveEntry(char list, int row);

signals:
    void listChanged(char list);

private:
    ChannelModeState channelState() const;
    bool wantedState(ChannelModeState &want) const;
    QByteArray encode(const QString &text) const;
    QByteArrayList *list(char letter);

    QPointer<Tchatwin> m_channel;
    ChannelModeState m_want;
    std::array<bool, 3> m_listComplete{};
};

} // namespace kivo
