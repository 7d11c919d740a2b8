#pragma once

#include "genericeditor_global.h"

#include <guid.h>
#include <iclientservices.h>
#include <tmodaldialogobserver_orbix.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QVariant>

#include <atomic>
#include <mutex>

class CompIMPInitialise;
class IMemAPI;
class QAction;
class QMdiArea;
class QMdiSubWindow;
class QMenuBar;
class TAddOnDescriptor;
struct TAddOnEntry;

// A popup menu of the menu bar, known by its title whatever its parent menu.
struct TPopupRecord
{
    QPointer<QMenu> popup;
    int id = -1; // the id last given for the title
    bool inserted = false; // inserted into a parent menu
};

// What the server knows of one editor window it created. The object pointer names the
// window until it is destroyed, also while only its QObject part is left.
struct TEditorWindowRecord
{
    QObject *object = nullptr;
    QPointer<QWidget> window;
    // Its frame in the workspace once placed there, held as a plain widget: it may be in
    // the middle of its own destruction when the window goes.
    QPointer<QWidget> frame;
    QString key;
    TAddOnDescriptor *descriptor = nullptr;
    int entryIndex = 0; // the entry it was opened for (1-based)
    int windowId = 0; // negative while embedded in another window
    bool registered = false; // holds its key in the registry
    bool deletionBracketOpen = false; // a busy bracket opened by its deferred deletion
};

// The editor's manager of what the user sees inside the host page: the workspace of
// editor windows, the menus made from the plug-ins' entries, the registry of open editor
// windows by window key, and the services the plug-ins reach through IClientServices.
// Everything that touches widgets runs on the GUI thread; windows belong to Qt and are
// only watched (guarded pointers, their destroyed signal, an event filter).
class ORBIX_GENERICEDITOR_EXPORT CUserInterfaceServer : public QObject, public IClientServices
{
    Q_OBJECT

public:
    explicit CUserInterfaceServer(CompIMPInitialise *component);
    ~CUserInterfaceServer() override;

    // IClientServices
    HRESULT getWorkspace(QWidget **out) override;
    HRESULT getAddOnFolder(IGenericEditorPluginInterface_orbix *addOn, QString *path) override;
    HRESULT findAddOn(const QUuid *classId, IGenericEditorPluginInterface_orbix **out) override;
    HRESULT findEditorWindow(const QUuid *classId, int windowId, QWidget **out) override;
    HRESULT reparentEditorWindow(QWidget *window, QWidget *parent, const QPoint &pos, bool show) override;
    HRESULT openEditorWindow(const QUuid *classId, int entryIndex, QWidget **out, const QRect *geometry,
                             bool show) override;
    HRESULT closeEditorWindow(QWidget *window) override;
    HRESULT reopenEditorWindows(bool fromMemory) override;
    HRESULT getMenu(const QString &title, QMenu **out) override;
    HRESULT getMenuById(int id, QMenu **out) override;
    HRESULT getActiveEditorWindow(QWidget **out) override;
    HRESULT refreshPortInformation() override;
    HRESULT closeEditorFrame() override;
    HRESULT showHelpDocument(const QString &name) override;
    HRESULT saveWindowLayout(QDataStream &stream) override;
    HRESULT loadWindowLayout(QDataStream &stream) override;
    CompIMPInitialise *getComponent() override;
    void *createObject(const QUuid *classId) override;

    // Attaches the host page's menu bar and workspace (null, null detaches them); drops
    // the popup records, and destroys the hidden windows unless the model keeps them.
    virtual void setUserInterface(QMenuBar *menuBar, QMdiArea *workspace);
    // The popup menu record of title, made when missing; its id becomes id.
    virtual TPopupRecord *menuRecord(const QString &title, int id);
    virtual TPopupRecord *menuRecord(const QString &title) { return menuRecord(title, -1); }

    // The component is going: nothing of it is reached any more, and the server is
    // deleted later, once the outermost of its own calls still running has returned (the
    // component may go from inside a dialog or a close that the server started). GUI
    // thread.
    void componentGone();

