// How an entry of a plug-in becomes an open window: the busy bracket, the window key,
// single-instance, shared and exclusive entries, creation with the system's font,
// binding to the console model, dialogs, placement in the workspace and activation.
#include "cuserinterfaceserver.h"

#include "compimpinitialise.h"
#include "taddondescriptor.h"
#include "taddonentryholder.h"
#include "tbusybracket.h"

#include <appserver.h>
#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <taddonentry.h>

#include <QAction>
#include <QFont>
#include <QKeySequence>
#include <QLayout>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStringList>
#include <QStyle>

#include <algorithm>

namespace {

// Shown once and hidden since: a dialog after its exec (a new window has not been shown).
bool hasBeenClosed(const QWidget *window)
{
    return window->isHidden() && window->testAttribute(Qt::WA_WState_ExplicitShowHide);
}

// The place nearest to place where a frame of size lies wholly in room; a frame larger
// than room keeps that edge at 0.
QPoint insideRoom(const QPoint &place, const QSize &size, const QSize &room)
{
    return QPoint(std::clamp(place.x(), 0, std::max(0, room.width() - size.width())),
                  std::clamp(place.y(), 0, std::max(0, room.height() - size.height())));
}

} // namespace

TAddOnEntry *CUserInterfaceServer::fetchEntry(TAddOnDescriptor *descriptor, int index, unsigned modifiers) const
{
    return descriptor ? fetchAddOnEntry(descriptor->addOn, index, modifiers) : nullptr;
}

void CUserInterfaceServer::editor_helper(quint32 entryIndex, TAddOnDescriptor *descriptor, quint32 modifiers)
{
    openAddOnEntries(true, int(entryIndex), descriptor, nullptr, nullptr, modifiers);
}

void CUserInterfaceServer::openAddOnEntries(bool show, int entryIndex, TAddOnDescriptor *descriptor, QWidget **out,
                                            const QRect *geometry, unsigned modifiers)
{
    TServerUse use(this);
    QPointer<CUserInterfaceServer> self(this);
    // Events run inside an opening (closing siblings, a modal dialog): the server or the
    // whole component, with its plug-ins and model, may be gone after them.
    const auto alive = [&self] {
        return self && self->m_component;
    };
    normalizeMaximizedActiveWindow(entryIndex, descriptor, modifiers);
    if (out)
        *out = nullptr;
    IMemAPI *model = consoleModel();
    if (!alive() || !descriptor || !descriptor->addOn || !model)
        return;
    IGenericEditorPluginInterface_orbix *addOn = descriptor->addOn;
    const int first = entryIndex == 0 ? 1 : entryIndex;
    const int last = entryIndex == 0 ? addOn->getEntryCount(nullptr) : entryIndex;

    for (int index = first; index <= last && alive(); ++index) {
        TEntryHolder held{addOn, fetchEntry(descriptor, index, modifiers)};
        if (!held.entry)
            continue;
        const TAddOnEntry &entry = *held.entry;
        IGenericEditorPluginInterface_orbix *server = entry.server ? entry.server : addOn;
        const unsigned flags = entry.flags;
        if (entryIndex == 0 && !(flags & kEntryOpenWithAll))
            continue;

        TBusyBracket busy(this, !(flags & kEntryNoBusyBracket));
        const QString key = makeWindowKey(entry.classId, effectiveWindowId(entry, index));
        const int pageId = effectivePageId(entry, index);
        if (flags & kEntryExclusive)
            closeSiblingWindows(server, index, key, modifiers);
        if (!alive())
            return;
        // From here on only the values copied from the entry are used.
        TAddOnEntry copy = entry;
        copy.caption = copy.menuPath = nullptr;
        copy.shortcut = nullptr;
        held.release();

        QPointer<QWidget> existing = registeredWindow(key);
        // A dialog whose run has ended is on its way out (its execute ends by deleting it
        // later): another opening gets a new one instead of running the doomed one again.
        if (existing && (flags & kEntryModalDialog) && hasBeenClosed(existing)) {
            forgetRegistration(key);
            existing = nullptr;
        }
        if (!(flags & (kEntryModalDialog | kEntryNoBusyBracket)))
            CAppServer_orbix::PrepareForBusyAction();

        QPointer<QWidget> current;
        bool created = false;
        bool cascaded = false;
        if ((flags & kEntrySingleInstance) && existing) {
            current = existing;
        } else if (workspace()) {
            current = createWindow(server, copy, descriptor, index, key);
            created = !current.isNull();
        }

        if (created) {
            IEditorExtensions_orbix *extensions = server->getEditorExtensions(current, nullptr);
            if (extensions)
                extensions->setMemAPI(model);
            if (flags & kEntryModalDialog) {
                if (!(flags & kEntryReturnDialog) || !out) {
                    busy.close();
                    if (extensions && current) {
                        const TNestedEventsScope_orbix running(current);
                        extensions->execute();
                    }
                    if (current)
                        current->deleteLater();
                    continue;
                }
            } else {
                if (current && !current->parentWidget() && workspace()) {
                    placeInWorkspace(current, show);
                    cascaded = !geometry;
                }
                if (geometry && current)
                    applyGeometry(current, *geometry);
            }
        }

        busy.close();
        if (!alive())
            return;
        if (!current)
            continue;
        if (out)
            *out = current;
        server->showEditorPage(current, pageId);
        if (show && current)
            showAndActivate(current, key);
        // Shown, the window has its final size and the workspace its scroll bars.
        if (QMdiSubWindow *frame = cascaded && current ? frameOf(current) : nullptr;
            frame && !frame->isMaximized() && !workspaceRoom().isEmpty())
            frame->move(insideRoom(frame->pos(), frame->size(), workspaceRoom()));
    }
    if (alive())
        windowsMenuAboutToShow();
}

