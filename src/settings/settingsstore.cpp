#include "settings/settingsstore.h"

#include "base/delimitedtext.h"
#include "base/inifile.h"

#include <utility>

namespace kivo {
namespace {

template<class... Ts> struct Overloaded : Ts...
{
    using Ts::operator()...;
};
template<class... Ts> Overloaded(Ts...) -> Overloaded<Ts...>;

void readField(const IniDocument &file, const SettingsField &field, const settings &defaults, settings &s)
{
    std::visit(
        Overloaded{
            [&](QString settings::*m) { s.*m = file.readString(field.section, field.key, defaults.*m); },
            [&](int settings::*m) { s.*m = file.readInteger(field.section, field.key, defaults.*m); },
            [&](bool settings::*m) { s.*m = file.readBool(field.section, field.key, defaults.*m); },
        },
        field.member);
}

void writeField(IniDocument &file, const SettingsField &field, const settings &s)
{
    std::visit(Overloaded{
                   [&](QString settings::*m) {
                       // Reading drops one pair of enclosing quotes: a text that begins and
                       // ends with a quote of its own gets an extra pair so it reads back whole.
                       const QString &text = s.*m;
                       const bool ownQuotes =
                           text.size() >= 2 && text.startsWith(u'"') && text.endsWith(u'"');
                       if (field.storage == SettingsField::Quoted || ownQuotes)
                           file.writeString(field.section, field.key, QString(u'"' + text + u'"'));
                       else
                           file.writeString(field.section, field.key, text);
                   },
                   [&](int settings::*m) { file.writeInteger(field.section, field.key, s.*m); },
                   [&](bool settings::*m) { file.writeBool(field.section, field.key, s.*m); },
               },
               field.member);
}

} // namespace

SettingsStore::SettingsStore(AppFolders folders)
    : m_folders(std::move(folders)), m_settings(defaultSettings(m_folders.data))
{
    // Start-up values of the runtime fields, then the option table.
    m_settings.threadedScripts = false;
    m_settings.smoothScrolling = false;
    m_settings.profiling = true;
    registerSettingsOptions(m_options, m_settings);
}

ServerList SettingsStore::openServerList() const
{
    QString keyProblem;
    std::optional<SecretBox> secrets = SecretBox::open(serverKeyPath(), &keyProblem);
    return ServerList(serversPath(), std::move(secrets), m_consoleLine, keyProblem);
}

QString SettingsStore::ownNickHighlight(const QString &nick)
{
    // Trigger 2: "Message only"; colour entry 5: IRC colour 4, red.
    return joinDelimited({nick, QStringLiteral("2"), QStringLiteral("5")});
}

bool SettingsStore::startNewDataFolder()
{
    m_settings.highlights_enable = true;
    m_kept.highlights = {ownNickHighlight(m_settings.nick)};
    m_ownNickRuleFor = m_settings.nick;
    if (m_loadHooks.reloadHighlights)
        m_loadHooks.reloadHighlights();
    return IniFile(iniPath()).update([&](IniDocument &doc) {
        doc.writeBool(u"highlights", u"enable", true);
        writeHighlights(doc, m_kept.highlights);
    });
}

void SettingsStore::followOwnNick(const QString &nick)
{
    if (m_ownNickRuleFor.isEmpty() || nick.isEmpty() || nick == m_ownNickRuleFor)
        return;
    if (m_kept.highlights != QStringList{ownNickHighlight(m_ownNickRuleFor)}) {
        m_ownNickRuleFor.clear();
        return;
    }
    if (saveHighlights({ownNickHighlight(nick)})) {
        m_ownNickRuleFor = nick;
        if (m_loadHooks.reloadHighlights)
            m_loadHooks.reloadHighlights();
    }
}

bool SettingsStore::LoadSettings()
{
    IniFile file(iniPath());
    const bool readable = file.errorString().isEmpty();
    const IniDocument &doc = file.document();
    const settings defaults = defaultSettings(m_folders.data);
    for (const SettingsField &field : settingsFields()) {
        if (field.storage == SettingsField::Stored || field.storage == SettingsField::Quoted ||
            field.storage == SettingsField::ReadOnly)
            readField(doc, field, defaults, m_settings);
        else if (field.storage == SettingsField::Protected)
            readProtectedField(doc, field);
    }
    m_loadedTransparencyLevel = m_settings.transparency_level;
    m_loadedTransparencyEnabled = m_settings.transparency_enabled;
    m_kept = readKeptValues(doc);
    m_ownNickRuleFor =
        m_kept.highlights == QStringList{ownNickHighlight(m_settings.nick)} ? m_settings.nick : QString();

    kivo::applyPolicy(m_policy, m_settings);
    if (m_loadHooks.applyLanguage)
        m_loadHooks.applyLanguage();
    m_colorRoles = defaultColorRoles();
    m_colorRoles = readColorScheme(IniFile(colorsPath()).document(), m_settings.colorscheme);
    if (m_loadHooks.recolour)
        m_loadHooks.recolour();
    if (m_loadHooks.reloadFavorites)
        m_loadHooks.reloadFavorites();
    if (m_loadHooks.reloadHighlights)
        m_loadHooks.reloadHighlights();
    return readable;
}

bool SettingsStore::SaveSettings()
{
    followOwnNick(m_settings.nick);
    IniFile file(iniPath());
    const bool transparencyChanged = m_settings.transparency_level != m_loadedTransparencyLevel ||
                                     m_settings.transparency_enabled != m_loadedTransparencyEnabled;
    const bool ok = file.update([&](IniDocument &doc) {
        for (const SettingsField &field : settingsFields()) {
            const bool write = field.storage == SettingsField::Stored ||
                               field.storage == SettingsField::Quoted ||
                               field.storage == SettingsField::WriteOnly ||
                               (field.storage == SettingsField::ReadOnly && transparencyChanged);
            if (write)
                writeField(doc, field, m_settings);
            else if (field.storage == SettingsField::Protected)
                writeProtectedField(doc, field);
        }
    });
    if (ok && transparencyChanged) {
        m_loadedTransparencyLevel = m_settings.transparency_level;
        m_loadedTransparencyEnabled = m_settings.transparency_enabled;
    }
    return ok;
}

const SecretBox *SettingsStore::secrets()
{
    if (!m_secrets) {
        QString problem;
        m_secrets = SecretBox::open(serverKeyPath(), &problem);
        if (!m_secrets && m_consoleLine)
            m_consoleLine(u"[ERROR]: passwords cannot be stored protected: " + problem);
    }
    return m_secrets ? &*m_secrets : nullptr;
}

// A protected value that no longer decrypts (another key) reads as empty and stays in the
// file until a new password is saved; a value written in the clear by hand is taken as it is.
void SettingsStore::readProtectedField(const IniDocument &doc, const SettingsField &field)
{
    QString &target = m_settings.*std::get<QString settings::*>(field.member);
    const QString stored = doc.readString(field.section, field.key, QString());
    target.clear();
    if (!SecretBox::isProtected(stored)) {
        target = stored;
        return;
    }
    const SecretBox *box = secrets();
    const std::optional<QString> plain = box ? box->unprotect(stored) : std::nullopt;
    if (plain) {
        target = *plain;
        m_protectedRead.insert(field.name.toString(), {stored, *plain});
    } else if (m_consoleLine) {
        m_consoleLine(u"[ERROR]: the stored " + field.section.toString() + u' ' + field.key.toString() +
                      u" cannot be read (servers.key is not the key it was written with); enter it again.");
    }
}

void SettingsStore::writeProtectedField(IniDocument &doc, const SettingsField &field)
{
    const QString &plain = m_settings.*std::get<QString settings::*>(field.member);
    if (plain.isEmpty()) {
        // An unreadable stored value is kept for a key that may come back; an emptied one goes.
        const QString stored = doc.readString(field.section, field.key, QString());
        if (!SecretBox::isProtected(stored) || m_protectedRead.contains(field.name.toString()))
            doc.writeString(field.section, field.key, QString());
        return;
    }
    // Unchanged values keep their stored form: no new nonce (and file change) at every save.
    const auto read = m_protectedRead.constFind(field.name.toString());
    if (read != m_protectedRead.cend() && read->second == plain) {
        doc.writeString(field.section, field.key, read->first);
        return;
    }
    const SecretBox *box = secrets();
    if (!box)
        return; // never in the clear
    const QString stored = box->protect(plain);
    doc.writeString(field.section, field.key, stored);
    m_protectedRead.insert(field.name.toString(), {stored, plain});
}

void SettingsStore::setApplyStep(ApplyStep step, std::function<void()> hook)
{
    m_applySteps[static_cast<int>(step)] = std::move(hook);
}

void SettingsStore::ApplySettings()
{
    for (int i = 0; i < applyStepCount; ++i) {
        switch (static_cast<ApplyStep>(i)) {
        case ApplyStep::Policy:
            applyPolicy();
            break;
        case ApplyStep::Save:
            SaveSettings();
            break;
        case ApplyStep::Load:
            LoadSettings();
            break;
        default:
            break;
        }
        if (m_applySteps[i])
            m_applySteps[i]();
    }
}

QString SettingsStore::policyFile() const
{
    return m_policyFile.isEmpty() ? policyFilePath() : m_policyFile;
}

void SettingsStore::readPolicy()
{
    const QString path = policyFile();
    IniFile file(path);
    if (!file.errorString().isEmpty()) {
        // The administrator has set something we cannot see: say so, and lift no restriction
        // that an earlier read put in force.
        if (m_consoleLine)
            m_consoleLine(u"[Policy]: the policy file " + path + u" cannot be read (" + file.errorString() +
                          (m_policy == policy()
                               ? QStringLiteral("); no policy is applied")
                               : QStringLiteral("); the policy read before stays in force")));
        return;
    }
    const PolicyReadResult result = kivo::readPolicy(file.document(), m_policy, m_folders.pathVariables());
    m_policy = result.value;
    if (result.portNotNumeric && m_policyError)
        m_policyError(policyPortErrorTitle.toString(), policyPortErrorText.toString());
}

void SettingsStore::applyPolicy()
{
    kivo::applyPolicy(m_policy, m_settings);
}

QStringList SettingsStore::optionCommand(const QString &arguments,
                                         const std::function<void(const QStringList &)> &show)
{
    QStringList lines;
    if (arguments.trimmed().isEmpty()) {
        lines.append(QStringLiteral("/OPTION < current options set >"));
        for (const QString &keyword : m_options.keywords())
            lines.append(u"    [" + keyword + u"] = " + m_options.get(keyword));
        return lines;
    }
    const QStringList items = splitDelimited(arguments, u',', u'"');
    if (items.size() < 2)
        return lines;
    const QString keyword = items.front();
    QString value = items.mid(1).join(u',');
    value.remove(u'"');
    const QString old = m_options.get(keyword);
    const TParAbstract::SetResult result = m_options.set(keyword, value);
    if (!m_options.exists(keyword)) {
        lines.append(u"/OPTION ERROR: " + keyword + u" invalid parameter");
        return lines;
    }
    if (result == TParAbstract::SetResult::NotANumber) {
        lines.append(u"/OPTION ERROR: [" + keyword + u"] needs a number, \"" + value + u"\" is none; kept " +
                     old);
        return lines;
    }
    lines.append(u"/OPTION SET: [" + keyword + u"] = " + old + u" ==>> [" + keyword + u"] = " +
                 m_options.get(keyword));
    if (show) {
        show(lines);
        lines.clear();
    }
    ApplySettings();
    return lines;
}

QStringList SettingsStore::policyCommand(const QString &arguments)
{
    const QString word = arguments.trimmed().toUpper();
    if (word.isEmpty()) {
        return {QStringLiteral("USAGE: /POLICY"),
                QStringLiteral("/POLICY RELOAD (reloads policy (GPO) from registry)"),
                QStringLiteral("/POLICY REAPPLY (reapplies policy (GPO))"),
                QStringLiteral("/POLICY UPDATE (reloads/reapplies policy (GPO))")};
    }
    if (word == u"RELOAD") {
        readPolicy();
        return {QStringLiteral("Reloading policy (GPO) settings..")};
    }
    if (word == u"REAPPLY") {
        applyPolicy();
        return {QStringLiteral("Reapplying policy (GPO) settings..")};
    }
    if (word == u"UPDATE") {
        readPolicy();
        applyPolicy();
        return {QStringLiteral("Updating policy (GPO) settings..")};
    }
    return {};
}

bool SettingsStore::saveInfobarHeight(int height)
{
    if (height == m_kept.infobarHeight)
        return true;
    m_kept.infobarHeight = height;
    return IniFile(iniPath()).update([&](IniDocument &doc) { writeInfobarHeight(doc, height); });
}

bool SettingsStore::saveTransparency(int level, bool enabled)
{
    m_settings.transparency_level = level;
    m_settings.transparency_enabled = enabled;
    const bool ok = IniFile(iniPath()).update([&](IniDocument &doc) {
        doc.writeInteger(u"transparency", u"level", level);
        doc.writeBool(u"transparency", u"enabled", enabled);
    });
    if (ok) {
        m_loadedTransparencyLevel = level;
        m_loadedTransparencyEnabled = enabled;
    }
    return ok;
}

bool SettingsStore::saveFavorites(const QStringList &favorites)
{
    m_kept.favorites = favorites;
    return IniFile(iniPath()).update([&](IniDocument &doc) { writeFavorites(doc, favorites); });
}

bool SettingsStore::saveHighlights(const QStringList &highlights)
{
    m_kept.highlights = highlights;
    return IniFile(iniPath()).update([&](IniDocument &doc) { writeHighlights(doc, highlights); });
}

bool SettingsStore::saveSession(const QStringList &session)
{
    m_kept.session = session;
    return IniFile(iniPath()).update([&](IniDocument &doc) { writeSession(doc, session); });
}

bool SettingsStore::saveScriptLibraries(const QStringList &libraries)
{
    m_kept.scriptLibraries = libraries;
    return IniFile(iniPath()).update([&](IniDocument &doc) { writeScriptLibraries(doc, libraries); });
}

void SettingsStore::setLanguage(const QString &module, bool enabled)
{
    m_kept.languageModule = module;
    m_kept.languageEnabled = enabled;
}

bool SettingsStore::saveLanguage()
{
    return IniFile(iniPath()).update([&](IniDocument &doc) {
        doc.writeString(u"language", u"module", m_kept.languageModule);
        doc.writeBool(u"language", u"enabled", m_kept.languageEnabled);
    });
}

} // namespace kivo
