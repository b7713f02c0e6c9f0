#include "script/debug/widgets/tfrmprofiler.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace kivo::script {

TfrmProfiler::TfrmProfiler(ProfilerModel model, QWidget *parent) : QDialog(parent), m_model(std::move(model))
{
    setWindowTitle(QStringLiteral("Script Profiler"));
    if (!m_model.AskYesNo) {
        m_model.AskYesNo = [this](const QString &title, const QString &text) {
            return QMessageBox::question(this, title, text, QMessageBox::Yes | QMessageBox::No) !=
                   QMessageBox::No;
        };
    }
    FuncView = new QTreeWidget(this);
    FuncView->setRootIsDecorated(false);
    FuncView->setSelectionBehavior(QAbstractItemView::SelectRows);
    FuncView->setHeaderLabels(
        {QStringLiteral("Time"), QStringLiteral("Function-name"), QStringLiteral("Succeeded")});
    FuncView->header()->setStretchLastSection(false);
    for (int column = 0; column < 3; ++column)
        FuncView->setColumnWidth(column, 150);
    FuncLog = new QPlainTextEdit(this);
    FuncLog->setReadOnly(true);
    FuncLog->setLineWrapMode(QPlainTextEdit::NoWrap);

    CloseButton = new QPushButton(QStringLiteral("&Close"), this);
    CloseButton->setDefault(true);
    ClearButton = new QPushButton(QStringLiteral("&Clear"), this);
    UpdateButton = new QPushButton(QStringLiteral("&Update"), this);
    ToFileButton = new QPushButton(QStringLiteral("To &File"), this);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Executed Functions:"), this));
    layout->addWidget(FuncView, 3);
    layout->addWidget(new QLabel(QStringLiteral("Function Profile:"), this));
    layout->addWidget(FuncLog, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(ToFileButton);
    buttons->addWidget(ClearButton);
    buttons->addWidget(UpdateButton);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    layout->addLayout(buttons);
    resize(500, 420);

    connect(CloseButton, &QPushButton::clicked, this, &QDialog::reject); // also Escape
    connect(UpdateButton, &QPushButton::clicked, this, [this] { Update(); });
    connect(ClearButton, &QPushButton::clicked, this, [this] {
        if (m_model.Clear()) {
            FuncLog->clear();
            Update();
        }
    });
    connect(ToFileButton, &QPushButton::clicked, this, [this] { toFile(); });
    connect(FuncView, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *item) { SelectRow(item ? FuncView->indexOfTopLevelItem(item) : -1); });
}

void TfrmProfiler::showEvent(QShowEvent *event)
{
    Update();
    QDialog::showEvent(event);
}

void TfrmProfiler::Update()
{
    m_model.Update();
    FuncView->clear();
    for (const ProfilerModel::Row &row : m_model.Rows())
        FuncView->addTopLevelItem(new QTreeWidgetItem({row.Time, row.FunctionName, row.Succeeded}));
}

void TfrmProfiler::SelectRow(int row)
{
    bool changed = false;
    const QStringList lines = m_model.Details(row, &changed);
    if (changed)
        FuncLog->setPlainText(lines.join(u'\n'));
}

bool TfrmProfiler::SaveTo(const QString &path)
{
    return m_model.ToFile(path);
}

void TfrmProfiler::toFile()
{
    const QString path = QFileDialog::getSaveFileName(this, QString(), QCoreApplication::applicationDirPath(),
                                                      QStringLiteral("Text Files (*.txt);;All files (*.*)"));
    if (path.isEmpty())
        return;
    QString file = path;
    if (QFileInfo(file).suffix().isEmpty())
        file += QStringLiteral(".txt");
    if (!SaveTo(file))
        QMessageBox::warning(this, windowTitle(), QStringLiteral("Unable to write ") + file);
}

} // namespace kivo::script
