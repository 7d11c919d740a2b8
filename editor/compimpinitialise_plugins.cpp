// The component's plug-ins: their initialisation, the editor state they learn, the menus
// of their entries and the opening of their windows by class id.
#include "compimpinitialise.h"

#include "cuserinterfaceserver.h"
#include "taddondescriptor.h"
#include "taddonlist.h"

#include <igenericeditorplugininterface_orbix.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <taddonentry.h>

#include <QPointer>
#include <QUuid>

#include <algorithm>
#include <cstring>
#include <string>

namespace {

struct TMenuItemRecord
{
    TAddOnEntry *entry;
    TAddOnDescriptor *descriptor;
    int entryIndex;
};

bool menuItemBefore(const TMenuItemRecord &a, const TMenuItemRecord &b)
{
    if (a.entry->menuOrder != b.entry->menuOrder)
        return a.entry->menuOrder < b.entry->menuOrder;
    if (a.entry->itemOrder != b.entry->itemOrder)
        return a.entry->itemOrder < b.entry->itemOrder;
    return QString::compare(*a.entry->menuPath, *b.entry->menuPath) < 0;
}

} // namespace

bool CompIMPInitialise::initialisePlugIns(IClientServices *services)
{
    std::lock_guard initialising(m_initialiseMutex);
    // Once done, or already running further up on this thread.
    if (!m_plugIns || m_plugIns->initialised() || m_initialising)
        return m_plugIns && m_plugIns->initialised();
    IMemAPI *model = consoleModel();
    // Without a model nothing is done, and nothing is marked done.
    if (!model)
        return false;
    m_initialising = true;
    for (TAddOnDescriptor *descriptor : *m_plugIns) {
        if (IGenericEditorPluginInterface_orbix *addOn = descriptor->addOn)
            addOn->initialise(model, services);
    }
    m_initialising = false;
    m_plugIns->setInitialised();
    return true;
}

void CompIMPInitialise::broadcastEditorState(int state)
{
    QList<IGenericEditorPluginInterface_orbix *> addOns;
    {
        std::lock_guard lock(m_ownerLock);
        if (m_plugIns) {
            for (TAddOnDescriptor *descriptor : *m_plugIns) {
                if (IGenericEditorPluginInterface_orbix *addOn = descriptor->addOn) {
                    addOn->AddRef();
                    addOns.append(addOn);
                }
            }
        }
    }
    for (IGenericEditorPluginInterface_orbix *addOn : std::as_const(addOns)) {
        addOn->editorStateChanged(state);
        addOn->Release();
    }
    if (IMemAPI *model = consoleModel())
        model->setEditorShown(state);
}

void CompIMPInitialise::openEditorByClassId(unsigned modifiers, bool show, const QUuid *classId, int entryIndex,
                                            QWidget **out, CUserInterfaceServer *server, const QRect *geometry)
{
    if (!server || !m_plugIns)
        return;
    QPointer<CUserInterfaceServer> guarded(server);
    // The plug-in list stays while the openings run events.
    const TNestedEventsScope_orbix running;
    const QUuid wanted = classId ? *classId : QUuid();
    const bool all = wanted.isNull();
    V_GUID_orbix native;
    std::memcpy(native.bytes, &wanted, sizeof native.bytes);
    for (TAddOnDescriptor *descriptor : *m_plugIns) {
        if (!guarded)
            return;
        if (all || descriptor->classId == native)
            guarded->openAddOnEntries(show, all ? 0 : entryIndex, descriptor, out, geometry, modifiers);
    }
}

void CompIMPInitialise::buildMenus(CUserInterfaceServer *server)
{
    if (!server || !m_plugIns)
        return;
    // The plug-ins are asked without the owner lock: they and the model may call back,
    // and the build runs on the GUI thread, where the list cannot change meanwhile.
    initialisePlugIns(server);
    IMemAPI *model = consoleModel();
    QPointer<CUserInterfaceServer> guarded(server);

    QList<TMenuItemRecord> items;
    for (TAddOnDescriptor *descriptor : *m_plugIns) {
        if (!descriptor->addOn)
            continue;
        const int count = descriptor->addOn->getEntryCount(nullptr);
        for (int index = 1; index <= count && descriptor->addOn; ++index) {
            TAddOnEntry *entry = descriptor->addOn->getMenuEntry(index, nullptr);
            if (!entry)
                continue;
            const std::string tag(addOnEntryTag(*entry));
            if (!tag.empty() && model)
                model->registerEditorEntry(tag.c_str(), entry, entry->tagValue);
            if (entry->menuPath) {
                items.append({entry, descriptor, index});
            } else {
                descriptor->classId = entry->classId;
                descriptor->addOn->freeEntry(entry);
            }
        }
    }

    // Stable: entries that compare equal keep the plug-ins' load order and their own.
    std::stable_sort(items.begin(), items.end(), menuItemBefore);
    for (const TMenuItemRecord &item : std::as_const(items)) {
        if (guarded)
            guarded->addMenuItem(*item.entry, item.descriptor, item.entryIndex);
        item.descriptor->classId = item.entry->classId;
        // The entry goes back to the plug-in that made it, also when its object has gone.
        if (item.descriptor->addOn)
            item.descriptor->addOn->freeEntry(item.entry);
    }
    if (!guarded)
        return;
    guarded->buildWindowsMenu();
    broadcastEditorState(0);
}
