#pragma once

#include "script/host/esimodules.h"

#include <QDialog>

#include <vector>

class QListWidget;
class QPushButton;

namespace kivo::script {

// The modules manager ("Extensible Scripting Interface modules manager."): every *.esi of the
// program folder with a check box for ESIMODS.DAT, and the declarations of the selected one.
// "&Ok" writes the checked file names and ends with Accepted (the caller then runs
// InitModules); with no module listed it ends as cancelled; "&Cancel" writes nothing.
class TeSIFrm : public QDialog
{
public:
    explicit TeSIFrm(EsiModules &modules, QWidget *parent = nullptr);

    QListWidget *eSIMods = nullptr;
    QListWidget *esiExports = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    void ok();
    void showExports(int row);

    EsiModules &m_modules;
    std::vector<EsiModules::ModuleInfo> m_list;
};

} // namespace kivo::script
