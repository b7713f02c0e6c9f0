#pragma once

#include "features/core/highlightrules.h"

#include <QAbstractListModel>
#include <QStringList>

namespace kivo {

class SettingsStore;

// The "Highlights:" list of the highlight options: the stored rules (highlights/count, h1 ...
// in Kivo.ini) shown by their words. Every add, modify and delete writes the whole section
// at once, whatever becomes of the dialog around the list; the rule table the channel
// windows test is reloaded when the settings are next applied or loaded. Rules the list does
// not touch keep their stored text as it is.
//
// User-interface thread only. The store outlives the model.
class HighlightListModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit HighlightListModel(SettingsStore &store, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    HighlightRule rule(int row) const;
    // Each gives false for a row outside the list or when Kivo.ini could not be written (the
    // list keeps the change either way).
    bool addRule(const HighlightRule &rule);
    bool modifyRule(int row, const HighlightRule &rule);
    bool removeRule(int row);
    // Takes the rules of the store again.
    void reload();

private:
    bool save();

    SettingsStore &m_store;
    QStringList m_texts;
};

} // namespace kivo
