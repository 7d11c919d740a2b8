/*
 * Drives the running editor through its real widgets from a text script, one command a line, and
 * checks what the editor shows. runOrbixHostScript parses each line and hands it to one
 * TScriptRunner, which looks menus, windows and controls up afresh, acts on them and waits in the
 * event loop for the expected state; the first failure ends the script. A modal dialog blocks the
 * command that opens it, so its answer is queued beforehand and given from a timer. Prompts asked
 * through the prompt provider reach CScriptPrompts_orbix, which takes its answers from queues the
 * script fills, so an answer has to stand before the command that causes the prompt.
 */
#include "orbixhostscript.h"
#include "windowpaintwatch.h"

#include <csimulatedconsole.h>
#include <hostloop.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QProgressDialog>
#include <QScreen>
#include <QTextStream>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {

// How long a command waits, in milliseconds, before it counts as failed. A condition that holds
// sooner ends the wait at once, so a passing script does not spend this time.
constexpr int kWaitMs = 5000;

// What the script answers to the next file dialogs, in order; once they are used up,
// file dialogs are cancelled. A null answer shows the dialog.
QStringList g_fileAnswers;

// The texts of the message boxes shown and not yet expected by the script.
QStringList &shownMessages()
{
    // Built at the first use and kept for the whole process. CScriptPrompts_orbix::message()
    // appends to it and expect-message takes entries out again.
    static QStringList texts;
    return texts;
}

// Keeps the event loop running while it waits, so the editor goes on working and widgets may come
// and go. Conditions therefore look their widget up on each call instead of holding a pointer from
// before the wait.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = kWaitMs)
{
    return NS_Platform::RunEventLoopUntil(condition, timeoutMs);
}

// Runs what earlier commands left queued (refreshes of menus and windows, pages opened
// later, deletions), as it has run by the time a person reaches the next control.
void runQueuedWork()
{
    // Work done in one round may post more, such as a refresh that deletes old widgets, so the
    // queue is emptied three times. Deferred deletions are asked for by type, because a plain
    // sendPostedEvents() can leave them waiting for the event loop.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Drops the "&" that marks a mnemonic, so a script writes "Save" for an item labelled "&Save". The
// text comes by value because remove() changes it in place.
QString plainText(QString text)
{
    return text.remove(QLatin1Char('&')).trimmed();
}

// The editor's main window inside the host window.
QWidget *pageWindow()
{
    // The page is known by its class name in Qt's meta-object data, so its type need not be
    // declared here. It may be a top-level widget itself or sit at any depth below one; the first
    // match is taken, and null means that there is no page at present.
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (top->inherits("CForeignWindowWrapper_orbix"))
            return top;
        for (QWidget *child : top->findChildren<QWidget *>()) {
            if (child->inherits("CForeignWindowWrapper_orbix"))
                return child;
        }
    }
    return nullptr;
}

// Finds the workspace by its object name below the page. Null while there is no page, which the
// callers treat as nothing shown.
QMdiArea *workspace()
{
    QWidget *page = pageWindow();
    return page ? page->findChild<QMdiArea *>(QStringLiteral("ORBIX")) : nullptr;
}

// Leaves out subwindows that exist but are hidden. With no workspace the list is empty, so a count
// of 0 is met then too.
QList<QMdiSubWindow *> shownWindows()
{
    QList<QMdiSubWindow *> shown;
    if (QMdiArea *area = workspace()) {
        for (QMdiSubWindow *sub : area->subWindowList()) {
            if (sub->isVisible())
                shown << sub;
        }
    }
    return shown;
}

// Matches the whole title, case included, against the frame's title or that of the widget inside
// it, since the two can differ. Null when no visible window has it.
QMdiSubWindow *shownWindow(const QString &title)
{
    for (QMdiSubWindow *sub : shownWindows()) {
        if (sub->windowTitle() == title || (sub->widget() && sub->widget()->windowTitle() == title))
            return sub;
    }
    return nullptr;
}

// Several windows may hold a control of the same object name, so hidden ones are passed over and
// the first visible one is taken. A control in a window that is not shown counts as absent.
QWidget *control(const QString &name)
{
    QMdiArea *area = workspace();
    if (!area)
        return nullptr;
    for (QWidget *widget : area->findChildren<QWidget *>(name)) {
        if (widget->isVisible())
            return widget;
    }
    return nullptr;
}

// Walks down the menus one level for each item named in the path. For "Edit/Pan/Balance" with an
// item "Pan/Balance" in the Edit menu: "Edit" matches and its menu becomes the next level, "Pan"
// matches nothing there, "Pan/Balance" does, and the path is used up, so that item is returned.
QAction *menuItem(const QString &path)
{
    QMenuBar *bar = orbixHostPageMenuBar();
    if (!bar)
        return nullptr;
    QList<QAction *> actions = bar->actions();
    QAction *found = nullptr;
    const QStringList segments = path.split(QLatin1Char('/'));
    for (qsizetype first = 0; first < segments.size();) {
        // An item's own text may hold a "/" ("Pan/Balance"): the shortest text that names
        // an item of this menu.
        found = nullptr;
        // The text grows from segment "first" by one segment a turn until an item matches; "next"
        // then stands behind the segments used up.
        qsizetype next = first;
        QString text;
        while (!found && next < segments.size()) {
            if (next > first)
                text += QLatin1Char('/');
            text += segments[next++];
            for (QAction *action : actions) {
                if (plainText(action->text()) == plainText(text)) {
                    found = action;
                    break;
                }
            }
        }
        // No item of this level matches even the longest text. Earlier levels are not tried again
        // with a longer one.
        if (!found)
            return nullptr;
        first = next;
        // An item without a menu leaves no actions for the next level, so a path that goes on
        // below it ends in null.
        actions = found->menu() ? found->menu()->actions() : QList<QAction *>();
    }
    return found;
}