    // Menus. One item for an entry with a menu path of two parts or more, in the popups
    // its path names; the router that carries the choice lives as long as the item's popup.
    void addMenuItem(const TAddOnEntry &entry, TAddOnDescriptor *descriptor, int entryIndex);
    // "Close" and "Close All" on top of the "&Windows" popup.
    virtual void buildWindowsMenu();
    // The item of a menu id (the entry's item id, a popup's id, 81 "Close All", 82 "Close");
    // null when there is none. Items without an id of their own get one below -1.
    QAction *menuAction(int id) const;

    // Window layout. Four values per workspace window, bottom-most first, then four
    // invalid values. Writing reads widget state (GUI thread; elsewhere the layout kept in
    // memory is written); reading checks the whole layout first and replaces the saved
    // records only when all of it is sound (E_FAIL otherwise, nothing changed).
    virtual HRESULT streamEditorWindows(bool load, QDataStream &stream);
    // Keeps the open windows' layout over a deactivation; reopened at the next Show.
    virtual HRESULT saveLayoutToMemory();
    virtual HRESULT restoreLayoutFromMemory();
    // Asks for the saved windows to be reopened, at once on the GUI thread, else posted;
    // true when saved records wait.
    virtual bool requestReopenSavedEditorWindows(bool force);
    // Opens the window of a layout key with geometry; null when none came back.
    QWidget *openWindowByKey(const QString &key, const QRect *geometry, unsigned modifiers);
    // Layout records read and not yet reopened (four values each).
    QList<QVariant> savedRecords() const;
    bool reopening() const { return m_reopening.load(); }

    QMdiArea *workspace() const;
    QMenuBar *menuBar() const;
    // The hidden holder of a workspace the model refuses; made on demand, GUI thread only.
    QWidget *parkingWidget(bool create);
    TModalDialogObserver_orbix &modalDialogObserver() { return m_modalDialogObserver; }

    // Opens, activates or runs entry entryIndex (1-based) of the descriptor's plug-in, or
    // for 0 every entry that opens with all. *out gets the last window opened. GUI thread.
    void openAddOnEntries(bool show, int entryIndex, TAddOnDescriptor *descriptor, QWidget **out, const QRect *geometry,
                          unsigned modifiers);
    // Closes one window the way the user does; a window with an open popup stays.
    void closeWindow(QWidget *window);
    // The records of the windows this server created, in no particular order.
    QList<TEditorWindowRecord> editorWindows() const { return m_windows.values(); }
    // The window registered under key, or null.
    QWidget *registeredWindow(const QString &key) const;
    // The key's window stays open but no longer answers for the key.
    void forgetRegistration(const QString &key);
    // The id under which window was opened (negative while embedded); 0 when unknown.
    int windowId(const QWidget *window) const;
    // The frame's position and the window's size when the window last closed.
    QRect closingGeometry(const QString &key) const { return m_closingGeometries.value(key); }

    // "<window id>;<class id>", the class id in QUuid's text form.
    static QString makeWindowKey(const QUuid &classId, int windowId);
    static QString makeWindowKey(const V_GUID_orbix &nativeClassId, int windowId);
    static int effectiveWindowId(const TAddOnEntry &entry, int entryIndex);
    static int effectivePageId(const TAddOnEntry &entry, int entryIndex);
    // Own fonts below and at widget grow by the Mac factor, children first, and are sized
    // in pixels as the Mac shows points.
    static void adjustFontsForMac(QWidget *widget);
    // The stand-ins for the windows' font families, once per process.
    static void installFontStandIns();

    bool eventFilter(QObject *watched, QEvent *event) override;

public slots:
    void editor_helper(quint32 entryIndex, TAddOnDescriptor *descriptor, quint32 modifiers);
    void doCloseWindow();
    void window_close(int);
    void doCloseAllWindows();
    void window_closeAll(int);
    void createdEditorsDestroyedHandler(QObject *window);
    void doCascadeWindows();
    void doTileWindows();
    void layerMenuAboutToShow();
    void windowsMenuAboutToShow();
    void destroyHiddenWindows();
    void updateSystemColor();
    bool UI_reopenSavedEditorWindows();

