#pragma once

#include <QColor>
#include <QElapsedTimer>
#include <QFont>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTreeView;

namespace kivo {

class TCon;
struct settings;

// The console window's view over a TCon: the console text (read-only), the compiler-message
// list with its caption under a splitter, and the one-line input. Enter, Up and Down in the
// input go to the console's history functions; everything else is drawing.
//
// A line that arrives while the event loop has not run for a while (a script's long main block
// writing progress with writecon) is painted at once, at most once per such span, since the
// loop's own repaint would come only when the work is over. No event is handled for it, so the
// work is never re-entered.
class TConView : public QWidget
{
    Q_OBJECT
public:
    // Both must outlive the view.
    TConView(TCon &console, const settings &config, QWidget *parent = nullptr);
    ~TConView() override;

    TCon &Console() const { return m_console; }

    // The settings font (face, size, bold, italic, underline) for the text and the input; the
    // input is as high as the text height of "|" plus 4 pixels.
    void ApplyFont();
    static QFont SettingsFont(const settings &config);
    // cEditBack and cEdit of the colour scheme.
    void SetColors(const QColor &background, const QColor &text);

    QPlainTextEdit *DataEdit() const { return m_data; }
    QLineEdit *CommandLine() const { return m_command; }
    QTreeView *MessageList() const { return m_msgs; }
    QLabel *CompilerCaption() const { return m_compMsg; }
    QWidget *CompilerPane() const { return m_compilerPane; }

signals:
    // A double-click on a compiler message: the script editor opens the file (relative to the
    // scripts folder) at that position.
    void compilerMessageActivated(const QString &fileName, int row, int column);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCompilerPane(bool visible);
    void paintIfTheLoopIsBusy();

    TCon &m_console;
    const settings &m_settings;
    QSplitter *m_splitter = nullptr;
    QPlainTextEdit *m_data = nullptr;
    QWidget *m_compilerPane = nullptr;
    QLabel *m_compMsg = nullptr;
    QTreeView *m_msgs = nullptr;
    QLineEdit *m_command = nullptr;
    // Since the event loop last ran (woke or went idle), and since the last painting here.
    QElapsedTimer m_sinceLoopRan;
    QElapsedTimer m_sincePaintedHere;
};

} // namespace kivo
