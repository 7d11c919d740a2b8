#pragma once

#include "hresult.h"
#include "interfaces_global.h"

class QVariant;
class IMemAPI;
class IGenericEditorPluginInterface_orbix;

// The interface chain of every editor window, found from the bare QWidget by a dynamic
// cast. Not counted: windows belong to Qt. The operation order is fixed.

// A window's own state (page, tab, layer mask, unit) kept in the saved window layout.
class ORBIX_INTERFACE_TYPE IPersistPrivateData_orbix
{
public:
    // A window without such state answers E_NOTIMPL and leaves data untouched.
    virtual HRESULT savePrivateData(QVariant *data) = 0;
    virtual HRESULT restorePrivateData(const QVariant *data) = 0;

protected:
    ~IPersistPrivateData_orbix() = default;
};

class ORBIX_INTERFACE_TYPE IEditorExtensionsBase_orbix : public IPersistPrivateData_orbix
{
public:
    // Once for every new window, before it is placed: keep the model, bind the controls.
    virtual HRESULT setMemAPI(IMemAPI *model) = 0;
    // A dialog runs itself modally.
    virtual HRESULT execute() = 0;
    // The plug-in object that made the window, without a reference; E_FAIL when none.
    virtual HRESULT getAddOn(IGenericEditorPluginInterface_orbix **addOn) = 0;

protected:
    ~IEditorExtensionsBase_orbix() = default;
};

class ORBIX_INTERFACE_TYPE IEditorExtensions_orbix : public IEditorExtensionsBase_orbix
{
public:
    HRESULT execute() override { return E_NOTIMPL; }

protected:
    ~IEditorExtensions_orbix() = default;
};
