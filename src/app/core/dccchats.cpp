#include "app/core/dccchats.h"

#include "app/core/tmainform.h"

#include <algorithm>

#include <unistd.h>

namespace kivo {

DccChats::DccChats(TMainForm &form) : m_form(form) {}

DccChats::~DccChats()
{
    // The windows go with the session: their connections close, their views with them.
    while (!m_windows.empty()) {
        std::unique_ptr<dcc::TDCCChatWin> window = std::move(m_windows.back());
        m_windows.pop_back();
        window->OnClose = nullptr;
        if (m_form.Windows().contains(window.get()))
            m_form.Windows().remove(window.get());
    }
}

std::unique_ptr<dcc::TDCCChatWin> DccChats::make(const QByteArray &ownNick)
{
    dcc::TDCCChatWin::Environment env;
    env.Settings = &m_form.Settings();
    env.Console = &m_form.Console();
    TMainForm *form = &m_form;
    env.Display = [form] { return form->CurrentDisplaySettings(); };
    env.Colors = [form] { return form->Store().colorRoles(); };
    auto window = std::make_unique<dcc::TDCCChatWin>(env);
    window->OwnNick = ownNick;
    dcc::TDCCChatWin *raw = window.get();
    window->OnClose = [this, raw] { close(raw); };
    return window;
}

dcc::TDCCChatWin *DccChats::show(std::unique_ptr<dcc::TDCCChatWin> window)
{
    dcc::TDCCChatWin *raw = window.get();
    m_windows.push_back(std::move(window));
    m_form.Windows().add(raw);
    raw->Activate();
    return raw;
}

dcc::TDCCChatWin *DccChats::Open(const QByteArray &ownNick, const QByteArray &nick, const QString &host,
                                 quint16 port)
{
    // Shown at once with "Connecting to ..."; a connect that fails closes it again.
    std::unique_ptr<dcc::TDCCChatWin> made = make(ownNick);
    made->PeerNick = nick;
    dcc::TDCCChatWin *window = show(std::move(made));
    window->ConnectTo(nick, host, port);
    return window;
}

dcc::TDCCChatWin *DccChats::Attach(const QByteArray &ownNick, const QByteArray &nick, int fd,
                                   std::function<void()> sessionEnded)
{
    std::unique_ptr<dcc::TDCCChatWin> window = make(ownNick);
    window->OnSessionEnded = std::move(sessionEnded);
    if (!window->Attach(nick, fd)) {
        ::close(fd);
        if (window->OnSessionEnded)
            window->OnSessionEnded();
        return nullptr;
    }
    return show(std::move(window));
}

std::vector<dcc::TDCCChatWin *> DccChats::Windows() const
{
    std::vector<dcc::TDCCChatWin *> windows;
    for (const auto &w : m_windows)
        windows.push_back(w.get());
    return windows;
}

void DccChats::close(dcc::TDCCChatWin *window)
{
    auto it = std::find_if(m_windows.begin(), m_windows.end(),
                           [window](const auto &w) { return w.get() == window; });
    if (it == m_windows.end())
        return;
    std::unique_ptr<dcc::TDCCChatWin> owned = std::move(*it);
    m_windows.erase(it);
    if (m_form.Windows().contains(window))
        m_form.Windows().remove(window);
    // It may be closing from inside one of its own handlers.
    owned.release()->deleteLater();
}

} // namespace kivo
