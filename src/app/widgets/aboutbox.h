#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace kivo {

// The About box of "&Help": the program's caption and version, and below them the loaded
// script's own version line (what its onScriptVersion returned, or the text saying it has none).
class AboutBox : public QDialog
{
    Q_OBJECT
public:
    explicit AboutBox(const QString &scriptVersion, QWidget *parent = nullptr);

    QLabel *ProductLabel = nullptr;
    QLabel *VersionLabel = nullptr;
    QLabel *ScriptVersionLabel = nullptr;
    QPushButton *OkButton = nullptr;
};

} // namespace kivo
