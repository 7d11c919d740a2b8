#pragma once

#include "addonlife.h"
#include "frameguard.h"
#include "iaddonowner_orbix.h"
#include "taddondefinition_orbix.h"

#include <ieditorextensions_orbix.h>
#include <igenericeditorplugininterface_orbix.h>
#include <imemapi.h>
#include <tmodaldialogobserver_orbix.h>

#include <QDialog>
#include <QVariant>
#include <QWidget>

#include <atomic>
#include <type_traits>
#include <utility>

// The base of every editor window: the form (a QWidget, or a QDialog for dialogs) first,
// the window interface second, so a dynamic cast leads from the QWidget to the interface
// and back. Keeps what it was made for (the plug-in object, not counted; the window id;
// the entry) and the console model. A window class derives from TEditorWindow_orbix<Form>
// and overrides the hooks where it differs: by default attaching a model binds the
// window's widget tree with element 0; a window that is not a dialog is destroyed when it
// is closed.
//
// Make windows with newEditorWindow<Window>(context) (or list createEditorWindow<Window> in the
// plug-in's window table): delivery from the model then stops before any part of the
// window class is torn down. The base's own destructor is the fallback for a window made
// with a plain new, where the window class's members are already gone.
template <class Form>
class TEditorWindow_orbix : public Form, public IEditorExtensions_orbix
{
    static_assert(std::is_base_of_v<QWidget, Form>, "an editor window is a QWidget");

public:
    static constexpr bool isDialog = std::is_base_of_v<QDialog, Form>;

    template <class... FormArgs>
    explicit TEditorWindow_orbix(const TEditorWindowContext_orbix &context, FormArgs &&...formArgs)
        : Form(std::forward<FormArgs>(formArgs)...)
        , m_context(context)
    {
        // A dialog is deleted by whoever ran it.
        if constexpr (!isDialog)
            this->setAttribute(Qt::WA_DeleteOnClose);
    }

    ~TEditorWindow_orbix() override { stopModelDelivery(); }

    HRESULT savePrivateData(QVariant *data) final
    {
        if (!data)
            return E_INVALIDARG;
        return NSAddOnFrame::guardedResult([&] { return savePrivateState(*data); });
    }

    HRESULT restorePrivateData(const QVariant *data) final
    {
        if (!data)
            return E_INVALIDARG;
        return NSAddOnFrame::guardedResult([&] { return restorePrivateState(*data); });
    }

    HRESULT setMemAPI(IMemAPI *model) final
    {
        return NSAddOnFrame::guardedResult([&] {
            IMemAPI *held = m_model.load(std::memory_order_acquire);
            if (model == held)
                return S_OK;
            if (HRESULT answer = S_OK; held && keepsFirstModel(answer))
                return answer;
            if (held)
                held->stopDelivery(this);
            m_model.store(model, std::memory_order_release);
            if (!model)
                return S_OK;
            try {
                attachModel(model);
            } catch (...) {
                // Nothing half-attached stays: the same model may be given again.
                model->stopDelivery(this);
                m_model.store(nullptr, std::memory_order_release);
                throw;
            }
            return S_OK;
        });
    }

    HRESULT execute() final
    {
        // The editor's disposal waits for the dialog's exec to return, and rejects it.
        QWidget *dialog = nullptr;
        if constexpr (isDialog)
            dialog = this;
        const TNestedEventsScope_orbix running(dialog);
        return NSAddOnFrame::guardedResult([&] { return runDialog(); });
    }

    HRESULT getAddOn(IGenericEditorPluginInterface_orbix **addOn) final
    {
        if (!addOn)
            return E_FAIL;
        *addOn = m_context.owner ? m_context.owner->addOnInterface() : nullptr;
        return *addOn ? S_OK : E_FAIL;
    }

    // May be read from the model's threads.
    IMemAPI *getMemAPI() const { return m_model.load(std::memory_order_acquire); }
    IAddOnOwner_orbix *owner() const { return m_context.owner; }
    int windowId() const { return m_context.windowId; }
    // The first entry that opens this window id; null when none does.
    const TAddOnEntryRow_orbix *entry() const { return m_context.entry; }
    // The editor's services, as the plug-in object kept them; null when it keeps none.
    IClientServices *clientServices() const { return m_context.owner ? m_context.owner->clientServices() : nullptr; }

protected:
    // Hooks, called inside the guarded operations.
    virtual HRESULT savePrivateState(QVariant &data) { return E_NOTIMPL; }
    virtual HRESULT restorePrivateState(const QVariant &data) { return E_NOTIMPL; }
    // The window's notifiers and bindings on a newly attached model. A window that
    // overrides it binds its tree itself, where its order of work needs it.
    virtual void attachModel(IMemAPI *model) { model->bindWidgetTree(this, 0); }
    // True for a window that keeps the first model it is given: any later call changes
    // nothing and is answered with the HRESULT it sets. By default a later model replaces the first.
    virtual bool keepsFirstModel(HRESULT &) const { return false; }
    virtual HRESULT runDialog()
    {
        if constexpr (isDialog) {
            static_cast<QDialog *>(this)->exec();
            return S_OK;
        } else {
            return E_NOTIMPL;
        }
    }

    // After this, no report of the model reaches the window. Idempotent; the model stays
    // readable for the rest of the destruction.
    void stopModelDelivery() noexcept
    {
        if (m_deliveryStopped.exchange(true))
            return;
        if (IMemAPI *model = m_model.load(std::memory_order_acquire))
            model->stopDelivery(this);
    }

private:
    // Keeps the library loaded until the window is gone, deferred delete included.
    NSAddOnFrame::TLiveObject m_alive;
    const TEditorWindowContext_orbix m_context;
    std::atomic<IMemAPI *> m_model{nullptr};
    std::atomic<bool> m_deliveryStopped{false};
};

// The most derived class of every window made by newEditorWindow: its destructor runs
// first, while the window is still whole, and stops the model's delivery there.
template <class Window>
class TFinalEditorWindow_orbix final : public Window
{
public:
    using Window::Window;
    ~TFinalEditorWindow_orbix() override { this->stopModelDelivery(); }
};

template <class Window, class... Args>
Window *newEditorWindow(const TEditorWindowContext_orbix &context, Args &&...args)
{
    return new TFinalEditorWindow_orbix<Window>(context, std::forward<Args>(args)...);
}

// For a plug-in's window table.
template <class Window>
QWidget *createEditorWindow(const TEditorWindowContext_orbix &context)
{
    return newEditorWindow<Window>(context);
}
