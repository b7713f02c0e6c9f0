#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QListWidget;
class QPushButton;

namespace kivo {

// "Run custom script": the scripts of the scripts folder by name, the first one preselected;
// "&Run >>" (or a double click on a name) ends the dialog with the chosen one.
class RunCustomScriptDialog : public QDialog
{
public:
    explicit RunCustomScriptDialog(const QStringList &names, QWidget *parent = nullptr);

    // The chosen name; empty when none is selected.
    QString Selected() const;

    QListWidget *Scripts = nullptr;
    QPushButton *RunButton = nullptr;

private:
    void run();
};

} // namespace kivo
