#pragma once

#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringList>

namespace kivo::script {

// The completion list and the parameter hints of the script editor, read from codecomplete.ini
// in the program folder.
//
// Two sections, QUICKHELP and CODEHINT, each with COUNT (default 1) and the keys n0, n1, ...
// up to COUNT - 1. Every value is a delimited list that must hold exactly two items, else the
// entry is skipped. QUICKHELP: the text inserted, then the text the list shows. CODEHINT: a
// function name (upper case) and the parameter hint shown for it.
class CodeCompletion
{
public:
    struct Proposal
    {
        QString insert;
        QString shown;
        bool operator==(const Proposal &) const = default;
    };

    static CodeCompletion Parse(QByteArrayView iniText);
    // A missing or unreadable file gives empty lists.
    static CodeCompletion Load(const QString &path);

    const QList<Proposal> &Proposals() const { return m_proposals; }
    // Parallel lists: function names and their hints.
    const QStringList &HintNames() const { return m_hintNames; }
    const QStringList &HintTexts() const { return m_hintTexts; }
    // The hint of a function name (matched upper-cased); empty when there is none.
    QString HintFor(const QString &name) const;

private:
    QList<Proposal> m_proposals;
    QStringList m_hintNames;
    QStringList m_hintTexts;
};

} // namespace kivo::script
