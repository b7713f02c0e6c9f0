#pragma once

#include "features/core/patternset.h"

#include <QSet>

#include "base/userlistchecks.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>

namespace kivo {

// One ignore rule: a nick (or the marker for a rule given as a mask alone) and a fragment of
// the sender address (user@host).
struct IgnoreRule
{
    QByteArray nick;
    QByteArray mask;

    bool operator==(const IgnoreRule &) const = default;
};

// The ignore rules, kept in ignores.dat in the data folder: two lines per rule, the nick then
// the mask. Every change is written to the file at once.
//
// A sender is ignored when, for some rule, the nick equals the sender's nick, or the mask
// occurs inside the sender's address (equal to it included); letter case is ignored. An
// empty nick or mask matches nothing, so a rule never ignores everyone and a DCC offer
// (checked with an empty address) is never dropped through a rule's empty mask.
//
// User-interface thread only.
class IgnoreList : public IgnoreCheck
{
public:
    static constexpr const char *maskOnlyNick = ">maskonly";

    explicit IgnoreList(QString dataFolder);

    QString filePath() const { return m_path; }
    // Reads the file. A missing file gives no rules; false when the file could not be read
    // whole or held damaged rules (the rules that could be read are kept).
    bool load();
    // Takes the rules from the lines of a file; false when the lines held damaged rules (or an
    // odd line at the end).
    bool loadLines(const QList<QByteArray> &lines);

    const QList<IgnoreRule> &rules() const { return m_rules; }
    // Each writes the file; false when it could not be written (the list holds the change).
    // A nick or mask that is empty or holds blanks or control characters is not added (false).
    bool add(const QByteArray &nick, const QByteArray &mask);
    bool addMask(const QByteArray &mask) { return add(QByteArray(maskOnlyNick), mask); }
    // Removes rule `index` (from 0); an index outside the list does nothing and gives false.
    bool remove(qsizetype index);

    bool IsIgnored(QByteArrayView nick, QByteArrayView address) const override;

private:
    bool save() const;

    QString m_path;
    QList<IgnoreRule> m_rules;
    void reindex();

    // For matching, upper-cased: the nicks, and the masks searched for in one pass.
    QSet<QByteArray> m_upperNicks;
    PatternSet<char> m_upperMasks;
};

} // namespace kivo
