/*
 * Stands in for the console model and the editor's services, so that a test can drive the plug-in
 * without either. The model answers from plain public fields that the test sets beforehand, and
 * appends many of the requests it gets to lists or counters that the test reads afterwards. The
 * services create menus on request and keep them, so the plug-in and the test work on the same
 * QMenu objects. Nothing here sends signals or changes other fields in response to a call; a test
 * that needs such an effect has to bring it about itself.
 */
#pragma once

// What the surround plug-in's tests share: a console model double whose console side
// answers as the test says and records what it is asked, and the editor's menus.

#include <fakeclientservices.h>
#include <fakememapi.h>

#include <iconsolememapi.h>
#include <impclientprogresshandler.h>

#include <QList>
#include <QMap>
#include <QMenu>
#include <QPair>
#include <QString>

#include <atomic>
#include <functional>

namespace SurroundTest {

inline constexpr int kKeySelect = 287;
inline constexpr int kSelectedChannel = 15;

class FakeConsoleModel : public TestLib::FakeMemAPIOf<IConsoleMemAPI>
{
public:
    // A request as it was made, with connect false for a disconnection. No real connection is set
    // up, so a test has to call the receiver's slot itself.
    struct Connection
    {
        QByteArray signal;
        QObject *receiver;
        QByteArray slot;
        bool connect;
    };
    struct Run
    {
        int mode;
        bool toConsole;
        bool withoutAllLibs;
    };

    // The selected channel at index 0 comes from its own field, and an entry for it in values is
    // ignored. For the rest, parameter 1 at index 5 is looked up as 1005, so indexes must stay
    // below 1000 to keep parameters apart. Unlisted values read as 0.
    int getValue(int moduleId, int parameter, int index, int, int) override
    {
        if (moduleId == kKeySelect && parameter == kSelectedChannel && index == 0)
            return selectedChannel;
        return values.value({moduleId, parameter * 1000 + index});
    }
    // Counted so that a test can tell whether the plug-in asked for the state again.
    int onlineState() override
    {
        ++onlineStateReads;
        return state;
    }
    HRESULT setOnlineState(int newState) override
    {
        state = newState;
        return S_OK;
    }
    IConsoleMemAPI *consoleMemAPI(int) override { return withConsole ? this : nullptr; }
    IClientServices *clientServices() override { return services; }
    IPrefsQuery *preferences() override { return prefs; }
    bool connectSignal(const char *signal, QObject *receiver, const char *slot, bool connect) override
    {
        connections.append({signal, receiver, slot, connect});
        return true;
    }
    // Only table 23 has texts, counted from 1: value 5 gives "CH6". Any other table returns
    // S_FALSE and leaves the text alone.
    HRESULT valueText(short, int table, QString *text, int, int value, int, int, int) override
    {
        if (!text || table != 23)
            return S_FALSE;
        *text = QStringLiteral("CH%1").arg(value + 1);
        return S_OK;
    }
    HRESULT statusText(int status, QString *text) override
    {
        if (!text)
            return E_FAIL;
        *text = QStringLiteral("status %1").arg(status);
        return S_OK;
    }

    // Only bit 1 of the state counts: the initial 3 is connected, 1 is not.
    int isConnected() override { return state & 2; }
    bool isSceneEdited(int, int) override { return false; }
    bool canUndo() override { return false; }
    bool canRedo() override { return false; }
    HRESULT headAmpSource(int, int, int, bool *noHeadAmp, unsigned short *, int) override
    {
        if (noHeadAmp)
            *noHeadAmp = true;
        return S_OK;
    }
    // The run is recorded before onRun is called, so the callback already finds it in runs.
    // Without a callback the run succeeds at once and status is not written.
    HRESULT runSynchronization(int mode, bool toConsole, bool withoutAllLibs, IMPClientProgressHandler *handler,
                               int *status, QProgressDialog *) override
    {
        runs.append({mode, toConsole, withoutAllLibs});
        return onRun ? onRun(handler, status) : S_OK;
    }
    int readOnlySceneCount() override { return readOnlyScenes; }
    bool hasReadOnlyScenes() override { return readOnlyScenes > 0; }
    void setFetchReadOnlyScenes(bool fetch) override { fetchReadOnly.append(fetch); }
    bool syncOptionLocked() override { return syncLocked; }
    HRESULT copyChannel(int channel) override
    {
        copied.append(channel);
        return S_OK;
    }
    HRESULT pasteChannel(int channel) override
    {
        pasted.append(channel);
        return pasteResult;
    }
    // The counter shows whether the plug-in asked at all, which the answer alone would not.
    int canPasteChannel(int) override
    {
        ++canPasteAsked;
        return canPaste;
    }
    int canMoveChannel(int) override { return canMove; }
    // Each question is recorded, whatever the answer; moves themselves are kept apart in the list
    // of moveChannel().
    int checkChannelMove(int source, int destination) override
    {
        checks.append({source, destination});
        return moveAnswers.value({source, destination}, 3);
    }
    HRESULT moveChannel(int source, int destination) override
    {
        moves.append({source, destination});
        return moveResult;
    }
    HRESULT openLibrary(int) override { return S_OK; }
    int effectTypeId(const QString &, int, int *) override { return -1; }
    HRESULT setMetering(bool) override { return S_OK; }

