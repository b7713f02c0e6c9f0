/*
 * Edits a private copy of the settings record through the control table; the caller's record
 * changes only in AcceptInto(). Most values live in m_edited, reached through each row's member
 * pointer. Port texts and the device choice are kept apart from it, which lets them hold text that
 * is no number and a device that is not listed. SetValue() asks IsEnabled() first, which reads the
 * enabling check box through Value(), so ticking a box frees its dependent controls at once.
 */
#include "options/core/optionsmodel.h"

#include <QFileInfo>

namespace kivo {
namespace {

// Merges its lambdas into one callable, so that std::visit picks the one for the member pointer's
// type. A new type in SettingsField::Member stops the visits below from compiling until it has a
// lambda.
template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

QStringList fromViews(std::span<const QStringView> views)
{
    QStringList list;
    for (QStringView view : views)
        list.append(view.toString());
    return list;
}

} // namespace

OptionsModel::OptionsModel(const settings &record) : m_edited(record)
{
    const auto controls = optionControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i].kind == OptionControl::Port)
            m_portTexts.insert(int(i),
                               QString::number(m_edited.*std::get<int settings::*>(controls[i].member)));
    }
    // With no devices known yet, a stored device below 1 gives 0 and a higher one gives -1 until
    // the real list arrives.
    SetAudioDevices({});
}

const OptionControl &OptionsModel::control(int index) const
{
    return optionControls()[size_t(index)];
}

// Derives m_device from the record again, so a device chosen earlier through SetValue() is
// dropped; the list has to come first.
void OptionsModel::SetAudioDevices(const QStringList &descriptions)
{
    m_audioDevices = descriptions;
    // The drop-down shows the stored device only when the list has it.
    const int device = m_edited.bass_device < 1 ? 0 : m_edited.bass_device;
    // Entry 0 is the default device, so n descriptions allow 0 to n: a stored 2 stays 2 with two
    // descriptions and becomes -1 with one.
    m_device = device <= m_audioDevices.size() ? device : -1;
}

void OptionsModel::SetSmileyPacks(const QStringList &names)
{
    m_smileyPacks = names;
}

QStringList OptionsModel::Choices(int index) const
{
    const OptionControl &c = control(index);
    switch (c.kind) {
    case OptionControl::Device:
        return QStringList{defaultAudioDevice.toString()} + m_audioDevices;
    case OptionControl::SmileyPack:
        return QStringList{noSmileyPack.toString()} + m_smileyPacks;
    default:
        return fromViews(c.choices);
    }
}

QVariant OptionsModel::Value(int index) const
{
    const OptionControl &c = control(index);
    switch (c.kind) {
    case OptionControl::Port:
        return m_portTexts.value(index);
    case OptionControl::Device:
        return m_device;
    case OptionControl::SmileyPack: {
        const QString pack = m_edited.smileys_pack;
        return pack.isEmpty() ? noSmileyPack.toString() : pack;
    }
    default:
        break;
    }
    return std::visit(Overloaded{
                          [&](QString settings::*m) { return QVariant(m_edited.*m); },
                          [&](int settings::*m) { return QVariant(m_edited.*m); },
                          [&](bool settings::*m) { return QVariant(m_edited.*m); },
                      },
                      c.member);
}

bool OptionsModel::enabledByTicked(const OptionControl &c) const
{
    if (c.enabledBy.isEmpty())
        return true;
    const int by = optionControlIndex(c.enabledBy);
    return by < 0 || Value(by).toBool();
}

bool OptionsModel::IsEnabled(int index) const
{
    const OptionControl &c = control(index);
    return !c.fixed && enabledByTicked(c);
}

