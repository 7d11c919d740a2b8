#pragma once

#include "guid.h"
#include "hresult.h"
#include "iunknown.h"

class QWidget;
class IMemAPI;
class IClientServices;
class IEditorExtensions_orbix;
struct TAddOnEntry;

// The interface of every plug-in object. The editor and each plug-in are built apart, so
// the order of the operations is fixed. Operations that return an object take an optional
// result pointer last, filled when it is not null.
class IGenericEditorPluginInterfaceBase : public IUnknown
{
public:
    virtual HRESULT initialise(IMemAPI *model, IClientServices *services) = 0;
    virtual HRESULT reserved() = 0;
    // 0 after the menus were built, 1 after the user interface was removed, 2 after the
    // saved windows were reopened.
    virtual HRESULT editorStateChanged(int state) = 0;
    virtual int getEntryCount(HRESULT *result) = 0;
    // A new record for index 1..getEntryCount, handed back through freeEntry; null and
    // E_FAIL for any other index.
    virtual TAddOnEntry *getEntry(int index, HRESULT *result) = 0;
    virtual TAddOnEntry *getMenuEntry(int index, HRESULT *result) = 0;
    virtual HRESULT freeEntry(TAddOnEntry *entry) = 0;
    virtual QWidget *createEditor(int windowId, HRESULT *result) = 0;
    virtual IEditorExtensions_orbix *getEditorExtensions(QWidget *window, HRESULT *result) = 0;
    virtual HRESULT showEditorPage(QWidget *window, int pageId) = 0;
    // classId in the native layout.
    virtual void *createObject(const V_GUID_orbix *classId) = 0;

protected:
    ~IGenericEditorPluginInterfaceBase() = default;
};

// 6E5CB24E-A0BB-400D-9B75-042334A0C76A
inline constexpr V_GUID_orbix IID_IGenericEditorPluginInterface_orbix{
    0x6E5CB24E, 0xA0BB, 0x400D, 0x9B, 0x75, 0x04, 0x23, 0x34, 0xA0, 0xC7, 0x6A};

class IGenericEditorPluginInterface_orbix : public IGenericEditorPluginInterfaceBase
{
public:
    HRESULT editorStateChanged(int) override { return E_NOTIMPL; }
    TAddOnEntry *getMenuEntry(int index, HRESULT *result) override { return getEntry(index, result); }
    HRESULT showEditorPage(QWidget *, int) override { return E_NOTIMPL; }
    void *createObject(const V_GUID_orbix *) override { return nullptr; }

protected:
    ~IGenericEditorPluginInterface_orbix() = default;
};

// Every plug-in library exports this C function: a new plug-in object with one reference,
// which the caller owns; null when it cannot be made.
using OrbixFactoryFunction = IGenericEditorPluginInterface_orbix *(*)();
inline constexpr char kOrbixFactorySymbol[] = "orbix_factory";

// Also exported by a plug-in built on the frame: how many of its objects and windows are
// alive. The editor unloads a library only while it answers 0; a library without it is
// unloaded once its object is released.
using OrbixLiveCountFunction = long (*)();
inline constexpr char kOrbixLiveCountSymbol[] = "orbix_live_count";
