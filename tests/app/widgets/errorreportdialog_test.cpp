/*
 * Shows the error dialog with two messages and checks its texts, that copying puts the messages on
 * the clipboard one per line, and that the exit button closes it.
 */
#include "app/widgets/errorreportdialog.h"

#include "support/qtprinters.h"

#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace kivo {
namespace {

TEST(ErrorReportDialog, ShowsCopiesAndExits)
{
    const QStringList messages = {QStringLiteral("Access violation at address 0"),
                                  QStringLiteral("List index out of bounds (3)")};
    ErrorReportDialog dialog(messages);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(),
              QStringLiteral("Kivo Core Component Faulty **System Failure** Bug-report:"));
    EXPECT_EQ(dialog.CopyButton->text(), QStringLiteral("&Copy to clipboard"));
    EXPECT_EQ(dialog.ExitButton->text(), QStringLiteral("&Exit"));
    EXPECT_EQ(dialog.Messages->toPlainText(), messages.join(u'\n'));

    // Known old content, so a button that copies nothing cannot pass.
    QApplication::clipboard()->setText(QStringLiteral("old"));
    dialog.CopyButton->click();
    EXPECT_EQ(QApplication::clipboard()->text(), messages.join(u'\n'));
    // Only lengths are compared, because selectedText separates lines with U+2029 instead of a
    // newline.
    EXPECT_EQ(dialog.Messages->textCursor().selectedText().size(), messages.join(u'\n').size());

    dialog.ExitButton->click();
    EXPECT_FALSE(dialog.isVisible());
}

} // namespace
} // namespace kivo