bool OptionsModel::SetValue(int index, const QVariant &value)
{
    if (!IsEnabled(index))
        return false;
    const OptionControl &c = control(index);
    switch (c.kind) {
    case OptionControl::Port:
        m_portTexts.insert(index, value.toString());
        return true;
    case OptionControl::Device: {
        const int device = value.toInt();
        if (device < 0 || device > m_audioDevices.size())
            return false;
        m_device = device;
        return true;
    }
    case OptionControl::SmileyPack: {
        const QString pack = value.toString();
        // No pack is held as an empty string, which Value() turns back into "none".
        m_edited.smileys_pack = pack == noSmileyPack ? QString() : pack;
        return true;
    }
    case OptionControl::Choice: {
        const int choice = value.toInt();
        if (choice < 0 || choice >= int(c.choices.size()))
            return false;
        m_edited.*std::get<int settings::*>(c.member) = choice;
        return true;
    }
    default:
        break;
    }
    // Only the change from unticked to ticked asks. The order of the tests matters: an unset
    // AskYesNo is noticed before it would be called, and the question comes last. On Yes the field
    // stays false, and the false result tells the caller that the tick was not taken.
    if (c.member == SettingsField::Member(&settings::colored_lists) && value.toBool() &&
        !m_edited.colored_lists && CurrentPage() == OptionPage::Options && AskYesNo &&
        AskYesNo(UnsupportedFeatureTitle(), UnsupportedFeatureText())) {
        m_edited.colored_lists = false;
        return false;
    }
    std::visit(Overloaded{
                   [&](QString settings::*m) { m_edited.*m = value.toString(); },
                   [&](int settings::*m) { m_edited.*m = value.toInt(); },
                   [&](bool settings::*m) { m_edited.*m = value.toBool(); },
               },
               c.member);
    return true;
}

QString OptionsModel::UnsupportedFeatureText()
{
    return QStringLiteral(
        "This is an unsupported feature. This doesn't work on some\r\nsystems. no text may appear "
        "at all. if you experience this\r\ndisable this option.\r\n\r\nOr do you want to "
        "disable it now?");
}

void OptionsModel::SetCurrentNode(int node)
{
    // Ignoring a node out of range keeps m_node valid for CurrentPage() and HeaderText(), which
    // index without a check.
    if (node >= 0 && node < int(optionNodes().size()))
        m_node = node;
}

OptionPage OptionsModel::CurrentPage() const
{
    return optionNodes()[size_t(m_node)].page;
}

QString OptionsModel::HeaderText() const
{
    return optionNodes()[size_t(m_node)].header.toString();
}

QString OptionsModel::SoundCaption(const QString &file)
{
    // "sounds/join.wav" gives "join.wav"; a path ending in a slash has no file name and gives
    // "..".
    const QString name = QFileInfo(file).fileName();
    return name.isEmpty() ? QStringLiteral("..") : name;
}

// Fields of target that have no row in the table keep their values, while disabled controls are
// copied like the others.
QStringList OptionsModel::AcceptInto(settings &target) const
{
    QStringList problems;
    const auto controls = optionControls();
    for (size_t i = 0; i < controls.size(); ++i) {
        const OptionControl &c = controls[i];
        switch (c.kind) {
        case OptionControl::Port: {
            int &field = target.*std::get<int settings::*>(c.member);
            const QString text = m_portTexts.value(int(i)).trimmed();
            bool ok = false;
            const int port = text.toInt(&ok);
            if (ok) {
                field = port;
            } else {
                problems.append(u"[Options]: " + c.caption.toString() + u" \"" + m_portTexts.value(int(i)) +
                                u"\" is not a number; the port stays " + QString::number(field));
            }
            // Goes on to the next control; the visit below would overwrite the port with the old
            // number from m_edited.
            continue;
        }
        case OptionControl::Device:
            // At -1 the stored device was not listed and none was chosen, so target keeps its own.
            if (m_device >= 0)
                target.bass_device = m_device;
            continue;
        default:
            break;
        }
        std::visit(Overloaded{
                       [&](QString settings::*m) { target.*m = m_edited.*m; },
                       [&](int settings::*m) { target.*m = m_edited.*m; },
                       [&](bool settings::*m) { target.*m = m_edited.*m; },
                   },
                   c.member);
    }
    return problems;
}

} // namespace kivo
