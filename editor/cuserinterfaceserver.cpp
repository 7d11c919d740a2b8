/*
 * Keeps the editor windows of one component: it finds, moves, closes and deletes them in the
 * QMdiArea that setUserInterface hands over, and manages the menus that belong to it. m_registry
 * leads from a text key to a window object and m_windows from that object to its record; the event
 * filter and the destroyed handler keep both in step with what Qt does. Closing and deleting are
 * separate: a closed window may just stay hidden until destroyHiddenWindows deletes it. Several
 * steps deliver events in which windows, the model or this object can vanish, so pointers are
 * guarded and tested again afterwards.
 */
#include "cuserinterfaceserver.h"

#include "compimpinitialise.h"
#include "editoriprefsquery.h"
#include "taddondescriptor.h"
#include "taddonlist.h"
#include "tbusybracket.h"

#include <appserver.h>
#include <igenericeditorplugininterface_orbix.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <orbixbundle.h>
#include <taddonentry.h>

#include <QAbstractEventDispatcher>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QUuid>

#include <cstring>
#include <type_traits>

namespace {

static_assert(sizeof(QUuid) == sizeof(V_GUID_orbix) && std::is_trivially_copyable_v<QUuid>,
              "class ids travel as QUuid's 16 bytes");

// The 16 bytes are copied in memory order without swapping, so the result can be compared with the
// descriptors' ids, and quuidOf gives the same QUuid back.
V_GUID_orbix nativeGuid(const QUuid &id)
{
    V_GUID_orbix guid;
    std::memcpy(guid.bytes, &id, sizeof guid.bytes);
    return guid;
}

QUuid quuidOf(const V_GUID_orbix &nativeGuid)
{
    QUuid id;
    std::memcpy(static_cast<void *>(&id), nativeGuid.bytes, sizeof nativeGuid.bytes);
    return id;
}

// The dispatcher asked for is that of the current thread, so this is false on a host thread that
// Qt does not drive.
bool hasEventLoop()
{
    return QCoreApplication::instance() && QAbstractEventDispatcher::instance();
}

} // namespace

CUserInterfaceServer::CUserInterfaceServer(CompIMPInitialise *component)
    : m_component(component)
    , m_modalDialogObserver(this)
{
    // Made on the host's calling thread; it lives on the GUI thread.
    if (QCoreApplication *app = QCoreApplication::instance())
        moveToThread(app->thread());
}

CUserInterfaceServer::~CUserInterfaceServer()
{
    setUserInterface(nullptr, nullptr);
    delete m_parkingWidget;
    // Windows that outlive the server must not reach it any more.
    for (const TEditorWindowRecord &record : std::as_const(m_windows)) {
        if (record.window) {
            record.window->removeEventFilter(this);
            disconnect(record.window, nullptr, this, nullptr);
        }
    }
}

// The workspace and the menu bar may be in the middle of their destruction when a window
// they hold goes: a half-destroyed one is no QMdiArea any more and counts as absent.
void CUserInterfaceServer::componentGone()
{
    // Cleared first, so later calls see that there is no component. While m_uses is above zero a
    // method is still running on this object, and the deletion is only noted.
    m_component = nullptr;
    if (m_uses == 0)
        deleteLater();
    else
        m_deletionPending = true;
}

QMdiArea *CUserInterfaceServer::workspace() const
{
    return qobject_cast<QMdiArea *>(m_workspace.data());
}

QMenuBar *CUserInterfaceServer::menuBar() const
{
    return qobject_cast<QMenuBar *>(m_menuBar.data());
}

IMemAPI *CUserInterfaceServer::consoleModel() const
{
    return m_component ? m_component->consoleModel() : nullptr;
}

// ---------------------------------------------------------------------------------------
// IClientServices

HRESULT CUserInterfaceServer::getWorkspace(QWidget **out)
{
    if (!out)
        return E_FAIL;
    *out = workspace();
    return S_OK;
}

