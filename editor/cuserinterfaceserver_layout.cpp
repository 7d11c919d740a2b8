// The window layout: which editor windows are open, where, how large and showing what,
// written to a stream (the session document, or memory over a deactivation) and opened
// again from it.
#include "compimpinitialise.h"
#include "cuserinterfaceserver.h"
#include "taddondescriptor.h"
#include "taddonentryholder.h"
#include "tbusybracket.h"

#include <appserver.h>
#include <ieditorextensions_orbix.h>
#include <imemapi.h>
#include <scalarvariantstream.h>

#include <QCoreApplication>
#include <QDataStream>
#include <QLoggingCategory>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QUuid>

#include <cstdlib>

namespace {

Q_LOGGING_CATEGORY(lcLayout, "orbix.editor.layout", QtWarningMsg)

constexpr int kValuesPerWindow = 4;
// More windows than any workspace holds: a layout claiming more is corrupt.
constexpr qsizetype kMaxLayoutWindows = 1024;
// Qt's widget coordinates stay within this range on every window system.
constexpr int kMaxCoordinate = 32767;
// A private datum larger than this is not a window's state.
constexpr int kMaxPrivateDataBytes = 1024 * 1024;
constexpr int kCollapsedHeight = 100;

// The caller's stream version comes back when the layout is done.
class TPinnedVersion
{
public:
    explicit TPinnedVersion(QDataStream &stream)
        : m_stream(stream)
        , m_version(stream.version())
    {
        stream.setVersion(QDataStream::Qt_6_4);
    }
    ~TPinnedVersion() { m_stream.setVersion(m_version); }
    TPinnedVersion(const TPinnedVersion &) = delete;
    TPinnedVersion &operator=(const TPinnedVersion &) = delete;

private:
    QDataStream &m_stream;
    int m_version;
};

// "<entry index>;<class id>": a positive index and a class id.
bool parseKey(const QString &key, int *index, QUuid *classId)
{
    const QStringList parts = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return false;
    bool ok = false;
    *index = parts.at(0).toInt(&ok);
    *classId = QUuid::fromString(parts.at(1));
    return ok && *index >= 1 && !classId->isNull();
}

bool withinRange(int value, int low)
{
    return value >= low && value <= kMaxCoordinate;
}

// Left and top where the workspace can show them, a size a window can have. The edges are
// compared before any arithmetic on them.
bool soundRectangle(const QRect &rect)
{
    if (!withinRange(rect.left(), -kMaxCoordinate) || !withinRange(rect.top(), -kMaxCoordinate)
        || !withinRange(rect.right(), -kMaxCoordinate - 1) || !withinRange(rect.bottom(), -kMaxCoordinate - 1))
        return false;
    return withinRange(rect.width(), 0) && withinRange(rect.height(), 0);
}

void writeEndMarker(QDataStream &stream)
{
    for (int i = 0; i < kValuesPerWindow; ++i)
        stream << QVariant();
}

// Every record of a layout, checked; false for anything corrupt, cut short or unsound,
// with *records untouched.
bool parseLayout(QDataStream &stream, QList<QVariant> *records, QString *why)
{
    QList<QVariant> read;
    while (true) {
        QVariant values[kValuesPerWindow];
        for (QVariant &value : values) {
            if (!NS_Utilities::readScalarVariant(stream, &value, kMaxPrivateDataBytes)) {
                *why = QStringLiteral("the layout is corrupt or cut short");
                return false;
            }
        }
        const QVariant &key = values[0];
        if (key.isNull())
            break;
        int index = 0;
        QUuid classId;
        if (key.metaType().id() != QMetaType::QString || !parseKey(key.toString(), &index, &classId)) {
            *why = QStringLiteral("a window key cannot be read");
            return false;
        }
        if (values[1].metaType().id() != QMetaType::QRect || !soundRectangle(values[1].toRect())) {
            *why = QStringLiteral("a window's place is not a rectangle on the workspace");
            return false;
        }
        if (values[3].metaType().id() != QMetaType::UInt) {
            *why = QStringLiteral("a window's state cannot be read");
            return false;
        }
        if (read.size() >= kMaxLayoutWindows * kValuesPerWindow) {
            *why = QStringLiteral("the layout holds more windows than a workspace can");
            return false;
        }
        for (const QVariant &value : values)
            read.append(value);
    }
    *records = read;
    return true;
}

void writeRecords(QDataStream &stream, const QList<QVariant> &records)
{
    for (const QVariant &value : records)
        stream << value;
    writeEndMarker(stream);
}

} // namespace

