#pragma once

#include "app/core/backgroundpicturemodel.h"

#include <QDialog>
#include <QImage>

#include <functional>

class QButtonGroup;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace kivo {

// The "Example:" area: a white window of a typical size, drawn scaled down, with the picture
// at the place a text box draws it for the chosen orientation.
class BackgroundPicturePreview : public QWidget
{
    Q_OBJECT
public:
    // The size of the window the example stands for.
    static constexpr int exampleWidth = 800;
    static constexpr int exampleHeight = 500;

    explicit BackgroundPicturePreview(QWidget *parent = nullptr);
    void SetPicture(const QImage &picture, int orientation);
    // Where the picture is drawn inside `area` (empty when nothing is drawn).
    static QRect PictureRect(const QRect &area, QSize pictureSize, int orientation);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    int m_orientation = -1;
};

// "Select a background bitmap": the orientation choices, "&Browse" for the file, the preview,
// "&Ok" and "&Cancel". On Accepted the caller stores File() and Orientation()
// (background/image, background/orientation, SaveSettings), loads the picture and hands it with
// the orientation to every open conversation view.
class BackgroundPictureDialog : public QDialog
{
    Q_OBJECT
public:
    BackgroundPictureDialog(const QString &file, int orientation, QWidget *parent = nullptr);

    BackgroundPictureModel &Model() { return m_model; }
    QString File() const { return m_model.File(); }
    int Orientation() const { return m_model.Orientation(); }

    // The file chooser; an empty answer leaves everything as it was. Tests answer it.
    std::function<QString()> AskFileName;
    // The chooser's filter: bitmaps, JPEG pictures, or both.
    static QString FileFilter();

    QButtonGroup *Orientations = nullptr; // button id = list position
    QLineEdit *FileEdit = nullptr;
    QPushButton *BrowseButton = nullptr;
    BackgroundPicturePreview *Preview = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

    void BrowseClick();

private:
    void showModel();
    BackgroundPictureModel m_model;
};

} // namespace kivo
