#pragma once

#include "script/host/esimodules.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <vector>

class QListWidget;
class QPushButton;

namespace kivo::script {

// The modules manager ("Extensible Scripting Interface modules manager."): every *.esi of the
// program folder with a check box for ESIMODS.DAT, and the declarations of the selected one.
// "&Ok" writes the checked file names and ends with Accepted (the caller then runs
// InitModules); with no module listed it ends as cancelled; "&Cancel" writes nothing.
//
// Below them, the libraries scripts may load from outside the program folder ("&Add...",
// "&Remove"). A changed list goes to OnLibrariesChanged when "&Ok" is pressed, whether or not
// modules are listed; "&Cancel" drops the changes.
class TeSIFrm : public QDialog
{
public:
    explicit TeSIFrm(EsiModules &modules, QWidget *parent = nullptr);

    void SetLibraries(const QStringList &libraries);
    QStringList Libraries() const;
    std::function<void(const QStringList &libraries)> OnLibrariesChanged;
    // The file "&Add..." adds; empty when cancelled. Unset: a file dialog.
    std::function<QString()> AskLibraryFile;

    QListWidget *eSIMods = nullptr;
    QListWidget *esiExports = nullptr;
    QListWidget *LibraryList = nullptr;
    QPushButton *AddLibraryButton = nullptr;
    QPushButton *RemoveLibraryButton = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void AddLibraryClick();
    void RemoveLibraryClick();

private:
    void ok();
    void showExports(int row);

    EsiModules &m_modules;
    std::vector<EsiModules::ModuleInfo> m_list;
    QStringList m_libraries; // as given to SetLibraries
};

} // namespace kivo::script
