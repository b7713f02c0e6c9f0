#include "conversation/widgets/tadvchanmodes.h"

#include "conversation/core/chanmodesmodel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

namespace kivo {

namespace {

// Index i ties a letter to its caption in kModeCaptions and its box in ModeBoxes, so the three
// must keep one order: index 1 is C, the CTCP box.
constexpr char kAdvancedLetters[] = "RCOMN";
constexpr std::array<const char *, 5> kModeCaptions{
    "Allow only registered usernicks (+R)", "Disallow channel CTCP's (+C)", "Allow only Operators (+O)",
    "Only registered nicks may talk (+M)", "No nick changes (+N)"};
constexpr std::array<const char *, FloodRules::TypeCount> kRuleCaptions{
    "Apply join rule [##j]", "Apply ctcp rule [##c]", "Apply message rule [##m]", "Apply nick rule [##n]",
    "Apply text rule [##t]"};

QLineEdit *numberEdit(int value, QWidget *parent)
{
    auto *edit = new QLineEdit(QString::number(value), parent);
    edit->setMaximumWidth(60);
    return edit;
}

} // namespace

TAdvChanModes::TAdvChanModes(ChanModesModel &model, QWidget *parent) : QDialog(parent), m_model(model)
{
    setObjectName(QStringLiteral("AdvChanModes"));
    setWindowTitle(QStringLiteral("Advanced Channel Modes"));
    ShowError = [this](const QString &text) { QMessageBox::critical(this, windowTitle(), text); };

    auto *root = new QVBoxLayout(this);
    for (int i = 0; i < 5; ++i) {
        ModeBoxes[size_t(i)] = new QCheckBox(QString::fromLatin1(kModeCaptions[size_t(i)]), this);
        ModeBoxes[size_t(i)]->setObjectName(QStringLiteral("ModeBox") + QString::number(i));
        ModeBoxes[size_t(i)]->setChecked(model.Checked(kAdvancedLetters[i]));
        root->addWidget(ModeBoxes[size_t(i)]);
    }
    FloodBox = new QCheckBox(QStringLiteral("Enable channel flooding protection (+f)"), this);
    FloodBox->setObjectName(QStringLiteral("FloodBox"));
    FloodBox->setChecked(model.FloodEnabled());
    root->addWidget(FloodBox);

    auto *rules = new QGridLayout;
    const auto heading = [this](const char *text, const char *name) {
        auto *label = new QLabel(QString::fromLatin1(text), this);
        label->setObjectName(QLatin1String(name));
        return label;
    };
    rules->addWidget(heading("Count", "CountLabel"), 0, 1);
    rules->addWidget(heading("Action", "ActionLabel"), 0, 2);
    rules->addWidget(heading("Minutes", "MinutesLabel"), 0, 3);
    for (int type = 0; type < FloodRules::TypeCount; ++type) {
        const FloodRule &rule = model.Flood.Rules[size_t(type)];
        RuleRow &row = Rules[size_t(type)];
        row.apply = new QCheckBox(QString::fromLatin1(kRuleCaptions[size_t(type)]), this);
        row.apply->setObjectName(QStringLiteral("RuleBox") + QString::number(int(type)));
        row.apply->setChecked(rule.Enabled);
        row.count = numberEdit(rule.Count, this);
        row.action = new QComboBox(this);
        row.action->addItems(FloodRules::ActionCaptions(FloodRules::Type(type)));
        row.action->setCurrentIndex(rule.Action);
        rules->addWidget(row.apply, type + 1, 0);
        rules->addWidget(row.count, type + 1, 1);
        rules->addWidget(row.action, type + 1, 2);
        if (type != FloodRules::Texts) {
            row.minutes = numberEdit(rule.Minutes, this);
            rules->addWidget(row.minutes, type + 1, 3);
        }
    }
    rules->setColumnStretch(4, 1);
    root->addLayout(rules);

    auto *seconds = new QHBoxLayout;
    seconds->addWidget(heading("Seconds", "SecondsLabel"));
    Seconds = numberEdit(model.Flood.FloodSeconds, this);
    seconds->addWidget(Seconds);
    seconds->addStretch(1);
    root->addLayout(seconds);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    OkBtn = new QPushButton(QStringLiteral("&OK"), this);
    OkBtn->setObjectName(QStringLiteral("OkBtn"));
    OkBtn->setDefault(true);
    CanBtn = new QPushButton(QStringLiteral("&Cancel"), this);
    CanBtn->setObjectName(QStringLiteral("CanBtn"));
    buttons->addWidget(OkBtn);
    buttons->addWidget(CanBtn);
    root->addLayout(buttons);
    connect(OkBtn, &QPushButton::clicked, this, &TAdvChanModes::accept);
    connect(CanBtn, &QPushButton::clicked, this, &TAdvChanModes::reject);
}

void TAdvChanModes::accept()
{
    FloodRules flood = m_model.Flood;
    QString bad;
    bool failed = false;
    // Base 10 is fixed, so "010" gives 10 and "0x10" fails, as do an empty field and a value too
    // big for int. On failure out keeps its old value and bad takes the text. failed is a flag of
    // its own because the text of an empty field is empty too.
    const auto number = [&](const QLineEdit *edit, int &out) {
        bool ok = false;
        const int value = edit->text().trimmed().toInt(&ok, 10);
        if (ok)
            out = value;
        else if (!failed)
            bad = edit->text();
        failed = failed || !ok;
        return ok;
    };
    for (int type = 0; type < FloodRules::TypeCount; ++type) {
        const RuleRow &row = Rules[size_t(type)];
        FloodRule &rule = flood.Rules[size_t(type)];
        rule.Enabled = row.apply->isChecked();
        // A combo box without a choice has index -1, which is stored as action 0.
        rule.Action = qMax(0, row.action->currentIndex());
        // A rule that is switched off is parsed as well, so its fields must hold integers too. The
        // first bad field ends the loop, and it is the one the error names.
        if (!number(row.count, rule.Count) || (row.minutes && !number(row.minutes, rule.Minutes)))
            break;
    }
    if (!failed)
        number(Seconds, flood.FloodSeconds);
    if (failed) {
        if (ShowError)
            ShowError(ChanModesModel::NotAnInteger(bad));
        return;
    }
    m_model.Flood = flood;
    for (int i = 0; i < 5; ++i)
        m_model.SetChecked(kAdvancedLetters[i], ModeBoxes[size_t(i)]->isChecked());
    m_model.SetChecked('f', FloodBox->isChecked());
    QDialog::accept();
}

} // namespace kivo
