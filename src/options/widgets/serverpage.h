#pragma once

#include "options/core/serverpagemodel.h"

#include <QWidget>

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

namespace kivo {

// The server list of the "&Servers" page and of the "Serverbook": the group and server
// drop-downs, the shown server's details and the buttons. Every change goes to servers.ini
// at once through the model.
class ServerPage : public QWidget
{
    Q_OBJECT
public:
    explicit ServerPage(ServerPageModel &model, QWidget *parent = nullptr);

    ServerPageModel &Model() { return m_model; }

    // The editor: (title purpose, groups, entry to fill in or none) -> the entry on OK. Unset:
    // the real editor opens modally. Tests answer it.
    std::function<std::optional<ServerEntry>(bool edit, const QStringList &groups,
                                             const std::optional<ServerEntry> &entry)>
        EditServer;
    // A Yes/No question; unset: the real message box.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    // "&Connect To Server" with the shown entry.
    std::function<void(const ServerEntry &entry)> OnConnect;

    QComboBox *GroupBox = nullptr;
    QComboBox *ServerBox = nullptr;
    QLineEdit *HostEdit = nullptr;
    QLineEdit *PortEdit = nullptr;
    QLineEdit *NickEdit = nullptr;
    QCheckBox *SslBox = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *EditButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *ConnectButton = nullptr;

    void AddClick();
    void EditClick();
    void DeleteClick();
    void ConnectClick();
    // Shows the model: groups, servers, details.
    void Refresh();

private:
    std::optional<ServerEntry> edit(bool existing, const std::optional<ServerEntry> &entry);
    bool ask(const QString &title, const QString &text);
    void showDetails();

    ServerPageModel &m_model;
};

} // namespace kivo
