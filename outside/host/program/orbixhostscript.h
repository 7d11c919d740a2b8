#pragma once

#include <ipromptprovider_orbix.h>

#include <QString>

#include <functional>
#include <optional>

class CSimulatedConsole_orbix;
class QMenuBar;

// What a script reaches of the host.
struct TOrbixHostScriptContext
{
    CSimulatedConsole_orbix *console = nullptr;
    std::function<bool(const QString &path)> saveSession;
    std::function<bool(const QString &path)> loadSession;
    // The session as Save would write it now, without touching the dirty flag.
    std::function<std::optional<QByteArray>()> sessionBytes;
    std::function<void()> deactivate;
    std::function<bool()> activate;
    std::function<void()> synchronise;
    std::function<bool()> quitRequested;
    // Quits the host at once, also from inside a dialog's loop, as Ctrl+C does: the session
    // is saved as at any quit, the page and the editor released; the editor's end is
    // awaited after the script.
    std::function<void()> quitNow;
};

// A script has nobody to answer a message box or a file dialog: while it lives, each
// box is written to standard error and answered with the button the script named for it
// (answer N) or its default button, and each file dialog takes the script's next
// answer-file or is cancelled.
class CScriptPrompts_orbix final : public NS_Utilities::IPromptProvider_orbix
{
public:
    CScriptPrompts_orbix();
    ~CScriptPrompts_orbix() override;
    CScriptPrompts_orbix(const CScriptPrompts_orbix &) = delete;
    CScriptPrompts_orbix &operator=(const CScriptPrompts_orbix &) = delete;

    int message(QWidget *parent, MessageIcon icon, const QString &caption, const QString &text,
                const QStringList &buttons, int defaultButton, int escapeButton) override;
    QString saveFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                         QString *selectedFilter) override;
    QString openFileName(QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                         QString *selectedFilter) override;
    // The next message box gets button, not its default one; kAnsweredByUser shows it
    // and waits for a person (or for Ctrl+C).
    static constexpr int kAnsweredByUser = -1;
    static void answerNext(int button);
    // The next file dialog is shown, not answered.
    static void showNextFileDialog();

private:
    QString fileName(bool save, QWidget *parent, const QString &caption, const QString &start, const QString &filters,
                     QString *selectedFilter);

    NS_Utilities::IPromptProvider_orbix *m_previous = nullptr;
};

// The menu bar of the editor's page, when its page is shown.
QMenuBar *orbixHostPageMenuBar();

// Runs the commands of a script file, one a line ('#' starts a comment), with the
// host's loop running in between and while a command waits. Stops at the first command
// that fails, with a message naming its line; true when every command succeeded.
//
//   open MENU/PATH            triggers a menu item of the page ("&" may be left out),
//                             the host's Console menu included; an item's own "/" may
//                             stand as it is ("View/Pan/Balance"); fails on an item
//                             disabled once what is queued has run (a menu's refresh)
//   shortcut KEYS             runs the menu item whose shortcut is KEYS ("Ctrl+1"), as the
//                             key press would
//   show-menu TITLE           opens a menu of the page's menu bar, as a click on it would
//   expect-window TITLE       waits for an editor window with that title
//   expect-windows N          waits until N editor windows are shown
//   geometry TITLE X Y W H    places an editor window in the workspace (X, Y within
//                             +-QWIDGETSIZE_MAX, W, H from 0 to QWIDGETSIZE_MAX)
//   resize-host W H           resizes the host window, as a person drags its corner
//   expect-page W H           waits until the page is W x H and its workspace fills it
//   expect-geometry TITLE X Y W H
//   click NAME                clicks the button with that object name
//   answer-dialog NAME...     the next modal dialog gets these buttons clicked, in order,
//                             while it runs (a command that opens one waits for its end);
//                             each answer-dialog line answers one more dialog. A button
//                             without an object name is named by its text ("Stop"); a
//                             first word "progress" waits until a progress bar has moved
//   key NAME KEY [N]          presses a key N times (Up, Down, Left, Right, PageUp, PageDown,
//                             Home, End, Space, Return) on the control or its focus proxy,
//                             which takes the keyboard focus first
//   type NAME TEXT            types TEXT into the control and presses Return
//   answer N                  the next message box is answered with button N (0 first)
//   answer user               the next message box is shown and waits for a person
//   expect-control NAME PROPERTY VALUE   VALUE is the rest of the line (words allowed)
//   device-set MODULE PARAMETER INDEX VALUE     a change made at the console
//   expect-device MODULE PARAMETER INDEX VALUE
//   device-name MODULE PARAMETER INDEX NAME      a name given at the console (the rest of the line)
//   expect-device-name MODULE PARAMETER INDEX NAME   the console's name (the rest of the line)
//   device-power on|off       switches the console on or off (off, it hears nothing)
//   sync                      asks the console for its state again
//   save FILE | load FILE     the session through the editor's stream
//   expect-session same|differs FILE   waits until the session as it would be saved
//                             now is (or is no longer) the one in FILE
//   deactivate | activate     the page goes and comes back
//   grab FILE                 writes a PNG of the page's window
//   grab-window TITLE FILE    writes a PNG of a whole editor window, also the part the
//                             workspace cannot show
//   expect-paint              waits until the page's window has painted (a paint still
//                             due, or one asked for now)
//   touch FILE                creates an empty file (for scripts waiting outside)
//   expect-file PATH          waits until the file is there (a document saved by the editor)
//   expect-message TEXT       waits for a message box whose text holds TEXT (the rest of
//                             the line); each box shown meets one such line
//   answer-file PATH          the next file dialog chooses PATH
//   show-file-dialog          the next file dialog is shown as to a person, not answered
//   quit-in-dialog [progress] the next modal dialog (or the next progress dialog), while
//                             it runs, sees the host quit as Ctrl+C quits it
//   close-host-in-dialog [progress]   the same, the host window closed as its close
//                             button closes it
//   expect-quit MS            waits up to MS milliseconds until the host quits
//   close-host                closes the host window, as its close button does
//   pause MS                  runs the loop for MS milliseconds
//   quit                      ends the script
bool runOrbixHostScript(const QString &path, const TOrbixHostScriptContext &context);
