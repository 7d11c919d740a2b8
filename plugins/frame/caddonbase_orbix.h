#pragma once

#include "addonlife.h"
#include "iaddonowner_orbix.h"
#include "taddondefinition_orbix.h"

#include <igenericeditorplugininterface_orbix.h>

#include <atomic>

class QObject;

// The plug-in object of every plug-in: reference counting, interface lookup, initialise
// per variant, the entry table, window creation from the window table, the window
// interface cross-cast, and the trace texts. A plug-in derives its <Name>AddOn from it,
// hands it its definition and exports the factory:
//
//   class OutputPortAttAddOn final : public CAddOnBase_orbix
//   {
//   public:
//       OutputPortAttAddOn() : CAddOnBase_orbix(kDefinition) {}
//   };
//   ORBIX_ADDON_FACTORY(OutputPortAttAddOn)
//
// The interface operations are final: each catches what the plug-in's code throws and
// calls the protected hook a plug-in overrides where it differs from its tables.
class CAddOnBase_orbix : public IGenericEditorPluginInterface_orbix, public IAddOnOwner_orbix
{
public:
    // The definition lives in the plug-in's static storage: a temporary would dangle.
    explicit CAddOnBase_orbix(const TAddOnDefinition_orbix &definition);
    explicit CAddOnBase_orbix(const TAddOnDefinition_orbix &&) = delete;

    HRESULT QueryInterface(REFIID iid, void **object) final;
    ULONG AddRef() final;
    ULONG Release() final;

    HRESULT initialise(IMemAPI *model, IClientServices *services) final;
    HRESULT reserved() final;
    HRESULT editorStateChanged(int state) final;
    int getEntryCount(HRESULT *result) final;
    TAddOnEntry *getEntry(int index, HRESULT *result) final;
    HRESULT freeEntry(TAddOnEntry *entry) final;
    QWidget *createEditor(int windowId, HRESULT *result) final;
    IEditorExtensions_orbix *getEditorExtensions(QWidget *window, HRESULT *result) final;
    HRESULT showEditorPage(QWidget *window, int pageId) final;
    void *createObject(const V_GUID_orbix *classId) final;

    // For the plug-in's windows.
    IGenericEditorPluginInterface_orbix *addOnInterface() final { return this; }
    IClientServices *clientServices() const final { return services(); }

    CAddOnBase_orbix(const CAddOnBase_orbix &) = delete;
    CAddOnBase_orbix &operator=(const CAddOnBase_orbix &) = delete;

protected:
    // Only Release ends the object.
    virtual ~CAddOnBase_orbix();

    const TAddOnDefinition_orbix &definition() const { return m_definition; }
    // What initialise kept, by variant; null before.
    IClientServices *services() const { return m_services.load(std::memory_order_acquire); }
    IMemAPI *model() const { return m_model.load(std::memory_order_acquire); }

    // A QObject the plug-in object owns; deleted before the object itself.
    QObject *companion() const { return m_companion; }
    void setCompanion(QObject *companion);

    // What a window made for windowId is told: this object and the first entry that
    // opens windowId. For a plug-in that makes its windows without the window table.
    TEditorWindowContext_orbix windowContext(int windowId);

    // Hooks, called inside the guarded operations.
    // After the frame kept its pointers and registered the pictures.
    virtual HRESULT afterInitialise() { return S_OK; }
    // The answer to editorStateChanged; E_NOTIMPL keeps the interface default.
    virtual HRESULT stateChanged(int state) { return S_OK; }
    virtual int entryCount() const;
    // Fills a record that holds the defaults; false for an index the plug-in does not offer.
    virtual bool fillEntry(int index, TAddOnEntry &entry);
    // The window for windowId, or null with result E_FAIL. A command entry performs its
    // command and returns null with S_OK.
    virtual QWidget *newEditor(int windowId, HRESULT &result);
    // The small variant answers S_OK, every other the interface's E_NOTIMPL.
    virtual HRESULT showPage(QWidget *window, int pageId);
    // classId in the native layout.
    virtual void *newObject(const V_GUID_orbix &classId) { return nullptr; }
    // What getEditorExtensions reports for a widget that is no editor window: E_FAIL for
    // the small variant, S_OK for the others.
    virtual HRESULT notEditorWindowResult() const;
    // Whether getEditorExtensions answers for this editor window; by default for any. A
    // plug-in that answers only for its own windows overrides it.
    virtual bool answersForWindow(QWidget *) const { return true; }

private:
    void registerPictures();
    void unregisterPictures();

    // First: counted until the very end of the destruction.
    NSAddOnFrame::TLiveObject m_alive;
    long m_useCount = 1;
    const TAddOnDefinition_orbix &m_definition;
    std::atomic<IClientServices *> m_services{nullptr};
    std::atomic<IMemAPI *> m_model{nullptr};
    QObject *m_companion = nullptr;
    bool m_picturesRegistered = false;
};

namespace NSAddOnFrame {
template <class AddOn>
IGenericEditorPluginInterface_orbix *createAddOn() noexcept
{
    try {
        return new AddOn;
    } catch (...) {
        return nullptr;
    }
}
} // namespace NSAddOnFrame

extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface_orbix *orbix_factory();

// The one exported symbol of a plug-in: a new AddOnClass with one reference, or null.
#define ORBIX_ADDON_FACTORY(AddOnClass)                                                            \
    extern "C" __attribute__((visibility("default"))) IGenericEditorPluginInterface_orbix *orbix_factory() \
    {                                                                                              \
        return NSAddOnFrame::createAddOn<AddOnClass>();                                            \
    }
