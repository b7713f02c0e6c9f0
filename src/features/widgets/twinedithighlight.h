#pragma once

#include "features/core/highlightrules.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kivo {

// The highlight rule editor: the word ("Highlight:"), what it is looked for in ("Highlight
// triggers on:") and the colour of a matching line ("Color:", no colour or one of the 16 IRC
// colours). Titled "Add highlight." with an "&Add" button, or "Edit highlight." with "&Edit"
// when it edits a rule.
class TwinEditHighlight : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose { Add, Edit };

    explicit TwinEditHighlight(Purpose purpose, const HighlightRule &rule = {}, QWidget *parent = nullptr);

    HighlightRule Rule() const;

    QLineEdit *Word = nullptr;
    QButtonGroup *Trigger = nullptr; // ids are the trigger numbers
    QComboBox *Colour = nullptr;     // 17 entries: none, then the palette in order
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

} // namespace kivo
