#pragma once

#include "options/core/highlightlistmodel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QListWidget;
class QPushButton;

namespace kivo {

// The rule list of the "&Highlight" page: "Highlights:" with "&Add", "&Modify" and "&Delete".
// Every change is written at once through the model.
class HighlightPage : public QWidget
{
    Q_OBJECT
public:
    explicit HighlightPage(HighlightListModel &model, QWidget *parent = nullptr);

    // The rule editor: (edit, rule to fill in) -> the rule on OK; unset: the real editor.
    std::function<std::optional<HighlightRule>(bool edit, const HighlightRule &rule)> EditRule;
    // A Yes/No question; unset: the real message box.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;

    QListWidget *RuleList = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *ModifyButton = nullptr;
    QPushButton *DeleteButton = nullptr;

    void AddClick();
    void ModifyClick();
    void DeleteClick();

private:
    std::optional<HighlightRule> edit(bool existing, const HighlightRule &rule);
    void refresh(int select);

    HighlightListModel &m_model;
};

} // namespace kivo
