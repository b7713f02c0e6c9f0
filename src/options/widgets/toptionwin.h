#pragma once

#include "options/core/highlightlistmodel.h"
#include "options/core/optionsmodel.h"
#include "options/core/serverpagemodel.h"
#include "settings/serverlist.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QGridLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTableWidget;
class QTreeWidget;

namespace kivo {

class HighlightPage;
class ServerPage;
class SmileyPreview;

// The options dialog ("Options") and, reduced to its server page, the "Serverbook". A page
// tree on the left, the header text and the chosen page on the right, "&OK" and "&Cancel"
// below. The controls come from optionControls() and edit the model's copy of the settings;
// on Accepted the owner copies them back (OptionsModel::AcceptInto) and applies them. The
// server list and the highlight rules are written at once, whatever the dialog's end.
// "&Connect To Server" ends the dialog with ConnectResult and the entry in ConnectEntry().
class TOptionWin : public QDialog
{
    Q_OBJECT
public:
    // Options: every page. Serverbook: the server page alone, titled "Serverbook", without the
    // update check boxes. Highlight: the "&Highlight" page alone (the first-time wizard's
    // "Setup &Highlighting"); its owner takes over only the engine and beep boxes
    // (AcceptHighlightSwitches) and saves the settings on OK.
    enum class Mode { Options, Serverbook, Highlight };
    static constexpr int ConnectResult = 2;

    // What the dialog shows beside the record.
    struct Sources
    {
        QString serversPath;           // servers.ini (used when no list is given)
        ServerList *servers = nullptr; // the serverbook, or null to open serversPath
        QStringList highlights;        // the rule texts as Kivo.ini holds them now
        HighlightListModel::Save saveHighlights;
        QStringList audioDevices; // devices 1, 2, ...
        QString programFolder;    // where the smiley packs are
    };

    TOptionWin(const settings &record, Sources sources, Mode mode = Mode::Options, QWidget *parent = nullptr);
    ~TOptionWin() override;

    OptionsModel &Model() { return m_model; }
    HighlightListModel &Highlights() { return m_highlights; }
    ServerPageModel &Servers() { return *m_serverModel; }
    Mode DialogMode() const { return m_mode; }

    // The widget bound to a control of optionControls() (check box, line edit, combo box,
    // button, or the radio buttons' group box); null for a control the dialog does not show.
    QWidget *Control(int index) const;
    // Sets a control through its widget, as the user would; false when the widget refused.
    bool SetControlValue(int index, const QVariant &value);
    // Reads a control from its widget.
    QVariant ControlValue(int index) const;

    // Shows a node of the page tree.
    void ShowNode(int node);

    // Questions, each unset for the real dialog: Yes/No; a folder (title, current); a sound file
    // (filter). An empty answer changes nothing.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    std::function<QString(const QString &title, const QString &current)> AskFolder;
    std::function<QString(const QString &filter)> AskSoundFile;
    static QString SoundFileFilter();

    // Highlight mode's OK: the engine and beep check boxes into `target`.
    void AcceptHighlightSwitches(settings &target) const;

    // The entry "&Connect To Server" chose.
    const std::optional<ServerEntry> &ConnectEntry() const { return m_connect; }

    QTreeWidget *PageTree = nullptr;
    QLabel *Header = nullptr;
    QStackedWidget *PageStack = nullptr;
    ServerPage *ServersPage = nullptr;
    HighlightPage *HighlightsPage = nullptr;
    QTableWidget *MessageTable = nullptr;
    SmileyPreview *Smileys = nullptr;
    QPushButton *OkButton = nullptr;
    QPushButton *CancelButton = nullptr;

private:
    struct Binding;
    QWidget *buildPage(OptionPage page);
    void addControl(QGridLayout *grid, int &row, int index, QWidget *page);
    void bind(int index, QWidget *widget, std::function<void()> show);
    void refresh();
    void change(int index, const QVariant &value);
    bool ask(const QString &title, const QString &text);
    void chooseFolder(int index);
    void chooseSound(int index);

    Mode m_mode;
    OptionsModel m_model;
    HighlightListModel m_highlights;
    std::unique_ptr<ServerList> m_ownServers;
    std::unique_ptr<ServerPageModel> m_serverModel;
    QString m_programFolder;
    std::vector<std::unique_ptr<Binding>> m_bindings; // by control index
    std::optional<ServerEntry> m_connect;
    bool m_refreshing = false;
};

} // namespace kivo
