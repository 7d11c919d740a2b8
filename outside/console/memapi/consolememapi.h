#pragma once

#include "memapi_global.h"

#include <iconsolememapi.h>

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

class CSessionDocument_orbix;
struct TSysexMessage;
class VICodec;

// The console model: the editor's copy of every console parameter (the catalogue),
// the watchers bound to them, undo, the session document, and the system-exclusive
// traffic with the console through the registered port proxy.
//
// Reports are synchronous, on the thread of the change. One delivery lock serialises
// every change with its reports, binding and unbinding, so that stopDelivery and
// unbindProxy can promise that nothing more arrives; values themselves sit behind a
// short lock of their own, so reading never waits for a delivery. A report must
// therefore never wait for a lock that another thread holds while it calls the model.
class ORBIX_MEMAPI_EXPORT CConsoleMemAPI_orbix final : public IConsoleMemAPI
{
public:
    explicit CConsoleMemAPI_orbix(int portCount = 1);
    ~CConsoleMemAPI_orbix();
    CConsoleMemAPI_orbix(const CConsoleMemAPI_orbix &) = delete;
    CConsoleMemAPI_orbix &operator=(const CConsoleMemAPI_orbix &) = delete;

    // IMemAPI
    HRESULT registerEditorEntry(const char *tag, const TAddOnEntry *entry, int tagValue) override;
    HRESULT pushUndoRecord(QIODevice *record) override;
    HRESULT hostSyncRequest(int request, bool allLibraries, int option, int mode, int reserved) override;
    HRESULT hostSyncOptions(int *first, unsigned short **choices, int *third, bool *fourth, int *fifth) override;
    HRESULT hostSyncCancel() override;
    HRESULT notifyUiRemoval(bool removing) override;
    HRESULT workspaceState(int state) override;
    QObject *documentObject() override;
    int getValue(int moduleId, int parameter, int index, int reserved1, int reserved2) override;
    HRESULT setValue(int moduleId, int parameter, int index, int value, int token, int transmit) override;
    HRESULT bindProxy(TMemProxy_orbix *proxy, int element) override;
    HRESULT bindWidgetTree(QObject *root, int element) override;
    HRESULT setBusy(bool busy) override;
    HRESULT notifyWindowClosing(bool closing) override;
    HRESULT registerMidiPort(TMIDIProxyInOut_orbix *port, IPrefsQuery *preferences, int index,
                             IClientServices *services) override;
    HRESULT setWorkspace(QWidget *workspace) override;
    TMIDIProxyInOut_orbix *midiPort(int index) override;
    int midiPortCount() override;
    IPrefsQuery *preferences() override;
    HRESULT valueText(short index, int table, QString *text, int reserved1, int value, int flags, int moduleId,
                      int parameter) override;
    IConsoleMemAPI *consoleMemAPI(int which) override;
    HRESULT hostNotification(const void *notification) override;
    HRESULT writeDocument(QDataStream &stream) override;
    HRESULT readDocument(QDataStream &stream) override;
    HRESULT saveToStream(IStream *stream) override;
    HRESULT loadFromStream(IStream *stream) override;
    HRESULT midiInput(int port, const void *data, int length, bool first, bool second) override;
    HRESULT setEditorShown(int state) override;
    int onlineState() override;
    QIODevice *createUndoRecord() override;
    HRESULT undoRedo(bool undo) override;
    HRESULT unbindProxy(TMemProxy_orbix *proxy) override;
    void stopDelivery(QObject *receiver) override;
    int getDefaultValue(int moduleId, int parameter, int index, int reserved1, int reserved2) override;
    short elementCount(int moduleId, int reserved) override;
    HRESULT resolveNames(TParamNameEntry *table) override;
    HRESULT recordProxyUndo(TMemProxy_orbix *proxy) override;
    HRESULT clearUndoHistory() override;
    HRESULT setOnlineState(int state) override;
    HRESULT statusText(int status, QString *text) override;
    HRESULT makePair(short element, int source, int destination, bool resetBoth) override;
    HRESULT breakPair(short element, int left, int right) override;
    IClientServices *clientServices() override;
    bool connectSignal(const char *signal, QObject *receiver, const char *slot, bool connect) override;
    HRESULT registerEditorForValue(int moduleId, int parameter, int index, int value, const V_GUID_orbix *classId,
                                   int entry) override;

