#pragma once

#include "features/widgets/listprompts.h"

#include <QDialog>

class QPushButton;
class QTreeView;

namespace kivo {

class IgnoreList;
class IgnoreListModel;

// "Ignored Users": the ignore rules as a table of "Nickname" and "Mask". "&Unignore" removes
// the selected rule after asking (ignores.dat is written at once); "Ok" closes.
class TfrmIgnore : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmIgnore(IgnoreList &list, QWidget *parent = nullptr);

    IgnoreListModel &Model() { return *m_model; }
    int SelectedRow() const;
    void SelectRow(int row);

    // Replaced by tests.
    ListPrompts Prompts;

    QTreeView *Rules = nullptr;
    QPushButton *UnignoreButton = nullptr;
    QPushButton *OkButton = nullptr;

private:
    void unignore();
    void updateButtons();

    IgnoreListModel *m_model = nullptr;
};

} // namespace kivo