// The item of the page's menus that carries the shortcut, as Qt's shortcut map finds it.
QAction *menuItemWithShortcut(const QKeySequence &keys)
{
    QWidget *page = pageWindow();
    QMenuBar *bar = page ? page->findChild<QMenuBar *>() : nullptr;
    QList<QAction *> actions = bar ? bar->actions() : QList<QAction *>();
    // Goes through the menus level by level: an item with a submenu is replaced by the submenu's
    // items at the end of the queue. The item is returned even when disabled, so that the caller
    // can report that apart from a missing shortcut.
    while (!actions.isEmpty()) {
        QAction *action = actions.takeFirst();
        if (action->menu())
            actions += action->menu()->actions();
        else if (action->shortcuts().contains(keys))
            return action;
    }
    return nullptr;
}

// A press and a release of the left button in the middle of the button: what a person's
// click does, confirmations included (QAbstractButton::click() skips what a button asks
// on release).
void clickAsAPerson(QAbstractButton *button)
{
    // The events carry the position within the button and on the screen, as a real mouse event
    // does. A release outside the button's area would not count as a click.
    const QPointF middle = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(middle);
    QMouseEvent press(QEvent::MouseButtonPress, middle, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // sendEvent() delivers at once and returns after the button has dealt with the event. If the
    // click opens a modal dialog with a loop of its own, this function returns after that dialog
    // has closed.
    QCoreApplication::sendEvent(button, &press);
    // The released button is named as the cause, but the set of buttons still held is empty by
    // then.
    QMouseEvent release(QEvent::MouseButtonRelease, middle, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &release);
}

// Turns a key's name in a script into Qt's key code. Names are matched with their case, so
// "PageUp" is known and "pageup" gives nullopt.
std::optional<int> keyNamed(const QString &name)
{
    static const QHash<QString, int> keys{
        {QStringLiteral("Up"), Qt::Key_Up},         {QStringLiteral("Down"), Qt::Key_Down},
        {QStringLiteral("PageUp"), Qt::Key_PageUp}, {QStringLiteral("PageDown"), Qt::Key_PageDown},
        {QStringLiteral("Home"), Qt::Key_Home},     {QStringLiteral("End"), Qt::Key_End},
        {QStringLiteral("Left"), Qt::Key_Left},     {QStringLiteral("Right"), Qt::Key_Right},
        {QStringLiteral("Space"), Qt::Key_Space},   {QStringLiteral("Return"), Qt::Key_Return}};
    const auto it = keys.constFind(name);
    return it == keys.cend() ? std::nullopt : std::optional<int>(*it);
}

// One line of a script: its words, and what follows the command word as one text.
struct TCommand
{
    QString name;
    // The command word is words[0], so the first argument is words[1] and a command with four
    // arguments has five words.
    QStringList words;
    // Keeps the spaces inside the text as written, which the split into words loses. Commands that
    // take one title, path or name use this.
    QString rest;
    int line = 0;
};

// Carries out single commands and keeps what has to outlast them: the answers queued for coming
// dialogs and a pending request to quit. One runner serves a whole script, because the command
// that queues an answer and the one that opens the dialog are different lines.
class TScriptRunner
{
public:
    // Keeps a reference to the context, not a copy, so the context has to outlive the runner. The
    // timer is set up but not started here; a command that queues something for a dialog starts
    // it.
    explicit TScriptRunner(const TOrbixHostScriptContext &context)
        : m_context(context)
    {
        // Runs from the loop of a modal dialog too, which the command that opened it
        // waits in.
        m_dialogTimer.setInterval(10);
        QObject::connect(&m_dialogTimer, &QTimer::timeout, [this] { answerDialog(); });
    }

    // An empty text on success; otherwise what went wrong.
    QString run(const TCommand &command, bool *quit);

private:
    bool numbers(const TCommand &command, int count, int first, QList<int> *out) const;
    QString geometry(const TCommand &command, bool expect);
    void answerDialog();

    const TOrbixHostScriptContext &m_context;
    // For each of the next modal dialogs, in order, the buttons to click in it.
    QList<QStringList> m_dialogClicks;
    // The dialog answered last: the next answer goes to another one.
    QPointer<QWidget> m_answered;
    // The next modal dialog sees the host quit; with m_quitInProgress, the next progress
    // dialog.
    bool m_quitInDialog = false;
    bool m_quitInProgress = false;
    // The quit comes as the host window's close button asks it.
    bool m_quitByClose = false;
    // Runs while a dialog answer or a quit is pending and is stopped once neither is left. Being a
    // member, it ends with the runner, and the callback that captures the runner ends with it.
    QTimer m_dialogTimer;
};

// Called at each tick of the timer, and does one thing at most: carries out a pending quit, or
// gives the next queued answer to the modal dialog on top. The quit goes first when both are
// pending.
void TScriptRunner::answerDialog()
{
    QWidget *dialog = QApplication::activeModalWidget();
    // A dialog that closed since its answer may be shown again (one kept by its window).
    if (m_answered && !m_answered->isVisible())
        m_answered = nullptr;
    // The dialog stays open for a while after its answer is taken from the queue. Without the
    // comparison, the next tick would spend the following dialog's answer on it.
    if (!dialog || dialog == m_answered)
        return;
    const auto *progress = qobject_cast<QProgressDialog *>(dialog);
    // A progress dialog that has not started reports a value no higher than its minimum, so a
    // greater value means that the work behind it is under way.
    const bool progressMoved = progress && progress->value() > progress->minimum();
    if (m_quitInDialog && (!m_quitInProgress || progress)) {
        // Cleared before the quit is asked: should that run the event loop, a further tick would
        // otherwise ask a second time. The timer goes on when clicks are still queued.
        m_quitInDialog = m_quitInProgress = false;
        if (m_dialogClicks.isEmpty())
            m_dialogTimer.stop();
        // Said first: a test times the host's end from here.
        std::fprintf(stderr, "orbix-host script: %s in the dialog\n",
                     m_quitByClose ? "the host window closed" : "quit");
        // Takes the way of quitting and resets it in one step. Closing goes through the window's
        // close event, while the other branch calls the host directly, if the context gave a
        // function for it.
        if (std::exchange(m_quitByClose, false)) {
            if (QWidget *page = pageWindow())
                page->window()->close();
        } else if (m_context.quitNow) {
            m_context.quitNow();
        }
        // The dialog is not marked as answered here, so clicks still in the queue may go to this
        // same dialog at a later tick.
        return;
    }
    // The timer may be running for a pending quit alone, which this dialog did not meet.
    if (m_dialogClicks.isEmpty())
        return;
    QStringList clicks = m_dialogClicks.constFirst();
    // "progress": a progress dialog is answered once its bar has moved.
    if (clicks.value(0) == QLatin1String("progress")) {
        // Returns without taking the answer from the queue, so the next tick looks again. A dialog
        // that is not a progress dialog has no bar to wait for and is answered at once.
        if (progress && !progressMoved)
            return;
        // The word is a condition and not a button, so it must not reach the search below.
        clicks.removeFirst();
    }
    // Taken out and marked before any click runs. A click may open the next dialog, and a tick in
    // that dialog's loop has to find the queue and the mark already up to date.
    m_dialogClicks.removeFirst();
    m_answered = dialog;
    if (m_dialogClicks.isEmpty() && !m_quitInDialog)
        m_dialogTimer.stop();
    // The clicks run from a timer of their own: a click that opens the next dialog waits
    // in it, and this timer has to fire again in that dialog's loop.
    QTimer::singleShot(0, dialog, [dialog, clicks] {
        for (const QString &name : clicks) {
            // The object name has precedence over the text. In the loop below, the test for an
            // empty result makes the first button with a matching text win.
            QAbstractButton *button = dialog->findChild<QAbstractButton *>(name);
            // A button without a name of its own is known by its text.
            for (QAbstractButton *candidate : dialog->findChildren<QAbstractButton *>()) {
                if (!button && candidate->objectName().isEmpty() && plainText(candidate->text()) == name)
                    button = candidate;
            }
            // Reported but not a failure of the script: the command that opened the dialog is
            // still waiting in it, and the remaining names are tried. The answer is used up all
            // the same.
            if (!button) {
                std::fprintf(stderr, "orbix-host script: no button '%s' in the dialog\n", qPrintable(name));
                continue;
            }
            clickAsAPerson(button);
        }
    });
}

// Reads "count" integers that start at words[first] and requires the line to end there. For
// "device-set 1 2 0 64" with count 4 and first 1, the five words equal 1 + 4, and the output
// becomes 1, 2, 0, 64. Values are appended, so the caller passes an empty list; after a failure it
// may hold a part of them.
bool TScriptRunner::numbers(const TCommand &command, int count, int first, QList<int> *out) const
{
    if (command.words.size() != first + count)
        return false;
    for (int i = first; i < first + count; ++i) {
        bool ok = false;
        out->append(command.words.at(i).toInt(&ok));
        if (!ok)
            return false;
    }
    return true;
}

// Sets a window's rectangle, or with "expect" waits until the window has it. The numbers are x, y,
// width and height in the workspace's coordinates, as they apply to the subwindow with its frame.
QString TScriptRunner::geometry(const TCommand &command, bool expect)
{
    // The title may hold spaces: the four numbers are the last words.
    if (command.words.size() < 6)
        return QStringLiteral("needs a title and four numbers");
    QList<int> values;
    const QStringList numbersText = command.words.mid(command.words.size() - 4);
    for (const QString &text : numbersText) {
        bool ok = false;
        const int value = text.toInt(&ok);
        if (!ok)
            return QStringLiteral("'%1' is not a number").arg(text);
        // Within what a widget may be, so that the rectangle's far corner is a number too.
        const int lowest = values.size() < 2 ? -QWIDGETSIZE_MAX : 0;
        // The first two numbers are a position and may be negative; the last two are a size and
        // start at 0.
        if (value < lowest || value > QWIDGETSIZE_MAX)
            return QStringLiteral("'%1' is out of range").arg(text);
        values << value;
    }
    // Everything between the command and the four numbers. "geometry Pan Balance 10 20 300 200"
    // has seven words, so two are taken from index 1 and give "Pan Balance". Several spaces in a
    // row have become one by then.
    const QString title = command.words.mid(1, command.words.size() - 5).join(QLatin1Char(' '));
    const QRect wanted(values[0], values[1], values[2], values[3]);
    if (!waitFor([&] { return shownWindow(title); }))
        return QStringLiteral("no window '%1'").arg(title);
    if (expect) {
        // The window is looked up again each time, as it may close while the loop runs. If it is
        // gone at the end, the message reports an empty rectangle.
        if (!waitFor([&] { return shownWindow(title) && shownWindow(title)->geometry() == wanted; })) {
            const QRect is = shownWindow(title) ? shownWindow(title)->geometry() : QRect();
            return QStringLiteral("window '%1' is at %2 %3 %4 %5")
                .arg(title)
                .arg(is.x())
                .arg(is.y())
                .arg(is.width())
                .arg(is.height());
        }
        return {};
    }
    // Does not wait for a layout that follows. A script that depends on the result checks it with
    // expect-geometry.
    shownWindow(title)->setGeometry(wanted);
    return {};
}

// Tells the commands apart by name and returns in the branch that matches. Most branches that need
// a widget wait for it first, so a script needs no pauses between opening something and using it.
// A command that opens a modal dialog returns after the dialog has closed, with answers given
// meanwhile by the timer.
QString TScriptRunner::run(const TCommand &command, bool *quit)
{
    const QString &name = command.name;
    // Filled by numbers(), which appends; it is new for each command and so starts empty.
    QList<int> values;
    if (name == QLatin1String("quit")) {
        *quit = true;
        return {};
    }
    if (name == QLatin1String("open")) {
        QAction *item = nullptr;
        // The condition also stores what it found, so "item" holds the result of the last look
        // when the wait ends.
        if (!waitFor([&] { return (item = menuItem(command.rest)) != nullptr; }))
            return QStringLiteral("no menu item '%1'").arg(command.rest);
        // The menu's state as a person finds it: its refresh after the last edit has run.
        runQueuedWork();
        // Waiting covers the item's existence, not its state: an item still disabled after the
        // queued work fails at once.
        if (!item->isEnabled())
            return QStringLiteral("menu item '%1' is disabled").arg(command.rest);
        // Runs the connected slots before it returns. If they open a modal dialog, the next line
        // of the script is read after it closes, so answer-dialog has to come earlier.
        item->trigger();
        return {};
    }
    if (name == QLatin1String("shortcut")) {
        // The portable form has the same key names on each platform, such as "Ctrl+S". Text
        // without a key gives an empty sequence, which is refused before the search.
        const QKeySequence keys = QKeySequence::fromString(command.rest, QKeySequence::PortableText);
        if (keys.isEmpty())
            return QStringLiteral("needs a key combination");
        QAction *item = nullptr;
        if (!waitFor([&] { return (item = menuItemWithShortcut(keys)) != nullptr; }))
            return QStringLiteral("no menu item has the shortcut '%1'").arg(command.rest);
        runQueuedWork();
        if (!item->isEnabled())
            return QStringLiteral("the item of '%1' is disabled").arg(command.rest);
        item->trigger();
        return {};
    }
    if (name == QLatin1String("show-menu")) {
        QAction *item = nullptr;
        // Waits for an item that has a menu; a plain item of that name counts as missing.
        if (!waitFor([&] { return (item = menuItem(command.rest)) != nullptr && item->menu(); }))
            return QStringLiteral("no menu '%1'").arg(command.rest);
        QMenuBar *bar = orbixHostPageMenuBar();
        if (!bar)
            return QStringLiteral("no menu bar");
        // Opens the menu below the bar and leaves it open when the command ends.
        bar->setActiveAction(item);
        return {};
    }
    if (name == QLatin1String("expect-window"))
        return waitFor([&] { return shownWindow(command.rest); }) ? QString()
                                                                  : QStringLiteral("no window '%1'").arg(command.rest);
    if (name == QLatin1String("expect-active")) {
        // The workspace's active window, and the topmost of those shown.
        const auto front = [] {
            QMdiArea *area = workspace();
            QMdiSubWindow *active = area ? area->activeSubWindow() : nullptr;
            QMdiSubWindow *top = nullptr;
            // This order lists the windows from bottom to top, so the last visible one met is the
            // topmost.
            for (QMdiSubWindow *sub : area ? area->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow *>()) {
                if (sub->isVisible())
                    top = sub;
            }
            // Null when the active window is not on top, or when there is none.
            return active == top ? active : nullptr;
        };
        if (!waitFor([&] { return shownWindow(command.rest); }))
            return QStringLiteral("no window '%1'").arg(command.rest);
        // What the opening left queued runs first: a window's pages open later, and their
        // leftovers go later still.
        runQueuedWork();
        // The first test is needed: with the window gone and nothing in front, both sides of the
        // comparison would be null and count as equal.
        if (waitFor([&] { return shownWindow(command.rest) && front() == shownWindow(command.rest); }))
            return {};
        const QMdiSubWindow *active = workspace() ? workspace()->activeSubWindow() : nullptr;
        return QStringLiteral("window '%1' is not in front; the active one is '%2'")
            .arg(command.rest, active ? active->windowTitle() : QString());
    }
    if (name == QLatin1String("expect-stacking")) {
        // The shown windows from the bottom to the top, their titles parted by ";".
        const QStringList wanted = command.rest.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const auto stacking = [] {
            QStringList titles;
            for (QMdiSubWindow *sub : workspace() ? workspace()->subWindowList(QMdiArea::StackingOrder)
                                                  : QList<QMdiSubWindow *>()) {
                // The frame's own title is used here, not that of the widget inside, which
                // shownWindow() accepts as well.
                if (sub->isVisible())
                    titles << sub->windowTitle();
            }
            return titles;
        };
        runQueuedWork();
        // Spaces beside the separators are dropped, so "Mixer; Pan" asks for "Mixer" below "Pan".
        // The lambda is called on the spot, and the list is made once before the wait.
        const auto trimmed = [&wanted] {
            QStringList titles;
            for (const QString &title : wanted)
                titles << title.trimmed();
            return titles;
        }();
        return waitFor([&] { return stacking() == trimmed; })
            ? QString()
            : QStringLiteral("the windows stand '%1'").arg(stacking().join(QLatin1Char(';')));
    }
    if (name == QLatin1String("expect-windows")) {
        if (!numbers(command, 1, 1, &values))
            return QStringLiteral("needs a count");
        return waitFor([&] { return shownWindows().size() == values[0]; })
            ? QString()
            : QStringLiteral("%1 windows shown").arg(shownWindows().size());
    }
    if (name == QLatin1String("resize-host")) {
        // Both sizes have to lie between 1 and the largest size Qt allows for a widget. The checks
        // on the values come after numbers() in the condition, since the list may be too short
        // until it has succeeded.
        if (!numbers(command, 2, 1, &values) || values[0] < 1 || values[1] < 1 || values[0] > QWIDGETSIZE_MAX
            || values[1] > QWIDGETSIZE_MAX)
            return QStringLiteral("needs a width and a height");
        QWidget *page = pageWindow();
        if (!page)
            return QStringLiteral("no page window");
        // As a person drags the window's corner: the window on the desktop changes.
        page->window()->resize(values[0], values[1]);
        return {};
    }
    if (name == QLatin1String("expect-host-on-screen")) {
        // The host window, frame and all, within the available area of its screen.
        const auto inside = [] {
            QWidget *page = pageWindow();
            const QScreen *screen = page ? page->window()->screen() : nullptr;
            // The whole frame has to fit, title bar and borders included. The available area
            // leaves out what the desktop reserves, such as a taskbar.
            return screen && page->window()->isVisible()
                && screen->availableGeometry().contains(page->window()->frameGeometry());
        };
        if (waitFor(inside))
            return {};
        QWidget *page = pageWindow();
        const QRect frame = page ? page->window()->frameGeometry() : QRect();
        const QRect room = page && page->window()->screen() ? page->window()->screen()->availableGeometry() : QRect();
        return QStringLiteral("the host window is at %1, %2, %3 x %4 on a screen of %5 x %6")
            .arg(frame.x())
            .arg(frame.y())
            .arg(frame.width())
            .arg(frame.height())
            .arg(room.width())
            .arg(room.height());
    }
    if (name == QLatin1String("expect-host-title")) {
        QWidget *page = pageWindow();
        if (!page)
            return QStringLiteral("no page window");
        // Compared once, without a wait: the title has to be right when the command is reached.
        return page->window()->windowTitle() == command.rest
            ? QString()
            : QStringLiteral("the host window is titled '%1'").arg(page->window()->windowTitle());
    }
    if (name == QLatin1String("expect-page")) {
        if (!numbers(command, 2, 1, &values))
            return QStringLiteral("needs a width and a height");
        // The page has the size, and its workspace fills it below the menu bar.
        const auto fits = [&] {
            QWidget *page = pageWindow();
            QMdiArea *area = workspace();
            // A rectangle's bottom is its last row, hence the 1 taken off. For "expect-page 800
            // 600" with a menu bar 30 high, the workspace starts at row 30, is 570 high and ends
            // at row 599, which is 600 - 1.
            return page && area && page->size() == QSize(values[0], values[1]) && area->width() == values[0]
                && area->geometry().bottom() == values[1] - 1;
        };
        if (waitFor(fits))
            return {};
        const QSize page = pageWindow() ? pageWindow()->size() : QSize();
        const QRect area = workspace() ? workspace()->geometry() : QRect();
        return QStringLiteral("the page is %1 x %2, its workspace %3 x %4 at %5, %6")
            .arg(page.width())
            .arg(page.height())
            .arg(area.width())
            .arg(area.height())
            .arg(area.x())
            .arg(area.y());
    }
    if (name == QLatin1String("geometry") || name == QLatin1String("expect-geometry"))
        return geometry(command, name == QLatin1String("expect-geometry"));
    if (name == QLatin1String("click")) {
        QAbstractButton *button = nullptr;
        // The cast gives null for a control of another kind, so a visible control that is no
        // button ends in the same message as a missing one.
        if (!waitFor([&] { return (button = qobject_cast<QAbstractButton *>(control(command.rest))) != nullptr; }))
            return QStringLiteral("no button '%1'").arg(command.rest);
        clickAsAPerson(button);
        return {};
    }
    if (name == QLatin1String("answer-dialog")) {
        if (command.words.size() < 2)
            return QStringLiteral("needs the buttons to click");
        // One entry for one dialog, holding its buttons in the order of the clicks. Repeating the
        // command queues answers for the dialogs after it, including one opened by a click in the
        // first.
        m_dialogClicks.append(command.words.mid(1));
        m_dialogTimer.start();
        return {};
    }
    if (name == QLatin1String("key")) {
        const qsizetype words = command.words.size();
        // The key is looked up when the line has three or four words, otherwise it stays empty and
        // the check below refuses the line. Without a fourth word the count is 1.
        const std::optional<int> key = words == 3 || words == 4 ? keyNamed(command.words[2]) : std::nullopt;
        bool counted = true;
        const int times = words == 4 ? command.words[3].toInt(&counted) : 1;
        if (!key || !counted || times < 1 || times > 1000)
            return QStringLiteral("needs a control, a key and a count from 1 to 1000");
        QWidget *widget = nullptr;
        if (!waitFor([&] { return (widget = control(command.words[1])) != nullptr; }))
            return QStringLiteral("no control '%1'").arg(command.words[1]);
        // Keys go where the focus would: a form passes them to its focus proxy. The
        // control takes the focus first, as a person clicks into it before typing, so
        // it shows its keyboard cursor.
        while (widget->focusProxy())
            widget = widget->focusProxy();
        // Without a window manager nobody activates the host window: a widget of an
        // inactive window never has the focus.
        widget->activateWindow();
        widget->setFocus(Qt::OtherFocusReason);
        // A hidden or disabled control takes no focus: its keys go to it all the same.
        if (widget->isVisible() && widget->isEnabled())
            waitFor([&] { return widget->hasFocus(); });
        // The events go straight to the widget, so they arrive there even when the wait for the
        // focus ran out. Each repeat is a full press and release, not the auto-repeat of a held
        // key.
        for (int i = 0; i < times; ++i) {
            QKeyEvent press(QEvent::KeyPress, *key, Qt::NoModifier);
            QKeyEvent release(QEvent::KeyRelease, *key, Qt::NoModifier);
            QCoreApplication::sendEvent(widget, &press);
            QCoreApplication::sendEvent(widget, &release);
        }
        return {};
    }
    if (name == QLatin1String("type")) {
        // The text is exactly one word, as the line has been split at its spaces.
        if (command.words.size() != 3)
            return QStringLiteral("needs a control and a text");
        QWidget *widget = nullptr;
        if (!waitFor([&] { return (widget = control(command.words[1])) != nullptr; }))
            return QStringLiteral("no control '%1'").arg(command.words[1]);
        widget->setFocus();
        // The text replaces what a line edit shows.
        if (auto *edit = qobject_cast<QLineEdit *>(widget))
            edit->selectAll();
        // Each character goes as a key press that carries text but no key code, which is what a
        // line edit inserts. The first one replaces the selection made above.
        for (const QChar c : command.words[2]) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(widget, &press);
        }
        // Return ends the entry, so a line edit reports it as finished and the editor can take the
        // value over.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QCoreApplication::sendEvent(widget, &enter);
        return {};
    }
    if (name == QLatin1String("answer")) {
        if (command.rest == QLatin1String("user")) {
            // Queued like a number, so it keeps its place among the other answers: that box waits
            // for a person, and the next one takes the entry after it.
            CScriptPrompts_orbix::answerNext(CScriptPrompts_orbix::kAnsweredByUser);
            return {};
        }
        if (!numbers(command, 1, 1, &values) || values[0] < 0)
            return QStringLiteral("needs a button number or user");
        // The number is a position in the box's list of buttons, counted from 0. The box has not
        // been asked yet, so the number cannot be compared with its buttons here.
        CScriptPrompts_orbix::answerNext(values[0]);
        return {};
    }
    if (name == QLatin1String("expect-control")) {
        // The value is the rest of the line: a readout may show words.
        if (command.words.size() < 4)
            return QStringLiteral("needs a control, a property and a value");
        const QString &controlName = command.words[1];
        const QByteArray property = command.words[2].toLatin1();
        // For "expect-control level text 3.5 dB" the words from index 3 on give "3.5 dB". Several
        // spaces in a row count as one.
        const QString wanted = command.words.mid(3).join(QLatin1Char(' '));
        const auto shown = [&] {
            QWidget *widget = control(controlName);
            // An absent control reads as empty text, as does a property without a value, so the
            // wait goes on until the wanted value appears.
            return widget ? widget->property(property.constData()).toString() : QString();
        };
        return waitFor([&] { return shown() == wanted; })
            ? QString()
            : QStringLiteral("control '%1' shows '%2'").arg(controlName, shown());
    }
    if (name == QLatin1String("device-set")) {
        if (!numbers(command, 4, 1, &values))
            return QStringLiteral("needs module, parameter, index and value");
        const HRESULT result = m_context.console->setValue(values[0], values[1], values[2], values[3]);
        return FAILED(result) ? QStringLiteral("the console refused the value") : QString();
    }
    if (name == QLatin1String("expect-device")) {
        if (!numbers(command, 4, 1, &values))
            return QStringLiteral("needs module, parameter, index and value");
        const auto held = [&] {
            return m_context.console->value(values[0], values[1], values[2]);
        };
        // Waits because a change made in the editor may still be on its way to the console. The
        // message asks again for the value, so it shows the latest one.
        return waitFor([&] { return held() == values[3]; }) ? QString()
                                                            : QStringLiteral("the console holds %1").arg(held());
    }
    if (name == QLatin1String("device-name")) {
        // The name is the rest of the line.
        TCommand numbered = command;
        // numbers() wants the line to end after the numbers, so it gets a copy cut to four words:
        // the command and three numbers. "device-name 1 2 0 Grand Piano" is read as 1, 2, 0, and
        // the name "Grand Piano" comes from the full line.
        numbered.words = command.words.mid(0, 4);
        if (command.words.size() < 5 || !numbers(numbered, 3, 1, &values))
            return QStringLiteral("needs module, parameter, index and name");
        const QString given = command.words.mid(4).join(QLatin1Char(' '));
        const HRESULT result = m_context.console->setName(values[0], values[1], values[2], given);
        return FAILED(result) ? QStringLiteral("the console refused the name") : QString();
    }
    if (name == QLatin1String("expect-device-name")) {
        // The name is the rest of the line.
        TCommand numbered = command;
        numbered.words = command.words.mid(0, 4);
        // At least five words are needed, so an empty name cannot be expected this way.
        if (command.words.size() < 5 || !numbers(numbered, 3, 1, &values))
            return QStringLiteral("needs module, parameter, index and name");
        const QString wanted = command.words.mid(4).join(QLatin1Char(' '));
        const auto held = [&] {
            return m_context.console->name(values[0], values[1], values[2]);
        };
        return waitFor([&] { return held() == wanted; }) ? QString()
                                                         : QStringLiteral("the console holds '%1'").arg(held());
    }
    if (name == QLatin1String("device-power")) {
        // value() gives an empty text for a missing word, so this line may stand before the check
        // of the count.
        const QString state = command.words.value(1);
        if (command.words.size() != 2 || (state != QLatin1String("on") && state != QLatin1String("off")))
            return QStringLiteral("needs on or off");
        m_context.console->setPowered(state == QLatin1String("on"));
        return {};
    }
    if (name == QLatin1String("sync")) {
        m_context.synchronise();
        return {};
    }
    if (name == QLatin1String("save"))
        return m_context.saveSession(command.rest) ? QString() : QStringLiteral("not saved");
    if (name == QLatin1String("load"))
        return m_context.loadSession(command.rest) ? QString() : QStringLiteral("not loaded");
    if (name == QLatin1String("expect-session")) {
        // Both words share one test below: "same" waits for equal bytes, "differs" for unequal
        // ones.
        const bool same = command.words.value(1) == QLatin1String("same");
        if (command.words.size() != 3 || (!same && command.words[1] != QLatin1String("differs")))
            return QStringLiteral("needs same or differs and a file");
        QFile file(command.words[2]);
        if (!file.open(QIODevice::ReadOnly))
            return QStringLiteral("cannot read '%1'").arg(command.words[2]);
        // Read once before the wait, so later changes to the file do not count; the session is
        // taken anew at each look.
        const QByteArray saved = file.readAll();
        const auto matches = [&] {
            const std::optional<QByteArray> now = m_context.sessionBytes();
            // With "differs", "same" is false: equal bytes give true == false and the wait goes
            // on, unequal bytes give false == false and it ends. When no session can be had,
            // neither form is met.
            return now && (*now == saved) == same;
        };
        return waitFor(matches)
            ? QString()
            : QStringLiteral("the session %1 the saved one").arg(same ? "differs from" : "is still");
    }
    if (name == QLatin1String("deactivate")) {
        m_context.deactivate();
        return {};
    }
    if (name == QLatin1String("activate"))
        return m_context.activate() ? QString() : QStringLiteral("the page did not come back");
    if (name == QLatin1String("grab")) {
        QWidget *page = pageWindow();
        if (!page)
            return QStringLiteral("no page window");
        // grab() has the window paint itself into a picture and does not copy the screen. Windows
        // in front do not cover it, and menus or dialogs with windows of their own are not in it.
        return page->window()->grab().save(command.rest, "PNG") ? QString()
                                                                : QStringLiteral("cannot write '%1'").arg(command.rest);
    }
    if (name == QLatin1String("grab-window")) {
        // The title may hold spaces: the file is the last word.
        if (command.words.size() < 3)
            return QStringLiteral("needs a title and a file");
        // "grab-window Pan Balance out.png" has four words: two from index 1 make the title, and
        // the last is the file, which therefore holds no space.
        const QString title = command.words.mid(1, command.words.size() - 2).join(QLatin1Char(' '));
        const QString file = command.words.constLast();
        if (!waitFor([&] { return shownWindow(title) && shownWindow(title)->widget(); }))
            return QStringLiteral("no window '%1'").arg(title);
        // The picture shows the widget inside the subwindow, without the frame and title bar.
        return shownWindow(title)->widget()->grab().save(file, "PNG") ? QString()
                                                                       : QStringLiteral("cannot write '%1'").arg(file);
    }
    if (name == QLatin1String("expect-paint")) {
        QWidget *page = pageWindow();
        if (!page)
            return QStringLiteral("no page window");
        // A paint still due takes this request in; one already done is done again.
        CWindowPaintWatch_orbix watch(page->window());
        // Asked after the watch is in place, so the paint it causes is seen. The watch lives until
        // the wait is over.
        page->window()->update();
        return waitFor([&] { return watch.painted(); }) ? QString() : QStringLiteral("the page did not paint");
    }
    if (name == QLatin1String("touch")) {
        QFile file(command.rest);
        // Opening for writing creates the file or empties an existing one; nothing is written to
        // it.
        return file.open(QIODevice::WriteOnly) ? QString() : QStringLiteral("cannot create '%1'").arg(command.rest);
    }
    if (name == QLatin1String("expect-file")) {
        // Documents are written whole beside their name and then renamed, so there is a file only once all of it is.
        return waitFor([&] { return QFileInfo::exists(command.rest); })
            ? QString()
            : QStringLiteral("no file '%1'").arg(command.rest);
    }
    if (name == QLatin1String("expect-message")) {
        // Each box that was shown meets one expectation.
        QStringList &shown = shownMessages();
        qsizetype found = -1;
        const bool seen = waitFor([&] {
            // Keeps a position, not an iterator: the event loop runs between two looks, and a box
            // shown meanwhile adds to the list, which may move its entries. When nothing matches,
            // the position equals the list's size.
            found = std::find_if(shown.cbegin(), shown.cend(),
                                 [&](const QString &text) { return text.contains(command.rest); })
                - shown.cbegin();
            return found < shown.size();
        });
        if (!seen)
            return QStringLiteral("no message box '%1'").arg(command.rest);
        // Takes out the earliest match alone, so the same text shown twice meets two expectations.
        // Boxes that no command expects stay in the list and do not fail the script.
        shown.removeAt(found);
        return {};
    }
    if (name == QLatin1String("answer-file")) {
        // The whole rest of the line is the path, so it may hold spaces. It is handed back to the
        // editor as if a person had chosen it.
        g_fileAnswers.append(command.rest);
        return {};
    }
    if (name == QLatin1String("show-file-dialog")) {
        CScriptPrompts_orbix::showNextFileDialog();
        return {};
    }
    if (name == QLatin1String("quit-in-dialog") || name == QLatin1String("close-host-in-dialog")) {
        if (command.words.size() > 2 || (command.words.size() == 2 && command.words[1] != QLatin1String("progress")))
            return QStringLiteral("needs nothing or 'progress'");
        // These lines only note the request; the timer acts on it once a fitting dialog is open.
        // One request can be pending, and a later command replaces the earlier one.
        m_quitInDialog = true;
        m_quitByClose = name == QLatin1String("close-host-in-dialog");
        m_quitInProgress = command.words.size() == 2;
        m_dialogTimer.start();
        return {};
    }
    if (name == QLatin1String("expect-quit")) {
        if (!numbers(command, 1, 1, &values) || values[0] < 0)
            return QStringLiteral("needs milliseconds");
        // Once this succeeds, runOrbixHostScript() sees the same condition and ends the script, so
        // lines after it are not run.
        return waitFor(m_context.quitRequested, values[0]) ? QString() : QStringLiteral("the host did not quit");
    }
    if (name == QLatin1String("close-host")) {
        QWidget *page = pageWindow();
        if (!page)
            return QStringLiteral("no page window");
        // As the window's close button asks.
        page->window()->close();
        return {};
    }
    if (name == QLatin1String("pause")) {
        if (!numbers(command, 1, 1, &values) || values[0] < 0)
            return QStringLiteral("needs milliseconds");
        // A quit ends the pause early, and the result is dropped because running out of time is
        // the normal case here.
        waitFor(m_context.quitRequested, values[0]);
        return {};
    }
    // Counts as a failure, so a misspelt command ends the script instead of being skipped.
    return QStringLiteral("unknown command");
}

} // namespace