void CUserInterfaceServer::closeSiblingWindows(IGenericEditorPluginInterface_orbix *server, int entryIndex,
                                               const QString &ownKey, unsigned modifiers)
{
    QPointer<CUserInterfaceServer> self(this);
    // The count is asked again each round: closing may change what the plug-in offers.
    for (int sibling = 1; self && sibling <= server->getEntryCount(nullptr); ++sibling) {
        if (sibling == entryIndex)
            continue;
        TEntryHolder held{server, fetchAddOnEntry(server, sibling, modifiers)};
        if (!held.entry)
            continue;
        // Each sibling is found under its own effective window id.
        const QString key = makeWindowKey(held.entry->classId, effectiveWindowId(*held.entry, sibling));
        held.release();
        if (key == ownKey)
            continue;
        if (QWidget *window = registeredWindow(key))
            closeEditorWindow(window);
    }
}

QWidget *CUserInterfaceServer::createWindow(IGenericEditorPluginInterface_orbix *server, const TAddOnEntry &entry,
                                            TAddOnDescriptor *descriptor, int entryIndex, const QString &key)
{
    const int windowId = effectiveWindowId(entry, entryIndex);
    QWidget *window = server->createEditor(windowId, nullptr);
    // No window: the entry was a command, and it has been carried out.
    if (!window)
        return nullptr;
    const unsigned flags = entry.flags;
    if (!(flags & kEntryModalDialog) && (flags & kEntryToolWindow))
        window->setWindowFlags(window->windowFlags() | Qt::Tool | Qt::WindowStaysOnTopHint);
    installFontStandIns();
    QFont font = window->font();
    font.setPointSize(8);
    window->setFont(font);
    adjustFontsForMac(window);

    TEditorWindowRecord record;
    record.object = window;
    record.window = window;
    record.key = key;
    record.descriptor = descriptor;
    record.entryIndex = entryIndex;
    record.windowId = windowId;
    // The first window of a key keeps it; a second window of an entry that is not single
    // instance stays unregistered.
    if (!registeredWindow(key)) {
        if (flags & kEntryKeepOnClose)
            window->setAttribute(Qt::WA_DeleteOnClose, false);
        m_registry.insert(key, window);
        record.registered = true;
    }
    m_windows.insert(window, record);
    connect(window, &QObject::destroyed, this, &CUserInterfaceServer::createdEditorsDestroyedHandler);
    window->installEventFilter(this);
    return window;
}

void CUserInterfaceServer::forgetRegistration(const QString &key)
{
    QObject *window = m_registry.take(key);
    if (const auto found = m_windows.find(window); found != m_windows.end())
        found->registered = false;
}

