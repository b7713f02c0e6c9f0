#pragma once

#include "settings/serverlist.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kivo {

// "Add/Edit Server": one entry of the serverbook. OK closes only when description, host name
// and port are all filled in; an empty group becomes "Servers".
class TServEditor : public QDialog
{
    Q_OBJECT
public:
    enum class Purpose { Add, Edit };

    TServEditor(Purpose purpose, const QStringList &groups, QWidget *parent = nullptr);

    // Fills the fields from an entry (the password stays empty when it is the placeholder).
    void SetEntry(const ServerEntry &entry);
    // The entry as typed, once OK was accepted.
    const ServerEntry &Entry() const { return m_entry; }

    QLineEdit *DescriptionEdit = nullptr;
    QLineEdit *HostEdit = nullptr;
    QLineEdit *PortEdit = nullptr;
    QComboBox *GroupBox = nullptr;
    QLineEdit *PasswordEdit = nullptr;
    QLineEdit *NickEdit = nullptr;
    // The SASL login: mechanism ("None" for no login), account, password, client certificate
    // file (EXTERNAL), and whether a failed login ends the connection.
    QComboBox *MechanismBox = nullptr;
    QLineEdit *AccountEdit = nullptr;
    QLineEdit *SaslPasswordEdit = nullptr;
    QLineEdit *CertificateEdit = nullptr;
    QCheckBox *RequiredBox = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void OkClick();

private:
    ServerEntry m_entry;
};

} // namespace kivo
