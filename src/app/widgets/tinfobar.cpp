#include "app/widgets/tinfobar.h"

#include "app/core/completeddownload.h"
#include "app/widgets/spectrumview.h"
#include "textview/core/ircpalette.h"

#include <QDesktopServices>
#include <QHeaderView>
#include <QMessageBox>
#include <QResizeEvent>
#include <QTreeView>
#include <QUrl>

namespace kivo {

namespace {

// Starting column widths, in characters; the last column takes the rest.
int columnWidth(const QFontMetrics &fm, const QString &header)
{
    // Measured by a sample time, because the values are wider than the header word.
    if (header == u"Time")
        return fm.horizontalAdvance(QStringLiteral("00:00:00")) + fm.averageCharWidth() * 3;
    // With an average character of 7 pixels, a header of 30 pixels gets max(58, 98) = 98, and one
    // of 80 pixels gets max(108, 98) = 108.
    return std::max(fm.horizontalAdvance(header) + fm.averageCharWidth() * 4, fm.averageCharWidth() * 14);
}

} // namespace

TInfoBar::TInfoBar(InfoPanelModel &model, QWidget *parent) : QTabWidget(parent), m_model(model)
{
    setDocumentMode(true);
    setMinimumHeight(InfoPanelModel::minHeight);
    setMaximumHeight(InfoPanelModel::maxHeight);

    ConfirmOpen = [this](const QString &title, const QString &text) {
        QString shown = text;
        shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        return QMessageBox::question(this, title, shown, QMessageBox::Yes | QMessageBox::No,
                                     QMessageBox::No) == QMessageBox::Yes;
    };
    OpenFile = [](const QString &path) { QDesktopServices::openUrl(QUrl::fromLocalFile(path)); };

    for (int i = 0; i < infoListCount; ++i) {
        const auto which = InfoList(i);
        InfoPanelList &list = m_model.List(which);
        auto *view = new QTreeView(this);
        view->setObjectName(QStringLiteral("InfoList") + QString::number(i));
        view->setModel(&list);
        view->setRootIsDecorated(false);
        view->setUniformRowHeights(true);
        view->setItemsExpandable(false);
        view->setAllColumnsShowFocus(true);
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        view->setSelectionBehavior(QAbstractItemView::SelectRows);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->header()->setStretchLastSection(true);
        const QFontMetrics fm = view->fontMetrics();
        for (int c = 0; c + 1 < list.Headers().size(); ++c)
            view->setColumnWidth(c, columnWidth(fm, list.Headers()[c]));
        m_views[size_t(i)] = view;
        addTab(view, InfoPanelModel::Title(which).toString());

        // The list says which entry to select; the user's choice goes back to it.
        connect(&list, &InfoPanelList::selectedRowChanged, view, [view, &list](int row) {
            if (row < 0) {
                view->clearSelection();
                return;
            }
            view->setCurrentIndex(list.index(row, 0));
            view->scrollTo(list.index(row, 0));
        });
        connect(view->selectionModel(), &QItemSelectionModel::currentRowChanged, &list,
                [&list](const QModelIndex &current) {
                    list.SetSelectedRow(current.isValid() ? current.row() : -1);
                });
    }
    connect(ListView(InfoList::CompletedDownloads), &QTreeView::doubleClicked, this,
            [this](const QModelIndex &index) { OpenDownload(index.row()); });

    AudioTab = new SpectrumView(this);
    AudioTab->setObjectName(QStringLiteral("AudioTab"));
    addTab(AudioTab, QStringLiteral("Audio"));
}

void TInfoBar::ApplyColours(const ColorRoles &roles)
{
    const QColor back = QColor::fromRgb(PaletteRgb(roles[cEditBack]));
    const QColor text = QColor::fromRgb(PaletteRgb(roles[cEdit]));
    for (QTreeView *view : m_views) {
        QPalette p = view->palette();
        p.setColor(QPalette::Base, back);
        // The same colour as Base, so alternating rows would not stand out in a colour outside the
        // scheme.
        p.setColor(QPalette::AlternateBase, back);
        p.setColor(QPalette::Text, text);
        view->setPalette(p);
    }
}

void TInfoBar::ApplyFont(const QFont &font)
{
    for (QTreeView *view : m_views)
        view->setFont(font);
}

void TInfoBar::OpenDownload(int row)
{
    const InfoPanelList &list = m_model.List(InfoList::CompletedDownloads);
    if (row < 0 || row >= list.Count())
        return;
    const QString file = CompletedDownloadPath(list.Cell(row, 2));
    const QString text = QStringLiteral("Are you sure you want to open:\r\n") + file +
                         QStringLiteral("\r\nIt may contain malicious data.");
    if (!ConfirmOpen || !ConfirmOpen(QStringLiteral("Confirm opening file"), text) || !OpenFile)
        return;
    // Decided after the answer, from the file as it is then.
    const DownloadOpening opening = OpeningFor(file);
    if (opening.What != DownloadOpening::Target::Nothing)
        OpenFile(opening.Path);
}

QSize TInfoBar::sizeHint() const
{
    // The width comes from the tabs, the height from the model, so a layout can restore the stored
    // height.
    return QSize(QTabWidget::sizeHint().width(), m_model.StoredHeight());
}

void TInfoBar::resizeEvent(QResizeEvent *event)
{
    QTabWidget::resizeEvent(event);
    // Sizes a hidden panel goes through while the main window is laid out are not the user's.
    if (isVisible())
        m_model.Resized(event->size().height());
}

} // namespace kivo
