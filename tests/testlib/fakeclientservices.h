#pragma once

// The editor's services as a plug-in sees them, for tests of plug-ins without an editor.
// Every operation of IClientServices has a harmless body: nothing is open, nothing is
// found. Tests derive from this one double and override only what they watch.

#include <iclientservices.h>

namespace TestLib {

class FakeClientServices : public IClientServices
{
public:
    HRESULT getWorkspace(QWidget **out) override { return clear(out); }
    HRESULT getAddOnFolder(IGenericEditorPluginInterface_orbix *, QString *) override { return E_FAIL; }
    HRESULT findAddOn(const QUuid *, IGenericEditorPluginInterface_orbix **) override { return E_FAIL; }
    HRESULT findEditorWindow(const QUuid *, int, QWidget **out) override
    {
        clear(out);
        return E_FAIL;
    }
    HRESULT reparentEditorWindow(QWidget *, QWidget *, const QPoint &, bool) override { return E_FAIL; }
    HRESULT openEditorWindow(const QUuid *, int, QWidget **out, const QRect *, bool) override
    {
        clear(out);
        return E_FAIL;
    }
    HRESULT closeEditorWindow(QWidget *) override { return S_OK; }
    HRESULT reopenEditorWindows(bool) override { return S_OK; }
    HRESULT getMenu(const QString &, QMenu **out) override
    {
        clear(out);
        return E_FAIL;
    }
    HRESULT getMenuById(int, QMenu **) override { return E_FAIL; }
    HRESULT getActiveEditorWindow(QWidget **out) override { return clear(out); }
    HRESULT refreshPortInformation() override { return S_OK; }
    HRESULT closeEditorFrame() override { return E_FAIL; }
    HRESULT showHelpDocument(const QString &) override { return S_OK; }
    HRESULT saveWindowLayout(QDataStream &) override { return S_OK; }
    HRESULT loadWindowLayout(QDataStream &) override { return S_OK; }
    CompIMPInitialise *getComponent() override { return nullptr; }
    void *createObject(const QUuid *) override { return nullptr; }

protected:
    template <typename T>
    static HRESULT clear(T **out)
    {
        if (!out)
            return E_FAIL;
        *out = nullptr;
        return S_OK;
    }
};

} // namespace TestLib
