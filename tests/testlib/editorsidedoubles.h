/*
 * Tests set public fields that these objects answer from, and read back the lists and counters in
 * which the objects log calls. Model is the way in: a plug-in asks it for the port proxy,
 * preferences and services, and Services in turn hands out the Codec through createObject(). The
 * links between the objects are plain pointers that start null and are not deleted here, so a test
 * wires them before the plug-in asks and keeps the targets alive. Operations that play no part in
 * a test return a fixed success, failure or neutral value.
 */
#pragma once

// The editor's side as the session and setup plug-ins see it: preferences with two value
// sets, a port proxy that lists the machine's ports, the services, a codec that only
// counts, and a console model that hands them out.
#include <fakeclientservices.h>
#include <fakememapi.h>

#include <guiduuid.h>
#include <iconsolememapi.h>
#include <imidiportaccessor.h>
#include <iprefsquery.h>
#include <tmidiproxyinout.h>
#include <vicodec.h>

#include <QMap>
#include <QMenu>
#include <QObject>
#include <QSettings>
#include <QUuid>
#include <QVariant>

namespace EditorSide {

class Preferences final : public IPrefsQuery
{
public:
    QVariant getValue(int id) override { return sets[second].value(id); }
    // Ids 9 (output) and 8 (input) are read from the selected value set, so the answer can change
    // after selectValueSet(). A missing entry becomes an empty string and so a null QUuid.
    QUuid getPortId(bool output) override { return QUuid::fromString(getValue(output ? 9 : 8).toString()); }
    HRESULT setValue(int id, const QVariant &value) override
    {
        sets[second].insert(id, value);
        return S_OK;
    }
    HRESULT queryHostInterface(void **) override { return E_NOTIMPL; }
    HRESULT saveToStream(QDataStream &, int) override { return E_NOTIMPL; }
    HRESULT loadFromStream(QDataStream &, int) override { return E_NOTIMPL; }
    HRESULT loadSettings(QSettings &) override { return E_NOTIMPL; }
    HRESULT saveSettings(QSettings &settings) override
    {
        // Counted before the outcome is known, so a save that reports failure through saveResult
        // also counts, and its values have still been written.
        ++saves;
        // Only the selected set is written. Id 8, for example, lands under /preferences/enum8,
        // whichever set it came from.
        for (auto it = sets[second].cbegin(); it != sets[second].cend(); ++it)
            settings.setValue(QStringLiteral("/preferences/enum%1").arg(it.key()), it.value());
        settings.sync();
        return saveResult;
    }
    HRESULT selectValueSet(bool useSecond) override
    {
        // A refusal leaves the selection as it was. Going back to the first set succeeds even when
        // the second is unavailable.
        if (useSecond && !secondSetAvailable)
            return E_FAIL;
        second = useSecond;
        return S_OK;
    }

    // Indexed by the flag below: sets[0] while second is false, sets[1] while it is true.
    QMap<int, QVariant> sets[2];
    bool second = false;
    bool secondSetAvailable = true;
    HRESULT saveResult = S_OK;
    int saves = 0;
};

struct Port
{
    QUuid id;
    QString name;
};

class PortProxy final : public TMIDIProxyInOut_orbix, public IMIDIPortAccessor_orbix
{
public:
    int read(int length, const void *, bool, bool) override { return length; }
    int write(int, const void *) override { return 1; }
    QUuid portIdentity(int direction) const override { return current[direction ? 1 : 0]; }
    int selectPorts(const QUuid *ports, int) override
    {
        // Reads two ids whatever count is passed, so the caller's array must hold at least two.
        // The choice is only logged: portIdentity() keeps answering from current until the test
        // changes that.
        selections.append({ports[0], ports[1]});
        return 0;
    }
    void setReceiveChannelMessages(bool) override { }
    bool receiveChannelMessages() const override { return false; }

    // Does nothing, so the proxy's lifetime stays with the test that created it.
    void Release() override { }
    QUuid portIdentity(const QString &, bool) const override { return {}; }
    QString portName(const QUuid &) const override { return {}; }
    int numberOfPlugs(bool output) const override { return int(plugs(output).size()); }
    const QMap<QUuid, QString> &plugs(bool output) const override { return m_plugs[output ? 1 : 0]; }