HRESULT CUserInterfaceServer::getAddOnFolder(IGenericEditorPluginInterface_orbix *addOn, QString *path)
{
    if (!addOn || !path || !m_component || !m_component->plugInList())
        return E_FAIL;
    for (const TAddOnDescriptor *descriptor : *m_component->plugInList()) {
        if (descriptor->addOn == addOn) {
            *path = descriptor->folder.absolutePath();
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CUserInterfaceServer::findAddOn(const QUuid *classId, IGenericEditorPluginInterface_orbix **out)
{
    if (!out || !classId || !m_component || !m_component->plugInList())
        return E_FAIL;
    const V_GUID_orbix wanted = nativeGuid(*classId);
    for (const TAddOnDescriptor *descriptor : *m_component->plugInList()) {
        // Entries without an add-on object are passed over. No reference is added to the pointer
        // handed out, and *out stays as it was when nothing matches.
        if (descriptor->addOn && descriptor->classId == wanted) {
            *out = descriptor->addOn;
            return S_OK;
        }
    }
    return E_FAIL;
}

HRESULT CUserInterfaceServer::findEditorWindow(const QUuid *classId, int windowId, QWidget **out)
{
    if (!out)
        return E_FAIL;
    *out = nullptr;
    // Ids start at 1. A valid id with no registered window is no failure: the answer is S_OK with
    // a null window.
    if (windowId < 1 || !classId)
        return E_FAIL;
    *out = registeredWindow(makeWindowKey(*classId, windowId));
    return S_OK;
}

HRESULT CUserInterfaceServer::reparentEditorWindow(QWidget *window, QWidget *parent, const QPoint &pos, bool show)
{
    if (!window)
        return E_FAIL;
    // A window leaving the workspace leaves no empty frame behind. The frame leaves the
    // workspace now: gone later, the workspace would take it for the window last activated
    // and activate another in its place, over the window just opened. The window in front
    // stays there; when the leaving one was in front, the one below it.
    if (QMdiSubWindow *frame = frameOf(window)) {
        QMdiArea *area = workspace();
        QPointer<QMdiSubWindow> front = area ? area->currentSubWindow() : nullptr;
        if (area && (!front || front == frame)) {
            front = nullptr;
            // StackingOrder lists the windows from the bottom up, so the last visible one found is
            // the top one. With A, B and the leaving frame C in that order, B is chosen.
            for (QMdiSubWindow *other : area->subWindowList(QMdiArea::StackingOrder)) {
                if (other != frame && other->isVisible())
                    front = other;
            }
        }
        // Takes the window out of the frame, which would otherwise delete it as its child.
        frame->setWidget(nullptr);
        if (area && frame->mdiArea() == area)
            area->removeSubWindow(frame);
        frame->deleteLater();
        if (front && area->currentSubWindow() != front)
            area->setActiveSubWindow(front);
    }
    // Into a parent, the window becomes a plain child (a page of that parent); without one it
    // is a window of its own.
    const Qt::WindowFlags flags = window->windowFlags() & ~Qt::WindowType_Mask;
    // Only the type bits were masked out; hints such as staying on top are kept. setParent hides
    // the window, which is why it has to be shown again below.
    window->setParent(parent, parent ? flags : flags | Qt::Window);
    window->move(pos);
    if (show)
        window->show();
    const auto found = m_windows.find(window);
    if (found != m_windows.end()) {
        found->frame = nullptr;
        // The sign tells where the window lives: 5 becomes -5 inside a parent and 5 again on its
        // own, however often it moves. The event filter opens no deletion bracket for a negative
        // id.
        found->windowId = parent ? -std::abs(found->windowId) : std::abs(found->windowId);
    }
    return S_OK;
}

HRESULT CUserInterfaceServer::openEditorWindow(const QUuid *classId, int entryIndex, QWidget **out,
                                               const QRect *geometry, bool show)
{
    if (!out || !m_component)
        return E_FAIL;
    *out = nullptr;
    // Nothing is opened while the workspace is missing or not visible. Success is judged by *out,
    // not by what the component returns.
    if (workspace() && workspace()->isVisible())
        m_component->openEditorByClassId(0, show, classId, entryIndex, out, this, geometry);
    return *out ? S_OK : E_FAIL;
}

HRESULT CUserInterfaceServer::closeEditorWindow(QWidget *window)
{
    if (!NS_Utilities::mainThreadRunning())
        return E_FAIL;
    TServerUse use(this);
    QPointer<CUserInterfaceServer> self(this);
    if (window) {
        closeWindow(window);
        return S_OK;
    }
    // A null window means all of them. The events in between let closings finish before the hidden
    // windows are deleted, and the server is tested because those events may delete it.
    doCloseAllWindows();
    processPendingEvents();
    if (self)
        destroyHiddenWindows();
    return S_OK;
}

HRESULT CUserInterfaceServer::reopenEditorWindows(bool fromMemory)
{
    if (fromMemory)
        restoreLayoutFromMemory();
    else
        requestReopenSavedEditorWindows(true);
    return S_OK;
}

HRESULT CUserInterfaceServer::getMenu(const QString &title, QMenu **out)
{
    TPopupRecord *record = menuRecord(title, -1);
    if (!out)
        return E_FAIL;
    *out = record->popup.data();
    return *out ? S_OK : E_FAIL;
}

HRESULT CUserInterfaceServer::getMenuById(int id, QMenu **out)
{
    if (!out)
        return E_FAIL;
    // *out is written only on a match, and only a match with a popup succeeds, whatever
    // the caller left in *out.
    for (const TPopupRecord *record : std::as_const(m_popupRecords)) {
        if (record->id == id) {
            *out = record->popup.data();
            return *out ? S_OK : E_FAIL;
        }
    }
    return E_FAIL;
}

HRESULT CUserInterfaceServer::getActiveEditorWindow(QWidget **out)
{
    if (!out)
        return E_FAIL;
    // The current window, also while the host's window is not the active one.
    QMdiSubWindow *frame = workspace() ? workspace()->currentSubWindow() : nullptr;
    *out = frame ? frame->widget() : nullptr;
    return S_OK;
}

HRESULT CUserInterfaceServer::refreshPortInformation()
{
    if (!m_component)
        return E_FAIL;
    m_component->refreshPortInformation();
    return S_OK;
}

HRESULT CUserInterfaceServer::closeEditorFrame()
{
    if (!workspace())
        return E_FAIL;
    QWidget *top = workspace();
    // Climbs to the top-level window around the workspace, so the whole frame is asked to close,
    // not a single editor.
    while (!top->isWindow() && top->parentWidget())
        top = top->parentWidget();
    top->close();
    return S_OK;
}

HRESULT CUserInterfaceServer::showHelpDocument(const QString &name)
{
    QString bundle = QString::fromLatin1(kOrbixBundleIdentifier);
    NS_Utilities::ShowHelpDocumentation(QStringLiteral("ORBIX"), nullptr, QStringLiteral("%1.pdf").arg(name), &bundle);
    return S_OK;
}

HRESULT CUserInterfaceServer::saveWindowLayout(QDataStream &stream)
{
    return streamEditorWindows(false, stream);
}

HRESULT CUserInterfaceServer::loadWindowLayout(QDataStream &stream)
{
    return streamEditorWindows(true, stream);
}

CompIMPInitialise *CUserInterfaceServer::getComponent()
{
    return m_component;
}

void *CUserInterfaceServer::createObject(const QUuid *classId)
{
    if (!classId || !m_component || !m_component->plugInList())
        return nullptr;
    const V_GUID_orbix wanted = nativeGuid(*classId);
    for (const TAddOnDescriptor *descriptor : *m_component->plugInList()) {
        if (!descriptor->addOn)
            continue;
        if (void *object = descriptor->addOn->createObject(&wanted))
            return object;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Attachment, menus, registry

void CUserInterfaceServer::setUserInterface(QMenuBar *bar, QMdiArea *area)
{
    m_menuBar = bar;
    m_workspace = area;
    m_attached = area != nullptr;
    // The popups go with their records, and the routers and items with them: every
    // activation builds new ones, which must not pile up in the workspace that stays.
    for (TPopupRecord *record : std::as_const(m_popupRecords)) {
        // The popup may already be gone with the workspace that was its parent. deleteLater leaves
        // it intact for a call that comes from the menu itself.
        if (QMenu *popup = record->popup.data())
            popup->deleteLater();
    }
    qDeleteAll(m_popupRecords);
    m_popupRecords.clear();
    m_menuActions.clear();
    // Automatic ids start over with the new menus; -1 is the id that getMenu passes.
    m_nextAutomaticId = -2;
    if (!NS_Utilities::mainThreadRunning())
        return;
    IMemAPI *model = consoleModel();
    // Without a model this only lets pending events run, since destroyHiddenWindows then deletes
    // nothing.
    if (!model || model->workspaceState(0) == S_OK)
        destroyHiddenWindows();
}

TPopupRecord *CUserInterfaceServer::menuRecord(const QString &title, int id)
{
    TPopupRecord *&record = m_popupRecords[title];
    if (!record) {
        record = new TPopupRecord;
        record->popup = new QMenu(workspace());
    }
    record->id = id;
    return record;
}

QWidget *CUserInterfaceServer::parkingWidget(bool create)
{
    if (!NS_Utilities::mainThreadRunning())
        return nullptr;
    if (create && !m_parkingWidget)
        m_parkingWidget = new QWidget;
    return m_parkingWidget;
}

QWidget *CUserInterfaceServer::registeredWindow(const QString &key) const
{
    const auto found = m_windows.constFind(m_registry.value(key));
    return found == m_windows.cend() ? nullptr : found->window.data();
}

int CUserInterfaceServer::windowId(const QWidget *window) const
{
    // 0 stands for an unknown window; a negative id belongs to a window that reparentEditorWindow
    // put into a parent.
    const auto found = m_windows.constFind(const_cast<QWidget *>(window));
    return found == m_windows.cend() ? 0 : found->windowId;
}

QMdiSubWindow *CUserInterfaceServer::frameOf(const QWidget *window) const
{
    // Being a child of the frame is not enough: a frame can have other children, and only the
    // widget it holds counts.
    auto *frame = window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
    return frame && frame->widget() == window ? frame : nullptr;
}

QString CUserInterfaceServer::makeWindowKey(const QUuid &classId, int windowId)
{
    // Window id 3 gives a key that starts with "3;" and goes on with the class id in braces, so
    // one class can have several windows.
    return QStringLiteral("%1;%2").arg(windowId).arg(classId.toString(QUuid::WithBraces));
}

QString CUserInterfaceServer::makeWindowKey(const V_GUID_orbix &nativeClassId, int windowId)
{
    return makeWindowKey(quuidOf(nativeClassId), windowId);
}

int CUserInterfaceServer::effectiveWindowId(const TAddOnEntry &entry, int entryIndex)
{
    // An entry's own id counts from 1 up. Otherwise the low 14 bits of the index are used: 5 stays
    // 5, and 0x4005 also becomes 5.
    return entry.windowId >= 1 ? entry.windowId : entryIndex & 0x3FFF;
}

int CUserInterfaceServer::effectivePageId(const TAddOnEntry &entry, int entryIndex)
{
    // Unlike the window id, any value but 0 is taken, negative ones too.
    return entry.pageId != 0 ? entry.pageId : entryIndex & 0x3FFF;
}

// ---------------------------------------------------------------------------------------
// Watching the windows

bool CUserInterfaceServer::eventFilter(QObject *watched, QEvent *event)
{
    // This filter only watches: every path returns false, so Qt handles the event as usual.
    const auto found = m_windows.find(watched);
    if (found == m_windows.end())
        return false;
    switch (event->type()) {
    case QEvent::Close:
        if (found->registered && found->window) {
            const QWidget *frame = found->frame;
            // Read now, while the frame still has its place: a frame at 40, 30 around a window of
            // 600 by 400 is kept as that position and that size. A window without a frame gets
            // position 0, 0.
            m_closingGeometries.insert(found->key, QRect(frame ? frame->pos() : QPoint(0, 0), found->window->size()));
        }
        break;
    case QEvent::Hide:
        // A window that closes or hides itself takes its frame along; a minimised or shaded
        // frame hides the window itself.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(found->frame.data()); frame && found->window
            && found->window->isHidden() && frame->isVisible() && !frame->isMinimized() && !frame->isShaded()) {
            frame->hide();
            // Once the workspace has finished with the closing frame: it leaves no window
            // in front.
            QMetaObject::invokeMethod(this, &CUserInterfaceServer::activateFrontWindow, Qt::QueuedConnection);
        }
        break;
    case QEvent::DeferredDelete:
        // One bracket per window, closed by its destroyed handler.
        if (IMemAPI *model = consoleModel(); model && found->windowId >= 0 && !found->deletionBracketOpen) {
            // Set before the call, so a repeated event cannot open a second bracket. A window
            // destroyed by a plain delete does not pass here and has no bracket to close.
            found->deletionBracketOpen = true;
            model->setBusy(true);
        }
        break;
    default:
        break;
    }
    return false;
}

void CUserInterfaceServer::createdEditorsDestroyedHandler(QObject *window)
{
    // Only the QObject part of the window is left: it is used as a name and for its
    // children, nothing else.
    IMemAPI *model = consoleModel();
    if (model)
        model->notifyWindowClosing(true);
    // The record leaves the map first, so whatever the deletions below set off no longer finds
    // this window; the copy serves the rest.
    const TEditorWindowRecord record = m_windows.take(window);
    for (auto it = m_registry.begin(); it != m_registry.end(); ++it) {
        if (it.value() == window) {
            m_registry.erase(it);
            break;
        }
    }
    // QObject would delete the children itself, but only after this handler and so outside the
    // notifications. The list is read afresh each time because deleting one child may remove
    // others.
    while (!window->children().isEmpty())
        delete window->children().constFirst();
    if (QWidget *frame = record.frame)
        frame->deleteLater();
    if (model) {
        if (record.deletionBracketOpen)
            model->setBusy(false);
        model->notifyWindowClosing(false);
    }
    if (workspace() && !workspace()->activeSubWindow())
        workspace()->setFocus();
}

void CUserInterfaceServer::activateFrontWindow()
{
    QMdiArea *area = workspace();
    // The call was queued, so by now the workspace may be gone or another window current.
    if (!area || (area->currentSubWindow() && area->currentSubWindow()->isVisible()))
        return;
    // The top-most shown window; a window floating on top only when no other is left.
    QMdiSubWindow *next = nullptr;
    for (QMdiSubWindow *frame : area->subWindowList(QMdiArea::StackingOrder)) {
        if (frame->isHidden() || frame->isMinimized())
            continue;
        // The list runs from the bottom up. For normal A, normal B and floating T, B replaces A
        // and T is passed over, so B is activated. With T at the bottom and A above it, A replaces
        // T.
        if (!next || (next->windowFlags() & Qt::WindowStaysOnTopHint)
            || !(frame->windowFlags() & Qt::WindowStaysOnTopHint))
            next = frame;
    }
    if (next)
        area->setActiveSubWindow(next);
}

void CUserInterfaceServer::processPendingEvents()
{
    // User input stays queued, so no click reaches a window that is half closed. Callers must
    // expect other events to change anything, up to deleting this object.
    if (hasEventLoop()) {
        const TNestedEventsScope_orbix running;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void CUserInterfaceServer::letQueuedWorkRun()
{
    if (!hasEventLoop())
        return;
    // Meant to be called with the busy state on: it is lifted for the events and set again
    // afterwards. The model is asked for anew because it may have gone meanwhile.
    QPointer<CUserInterfaceServer> self(this);
    if (IMemAPI *model = consoleModel())
        model->setBusy(false);
    processPendingEvents();
    if (IMemAPI *model = self ? consoleModel() : nullptr)
        model->setBusy(true);
}

void CUserInterfaceServer::destroyHiddenWindows()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    TServerUse use(this);
    QPointer<CUserInterfaceServer> self(this);
    processPendingEvents();
    // Without a model nothing is deleted.
    if (!self || !consoleModel())
        return;
    TBusyBracket busy(this, true);
    bool deleted = true;
    // A deletion ends in createdEditorsDestroyedHandler, which takes the window out of m_registry
    // and invalidates the inner loop, so the search starts again. Two hidden windows among five
    // take three passes, the last of which finds nothing.
    while (self && deleted) {
        deleted = false;
        for (QObject *object : std::as_const(m_registry)) {
            const auto record = m_windows.constFind(object);
            QWidget *window = record == m_windows.cend() ? nullptr : record->window.data();
            // isHidden asks about the window itself. One that is merely out of sight because the
            // main window is hidden is kept; removeUI relies on this, as it hides the main window
            // first and saves the layout afterwards.
            if (!window || !window->isHidden())
                continue;
            // The frame goes with the window it holds.
            if (QMdiSubWindow *frame = frameOf(window))
                delete frame;
            else
                delete window;
            deleted = true;
            break;
        }
    }
}

// ---------------------------------------------------------------------------------------
// Window commands

template<typename Command> void CUserInterfaceServer::workspaceCommand(Command command)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    // Declared before the bracket, so it ends after it: the server is still in use when the busy
    // state is lifted.
    TServerUse use(this);
    TBusyBracket busy(this, true);
    if (QMdiArea *area = workspace(); area && NS_Utilities::cancelPopupWidgets()) {
        CAppServer_orbix::PrepareForBusyAction();
        command(area);
    }
}

void CUserInterfaceServer::doCloseWindow()
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    QWidget *active = nullptr;
    if (SUCCEEDED(getActiveEditorWindow(&active)) && active)
        closeWindow(active);
}

void CUserInterfaceServer::window_close(int)
{
    doCloseWindow();
}

void CUserInterfaceServer::doCloseAllWindows()
{
    workspaceCommand([](QMdiArea *workspace) { workspace->closeAllSubWindows(); });
}

void CUserInterfaceServer::window_closeAll(int)
{
    doCloseAllWindows();
}

void CUserInterfaceServer::doCascadeWindows()
{
    workspaceCommand([](QMdiArea *workspace) { workspace->cascadeSubWindows(); });
}

void CUserInterfaceServer::doTileWindows()
{
    workspaceCommand([](QMdiArea *workspace) { workspace->tileSubWindows(); });
}

void CUserInterfaceServer::closeWindow(QWidget *window)
{
    if (!NS_Utilities::mainThreadRunning())
        return;
    TServerUse use(this);
    {
        // The inner block lifts the busy state before the pending events run below.
        TBusyBracket busy(this, true);
        if (window && NS_Utilities::cancelPopupWidgets()) {
            CAppServer_orbix::PrepareForBusyAction();
            // Closing the frame asks the window first and leaves no empty frame behind.
            if (QMdiSubWindow *frame = frameOf(window))
                frame->close();
            else
                window->close();
        }
    }
    processPendingEvents();
}

void CUserInterfaceServer::windowsMenuAboutToShow()
{
    if (!workspace())
        return;
    bool anyShown = false;
    for (const QMdiSubWindow *frame : workspace()->subWindowList()) {
        // A closed window may still be in the workspace, hidden, so a frame counts only when both
        // it and its window are shown.
        if (!frame->isHidden() && frame->widget() && !frame->widget()->isHidden()) {
            anyShown = true;
            break;
        }
    }
    if (m_closeAllAction)
        m_closeAllAction->setEnabled(anyShown);
    if (m_closeAction)
        m_closeAction->setEnabled(anyShown);
}

void CUserInterfaceServer::updateSystemColor()
{
    if (!NS_Utilities::mainThreadRunning()) {
        CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(this, [](QObject *target) {
            if (auto *server = qobject_cast<CUserInterfaceServer *>(target))
                server->updateSystemColor();
        }));
        return;
    }
    EditorIPrefsQuery *preferences = m_component ? m_component->preferences() : nullptr;
    if (!workspace() || !preferences)
        return;
    // Settings 23, 24 and 25 serve as red, green and blue; one that is no number counts as 0.
    const QColor color(preferences->getValue(23).toInt(), preferences->getValue(24).toInt(),
                       preferences->getValue(25).toInt());
    workspace()->setBackground(color);
}
