#pragma once

#include "settings/favoriteslist.h"

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;

namespace kivo {

// "Manage favorites.": the descriptions, the up and down arrows that move the selected
// favorite, "&Delete" (after a question) and "&Close". Changes apply to the list at once; the
// owner saves it and rebuilds the menu when the dialog closes.
class ManageFavoritesDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ManageFavoritesDialog(FavoritesList &favorites, QWidget *parent = nullptr);

    // A Yes/No question; unset: the real message box.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;

    QListWidget *List = nullptr;
    QPushButton *UpButton = nullptr;
    QPushButton *DownButton = nullptr;
    QPushButton *DeleteButton = nullptr;
    QPushButton *CloseButton = nullptr;

    void UpClick();
    void DownClick();
    void DeleteClick();

private:
    void refresh(int select);

    FavoritesList &m_favorites;
};

} // namespace kivo