HRESULT CUserInterfaceServer::streamEditorWindows(bool load, QDataStream &stream)
{
    const TPinnedVersion pinned(stream);
    if (load)
        return readLayout(stream, true);
    writeLayout(stream);
    return stream.status() == QDataStream::Ok ? S_OK : E_FAIL;
}

// The one current layout, whatever the thread: the layout kept over a deactivation while
// there is one; otherwise the open windows (read on the GUI thread only) followed by the
// records still waiting to be reopened (a session just loaded).
void CUserInterfaceServer::writeLayout(QDataStream &stream)
{
    if (m_reopening) {
        writeEndMarker(stream);
        return;
    }
    QList<QVariant> waiting;
    bool kept = false;
    {
        std::lock_guard lock(m_layoutMutex);
        kept = m_hasPendingLayout;
        if (kept) {
            QDataStream pending(m_pendingLayout);
            pending.setVersion(QDataStream::Qt_6_4);
            QString why;
            parseLayout(pending, &waiting, &why);
        } else {
            waiting = m_unopenedRecords + m_savedRecords;
        }
    }
    if (kept || !NS_Utilities::mainThreadRunning()) {
        writeRecords(stream, waiting);
        return;
    }

    IMemAPI *model = consoleModel();
    if (model)
        model->setBusy(true);
    const QList<QMdiSubWindow *> frames
        = workspace() ? workspace()->subWindowList(QMdiArea::StackingOrder) : QList<QMdiSubWindow *>();
    for (QMdiSubWindow *frame : frames) {
        QWidget *window = frame->widget();
        auto *extensions = dynamic_cast<IEditorExtensions_orbix *>(window);
        // Closed kept windows are hidden; a minimised frame hides its window, which stays.
        if (!extensions || frame->isHidden() || (window->isHidden() && !frame->isMinimized() && !frame->isShaded()))
            continue;
        IGenericEditorPluginInterface_orbix *addOn = nullptr;
        if (FAILED(extensions->getAddOn(&addOn)) || !addOn)
            continue;
        // The entry that opened the window is the one to open again, whatever its window id.
        const auto record = m_windows.constFind(window);
        if (record == m_windows.cend() || !record->descriptor || !record->descriptor->addOn || record->entryIndex < 1)
            continue;
        IGenericEditorPluginInterface_orbix *owner = record->descriptor->addOn;
        const int index = record->entryIndex;
        const TEntryHolder entry(owner, owner->getEntry(index, nullptr));
        if (!entry.entry || (entry.entry->flags & kEntryModalDialog))
            continue;
        const TEntryHolder menuEntry(owner, owner->getMenuEntry(index, nullptr));
        if (!menuEntry.entry)
            continue;
        QVariant data;
        if (auto *persist = dynamic_cast<IPersistPrivateData_orbix *>(window)) {
            // Only what the layout's reader takes back; other data is left out, the
            // window is kept.
            if (persist->savePrivateData(&data) != S_OK || !NS_Utilities::isScalarVariant(data))
                data = QVariant();
        }
        stream << QVariant(makeWindowKey(menuEntry.entry->classId, index))
               << QVariant(QRect(frame->pos(), window->size())) << data << QVariant(uint(frame->windowState().toInt()));
    }
    if (model)
        model->setBusy(false);
    writeRecords(stream, waiting);
}