    // The ports in the host's order.
    void list(bool output, const QList<Port> &ports)
    {
        // Replaces the earlier list for this direction; the other direction keeps its ports.
        m_plugs[output ? 1 : 0].clear();
        // The map sorts by id and would lose the host's order, so the position goes into the text:
        // ports A and B become "1;A" and "2;B". An id listed twice keeps only its later entry. The
        // name is filled in last, so a percent sign in it is not taken for a placeholder.
        for (int i = 0; i < ports.size(); ++i)
            m_plugs[output ? 1 : 0].insert(ports[i].id, QStringLiteral("%1;%2").arg(i + 1).arg(ports[i].name));
    }

    QUuid current[2];
    QList<std::pair<QUuid, QUuid>> selections;

private:
    QMap<QUuid, QString> m_plugs[2];
};

class Codec final : public VICodec
{
public:
    HRESULT QueryInterface(REFIID, void **) override { return kCodecFailed; }
    // The count starts at 0 and reaching 0 again deletes nothing. After balanced use it is back at
    // 0; a positive rest means a reference was not given back.
    ULONG AddRef() override { return ULONG(++count); }
    ULONG Release() override { return ULONG(--count); }
    HRESULT getMaxOutputSize(int, int *) override { return kCodecFailed; }
    HRESULT getAlgorithmId(unsigned *) override { return kCodecFailed; }
    HRESULT compress(const unsigned char *, int, unsigned char *, int *) override { return kCodecFailed; }
    HRESULT decompress(const unsigned char *, int, unsigned char *, int *) override { return kCodecFailed; }
    HRESULT releaseWorkMemory() override { return S_OK; }
    int count = 0;
};

class Services final : public TestLib::FakeClientServices
{
public:
    HRESULT refreshPortInformation() override
    {
        ++refreshes;
        return S_OK;
    }
    HRESULT showHelpDocument(const QString &name) override
    {
        helpDocuments.append(name);
        return S_OK;
    }
    HRESULT getMenu(const QString &title, QMenu **out) override
    {
        if (!out)
            return E_FAIL;
        *out = menus.value(title);
        // An unknown title yields a null menu together with E_FAIL.
        return *out ? S_OK : E_FAIL;
    }
    HRESULT getActiveEditorWindow(QWidget **out) override
    {
        if (!out)
            return E_FAIL;
        *out = activeWindow;
        // Having no active window is still a success, with null in *out.
        return S_OK;
    }
    HRESULT reopenEditorWindows(bool fromMemory) override
    {
        reopenings.append(fromMemory);
        return S_OK;
    }
    void *createObject(const QUuid *classId) override
    {
        if (!codec || !classId || *classId != uuidFromGuid(kFastSyncCodecClassId))
            return nullptr;
        // The reference is taken for the caller, who owes one Release().
        codec->AddRef();
        // The void pointer carries no type, so it must hold the VICodec address that the receiver
        // will cast back to.
        return static_cast<VICodec *>(codec);
    }

