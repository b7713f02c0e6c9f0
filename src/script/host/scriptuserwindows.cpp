#include "script/host/scriptuserwindows.h"

#include "base/childwindow.h"

#include <algorithm>

namespace kivo::script {

ScriptUserWindows::ScriptUserWindows(WindowRegistry *windows, Raise raise)
    : m_windows(windows), m_raise(std::move(raise))
{}

ScriptUserWindows::~ScriptUserWindows()
{
    // Destroy erases the entry it is given, so taking the last one each time empties the list.
    while (!m_forms.empty())
        Destroy(*m_forms.back());
}

TusrForm *ScriptUserWindows::Spawn(const QString &caption, const QString &formName)
{
    if (!m_windows)
        return nullptr;
    auto form = std::make_unique<TusrForm>(caption, formName);
    TusrForm *made = form.get();
    made->OnCloseRequested = [this](TusrForm &f) { Close(f); };
    m_forms.push_back(std::move(form));
    m_windows->add(made);
    if (OnSpawned)
        OnSpawned(*made);
    return made;
}

void ScriptUserWindows::Destroy(TusrForm &form)
{
    const auto it = std::find_if(m_forms.begin(), m_forms.end(),
                                 [&](const std::unique_ptr<TusrForm> &f) { return f.get() == &form; });
    if (it == m_forms.end())
        return;
    std::unique_ptr<TusrForm> gone = std::move(*it);
    m_forms.erase(it);
    if (OnDestroying)
        OnDestroying(*gone);
    if (m_windows && m_windows->contains(gone.get()))
        m_windows->remove(gone.get());
}

void ScriptUserWindows::Close(TusrForm &form)
{
    // Kept by value, because form may be a dangling reference once the event has run; the second
    // lookup goes by this number.
    const std::int32_t handle = form.Handle();
    if (!Find(handle))
        return;
    if (m_raise)
        m_raise(QStringLiteral("onFormClose_") + form.FormName, {Variant(static_cast<std::int64_t>(handle))});
    // The close event may have destroyed the window already (destroywindow on itself).
    if (TusrForm *still = Find(handle))
        Destroy(*still);
}

void ScriptUserWindows::Clicked(TusrForm &form, int column, int line)
{
    if (m_raise && Find(form.Handle()))
        m_raise(QStringLiteral("onFormClick_") + form.FormName,
                {Variant(static_cast<std::int64_t>(form.Handle())), Variant(column), Variant(line)});
}

TusrForm *ScriptUserWindows::Find(std::int32_t handle) const
{
    if (handle == 0)
        return nullptr;
    for (const std::unique_ptr<TusrForm> &f : m_forms)
        if (f->Handle() == handle)
            return f.get();
    return nullptr;
}

} // namespace kivo::script
