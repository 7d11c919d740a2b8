#pragma once

// A console model that does nothing, for tests that only need a model to hand over. It
// records which receivers were told to stop. Every operation of IMemAPI gets a harmless
// body here, so tests derive from this one double and override only what they watch.
// FakeMemAPIOf<Base> gives the same bodies to an interface derived from IMemAPI.

#include <imemapi.h>

#include <QIODevice>
#include <QList>

namespace TestLib {

template<class Base = IMemAPI> class FakeMemAPIOf : public Base
{
public:
    // For derived doubles that call the harmless bodies by this name.
    using FakeMemAPI = FakeMemAPIOf;

    HRESULT registerEditorEntry(const char *, const TAddOnEntry *, int) override { return S_OK; }
    // The record is the model's once handed over.
    HRESULT pushUndoRecord(QIODevice *record) override
    {
        delete record;
        return S_OK;
    }
    HRESULT hostSyncRequest(int, bool, int, int, int) override { return E_NOTIMPL; }
    HRESULT hostSyncOptions(int *, unsigned short **, int *, bool *, int *) override { return E_NOTIMPL; }
    HRESULT hostSyncCancel() override { return S_OK; }
    HRESULT notifyUiRemoval(bool) override { return S_OK; }
    HRESULT workspaceState(int) override { return S_OK; }
    QObject *documentObject() override { return nullptr; }
    int getValue(int, int, int, int, int) override { return 0; }
    HRESULT setValue(int, int, int, int, int, int) override { return S_OK; }
    HRESULT bindProxy(TMemProxy_orbix *, int) override { return S_OK; }
    HRESULT bindWidgetTree(QObject *, int) override { return S_OK; }
    HRESULT setBusy(bool) override { return S_OK; }
    HRESULT notifyWindowClosing(bool) override { return S_OK; }
    HRESULT registerMidiPort(TMIDIProxyInOut_orbix *, IPrefsQuery *, int, IClientServices *) override { return S_OK; }
    HRESULT setWorkspace(QWidget *) override { return S_OK; }
    TMIDIProxyInOut_orbix *midiPort(int) override { return nullptr; }
    int midiPortCount() override { return 0; }
    IPrefsQuery *preferences() override { return nullptr; }
    HRESULT valueText(short, int, QString *, int, int, int, int, int) override { return S_FALSE; }
    IConsoleMemAPI *consoleMemAPI(int) override { return nullptr; }
    HRESULT hostNotification(const void *) override { return S_FALSE; }
    HRESULT writeDocument(QDataStream &) override { return S_OK; }
    HRESULT readDocument(QDataStream &) override { return S_OK; }
    HRESULT saveToStream(IStream *) override { return E_NOTIMPL; }
    HRESULT loadFromStream(IStream *) override { return E_NOTIMPL; }
    HRESULT midiInput(int, const void *, int, bool, bool) override { return S_OK; }
    HRESULT setEditorShown(int) override { return S_OK; }
    int onlineState() override { return 0; }
    QIODevice *createUndoRecord() override { return nullptr; }
    HRESULT undoRedo(bool) override { return S_FALSE; }
    HRESULT unbindProxy(TMemProxy_orbix *) override { return S_OK; }
    void stopDelivery(QObject *receiver) override { stoppedReceivers.append(receiver); }
    int getDefaultValue(int, int, int, int, int) override { return 0; }
    short elementCount(int, int) override { return 0; }
    HRESULT resolveNames(TParamNameEntry *) override { return S_FALSE; }
    HRESULT recordProxyUndo(TMemProxy_orbix *) override { return S_FALSE; }
    HRESULT clearUndoHistory() override { return S_OK; }
    HRESULT setOnlineState(int) override { return S_OK; }
    HRESULT statusText(int, QString *) override { return S_FALSE; }
    HRESULT makePair(short, int, int, bool) override { return S_OK; }
    HRESULT breakPair(short, int, int) override { return S_OK; }
    IClientServices *clientServices() override { return nullptr; }
    bool connectSignal(const char *, QObject *, const char *, bool) override { return false; }
    HRESULT registerEditorForValue(int, int, int, int, const V_GUID_orbix *, int) override { return E_NOTIMPL; }

    QList<QObject *> stoppedReceivers;
};

using FakeMemAPI = FakeMemAPIOf<>;

} // namespace TestLib