void CUserInterfaceServer::placeInWorkspace(QWidget *window, bool show)
{
    Qt::WindowFlags frameFlags = Qt::SubWindow;
    // A window of one fixed size gets no maximise control.
    if (window->maximumSize() == window->minimumSize())
        frameFlags |= Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
            | Qt::WindowCloseButtonHint;
    QMdiSubWindow *current = workspace()->currentSubWindow();
    if (window->windowFlags() & Qt::WindowStaysOnTopHint) {
        frameFlags |= Qt::WindowStaysOnTopHint;
        // Showing the frame restores the maximised window: it is maximised again when the
        // tool window is activated.
        m_maximizedBeforeTool = current && current->isMaximized() ? current : nullptr;
        m_toolSize = window->size();
    }
    const QSize own = window->size();
    QMdiSubWindow *frame = workspace()->addSubWindow(window, frameFlags);
    // The window decides whether it dies when it closes; its frame only follows it.
    frame->setAttribute(Qt::WA_DeleteOnClose, false);
    leaveMenuKeysToTheMenus(frame);
    resizeInFrame(frame, window, own);
    frame->move(cascadePlace(frame));
    const auto found = m_windows.find(window);
    if (found != m_windows.end())
        found->frame = frame;
    if (show)
        frame->show();
}

void CUserInterfaceServer::leaveMenuKeysToTheMenus(QMdiSubWindow *frame) const
{
    // The frame's close item carries Ctrl+W, as "Close" of the "&Windows" menu does: a key
    // with two owners runs neither. The frame keeps its other keys (Ctrl+F4).
    QMenu *systemMenu = frame->systemMenu();
    if (!systemMenu)
        return;
    QList<QKeySequence> taken;
    for (const QPointer<QAction> &item : m_menuActions) {
        if (item)
            taken += item->shortcuts();
    }
    for (QAction *action : systemMenu->actions()) {
        QList<QKeySequence> keys = action->shortcuts();
        const qsizetype before = keys.size();
        keys.removeIf([&taken](const QKeySequence &key) { return taken.contains(key); });
        if (keys.size() != before)
            action->setShortcuts(keys);
    }
}

QPoint CUserInterfaceServer::cascadePlace(const QMdiSubWindow *frame) const
{
    // From the corner down and right by a title bar, to the first place where no shown
    // window starts: a new window never hides the one before it exactly. A window that
    // fits the workspace stays wholly inside it: a place that would run past an edge is
    // pulled back in; a window larger than the workspace shows its top-left corner.
    QList<QPoint> taken;
    for (const QMdiSubWindow *other : workspace()->subWindowList()) {
        if (other != frame && !other->isHidden())
            taken << other->pos();
    }
    const int step = std::max(1, frame->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, frame));
    const QSize room = workspaceRoom();
    // A workspace not laid out yet pulls nothing in.
    const auto inside = [&](const QPoint &place) {
        return room.isEmpty() ? place : insideRoom(place, frame->size(), room);
    };
    QPoint place(0, 0);
    // Past both edges every further step is pulled back to the same place.
    while (taken.contains(inside(place)) && (room.isEmpty() || place.x() <= room.width() || place.y() <= room.height()))
        place += QPoint(step, step);
    return inside(place);
}

QSize CUserInterfaceServer::workspaceRoom() const
{
    // The workspace's scroll bars show while a shown window runs past an edge (one it
    // cannot hold), and they take room from the others.
    QMdiArea *area = workspace();
    if (!area)
        return QSize();
    QRect used;
    for (const QMdiSubWindow *frame : area->subWindowList()) {
        if (!frame->isHidden())
            used |= frame->geometry();
    }
    QSize room = area->maximumViewportSize();
    const int bar = area->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, area);
    bool vertical = false;
    bool horizontal = false;
    // Twice: one bar may make room for the other too short.
    for (int pass = 0; pass < 2; ++pass) {
        vertical
            = vertical || (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && used.bottom() >= room.height());
        horizontal = horizontal
            || (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && used.right() >= room.width());
        room = area->maximumViewportSize() - QSize(vertical ? bar : 0, horizontal ? bar : 0);
    }
    return room;
}

void CUserInterfaceServer::applyGeometry(QWidget *window, const QRect &geometry)
{
    QMdiSubWindow *frame = frameOf(window);
    if (!frame) {
        window->resize(geometry.size());
        return;
    }
    frame->move(geometry.topLeft());
    resizeInFrame(frame, window, window->size());
    const QWidget *area = frame->parentWidget();
    const bool fillsWorkspace = area && geometry.topLeft() == QPoint(0, 0)
        && area->width() == frame->width() - window->width() + geometry.width()
        && area->height() == frame->height() - window->height() + geometry.height();
    if (fillsWorkspace)
        frame->showMaximized();
    else
        resizeInFrame(frame, window, geometry.size());
}