    // IConsoleMemAPI
    int isConnected() override;
    bool isSceneEdited(int reserved1, int reserved2) override;
    bool canUndo() override;
    bool canRedo() override;
    HRESULT headAmpSource(int moduleId, int parameter, int channel, bool *noHeadAmp, unsigned short source[3],
                          int reserved) override;
    HRESULT runSynchronization(int mode, bool toConsole, bool withoutAllLibs, IMPClientProgressHandler *handler,
                               int *status, QProgressDialog *dialog) override;
    int readOnlySceneCount() override;
    bool hasReadOnlyScenes() override;
    void setFetchReadOnlyScenes(bool fetch) override;
    bool syncOptionLocked() override;
    HRESULT copyChannel(int channel) override;
    HRESULT pasteChannel(int channel) override;
    int canPasteChannel(int channel) override;
    int canMoveChannel(int channel) override;
    int checkChannelMove(int source, int destination) override;
    HRESULT moveChannel(int source, int destination) override;
    HRESULT openLibrary(int library) override;
    int effectTypeId(const QString &name, int reserved, int *result) override;
    HRESULT setMetering(bool on) override;
    // The library openLibrary last recorded; -1 before.
    int libraryShown() const;
    // How long a synchronisation waits for the console's answer to one block, beyond the
    // time the block's bytes take at the slowest link (bytes per second; 0: a MIDI cable)
    // it allows for.
    void setSyncAnswerTimeout(int milliseconds, int slowestLinkRate = 0);

    // Names, which the interface reaches only through bound proxies.
    QString name(int moduleId, int parameter, int index) const;
    // The short name of channel index 0-99 (inputs, then outputs); null outside.
    QString channelName(int channel) const;
    HRESULT setName(int moduleId, int parameter, int index, const QString &name, int token, int transmit);
    // Back to the catalogue's defaults (a new session); reports what changed.
    void resetToDefaults();
    // The session document behind documentObject().
    CSessionDocument_orbix *document() const;

    // What the editor's brackets and notifications left behind. A false without a
    // matching true counts as an imbalance and leaves the depth at 0; nothing asserts.
    struct TBracket
    {
        int depth = 0;
        int calls = 0;
        int imbalance = 0;
    };
    TBracket busyBracket() const;
    TBracket windowClosingBracket() const;
    TBracket uiRemovalBracket() const;
    int editorState() const;
    int hostNotificationCount() const;
    int syncCancelCount() const;
    QWidget *workspace() const;

    // A registered editor entry: its tag, value and the record's texts and numbers,
    // copied at registration.
    struct TEditorEntry
    {
        QByteArray tag;
        int tagValue = 0;
        QByteArray classId; // 16 bytes, native layout
        QString caption;
        QString menuPath;
        int windowId = 0;
        int pageId = 0;
        int flags = 0;
    };
    QList<TEditorEntry> editorEntries() const;
    // The window registered for a parameter's value: its class id (16 bytes, native
    // layout) and entry, or nullopt.
    struct TValueEditor
    {
        QByteArray classId;
        int entry = 0;
    };
    std::optional<TValueEditor> editorForValue(int moduleId, int parameter, int index, int value) const;
    // Whether the console was asked to stream its meters.
    bool isMetering() const;

    // Scripted answers, for tests and the host program.
    void setWorkspaceStateAnswer(int state, HRESULT answer);
    // hostSyncOptions answers with these instead of its own (first 1, "All;Current",
    // 0, whether the console is offline, 0); nullopt goes back to its own.
    struct TSyncOptions
    {
        HRESULT result = S_OK;
        int first = 1;
        QString choices;
        int third = 0;
        bool fourth = false;
        int fifth = 0;
    };
    void setHostSyncOptionsAnswer(const std::optional<TSyncOptions> &answer);

    struct Private;

private:
    bool unpackDump(TSysexMessage *message);
    // GUI thread. The window a console's request names, through the client services:
    // classId (16 bytes, textual byte order) and its entry, or with classId empty the
    // editor registered for effect unit number's present type.
    void openRequestedWindow(const QByteArray &classId, int number);
    // The codec of a packed run, with one reference; null for a plain one.
    VICodec *fastSyncCodec();

    std::unique_ptr<Private> d;
};