    // The console model of the component; null before the connection and once the
    // component is going.
    IMemAPI *consoleModel() const;

private:
    // The items "Close" and "Close All" of the "&Windows" menu, enabled while a window is
    // shown; set where that menu gets them.
    QPointer<QAction> m_closeAction;
    QPointer<QAction> m_closeAllAction;
    // Menu items by id, as the menus' integer ids name them.
    QMap<int, QPointer<QAction>> m_menuActions;
    int m_nextAutomaticId = -2;

    // The saved records and the layout kept in memory may be read and written from the
    // console model's thread (session documents); this lock guards both.
    mutable std::mutex m_layoutMutex;
    QList<QVariant> m_savedRecords;
    // Records whose window could not open (a plug-in that did not load): written back
    // as they were read, so that the window comes back once its plug-in does.
    QList<QVariant> m_unopenedRecords;
    QByteArray m_pendingLayout;
    bool m_hasPendingLayout = false;
    std::atomic<bool> m_reopening{false};
    // A workspace is attached: the page is activated.
    std::atomic<bool> m_attached{false};
    std::atomic<int> m_reopenRequests{0};
    // A request asked for a reopening also when nothing is saved (the open-with-all entries).
    std::atomic<bool> m_reopenForced{false};

    void writeLayout(QDataStream &stream);
    // A session's layout (session true) also replaces the kept one and is reopened.
    HRESULT readLayout(QDataStream &stream, bool session);
    void postReopening();
    // Lets queued work run (no user input) outside the model's busy state, which the
    // caller holds.
    void letQueuedWorkRun();
    void keepMenuAction(int id, QAction *action);

    TAddOnEntry *fetchEntry(TAddOnDescriptor *descriptor, int index, unsigned modifiers) const;
    void normalizeMaximizedActiveWindow(int entryIndex, TAddOnDescriptor *descriptor, unsigned modifiers);
    void closeSiblingWindows(IGenericEditorPluginInterface_orbix *server, int entryIndex, const QString &ownKey,
                             unsigned modifiers);
    QWidget *createWindow(IGenericEditorPluginInterface_orbix *server, const TAddOnEntry &entry,
                          TAddOnDescriptor *descriptor, int entryIndex, const QString &key);
    // Into a frame of the workspace, keeping its size, where no shown window starts.
    void placeInWorkspace(QWidget *window, bool show);
    // The frame's own items give up the keys that the menus' items carry.
    void leaveMenuKeysToTheMenus(QMdiSubWindow *frame) const;
    QPoint cascadePlace(const QMdiSubWindow *frame) const;
    // What the workspace shows of its windows: its viewport less the scroll bars that the
    // shown windows make it show.
    QSize workspaceRoom() const;
    void applyGeometry(QWidget *window, const QRect &geometry);
    static void resizeInFrame(QMdiSubWindow *frame, QWidget *window, const QSize &size);
    static void keepInWorkspace(QMdiSubWindow *frame, QWidget *window);
    void showAndActivate(QWidget *window, const QString &key);
    void processPendingEvents();
    // Activates the top-most shown window when none is in front (the front one closed).
    void activateFrontWindow();
    QMdiSubWindow *frameOf(const QWidget *window) const;
    // Runs a window command inside the model's busy bracket, on the GUI thread only.
    template<typename Command> void workspaceCommand(Command command);

    friend class TServerUse;
    CompIMPInitialise *m_component;
    int m_uses = 0;
    bool m_deletionPending = false;
    QPointer<QObject> m_workspace;
    QPointer<QObject> m_menuBar;
    QWidget *m_parkingWidget = nullptr;
    QMap<QString, QObject *> m_registry;
    QMap<QString, QRect> m_closingGeometries;
    QHash<QObject *, TEditorWindowRecord> m_windows;
    QMap<QString, TPopupRecord *> m_popupRecords;
    // The window that was maximised when a tool window was placed, and the tool window's
    // own size, until it is shown.
    QPointer<QMdiSubWindow> m_maximizedBeforeTool;
    QSize m_toolSize;
    TModalDialogObserver_orbix m_modalDialogObserver;
};
