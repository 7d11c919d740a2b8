#pragma once

#include "libhelper.h"

#include <caddonbase_orbix.h>
#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <teditorwindow_orbix.h>

#include <QList>
#include <QPointer>

// The window of a patch page: its form (a CPatchPage) with the window interface. Keeps
// the console's watchers it makes, so that a model attached in place of another takes
// them along.
template<class Form> class TPatchPageWindow_orbix : public TEditorWindow_orbix<Form>
{
public:
    explicit TPatchPageWindow_orbix(const TEditorWindowContext_orbix &context)
        : TEditorWindow_orbix<Form>(context)
    { }

    IMemAPI *pageModel() const override { return this->getMemAPI(); }
    IClientServices *pageServices() const override { return this->clientServices(); }

protected:
    // A watcher of address calling slot ("1name(int)") of the window.
    void watch(IMemAPI *model, const QString &address, int index, const char *slot)
    {
        if (CSimpleNotifier_orbix *notifier
            = CSimpleNotifier_orbix::Create(*model, this, address, index, slot, nullptr, nullptr))
            m_watchers.append(notifier);
    }
    void dropWatchers()
    {
        for (const QPointer<CSimpleNotifier_orbix> &watcher : std::exchange(m_watchers, {}))
            delete watcher;
    }

private:
    QList<QPointer<CSimpleNotifier_orbix>> m_watchers;
};

// The plug-in object of a patch page: one entry (Definition's), which every patch window
// opens for a page of its own; the window's Library button opens the library at
// LibraryPage.
template<class Window, const TAddOnDefinition_orbix &Definition, unsigned char LibraryPage>
class TPatchPageAddOn_orbix final : public CAddOnBase_orbix
{
public:
    TPatchPageAddOn_orbix()
        : CAddOnBase_orbix(Definition)
    { }

protected:
    QWidget *newEditor(int windowId, HRESULT &result) override
    {
        result = E_FAIL;
        if (windowId != 1)
            return nullptr;
        auto *window = newEditorWindow<Window>(windowContext(windowId));
        NSLibraryCommon::libHelper::create(window, services(), window->libraryButton, LibraryPage);
        result = S_OK;
        return window;
    }
};
