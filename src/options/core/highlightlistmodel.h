#pragma once

#include "features/core/highlightrules.h"

#include <QStringList>

#include <functional>

namespace kivo {

// The rule list of the "&Highlight" page. Every add, modify and delete writes the whole list at
// once through `save` (Kivo.ini, section highlights), whatever the dialog's end; the rule table
// itself is reloaded when the settings are next applied or loaded.
class HighlightListModel
{
public:
    using Save = std::function<bool(const QStringList &texts)>;

    HighlightListModel(QStringList texts, Save save) : m_texts(std::move(texts)), m_save(std::move(save)) {}

    const QStringList &Texts() const { return m_texts; }
    int Count() const { return int(m_texts.size()); }
    // What the list shows: each rule's word.
    QStringList Words() const;
    HighlightRule Rule(int index) const;

    void Add(const HighlightRule &rule);
    bool Modify(int index, const HighlightRule &rule);
    bool Remove(int index);

    static QString RemoveTitle() { return QStringLiteral("Remove?"); }
    static QString RemoveQuestion() { return QStringLiteral("Do you wish to remove this highlight?"); }

private:
    void save();

    QStringList m_texts;
    Save m_save;
};

} // namespace kivo
