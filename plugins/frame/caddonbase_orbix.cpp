/*
 * Answers the editor's calls on a plug-in object from the plug-in's static definition. The public
 * operations check their arguments, turn exceptions into result codes and hand the work to virtual
 * hooks, whose defaults read the entry and window tables. initialise keeps the pointers the
 * variant asks for and registers the picture folder before the plug-in's own hook runs. The object
 * starts with one reference and deletes itself when Release takes the count to zero. The picture
 * state is shared by the library's objects under one mutex.
 */
#include "caddonbase_orbix.h"

#include "addonentry.h"
#include "addontrace.h"
#include "frameguard.h"

#include <combasics.h>
#include <ieditorextensions_orbix.h>
#include <picturerepository.h>

#include <QObject>
#include <QString>
#include <QWidget>

#include <mutex>

using NSAddOnFrame::guardedResult;
using NSAddOnFrame::guardedValue;

namespace {

// The pictures belong to the library, not to one object: the folder is registered by the
// first object initialised and unregistered when the last of them dies, before the
// library (and with it the resources) can be unloaded.
std::mutex pictureMutex;
// Objects that hold the folder, not calls to initialise; read and changed only under pictureMutex.
int pictureUsers = 0;
// Keeps the answer of registerPictureFolder: after false, the last object leaves the folder's
// registration alone.
bool pictureFolderOurs = false;

QString pictureFolderOf(const TAddOnDefinition_orbix &definition)
{
    // A heap copy: the registry must never point into the library's own data.
    return QString::fromUtf8(definition.pictureFolder);
}

} // namespace

CAddOnBase_orbix::CAddOnBase_orbix(const TAddOnDefinition_orbix &definition)
    : m_definition(definition)
{
    AddOnTrace("%s::%s() Constructor called - useCount: %ld", m_definition.className,
               m_definition.className, m_useCount);
}

CAddOnBase_orbix::~CAddOnBase_orbix()
{
    // Release has already emptied this. It still matters when a derived constructor throws after
    // setting a companion, because then only the base destructor runs.
    delete m_companion;
    try {
        unregisterPictures();
    } catch (...) {
        // out of memory for the folder's name: the registry keeps a folder that finds nothing
    }
}

