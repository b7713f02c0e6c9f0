#pragma once

#include "features/core/highlightrules.h"
#include "features/widgets/listprompts.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QListView;
class QPushButton;

namespace kivo {

class HighlightListModel;
class SettingsStore;
struct settings;

// The highlight options: the engine switch, the rule list with "&Add", "&Modify" and
// "&Delete", and the beep, balloon and hide-in-tray switches ("Hide Kivo in tray when
// minimized." only while the balloon box is ticked). The list is written to Kivo.ini with
// every change (see HighlightListModel); the switches are values of the dialog around the
// page, filled from and taken over into the settings record by Fill and TakeOver.
class HighlightPage : public QWidget
{
    Q_OBJECT
public:
    explicit HighlightPage(SettingsStore &store, QWidget *parent = nullptr);

    HighlightListModel &Model() { return *m_model; }
    int SelectedRow() const;
    void SelectRow(int row);

    void Fill(const settings &record);
    void TakeOver(settings &record) const;

    // Replaced by tests: the yes/no question of "&Delete", and the rule editor, which edits
    // `rule` in place and gives true on OK.
    ListPrompts Prompts;
    std::function<bool(bool adding, HighlightRule &rule)> EditRule;

    QCheckBox *EnableBox = nullptr;
    QListView *Rules = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *ModifyButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QCheckBox *BeepBox = nullptr;
    QCheckBox *BalloonBox = nullptr;
    QCheckBox *BalloonHideBox = nullptr;

private:
    void addRule();
    void modifyRule();
    void deleteRule();
    void updateControls();

    HighlightListModel *m_model = nullptr;
};

} // namespace kivo