// Looked up at each call, since the page and its menu bar can come and go. Null when either is
// missing.
QMenuBar *orbixHostPageMenuBar()
{
    QWidget *page = pageWindow();
    return page ? page->findChild<QMenuBar *>() : nullptr;
}

// Puts itself in as the prompt provider and keeps the one it replaces, which answers the prompts
// left to a person. Nested objects have to be destroyed in the reverse order of their making.
CScriptPrompts_orbix::CScriptPrompts_orbix()
    : m_previous(NS_Utilities::setPromptProvider(this))
{ }

CScriptPrompts_orbix::~CScriptPrompts_orbix()
{
    NS_Utilities::setPromptProvider(m_previous);
}

namespace {
// Answers the script gave for the next message boxes, in order.
QList<int> &scriptedAnswers()
{
    static QList<int> answers;
    return answers;
}
} // namespace

// The queue belongs to the process and not to one object, so commands can fill it without having
// the provider at hand. An answer that no box has taken yet waits for the next one.
void CScriptPrompts_orbix::answerNext(int button)
{
    scriptedAnswers().append(button);
}

// Stands in for the box: no window appears unless the script asked for a person. The text goes to
// stderr and into the list that expect-message reads.
int CScriptPrompts_orbix::message(QWidget *parent, MessageIcon icon, const QString &caption, const QString &text,
                                  const QStringList &buttons, int defaultButton, int escapeButton)
{
    // Without a queued answer the box's default button is taken, as if Return had been pressed.
    const int answer = scriptedAnswers().isEmpty() ? defaultButton : scriptedAnswers().takeFirst();
    if (answer == kAnsweredByUser) {
        std::fprintf(stderr, "orbix-host: message box '%s': %s (waiting for an answer)\n", qPrintable(caption),
                     qPrintable(text));
        // Written out before the box blocks, so that whoever watches the output learns that an
        // answer is needed.
        std::fflush(stderr);
        // The box as it shows without a script; this provider again once it is answered.
        NS_Utilities::setPromptProvider(m_previous);
        // promptProvider() is now the earlier provider, so this call does not come back here.
        // Other prompts raised while the box is open go to that provider too.
        const int chosen
            = NS_Utilities::promptProvider().message(parent, icon, caption, text, buttons, defaultButton, escapeButton);
        NS_Utilities::setPromptProvider(this);
        // A box answered by a person returns before its text is recorded, so expect-message does
        // not find it.
        return chosen;
    }
    // A box whose window is hidden has nobody looking at it.
    const bool orphaned = parent && !parent->window()->isVisible();
    std::fprintf(stderr, "orbix-host: message box%s '%s': %s (%s)\n", orphaned ? " over no window" : "",
                 qPrintable(caption), qPrintable(text), qPrintable(buttons.value(answer)));
    shownMessages().append(text);
    return answer;
}

