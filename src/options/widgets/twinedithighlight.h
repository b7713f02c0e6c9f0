#pragma once

#include "features/core/highlightrules.h"

#include <QDialog>

class QButtonGroup;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kivo {

// The highlight rule editor: "Highlight:", "Highlight triggers on:" and "Color:" (no colour,
// then a swatch of each of the 16 palette colours).
class TwinEditHighlight : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose { Add, Edit };
    static constexpr int colourEntryHeight = 14;

    explicit TwinEditHighlight(Purpose purpose, QWidget *parent = nullptr);

    void SetRule(const HighlightRule &rule);
    HighlightRule Rule() const;

    QLineEdit *WordEdit = nullptr;
    QButtonGroup *Triggers = nullptr; // id = trigger
    QComboBox *ColourBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

} // namespace kivo