    int state = 3;
    bool withConsole = true;
    int selectedChannel = 0;
    QMap<QPair<int, int>, int> values; // (module, parameter * 1000 + index) -> value
    IClientServices *services = nullptr;
    IPrefsQuery *prefs = nullptr;
    QList<Connection> connections;
    int onlineStateReads = 0;
    int canPaste = 0;
    int canPasteAsked = 0;
    int canMove = 0;
    HRESULT pasteResult = S_OK;
    QList<int> copied;
    QList<int> pasted;
    QMap<QPair<int, int>, int> moveAnswers; // unlisted moves: 3, none possible
    QList<QPair<int, int>> checks;
    QList<QPair<int, int>> moves;
    HRESULT moveResult = S_OK;
    int readOnlyScenes = 0;
    QList<bool> fetchReadOnly;
    bool syncLocked = false;
    QList<Run> runs;
    std::function<HRESULT(IMPClientProgressHandler *, int *)> onRun;
};

// The editor's menus as the plug-in finds them: made empty when first asked for, then
// filled with the items the editor would put in.
class MenuServices : public TestLib::FakeClientServices
{
public:
    // The menus have no parent, so they are deleted here. Pointers handed out by getMenu() end
    // with this object.
    ~MenuServices() { qDeleteAll(menus); }

    HRESULT getMenu(const QString &title, QMenu **out) override
    {
        if (!out)
            return E_FAIL;
        // A reference into the map, so the new menu is stored by the assignment and the next
        // request gets the same one. The title is the key as written: "&Edit" and "Edit" would be
        // two menus.
        QMenu *&menu = menus[title];
        if (!menu)
            menu = new QMenu(title);
        *out = menu;
        return S_OK;
    }
    // Succeeds even while no workspace is set, and then hands out null.
    HRESULT getWorkspace(QWidget **out) override
    {
        if (!out)
            return E_FAIL;
        *out = workspace;
        return S_OK;
    }

    // The items in the editor's order; Undo and Redo only where session commands exist.
    void fillMenus(bool withUndo)
    {
        // getMenu() makes the menus if the plug-in has not asked for them yet. Items are appended,
        // so a second call would double them.
        QMenu *sync = nullptr, *edit = nullptr;
        getMenu(QStringLiteral("&Synchronization"), &sync);
        getMenu(QStringLiteral("&Edit"), &edit);
        sync->addAction(QStringLiteral("Re-Synchronize..."));
        sync->addAction(QStringLiteral("Offline Edit"));
        if (withUndo) {
            edit->addAction(QStringLiteral("Undo"));
            edit->addAction(QStringLiteral("Redo"));
            edit->addSeparator();
        }
        edit->addAction(QStringLiteral("Ch Copy"));
        edit->addAction(QStringLiteral("Ch Paste"));
        edit->addAction(QStringLiteral("Ch Move..."));
    }
    // The menu must have been made already, since an unknown title yields a null pointer here. The
    // item's text has to match exactly, dots included; null means that no item has it.
    QAction *item(const QString &menu, const QString &text) const
    {
        const QList<QAction *> actions = menus.value(menu)->actions();
        for (QAction *action : actions) {
            if (action->text() == text)
                return action;
        }
        return nullptr;
    }

    QMap<QString, QMenu *> menus;
    QWidget *workspace = nullptr;
};

} // namespace SurroundTest