void CScriptPrompts_orbix::showNextFileDialog()
{
    // The null text is the mark for "show it". It stands in the same queue as the paths, so shown
    // and answered dialogs may follow one another in any order.
    g_fileAnswers.append(QString());
}

// Serves both the open and the save dialog. A null entry shows the real dialog, another entry is
// returned as the chosen path, and an empty queue counts as cancelled. The filter the caller
// passed in is left as it is unless the real dialog is shown.
QString CScriptPrompts_orbix::fileName(bool save, QWidget *parent, const QString &caption, const QString &start,
                                       const QString &filters, QString *selectedFilter)
{
    // isNull() and not isEmpty(), as an empty text that is not null is an ordinary answer.
    if (!g_fileAnswers.isEmpty() && g_fileAnswers.constFirst().isNull()) {
        g_fileAnswers.removeFirst();
        std::fprintf(stderr, "orbix-host: file dialog '%s' shown\n", qPrintable(caption));
        // The provider that was there before the script's (Qt's dialogs) asks.
        NS_Utilities::IPromptProvider_orbix *self = NS_Utilities::setPromptProvider(m_previous);
        NS_Utilities::IPromptProvider_orbix &shown = NS_Utilities::promptProvider();
        const QString chosen = save ? shown.saveFileName(parent, caption, start, filters, selectedFilter)
                                    : shown.openFileName(parent, caption, start, filters, selectedFilter);
        // Put back before returning, so that the next prompt is the script's again.
        NS_Utilities::setPromptProvider(self);
        return chosen;
    }
    if (!g_fileAnswers.isEmpty()) {
        std::fprintf(stderr, "orbix-host: file dialog '%s' answered\n", qPrintable(caption));
        return g_fileAnswers.takeFirst();
    }
    std::fprintf(stderr, "orbix-host: file dialog '%s' cancelled\n", qPrintable(caption));
    // An empty name is how Qt's file dialogs report that nothing was chosen.
    return {};
}

