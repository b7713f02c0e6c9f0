#pragma once

#include <QDialog>
#include <QStringList>

class QPlainTextEdit;
class QPushButton;

namespace kivo {

// The error report window: every unhandled error of the run in one text box, "&Copy to
// clipboard" (selects all and copies) and "&Exit" (closes; the caller then ends the program
// when the report was shown because too many errors came together).
class ErrorReportDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ErrorReportDialog(const QStringList &messages, QWidget *parent = nullptr);

    QPlainTextEdit *Messages = nullptr;
    QPushButton *CopyButton = nullptr;
    QPushButton *ExitButton = nullptr;

    void CopyClick();
};

} // namespace kivo
