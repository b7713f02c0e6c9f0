#pragma once

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;

namespace kivo::script {

// "Apply Object Conversion?": asks whether a script may have the object behind a handle. Shows
// the handle as "0x" + 8 upper-case hex digits and the type detected for it; "&No" is the default
// and the cancel button, so Enter and Escape both refuse.
class TWinConfirm : public QDialog
{
    Q_OBJECT
public:
    TWinConfirm(std::uint32_t address, const QString &typeName, QWidget *parent = nullptr);

    // "0x" + 8 upper-case hex digits.
    static QString AddressText(std::uint32_t address);
    // Modal; true for "&Yes". `makeDefault` gets the check box state either way.
    static bool Ask(QWidget *parent, std::uint32_t address, const QString &typeName, bool *makeDefault);

    QLabel *AddressLabel = nullptr;
    QLabel *TypeLabel = nullptr;
    QCheckBox *DefaultChoice = nullptr;
    QPushButton *YesButton = nullptr;
    QPushButton *NoButton = nullptr;
};

} // namespace kivo::script
