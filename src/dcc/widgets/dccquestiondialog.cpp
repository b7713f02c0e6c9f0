#include "dcc/widgets/dccquestiondialog.h"

#include "dcc/core/dccquestion.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace kivo::dcc {

namespace {

// Results of done() for the three answers, apart from Rejected and Accepted.
constexpr int AnswerCode = 100;

QLabel *iconLabel(QStyle::StandardPixmap which, int size, QWidget *parent)
{
    auto *label = new QLabel(parent);
    label->setPixmap(parent->style()->standardIcon(which, nullptr, parent).pixmap(size, size));
    label->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
    return label;
}

} // namespace

DccQuestionDialog::DccQuestionDialog(const QString &title, const QString &text, bool warning, Buttons buttons,
                                     QWidget *parent)
    : QDialog(parent), m_buttons(buttons)
{
    setWindowTitle(title);
    setObjectName(QStringLiteral("DccQuestion"));
    const QuestionParts parts = SplitQuestion(text);
    const bool warned = warning || !parts.Warning.isEmpty();

    auto *outer = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->setSpacing(14);
    top->addWidget(
        iconLabel(warned ? QStyle::SP_MessageBoxWarning : QStyle::SP_MessageBoxQuestion, 40, this));
    auto *lines = new QVBoxLayout;
    lines->setSpacing(4);
    for (const QString &line : parts.Lines) {
        auto *label = new QLabel(this);
        label->setTextFormat(Qt::PlainText);
        // The question carries names from the network: a language module leaves it alone.
        label->setProperty("languageData", true);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        const QFontMetrics fm(label->font());
        const QString shown = fm.elidedText(line, Qt::ElideMiddle, MaxLineWidth);
        label->setText(shown);
        if (shown != line)
            label->setToolTip(line);
        lines->addWidget(label);
        Lines << label;
    }
    top->addLayout(lines, 1);
    outer->addLayout(top);

    if (!parts.Warning.isEmpty() || warning) {
        auto *box = new QFrame(this);
        box->setObjectName(QStringLiteral("DccQuestionWarning"));
        box->setFrameShape(QFrame::StyledPanel);
        box->setAutoFillBackground(true);
        QPalette p = box->palette();
        p.setColor(QPalette::Window, QColor(0xff, 0xf1, 0xd6));
        p.setColor(QPalette::WindowText, QColor(0x5a, 0x33, 0x00));
        box->setPalette(p);
        auto *row = new QHBoxLayout(box);
        row->addWidget(iconLabel(QStyle::SP_MessageBoxWarning, 20, box));
        WarningText = new QLabel(box);
        WarningText->setTextFormat(Qt::PlainText);
        WarningText->setProperty("languageData", true);
        WarningText->setWordWrap(true);
        QFont bold = WarningText->font();
        bold.setBold(true);
        WarningText->setFont(bold);
        WarningText->setText(
            QStringLiteral("Warning: ") +
            (parts.Warning.isEmpty() ? QStringLiteral("check where this offer comes from.") : parts.Warning));
        WarningText->setMinimumWidth(300);
        row->addWidget(WarningText, 1);
        outer->addWidget(box);
    }

    ButtonBox = new QDialogButtonBox(this);
    QPushButton *yes = ButtonBox->addButton(QDialogButtonBox::Yes);
    QPushButton *no = ButtonBox->addButton(QDialogButtonBox::No);
    if (buttons == Buttons::YesNoCancel)
        ButtonBox->addButton(QDialogButtonBox::Cancel);
    (warned ? no : yes)->setDefault(true);
    (warned ? no : yes)->setFocus();
    outer->addWidget(ButtonBox);
    outer->setSizeConstraint(QLayout::SetFixedSize);

    connect(ButtonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton *button) {
        const auto role = ButtonBox->standardButton(button);
        const DccPrompts::Answer answer = role == QDialogButtonBox::Yes  ? DccPrompts::Answer::Yes
                                          : role == QDialogButtonBox::No ? DccPrompts::Answer::No
                                                                         : DccPrompts::Answer::Cancel;
        done(AnswerCode + int(answer));
    });
    // Escape and the close button reject: No, or Cancel where it is offered.
    connect(this, &QDialog::finished, this, [this](int result) {
        DccPrompts::Answer answer =
            m_buttons == Buttons::YesNoCancel ? DccPrompts::Answer::Cancel : DccPrompts::Answer::No;
        if (result >= AnswerCode)
            answer = DccPrompts::Answer(result - AnswerCode);
        emit answered(answer);
    });
}

} // namespace kivo::dcc
