#pragma once

#include "features/widgets/listprompts.h"

#include <QDialog>

class QListView;
class QPlainTextEdit;
class QPushButton;

namespace kivo {

class AliasListModel;
class AliasStore;

// The alias editor ("Alias editor"): the alias names on the left, the selected alias's
// command lines (one a line) on the right. Leaving the text area stores its lines under the
// selected name; so do choosing another name and closing the window, so an edit is never
// lost. "&Add" puts a new name into the list (stored with its first lines), "&Remove" deletes
// the selected alias after asking. Every change writes aliases.dat at once.
class TfrmAlias : public QDialog
{
    Q_OBJECT
public:
    explicit TfrmAlias(AliasStore &store, QWidget *parent = nullptr);
    ~TfrmAlias() override;

    AliasListModel &Model() { return *m_model; }
    int SelectedRow() const;
    void SelectRow(int row);

    // Replaced by tests.
    ListPrompts Prompts;

    QListView *AliasList = nullptr;
    QPlainTextEdit *AliasDoes = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *RemoveButton = nullptr;
    QPushButton *CloseButton = nullptr;

    void done(int result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showLines(int row);
    void storeLines();
    void addAlias();
    void removeAlias();

    AliasListModel *m_model = nullptr;
    int m_shownRow = -1; // the row whose lines the text area holds
    bool m_removing = false;
};

} // namespace kivo