void CUserInterfaceServer::keepInWorkspace(QMdiSubWindow *frame, QWidget *window)
{
    // A place kept from a larger workspace (another screen, a larger host window) comes
    // back onto this one, title bar and all; a workspace not laid out yet moves nothing.
    if (frame->isMaximized())
        return;
    const QWidget *area = frame->parentWidget();
    const QSize room = area ? area->size() : QSize();
    if (room.isEmpty())
        return;
    const QSize excess = (frame->size() - room).expandedTo(QSize(0, 0));
    if (!excess.isNull())
        resizeInFrame(frame, window, window->size() - excess);
    frame->move(insideRoom(frame->pos(), frame->size(), room));
}

void CUserInterfaceServer::resizeInFrame(QMdiSubWindow *frame, QWidget *window, const QSize &size)
{
    // The frame lays the window out, also while hidden; the window gets size, the frame
    // its decoration around it.
    frame->ensurePolished();
    if (QLayout *layout = frame->layout())
        layout->activate();
    frame->resize(size + (frame->size() - window->size()));
    if (QLayout *layout = frame->layout())
        layout->activate();
}

void CUserInterfaceServer::showAndActivate(QWidget *window, const QString &key)
{
    QMdiArea *area = workspace();
    QMdiSubWindow *frame = frameOf(window);
    // A tool window floats over a maximised window and leaves it maximised; the workspace
    // would maximise whatever it activates next.
    QMdiSubWindow *placedOver = std::exchange(m_maximizedBeforeTool, nullptr);
    QMdiSubWindow *current = area ? area->currentSubWindow() : nullptr;
    QMdiSubWindow *maximized = placedOver ? placedOver : current && current->isMaximized() ? current : nullptr;
    const bool floatsOver
        = frame && maximized && maximized != frame && (frame->windowFlags() & Qt::WindowStaysOnTopHint);
    // A kept window comes back where it was closed.
    const QRect closed = window->isHidden() ? m_closingGeometries.value(key) : QRect();
    const QSize size = !closed.isNull() ? closed.size() : placedOver ? m_toolSize : window->size();
    window->show();
    if (frame)
        frame->show();
    if (!closed.isNull()) {
        if (frame)
            resizeInFrame(frame, window, size);
        else
            window->resize(size);
        if (QWidget *holder = window->parentWidget())
            holder->move(closed.topLeft());
    }
    if (!frame || !area)
        return;
    area->setActiveSubWindow(frame);
    if (floatsOver) {
        area->setActiveSubWindow(maximized);
        maximized->showMaximized();
        frame->showNormal();
        resizeInFrame(frame, window, size);
        frame->raise();
    }
}

void CUserInterfaceServer::normalizeMaximizedActiveWindow(int entryIndex, TAddOnDescriptor *descriptor,
                                                          unsigned modifiers)
{
    if (!descriptor || !consoleModel() || !workspace())
        return;
    QMdiSubWindow *active = workspace()->currentSubWindow();
    if (!active || !active->isMaximized())
        return;
    if (entryIndex != 0) {
        TEntryHolder held{descriptor->addOn, fetchEntry(descriptor, entryIndex, modifiers)};
        if (!held.entry)
            return;
        if (held.entry->flags & (kEntryModalDialog | kEntryNoBusyBracket | kEntryToolWindow))
            return;
    }
    active->showNormal();
}

void CUserInterfaceServer::adjustFontsForMac(QWidget *widget)
{
    if (!widget)
        return;
    for (QObject *child : widget->children()) {
        if (child->isWidgetType())
            adjustFontsForMac(static_cast<QWidget *>(child));
    }
    // The windows' fields were laid out on a screen of 72 dots per inch, where a point is
    // a pixel: sized in pixels, the texts keep the room they were given on any screen.
    if (widget->testAttribute(Qt::WA_SetFont)) {
        QFont font = widget->font();
        if (font.pointSize() > 0) {
            font.setPixelSize(NS_Utilities::adjustFontSizeForMac(font.pointSize()));
            widget->setFont(font);
        }
    }
}

void CUserInterfaceServer::installFontStandIns()
{
    // The console's own faces are not on this system: their narrow stand-in, then the
    // platform's sans serif. Named by strings made at run time (Qt keeps them).
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    const QStringList standIns{QString::fromLatin1("DejaVu Sans Condensed"), QString::fromLatin1("DejaVu Sans")};
    for (const char *family : {"Tarnhold Dot Font 1", "Tarnhold Dot Font 3", "Tarnhold Big Font"})
        QFont::insertSubstitutions(QString::fromLatin1(family), standIns);
}
