#pragma once

#include "../core/mainformfixture.h"
#include "app/core/serverconnections.h"
#include "app/core/tmainform.h"
#include "app/widgets/connectionviews.h"
#include "app/widgets/tmainformview.h"
#include "base/scriptcalls.h"
#include "server/core/tservwin.h"
#include "server/support/fakesession.h"

#include "support/wait.h"

#include <gtest/gtest.h>

#include <iostream>
#include <memory>

namespace kivo::test {

// The main window as a user sees it: the form with its view, the server connections and their
// views, shown; and a socketless server window whose services and questions are the view's.
class ShownMainWindow : public MainFormFixture
{
protected:
    // The form, its view, the sessions and their views; Create and showCreated follow.
    void makeViews()
    {
        form = makeForm();
        view = std::make_unique<TMainFormView>(*form);
        sessions = std::make_unique<ServerConnections>(*form);
        sessionViews = std::make_unique<ConnectionViews>(*view, *sessions);
    }
    // Shows the created form (resized when a size is given) and waits for its first showing.
    void showCreated(QSize size = {})
    {
        bool shown = false;
        QObject::connect(form.get(), &TMainForm::firstShowFinished, [&shown] { shown = true; });
        if (size.isValid())
            view->resize(size);
        view->show();
        ASSERT_TRUE(waitUntil([&] { return shown; }));
    }
    // makeViews, Create and showCreated at 900 x 560, with the nick "me".
    void start()
    {
        makeViews();
        ASSERT_TRUE(form->Create());
        ASSERT_NO_FATAL_FAILURE(showCreated(QSize(900, 560)));
        form->Settings().nick = QStringLiteral("me");
    }
    void openServer(ScriptCalls *scripts = nullptr)
    {
        session = std::make_unique<FakeSession>();
        auto env = session->environment();
        env.Services = sessions->servers().Environment().Services; // the view's, as its windows have
        env.Prompts = sessions->servers().Environment().Prompts;
        env.Settings = &form->Settings();
        env.Windows = &form->Windows();
        env.Console = &form->Console();
        if (scripts)
            env.Scripts = scripts;
        env.Display = form->CurrentDisplaySettings();
        session->server = std::make_unique<server::TservWin>(env, QStringLiteral("irc.example.net"));
    }
    void TearDown() override
    {
        if (HasFailure() && form)
            std::cout << form->Console().Text().toStdString() << '\n';
        // The server window goes as the sessions would close it: its view lets go first.
        if (session && session->server)
            session->server->services().windowClosing(*session->server);
        session.reset();
        if (view)
            view->close();
        sessionViews.reset();
        sessions.reset();
        view.reset();
        form.reset();
    }
    bool consoleHas(const QString &line) const { return form->Console().Lines().contains(line); }

    std::unique_ptr<TMainForm> form;
    std::unique_ptr<TMainFormView> view;
    std::unique_ptr<ServerConnections> sessions;
    std::unique_ptr<ConnectionViews> sessionViews;
    std::unique_ptr<FakeSession> session;
};

} // namespace kivo::test
