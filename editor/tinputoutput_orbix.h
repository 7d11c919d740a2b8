#pragma once

#include "genericeditor_global.h"

#include <hresult.h>
#include <imidiportaccessor.h>
#include <mpevent.h>
#include <tmidiproxyinout.h>

#include <QMap>
#include <QObject>
#include <QString>
#include <QUuid>

#include <atomic>
#include <cstdint>
#include <mutex>

class IMemAPI;
class IMIDIOwner_orbix;
class IMPAsyncOutput;
class IMPPortConnection;
class IMPPortList;

// The MIDI port proxy of one console port: it learns the host's ports, keeps the input
// and output port selected for its console port, tells the host which ports it uses,
// sends the console model's system-exclusive messages to the host's asynchronous output
// and hands received ones to the model. Direction index: 0 input, 1 output.
//
// Threads: the model writes from any thread, while holding its delivery lock, so write
// never waits for more than a short guard; received messages arrive on the event pusher
// thread. Port refreshes and selections (which call the host) are serialised among
// themselves and run on the GUI thread or in the connection.
class ORBIX_GENERICEDITOR_EXPORT TInputOutput_orbix : public QObject,
                                                      public TMIDIProxyInOut_orbix,
                                                      public IMIDIPortAccessor_orbix
{
public:
    // One selected port.
    struct TIOPORTINFO
    {
        // The port's reference in the host list; 0 when the port is not in the list.
        unsigned long portRef = 0;
        QUuid portId;
        bool connected = false;
    };

    static constexpr const char *kUnknownPortName = "<unknown port name>";

    // output is the host's and not counted; owner is the component, which gives the
    // host object and names the client to the host. Reads the host's ports at once.
    TInputOutput_orbix(IMIDIOwner_orbix *owner, IMPAsyncOutput *output, int index);
    ~TInputOutput_orbix() override;

    void connect(IMemAPI &model);

    // TMIDIProxyInOut_orbix
    // length bytes to the model's midiInput for this console port; length when the model
    // took them, else 0.
    int read(int length, const void *data, bool first, bool second) override;
    // One whole system-exclusive message, F0 ... F7. 1 when the host's output took it;
    // 0 without model, selected output or output, for anything that is not a whole
    // message, or when the host refuses it.
    int write(int length, const void *data) override;
    QUuid portIdentity(int direction) const override;
    // ports[0] the input, ports[1] the output; the output is selected first. Returns 0.
    int selectPorts(const QUuid *ports, int portIndex) override;
    void setReceiveChannelMessages(bool receive) override;
    bool receiveChannelMessages() const override;

    // IMIDIPortAccessor_orbix
    void Release() override;
    QUuid portIdentity(const QString &name, bool output) const override;
    QString portName(const QUuid &id) const override;
    int numberOfPlugs(bool output) const override;
    // Valid until the next updatePortInformation; read it on the thread that refreshes
    // the ports (the GUI thread).
    const QMap<QUuid, QString> &plugs(bool output) const override;

    // The reference of the port with that id in the list of that direction into *ref
    // (when not null); 0 and false when the list has no such port.
    bool referPort(const QUuid &id, int direction, unsigned long *ref) const;
    void selectPort(const QUuid &id, int direction, int portIndex);
    // Gives the port back to the host when it was connected, and empties the record.
    void releasePort(TIOPORTINFO &info, int direction, int portIndex);
    // Reads the host's port lists again. The selections keep their ids but lose their
    // references until they are selected again.
    void updatePortInformation();

    // The reference of the selected port of that direction; 0 when none.
    unsigned long selectedPortRef(int direction) const;
    int index() const { return m_index; }

    // The outgoing sequence number the next sent message will carry (shared by every
    // proxy of the library).
    static std::uint64_t nextSequence();

private:
    static int portNumber(int direction, int portIndex) { return (direction + 2 * portIndex) / 2 - 1; }
    HRESULT setPortConnection(IMPPortConnection *connection, int mode, const QUuid &id, int portNumber);
    static void freePortList(MPPortList &list);
    // The host object's interface, asked once and then kept; null when the host refuses.
    template<class Interface> Interface *heldHostInterface(Interface *&held, REFIID iid);
    static bool validDirection(int direction) { return direction == 0 || direction == 1; }

    IMPAsyncOutput *const m_output;
    IMPPortList *m_portList = nullptr;
    IMPPortConnection *m_portConnection = nullptr;
    std::atomic<IMemAPI *> m_model{nullptr};
    IMIDIOwner_orbix *const m_owner;
    MPPortList m_ports[2];
    TIOPORTINFO m_selection[2];
    const int m_index;
    std::atomic<bool> m_receiveChannelMessages{false};
    QMap<QUuid, QString> m_plugs[2];

    // Serialises the changes that call the host (refresh, selection, release).
    std::mutex m_changeMutex;
    // Guards the lists, selections, plug maps and host interfaces; held only briefly.
    mutable std::mutex m_mutex;
};
