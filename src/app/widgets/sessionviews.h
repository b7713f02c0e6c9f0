#pragma once

#include "app/core/sessionservices.h"
#include "app/widgets/dccquestionboxes.h"
#include "session/widgets/sessionprompts.h"

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QStringList>

#include <memory>

namespace kivo {

class ServerSessions;
struct SmileyPack;
class TMainFormView;

// The connections in the main window: the views of server, channel and query windows in its
// document area, and what of the windows' services needs the screen (the beep, the tray
// balloon, bringing a conversation forward, the mode editor, a server view letting go of its
// window). While it lives the server windows use it as their services and its prompts as
// their questions and dialogs. Lives as long as the main window's view.
class SessionViews : public QObject, public SessionServices
{
    Q_OBJECT
public:
    SessionViews(TMainFormView &view, ServerSessions &sessions);
    ~SessionViews() override;

    void Beep() override;
    void ShowBalloon(const QString &title, const QString &text, int timeoutMs) override;
    void ConversationActivated(ServerLink &server, ChildWindow &window) override;
    void WindowClosing(ChildWindow &window) override;
    // The channel mode editor, modal; its lists fill while it is open.
    void OpenModeEditor(Tchatwin &channel) override;

    session::SessionPrompts &Prompts() { return m_prompts; }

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
    ServerSessions &m_sessions;
    session::SessionPrompts m_prompts;
    DccQuestionBoxes m_dccQuestions;
    bool m_activating = false;
    std::shared_ptr<const QList<QPixmap>> m_smileyImages;
    QStringList m_smileyCodes;
};

} // namespace kivo
