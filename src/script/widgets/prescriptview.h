#pragma once

#include <QWidget>

class QListWidget;

namespace kivo::script {

class PreScriptModel;

// The window "Running user-init script section.": a small message list over PreScriptModel,
// above every other window while it is shown, without a close button, and refusing to close
// while the model is visible.
//
// The main block it accompanies runs on the user-interface thread, so no event is handled
// until the run ends. When the window is shown, before the main block starts, it takes the
// pending window-system events once (without user input, timers or sockets) so that it gets on
// the screen; after that it paints each line itself instead of waiting for the event loop.
// Nothing the user does reaches the script while the main block runs.
class PreScriptView : public QWidget
{
public:
    // The model calls the view back while both live; the view never reaches the model on its
    // own, so either may go first.
    explicit PreScriptView(PreScriptModel &model, QWidget *parent = nullptr);

    QListWidget *Messages = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void shown(const PreScriptModel &model);
    void lineAdded(const PreScriptModel &model);
    void paintNow(int selectedRow);

    bool m_running = false; // between Shown and Hidden
};

} // namespace kivo::script
