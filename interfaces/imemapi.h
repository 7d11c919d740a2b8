#pragma once

#include "guid.h"
#include "hresult.h"

// The console model's parameter memory as the editor and the plug-ins reach it. The
// model is not reference counted: it lives as long as the object MemAPI_Factory gave.
//
// A parameter is located by three numbers, always passed in this order: the element
// id (the block's module id), the parameter number inside the block and the element
// index (channel, bus or port). Controls and watchers name their parameter with an
// address text instead and are bound to the model; the model then reports every
// change to them synchronously, on the thread that made the change: the GUI thread
// for a window's writes, the MIDI pump thread for the console's.

class QDataStream;
class QIODevice;
class QObject;
class QString;
class QWidget;

class IClientServices;
class IConsoleMemAPI;
class IPrefsQuery;
class IStream;
class TMemProxy_orbix;
class TMIDIProxyInOut_orbix;
struct TAddOnEntry;

// One row of a window's table of parameter names: "kBlock/kParameter", or "kBlock" for
// the block alone. resolveNames fills the numbers; both stay kUnresolved until then. A
// row with a null name ends the table.
struct TParamNameEntry
{
    static constexpr unsigned short kUnresolved = 0xFFFF;
    const char *name;
    unsigned short moduleId;
    unsigned short parameterId;
};

// The console model's interface id, asked of the object that MemAPI_Factory returns.
inline constexpr V_GUID_orbix IID_IMemAPI_orbix{0x276D36C7, 0xA738, 0x442A, 0xA2, 0xE4, 0xA5,
                                                0x4D,       0x6C,   0x41,   0xE3, 0x04};

class IMemAPI
{
public:
    // A channel of the console: input channel, bus or unit index, 16 bits.
    using TMemChannel = short;

    // The token a write carries: who makes the change. Origin 0 is the editor's own
    // edits (windows, commands, undo); only those go out to the console.
    static constexpr int editToken(int origin) { return origin; }

    // Remembers the entry under its tag. Record and tag are copied: the caller frees
    // both right after the call.
    virtual HRESULT registerEditorEntry(const char *tag, const TAddOnEntry *entry, int tagValue) = 0;
    // Takes the record (from createUndoRecord, closed or not) and owns it from now on:
    // one undo step for the whole record. An empty record makes no step (S_FALSE); a
    // record that cannot be read makes none either (E_FAIL).
    virtual HRESULT pushUndoRecord(QIODevice *record) = 0;
    virtual HRESULT hostSyncRequest(int request, bool allLibraries, int option, int mode, int reserved) = 0;
    virtual HRESULT hostSyncOptions(int *first, unsigned short **choices, int *third, bool *fourth, int *fifth) = 0;
    virtual HRESULT hostSyncCancel() = 0;
    // A bracket: true before the editor removes its user interface, false after.
    virtual HRESULT notifyUiRemoval(bool removing) = 0;
    // 0: may the editor destroy hidden windows and keep its workspace (S_OK), or does
    // the model hold on to it (non-zero; E_FAIL parks the workspace); 1: the editor
    // is being disposed.
    virtual HRESULT workspaceState(int state) = 0;
    // The session document (a NS_Utilities::TDocuSaveLoad_orbix), or null.
    virtual QObject *documentObject() = 0;
    // The current value; 0 for a parameter the model does not have.
    virtual int getValue(int moduleId, int parameter, int index, int reserved1, int reserved2) = 0;
    // Negative: refused (unknown parameter, value out of range), nothing changed.
    // S_FALSE: the parameter held the value already; nobody is told.
    virtual HRESULT setValue(int moduleId, int parameter, int index, int value, int token, int transmit) = 0;
    // Binds one proxy to the parameter its address names; placeholders resolve with
    // element. The proxy reports its current value at once, then every change. A
    // proxy without address only learns the model. Binding again replaces.
    virtual HRESULT bindProxy(TMemProxy_orbix *proxy, int element) = 0;
    // bindProxy for root and every proxy below it. Controls without address learn the
    // model too: a popup reads its entry texts from it.
    virtual HRESULT bindWidgetTree(QObject *root, int element) = 0;
    // A bracket around work the user waits for: true before, false after.
    virtual HRESULT setBusy(bool busy) = 0;
    // A bracket around the removal of a closed window.
    virtual HRESULT notifyWindowClosing(bool closing) = 0;
    // Registers the port proxy of console port index; null pointers unregister it.
    virtual HRESULT registerMidiPort(TMIDIProxyInOut_orbix *port, IPrefsQuery *preferences, int index,
                                     IClientServices *services)
        = 0;
    virtual HRESULT setWorkspace(QWidget *workspace) = 0;
    virtual TMIDIProxyInOut_orbix *midiPort(int index) = 0;
    virtual int midiPortCount() = 0;
    virtual IPrefsQuery *preferences() = 0;
    // The text of entry index of a value table into *text (S_OK); S_FALSE and *text
    // unchanged when the table has no such entry.
    virtual HRESULT valueText(short index, int table, QString *text, int reserved1, int value, int flags, int moduleId,
                              int parameter)
        = 0;
    virtual IConsoleMemAPI *consoleMemAPI(int which) = 0;
    virtual HRESULT hostNotification(const void *notification) = 0;
    // The session document on a data stream.
    virtual HRESULT writeDocument(QDataStream &stream) = 0;
    virtual HRESULT readDocument(QDataStream &stream) = 0;
    // E_NOTIMPL: the editor frames writeDocument and readDocument itself.
    virtual HRESULT saveToStream(IStream *stream) = 0;
    virtual HRESULT loadFromStream(IStream *stream) = 0;
    // One system-exclusive message from console port port (the bytes behind 0xF0, up
    // to and with 0xF7). Applied without being echoed; a malformed one is E_FAIL.
    virtual HRESULT midiInput(int port, const void *data, int length, bool first, bool second) = 0;
    virtual HRESULT setEditorShown(int state) = 0;
    // Bit 0: a console answers on the registered port.
    virtual int onlineState() = 0;
    // An open, empty undo record: proxies write into it (TMemProxy_orbix::writeUndo
    // on a QDataStream) before they change; pushUndoRecord takes it.
    virtual QIODevice *createUndoRecord() = 0;
    // Replays the last step backwards (true) or forwards again (false); S_FALSE when
    // there is none.
    virtual HRESULT undoRedo(bool undo) = 0;
    // After this returns the proxy gets no report, on any thread; a report already
    // running on another thread has finished. Proxies call it when they die.
    virtual HRESULT unbindProxy(TMemProxy_orbix *proxy) = 0;
    // After this returns, no notification reaches receiver or any object below it
    // (its controls, watchers and name observers), on any thread; a delivery already
    // running on another thread has finished. Windows call it while they are being
    // destroyed.
    virtual void stopDelivery(QObject *receiver) = 0;