HRESULT CUserInterfaceServer::readLayout(QDataStream &stream, bool session)
{
    QList<QVariant> records;
    QString why;
    if (!parseLayout(stream, &records, &why)) {
        qCWarning(lcLayout).noquote() << "window layout not read:" << why;
        return E_FAIL;
    }
    if (m_component)
        m_component->reselectSavedPorts();
    IMemAPI *model = consoleModel();
    if (model)
        model->setBusy(true);
    {
        std::lock_guard lock(m_layoutMutex);
        m_savedRecords = records;
        // The layout read carries them again.
        m_unopenedRecords.clear();
        // A session's layout replaces the one kept over a deactivation: the next Show
        // opens the session's windows.
        if (session) {
            m_pendingLayout.clear();
            m_hasPendingLayout = false;
        }
    }
    if (model)
        model->setBusy(false);
    // Shown, the session's windows open once the loading has returned; deactivated, at
    // the next Show.
    if (session && m_attached && m_reopenRequests.fetch_add(1) == 0)
        postReopening();
    return S_OK;
}

QList<QVariant> CUserInterfaceServer::savedRecords() const
{
    std::lock_guard lock(m_layoutMutex);
    return m_savedRecords;
}

HRESULT CUserInterfaceServer::saveLayoutToMemory()
{
    {
        std::lock_guard lock(m_layoutMutex);
        m_pendingLayout.clear();
        m_hasPendingLayout = false;
    }
    IMemAPI *model = consoleModel();
    if (m_reopening || !QCoreApplication::instance() || !model)
        return S_OK;
    model->setBusy(true);
    if (workspace()) {
        // The open windows and those still waiting to be reopened.
        QByteArray bytes;
        {
            QDataStream stream(&bytes, QIODevice::WriteOnly);
            streamEditorWindows(false, stream);
        }
        std::lock_guard lock(m_layoutMutex);
        m_pendingLayout = bytes;
        m_hasPendingLayout = true;
        m_savedRecords.clear();
        m_unopenedRecords.clear();
    }
    model->setBusy(false);
    return S_OK;
}

HRESULT CUserInterfaceServer::restoreLayoutFromMemory()
{
    QByteArray bytes;
    {
        std::lock_guard lock(m_layoutMutex);
        bytes = std::exchange(m_pendingLayout, QByteArray());
        m_hasPendingLayout = false;
    }
    // Only bytes are read here, no window: any thread may do it.
    if (!bytes.isEmpty()) {
        QDataStream stream(bytes);
        const TPinnedVersion pinned(stream);
        readLayout(stream, false);
    }
    requestReopenSavedEditorWindows(false);
    return S_OK;
}

bool CUserInterfaceServer::requestReopenSavedEditorWindows(bool force)
{
    const bool saved = !savedRecords().isEmpty();
    // Records that wait are reopened whoever asks: a session loaded after the first Show
    // brings its windows back too.
    const bool wanted = force || saved || (m_component && m_component->reopenPending());
    if (!wanted)
        return saved;
    if (force)
        m_reopenForced = true;
    const int previous = m_reopenRequests.fetch_add(1);
    if (!NS_Utilities::mainThreadRunning()) {
        // One posted reopening at a time; a running one looks for later requests when it
        // ends.
        if (previous == 0)
            postReopening();
        return saved;
    }
    UI_reopenSavedEditorWindows();
    return saved;
}

void CUserInterfaceServer::postReopening()
{
    const bool posted = CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(this, [](QObject *target) {
        // A reopening on the GUI thread may have served the request meanwhile.
        if (auto *server = qobject_cast<CUserInterfaceServer *>(target); server && server->m_reopenRequests.load() > 0)
            server->UI_reopenSavedEditorWindows();
    }));
    if (!posted)
        m_reopenRequests.store(0);
}