QString CScriptPrompts_orbix::saveFileName(QWidget *parent, const QString &caption, const QString &start,
                                           const QString &filters, QString *selectedFilter)
{
    return fileName(true, parent, caption, start, filters, selectedFilter);
}

QString CScriptPrompts_orbix::openFileName(QWidget *parent, const QString &caption, const QString &start,
                                           const QString &filters, QString *selectedFilter)
{
    return fileName(false, parent, caption, start, filters, selectedFilter);
}

// Reads the script line by line while it runs. The result is false when the file cannot be read or
// a command fails, and true at the end of the file, after "quit", or once the host has been asked
// to quit.
bool runOrbixHostScript(const QString &path, const TOrbixHostScriptContext &context)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fprintf(stderr, "orbix-host: cannot read the script '%s': %s\n", qPrintable(path),
                     qPrintable(file.errorString()));
        return false;
    }
    // Lives as long as the script, so answers queued on one line serve later ones. Dialog answers
    // still unused at the end go with it.
    TScriptRunner runner(context);
    QTextStream in(&file);
    int line = 0;
    while (!in.atEnd()) {
        // Empty lines and comments are counted too, so the number in an error is the one an editor
        // shows.
        ++line;
        // Keeps what stands before the first "#", wherever that is, so a title or path in a script
        // cannot contain one. A line that holds just a comment becomes empty and is skipped.
        const QString text = in.readLine().section(QLatin1Char('#'), 0, 0).trimmed();
        if (text.isEmpty())
            continue;
        TCommand command;
        command.words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        command.name = command.words.first();
        // Cut from the line itself and not joined from the words, so two spaces inside a title
        // survive here, while the words have lost them.
        command.rest = text.mid(command.name.size()).trimmed();
        command.line = line;
        bool quit = false;
        const QString failure = runner.run(command, &quit);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "orbix-host: %s:%d: %s: %s\n", qPrintable(path), line, qPrintable(command.name),
                         qPrintable(failure));
            return false;
        }
        // Looked at after each command, since the host may have been asked to quit by the command
        // just run. Ending this way counts as success.
        if (quit || context.quitRequested())
            break;
    }
    return true;
}
