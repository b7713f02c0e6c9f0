#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace kivo {

// The questions the user-list windows ask. A window starts with the modal message and input
// boxes below; tests replace them with answers of their own.
struct ListPrompts
{
    // A Yes/No question; true for Yes.
    std::function<bool(const QString &title, const QString &text)> AskYesNo;
    // A line of text; false when cancelled.
    std::function<bool(const QString &title, const QString &prompt, QString &text)> AskText;

    // Message boxes and input boxes with `parent` as their owner.
    static ListPrompts modal(QWidget *parent);
};

} // namespace kivo