    Codec *codec = nullptr;
    int refreshes = 0;
    QStringList helpDocuments;
    QMap<QString, QMenu *> menus;
    QWidget *activeWindow = nullptr;
    QList<bool> reopenings;
};

class Model final : public TestLib::FakeMemAPIOf<IConsoleMemAPI>
{
public:
    TMIDIProxyInOut_orbix *midiPort(int index) override { return index == 0 ? port : nullptr; }
    IPrefsQuery *preferences() override { return prefs; }
    IClientServices *clientServices() override { return services; }
    IConsoleMemAPI *consoleMemAPI(int) override { return this; }
    HRESULT registerMidiPort(TMIDIProxyInOut_orbix *proxy, IPrefsQuery *, int, IClientServices *) override
    {
        // Logged only: midiPort() goes on returning port, not the proxy registered here.
        registered.append(proxy);
        return S_OK;
    }
    QObject *documentObject() override { return document; }
    HRESULT setBusy(bool busy) override
    {
        // Order is kept. The calls true, true, false give busyDepth() 1, and a surplus false makes
        // it negative.
        busyCalls.append(busy);
        return S_OK;
    }
    // Busy brackets open now.
    int busyDepth() const { return int(busyCalls.count(true) - busyCalls.count(false)); }
    HRESULT statusText(int status, QString *text) override
    {
        *text = QStringLiteral("status %1 explained").arg(status);
        return S_OK;
    }
    HRESULT undoRedo(bool undoing) override
    {
        // The undo and redo flags stay as the test set them, so canUndo() and canRedo() do not
        // follow these calls.
        undoRedoCalls.append(undoing);
        return S_OK;
    }
    // Once per signal, receiver and slot, as the model keeps them.
    bool connectSignal(const char *signal, QObject *receiver, const char *slot, bool connect) override
    {
        const Connection connection{QByteArray(signal), receiver, QByteArray(slot)};
        // Removing first keeps a repeated connect from calling the slot twice; it moves the entry
        // to the end instead. Disconnecting something never connected also returns true.
        connections.removeAll(connection);
        if (connect)
            connections.append(connection);
        return true;
    }
    // The model's editMenuChanged() as a direct call on the calling thread.
    void emitEditMenuChanged()
    {
        for (const Connection &c : connections) {
            // Signal and slot are stored as the SIGNAL() and SLOT() macros spell them, with a
            // leading digit. invokeMethod() wants the bare name, so "1onMenu()" is cut to
            // "onMenu": the bracket is at index 7, and 6 characters are taken from index 1.
            if (c.signal == "2editMenuChanged()")
                QMetaObject::invokeMethod(c.receiver, c.slot.mid(1, c.slot.indexOf('(') - 1).constData(),
                                          Qt::DirectConnection);
        }
    }

    int isConnected() override { return 1; }
    bool isSceneEdited(int, int) override { return false; }
    bool canUndo() override { return undo; }
    bool canRedo() override { return redo; }
    HRESULT headAmpSource(int, int, int, bool *, unsigned short[3], int) override { return E_NOTIMPL; }
    HRESULT runSynchronization(int, bool, bool, IMPClientProgressHandler *, int *, QProgressDialog *) override
    {
        return E_NOTIMPL;
    }
    int readOnlySceneCount() override { return 0; }
    bool hasReadOnlyScenes() override { return false; }
    void setFetchReadOnlyScenes(bool) override { }
    bool syncOptionLocked() override { return false; }
    HRESULT copyChannel(int) override { return E_NOTIMPL; }
    HRESULT pasteChannel(int) override { return E_NOTIMPL; }
    int canPasteChannel(int) override { return 0; }
    int canMoveChannel(int) override { return 0; }
    int checkChannelMove(int, int) override { return 3; }
    HRESULT moveChannel(int, int) override { return E_NOTIMPL; }
    HRESULT openLibrary(int) override { return S_OK; }
    int effectTypeId(const QString &, int, int *result) override
    {
        if (result)
            *result = E_FAIL;
        return -1;
    }
    HRESULT setMetering(bool on) override
    {
        meteringCalls.append(on);
        return S_OK;
    }

    PortProxy *port = nullptr;
    Preferences *prefs = nullptr;
    IClientServices *services = nullptr;
    QObject *document = nullptr;
    QList<TMIDIProxyInOut_orbix *> registered;
    QList<bool> busyCalls;
    QList<bool> undoRedoCalls;
    QList<bool> meteringCalls;
    struct Connection
    {
        QByteArray signal;
        // Not tracked: a receiver that is destroyed must be disconnected before
        // emitEditMenuChanged() runs.
        QObject *receiver;
        QByteArray slot;
        // removeAll() relies on this; receivers are compared by address and the two texts byte for
        // byte.
        bool operator==(const Connection &) const = default;
    };
    QList<Connection> connections;
    bool undo = true;
    bool redo = true;
};

} // namespace EditorSide