bool CUserInterfaceServer::UI_reopenSavedEditorWindows()
{
    if (!NS_Utilities::mainThreadRunning())
        return false;
    // Asked again from the events the reopening lets run: the running one takes the new
    // records, and answers the request when it ends.
    if (m_reopening)
        return false;
    // The server stays while this runs, even when its component goes meanwhile.
    TServerUse use(this);
    const int handled = m_reopenRequests.load();
    const bool forced = m_reopenForced.exchange(false);
    m_reopening = true;
    QPointer<CUserInterfaceServer> self(this);
    bool result = false;
    bool bracket = false;
    bool openWithAll = false;

    if (workspace()) {
        CAppServer_orbix::PrepareForBusyAction();
        const bool pending = m_component && m_component->reopenPending();
        if (m_component)
            m_component->setReopenPending(false);
        openWithAll = savedRecords().isEmpty() && (pending || forced);
        if (IMemAPI *model = consoleModel())
            model->setBusy(true);
        bracket = true;
        while (self && m_component) {
            QVariant key, rectangle, data, state;
            {
                std::lock_guard lock(m_layoutMutex);
                if (m_savedRecords.size() < kValuesPerWindow) {
                    m_savedRecords.clear();
                    break;
                }
                key = m_savedRecords.takeFirst();
                rectangle = m_savedRecords.takeFirst();
                data = m_savedRecords.takeFirst();
                state = m_savedRecords.takeFirst(); // written, not used
            }
            QRect rect = rectangle.toRect();
            if (rect.height() == 1)
                rect.setHeight(kCollapsedHeight);
            letQueuedWorkRun();
            if (!self)
                break;
            const QList<QMdiSubWindow *> before = workspace() ? workspace()->subWindowList() : QList<QMdiSubWindow *>();
            // With Control the plug-ins answer with the menu entry, as when it was written.
            QPointer<QWidget> window = openWindowByKey(key.toString(), &rect, NS_Utilities::kControlButton);
            if (!self)
                break;
            if (!window) {
                std::lock_guard lock(m_layoutMutex);
                m_unopenedRecords << key << rectangle << data << state;
            }
            // Only a window opened now: one already open stays where it is.
            if (QMdiSubWindow *frame = window ? frameOf(window) : nullptr; frame && !before.contains(frame))
                keepInWorkspace(frame, window);
            if (window) {
                if (auto *persist = dynamic_cast<IPersistPrivateData_orbix *>(window.data()); persist && data.isValid())
                    persist->restorePrivateData(&data);
                if (window)
                    letQueuedWorkRun();
            }
            result = true;
        }
        if (self && openWithAll) {
            openWindowByKey(makeWindowKey(QUuid(), 0), nullptr, 0);
            if (self)
                destroyHiddenWindows();
        }
    }
    if (!self)
        return result;
    m_reopening = false;
    if (IMemAPI *model = consoleModel(); bracket && model)
        model->setBusy(false);
    // Requests that came while this ran get a reopening of their own.
    if (m_reopenRequests.fetch_sub(handled) != handled)
        postReopening();
    if (m_component)
        m_component->broadcastEditorState(2);
    return result;
}

QWidget *CUserInterfaceServer::openWindowByKey(const QString &key, const QRect *geometry, unsigned modifiers)
{
    const QStringList parts = key.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (parts.size() < 2 || !m_component)
        return nullptr;
    bool ok = false;
    const int index = parts.at(0).toInt(&ok);
    if (!ok)
        return nullptr;
    const QUuid classId = QUuid::fromString(parts.at(1));
    QPointer<CUserInterfaceServer> self(this);
    QWidget *out = nullptr;
    m_component->openEditorByClassId(modifiers, true, &classId, index, &out, this, geometry);
    QPointer<QWidget> window = out;
    if (self)
        letQueuedWorkRun();
    return window.data();
}
