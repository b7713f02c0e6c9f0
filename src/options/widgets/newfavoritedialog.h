#pragma once

#include "settings/favoriteslist.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace kivo {

// "New favorite:": a description and the target's host, port ("+" for SSL) and channel
// (without "#"). "&Add" gives Favorite(); "&Cancel" nothing.
class NewFavoriteDialog : public QDialog
{
    Q_OBJECT
public:
    // What the dialog starts with: the current connection and channel, when there are.
    struct Draft
    {
        QString description;
        QString host;
        QString port;
        QString channel;
    };

    explicit NewFavoriteDialog(const Draft &draft, QWidget *parent = nullptr);

    Favorite Result() const;

    QLineEdit *DescriptionEdit = nullptr;
    QLineEdit *HostEdit = nullptr;
    QLineEdit *PortEdit = nullptr;
    QLineEdit *ChannelEdit = nullptr;
    QPushButton *AddButton = nullptr;
    QPushButton *CancelButton = nullptr;
};

} // namespace kivo
