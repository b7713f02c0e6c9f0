#include "app/widgets/backgroundpicturedialog.h"

#include <QButtonGroup>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace kivo {

BackgroundPicturePreview::BackgroundPicturePreview(QWidget *parent) : QWidget(parent)
{
    setMinimumSize(160, 100);
}

void BackgroundPicturePreview::SetPicture(const QImage &picture, int orientation)
{
    m_picture = picture;
    m_orientation = orientation;
    update();
}

// The scale is the one at which the example window fits into the area, so the picture keeps its
// size relative to that window. In an area of 400 x 250 at (0, 0) the scale is 0.5: a 200 x 100
// picture becomes 100 x 50, and orientation 3 puts it at (300, 200).
QRect BackgroundPicturePreview::PictureRect(const QRect &area, QSize pictureSize, int orientation)
{
    // The preview starts with orientation -1 and a null picture; both end here as an empty
    // rectangle, which paintEvent takes as nothing to draw.
    if (pictureSize.isEmpty() || area.isEmpty() || orientation < 0 || orientation > 3)
        return {};
    const double scale = std::min(double(area.width()) / exampleWidth, double(area.height()) / exampleHeight);
    // A very small picture would round to 0 and count as empty, so each side keeps at least one
    // pixel.
    const int w = std::max(1, int(std::lround(pictureSize.width() * scale)));
    const int h = std::max(1, int(std::lround(pictureSize.height() * scale)));
    const bool bottom = orientation == 1 || orientation == 3;
    const bool right = orientation == 2 || orientation == 3;
    // QRect::right() is the last column inside the area, one less than left plus width, hence the
    // + 1; bottom() works the same way.
    const int x = right ? area.right() + 1 - w : area.left();
    const int y = bottom ? area.bottom() + 1 - h : area.top();
    return QRect(x, y, w, h);
}

QSize BackgroundPicturePreview::sizeHint() const
{
    // Three tenths of the example window plus one pixel of frame on each side: 242 x 152.
    return QSize(exampleWidth * 3 / 10 + 2, exampleHeight * 3 / 10 + 2);
}

void BackgroundPicturePreview::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    // The example window keeps its proportions, centred in whatever space the layout gives.
    QSize size(exampleWidth, exampleHeight);
    // Two pixels each way are left for the frame: a widget of 242 x 152 gets an area of 240 x 150
    // at (1, 1).
    size.scale(width() - 2, height() - 2, Qt::KeepAspectRatio);
    const QRect area(QPoint((width() - size.width()) / 2, (height() - size.height()) / 2), size);
    // drawRect with a one pixel pen paints one column and one row beyond the rectangle's size, so
    // this outline lies just outside the white area on all four sides.
    const QRect frame = area.adjusted(-1, -1, 0, 0);
    p.fillRect(area, Qt::white);
    p.setPen(palette().color(QPalette::Mid));
    p.drawRect(frame);
    const QRect target = PictureRect(area, m_picture.size(), m_orientation);
    if (target.isEmpty())
        return;
    // A picture larger than the example window is cut off at its edge and does not paint over the
    // frame.
    p.setClipRect(area);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, m_picture);
}

QString BackgroundPictureDialog::FileFilter()
{
    return QStringLiteral("Windows bitmap (*.bmp);;JPEG (*.jpg);;All supported fileformats (*.bmp *.jpg)");
}

BackgroundPictureDialog::BackgroundPictureDialog(const QString &file, int orientation, QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TfrmBackground"));
    setWindowTitle(QStringLiteral("Select a background bitmap"));
    AskFileName = [this] {
        return QFileDialog::getOpenFileName(this, QStringLiteral("Select a background bitmap"), File(),
                                            FileFilter());
    };

    auto *choices = new QGroupBox(QStringLiteral("Image Orientation:"), this);
    choices->setObjectName(QStringLiteral("ImageOrientationGroup"));
    auto *choicesBox = new QVBoxLayout(choices);
    Orientations = new QButtonGroup(this);
    const QStringList names = BackgroundPictureModel::OrientationNames();
    for (int i = 0; i < names.size(); ++i) {
        auto *button = new QRadioButton(names[i], choices);
        Orientations->addButton(button, i);
        choicesBox->addWidget(button);
    }
    choicesBox->addStretch();

    auto *example = new QGroupBox(QStringLiteral("Example:"), this);
    example->setObjectName(QStringLiteral("ExampleGroup"));
    auto *exampleBox = new QVBoxLayout(example);
    Preview = new BackgroundPicturePreview(example);
    exampleBox->addWidget(Preview);

    FileEdit = new QLineEdit(this);
    FileEdit->setReadOnly(true);
    BrowseButton = new QPushButton(QStringLiteral("&Browse"), this);
    BrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    OkButton = new QPushButton(QStringLiteral("&Ok"), this);
    OkButton->setObjectName(QStringLiteral("OkButton"));
    CancelButton = new QPushButton(QStringLiteral("&Cancel"), this);
    CancelButton->setObjectName(QStringLiteral("CancelButton"));
    OkButton->setDefault(true);

    auto *top = new QHBoxLayout;
    top->addWidget(choices);
    top->addWidget(example, 1);
    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(FileEdit, 1);
    fileRow->addWidget(BrowseButton);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkButton);
    buttons->addWidget(CancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top, 1);
    layout->addLayout(fileRow);
    layout->addLayout(buttons);

    m_model.Open(file, orientation);
    showModel();

    connect(Orientations, &QButtonGroup::idClicked, this, [this](int position) {
        m_model.SetPosition(position);
        showModel();
    });
    connect(BrowseButton, &QPushButton::clicked, this, [this] { BrowseClick(); });
    connect(OkButton, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

void BackgroundPictureDialog::BrowseClick()
{
    const QString file = AskFileName ? AskFileName() : QString();
    if (file.isEmpty())
        return;
    m_model.SetFile(file);
    showModel();
}

void BackgroundPictureDialog::showModel()
{
    if (QAbstractButton *b = Orientations->button(m_model.Position()))
        b->setChecked(true);
    FileEdit->setText(m_model.File());
    Preview->SetPicture(m_model.Picture(), m_model.Orientation());
}

} // namespace kivo
