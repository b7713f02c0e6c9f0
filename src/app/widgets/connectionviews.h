#pragma once

#include "app/core/appwindowservices.h"
#include "dcc/widgets/dccquestiondialogs.h"
#include "server/widgets/serverpromptdialogs.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>

#include <memory>

namespace kivo {

class DccViews;
class ServerConnections;
struct SmileyPack;
class TMainFormView;

// The connections in the main window: the views of server, channel and query windows in its
// document area, and what of the windows' services needs the screen (the beep, the tray
// balloon, bringing a conversation forward, the mode editor, a server view letting go of its
// window). While it lives the server windows use it as their services and its prompts as
// their questions and dialogs. Lives as long as the main window's view.
class ConnectionViews : public QObject, public AppWindowServices
{
    Q_OBJECT
public:
    ConnectionViews(TMainFormView &view, ServerConnections &sessions);
    ~ConnectionViews() override;

    void beep() override;
    void showBalloon(const QString &title, const QString &text, int timeoutMs) override;
    void conversationActivated(ServerLink &server, ChildWindow &window) override;
    void windowClosing(ChildWindow &window) override;
    // The channel mode editor, modal; its lists fill while it is open.
    void openModeEditor(Tchatwin &channel) override;

    server::ServerPromptDialogs &Prompts() { return m_prompts; }

    // The smiley icons as the views draw them: at twice the pixels on a high-density screen
    // (the pack's own larger picture, else the icon scaled smoothly).
    static QList<QPixmap> SmileyPixmaps(const SmileyPack &pack, qreal devicePixelRatio);

private:
    void applySettings();
    // A smiley pack was loaded: every conversation view takes its icons, channel views its codes.
    void takeSmileyPack(const SmileyPack &pack);
    void giveSmileys(QWidget *view) const;
    // The server window's view lets go of it (the window is about to be destroyed).
    void detachServerView(const ChildWindow *window);

    TMainFormView &m_view;
    ServerConnections &m_sessions;
    server::ServerPromptDialogs m_prompts;
    dcc::DccQuestionDialogs m_dccQuestions;
    std::unique_ptr<DccViews> m_dccViews; // the transfer dock and the send monitor
    bool m_activating = false;
    std::shared_ptr<const QList<QPixmap>> m_smileyImages;
    QStringList m_smileyCodes;
};

} // namespace kivo
