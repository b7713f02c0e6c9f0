#pragma once

#include "script/host/profilermodel.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace kivo::script {

// The script profiler ("Script Profiler"): the executed functions of the host's profile records
// and the details of the selected one. Behaviour is the model's; the dialog asks the questions
// and the file name.
class TfrmProfiler : public QDialog
{
public:
    // The model's ReadLog and ClearLog must be set; AskYesNo is set here unless already set.
    TfrmProfiler(ProfilerModel model, QWidget *parent = nullptr);

    // "&Update" (also on showing).
    void Update();
    // Selecting a row of FuncView.
    void SelectRow(int row);
    // "To &File" with the file already chosen.
    bool SaveTo(const QString &path);

    ProfilerModel &Model() { return m_model; }
    QTreeWidget *FuncView = nullptr;
    QPlainTextEdit *FuncLog = nullptr;
    QPushButton *CloseButton = nullptr;
    QPushButton *ClearButton = nullptr;
    QPushButton *UpdateButton = nullptr;
    QPushButton *ToFileButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void toFile();

    ProfilerModel m_model;
};

} // namespace kivo::script