    // The value the parameter takes after a reset; 0 for one the model does not have.
    virtual int getDefaultValue(int moduleId, int parameter, int index, int reserved1, int reserved2) = 0;
    // The number of elements of a block; 0 for a block the model does not have.
    virtual short elementCount(int moduleId, int reserved) = 0;
    // Fills the numbers of every row of a table ended by a row with a null name. A name
    // the model does not know leaves its row unresolved: S_FALSE, the others are filled.
    virtual HRESULT resolveNames(TParamNameEntry *table) = 0;
    // One undo step holding the proxy's parameter and its present value, taken before
    // the caller changes it. An unbound proxy makes no step (S_FALSE).
    virtual HRESULT recordProxyUndo(TMemProxy_orbix *proxy) = 0;
    virtual HRESULT clearUndoHistory() = 0;
    // Bit 0 of state: online (edits go to the console and its changes are applied) or
    // offline editing. Bit 1 is the model's own: set while a console answers.
    virtual HRESULT setOnlineState(int state) = 0;
    // The text of a result or status code into *text.
    virtual HRESULT statusText(int status, QString *text) = 0;
    // Pairs two channels of the block that holds their pair flags (element, its module
    // id): the destination takes the source's settings, or both go back to their
    // defaults. One undo step; the console receives every change.
    virtual HRESULT makePair(short element, int source, int destination, bool resetBoth) = 0;
    // Ends the pair: the channels keep their settings and no longer follow each other.
    virtual HRESULT breakPair(short element, int left, int right) = 0;
    // The editor's services, registered with the console port; null before.
    virtual IClientServices *clientServices() = 0;
    // Connects (connect true, at most once per signal, receiver and slot) or
    // disconnects one of the model's signals, SIGNAL() and SLOT() texts:
    //   onlineChanged(bool)  the online state changed; true while bits 0 and 1 are set
    //   editMenuChanged()    what the Edit menu offers (undo, redo, paste) changed
    // The receiver's slot runs on the receiver's thread. False for an unknown signal or
    // slot.
    virtual bool connectSignal(const char *signal, QObject *receiver, const char *slot, bool connect) = 0;
    // Names the editor window that edits element index while parameter (moduleId,
    // parameter) holds value: the window class classId (16 bytes, native layout, copied)
    // opened as entry. One registration per (module, parameter, index, value); a later
    // one replaces it. E_INVALIDARG for a null class id or an index outside the block.
    virtual HRESULT registerEditorForValue(int moduleId, int parameter, int index, int value,
                                           const V_GUID_orbix *classId, int entry)
        = 0;

protected:
    ~IMemAPI() = default;
};