HRESULT CAddOnBase_orbix::QueryInterface(REFIID iid, void **object)
{
    if (!object)
        return E_INVALIDARG;
    if (iid == IID_IUnknown_orbix || iid == IID_IGenericEditorPluginInterface_orbix) {
        // The caller receives a reference of its own and has to give it back through Release.
        AddRef();
        *object = static_cast<IGenericEditorPluginInterface_orbix *>(this);
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG CAddOnBase_orbix::AddRef()
{
    // InterlockedExchangeAdd returns the value before the addition. On a fresh object it returns
    // 1, so count is 2.
    const long count = InterlockedExchangeAdd(&m_useCount, 1) + 1;
    AddOnTrace("%s:: AddRef() yields:%ld", m_definition.className, count);
    return static_cast<ULONG>(count);
}

ULONG CAddOnBase_orbix::Release()
{
    const long count = InterlockedExchangeAdd(&m_useCount, -1) - 1;
    AddOnTrace("%s::Release() yields:%ld", m_definition.className, count);
    if (count == 0) {
        // Done before the delete, while the derived object is still whole, so a companion's
        // destructor can still reach it.
        setCompanion(nullptr);
        delete this;
    }
    // Uses the local copy, because the members are gone once the count has reached zero.
    return static_cast<ULONG>(count);
}

HRESULT CAddOnBase_orbix::initialise(IMemAPI *model, IClientServices *services)
{
    return guardedResult([&] {
        using enum TAddOnVariant_orbix;
        const TAddOnVariant_orbix variant = m_definition.variant;
        if (variant == Services || variant == ModelAndServices)
            m_services.store(services, std::memory_order_release);
        if (variant == Model || variant == ModelAndServices)
            m_model.store(model, std::memory_order_release);
        // Possibly on the host's connect thread: resources are only registered here; no
        // picture is read before a window needs it on the GUI thread.
        registerPictures();
        // The hook comes last, so an override already finds services(), model() and the pictures
        // in place.
        return afterInitialise();
    });
}

HRESULT CAddOnBase_orbix::reserved()
{
    return S_OK;
}

HRESULT CAddOnBase_orbix::editorStateChanged(int state)
{
    return guardedResult([&] { return stateChanged(state); });
}

int CAddOnBase_orbix::getEntryCount(HRESULT *result)
{
    return guardedValue<int>(result, [&] {
        const int count = entryCount();
        if (result)
            *result = S_OK;
        return count;
    });
}

// Hands out a new record that the caller returns through freeEntry. The index counts from 1; an
// index out of range or refused by fillEntry gives null with E_FAIL, and an exception gives null
// with its own code.
TAddOnEntry *CAddOnBase_orbix::getEntry(int index, HRESULT *result)
{
    TAddOnEntry *entry = nullptr;
    try {
        if (index >= 1 && index <= entryCount()) {
            entry = new TAddOnEntry;
            initAddOnEntry(entry);
            if (fillEntry(index, *entry)) {
                if (result)
                    *result = S_OK;
                return entry;
            }
        }
        if (result)
            *result = E_FAIL;
    } catch (...) {
        if (result)
            *result = NSAddOnFrame::caughtExceptionResult();
    }
    // Reached on each failure. entry is null if nothing was allocated, which freeEntry tolerates;
    // otherwise it may be partly filled, and its members go with it.
    freeEntry(entry);
    return nullptr;
}

HRESULT CAddOnBase_orbix::freeEntry(TAddOnEntry *entry)
{
    if (!entry)
        return E_FAIL;
    freeAddOnEntryMembers(entry);
    delete entry;
    return S_OK;
}

QWidget *CAddOnBase_orbix::createEditor(int windowId, HRESULT *result)
{
    return guardedValue<QWidget *>(result, [&] {
        HRESULT made = S_OK;
        QWidget *window = newEditor(windowId, made);
        if (result)
            *result = made;
        return window;
    });
}

IEditorExtensions_orbix *CAddOnBase_orbix::getEditorExtensions(QWidget *window, HRESULT *result)
{
    // A cross-cast: the window interface is no base of QWidget.
    auto *extensions = window ? dynamic_cast<IEditorExtensions_orbix *>(window) : nullptr;
    // A plug-in may disown a window that has the interface; the caller then gets the same answer
    // as for a widget that is no editor window.
    if (extensions && !answersForWindow(window))
        extensions = nullptr;
    if (result)
        *result = extensions ? S_OK : notEditorWindowResult();
    return extensions;
}

HRESULT CAddOnBase_orbix::showEditorPage(QWidget *window, int pageId)
{
    return guardedResult([&] { return showPage(window, pageId); });
}

void *CAddOnBase_orbix::createObject(const V_GUID_orbix *classId)
{
    if (!classId)
        return nullptr;
    // There is no result to report through, so an exception shows only as null.
    return guardedValue<void *>(nullptr, [&] { return newObject(*classId); });
}

void CAddOnBase_orbix::setCompanion(QObject *companion)
{
    if (companion == m_companion)
        return;
    QObject *doomed = m_companion;
    // The member changes before the old object dies, so code run by that destructor sees the new
    // companion and not a dying one.
    m_companion = companion;
    delete doomed;
}

int CAddOnBase_orbix::entryCount() const
{
    return static_cast<int>(m_definition.entries.size());
}

bool CAddOnBase_orbix::fillEntry(int index, TAddOnEntry &entry)
{
    // Checked again although getEntry has tested the index: an overridden entryCount may promise
    // more entries than the table holds.
    if (index < 1 || static_cast<std::size_t>(index) > m_definition.entries.size())
        return false;
    // Index 1 reads row 0, and index 3 reads row 2.
    fillAddOnEntry(entry, m_definition.entries[static_cast<std::size_t>(index - 1)]);
    return true;
}

TEditorWindowContext_orbix CAddOnBase_orbix::windowContext(int windowId)
{
    TEditorWindowContext_orbix context{.owner = this, .windowId = windowId};
    // When several rows share a window id, the first in table order wins; with no match the
    // context's entry stays null.
    for (const TAddOnEntryRow_orbix &row : m_definition.entries) {
        if (row.windowId == windowId) {
            context.entry = &row;
            break;
        }
    }
    return context;
}

QWidget *CAddOnBase_orbix::newEditor(int windowId, HRESULT &result)
{
    for (const TAddOnWindowRow_orbix &row : m_definition.windows) {
        // A row without a creator is passed over, so a later row with the same id can still make
        // the window.
        if (row.windowId == windowId && row.create) {
            result = S_OK;
            return row.create(windowContext(windowId));
        }
    }
    result = E_FAIL;
    return nullptr;
}

HRESULT CAddOnBase_orbix::notEditorWindowResult() const
{
    return m_definition.variant == TAddOnVariant_orbix::Small ? E_FAIL : S_OK;
}

HRESULT CAddOnBase_orbix::showPage(QWidget *, int)
{
    return m_definition.variant == TAddOnVariant_orbix::Small ? S_OK : E_NOTIMPL;
}

void CAddOnBase_orbix::registerPictures()
{
    if (!m_definition.pictureFolder)
        return;
    std::lock_guard lock(pictureMutex);
    // A second initialise on the same object must not count it twice, since its destructor gives
    // back only one use.
    if (m_picturesRegistered)
        return;
    // Only the first user registers. If that throws, neither the count nor the flag has changed,
    // and a later initialise tries again.
    if (pictureUsers == 0)
        pictureFolderOurs = NS_Utilities::registerPictureFolder(pictureFolderOf(m_definition));
    ++pictureUsers;
    m_picturesRegistered = true;
}

void CAddOnBase_orbix::unregisterPictures()
{
    std::lock_guard lock(pictureMutex);
    if (!m_picturesRegistered)
        return;
    m_picturesRegistered = false;
    // With two objects, the first to go takes the count from 2 to 1 and the folder stays; the
    // second takes it to 0 and the folder is unregistered if this library's call had registered
    // it.
    if (--pictureUsers == 0 && pictureFolderOurs) {
        NS_Utilities::unregisterPictureFolder(pictureFolderOf(m_definition));
        pictureFolderOurs = false;
    }
}
