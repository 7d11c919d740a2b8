/*
 * Links one console port to the host's MIDI ports. A refresh stores the host's input and output
 * lists with a plug map built from each; a selection then looks its id up in the list, tells the
 * host and keeps the reference that outgoing messages carry. A refresh zeroes those references, so
 * ports must be selected again before anything can be sent. m_changeMutex is held across a whole
 * change, host calls included, while m_mutex covers just the copying of shared state; where both
 * are needed, m_changeMutex is taken first.
 */
#include "tinputoutput_orbix.h"

#include "editorclassids.h"
#include "imidiowner_orbix.h"

#include <guiduuid.h>
#include <imemapi.h>
#include <impasyncoutput.h>
#include <impportlist.h>
#include <nsutilities.h>

#include <cstdlib>

namespace {

// One counter for every proxy of the editor, so that the host can order what they send.
std::atomic<std::uint64_t> s_outgoingSequence{0};

// Pauses before each list query, so a host that reports a change has settled its lists.
constexpr long kPortListDelayMs = 50;

} // namespace

TInputOutput_orbix::TInputOutput_orbix(IMIDIOwner_orbix *owner, IMPAsyncOutput *output, int index)
    : m_output(output)
    , m_owner(owner)
    , m_index(index)
{
    // Blocks for two list delays, about 100 ms in all, when the host offers a port list.
    updatePortInformation();
}

TInputOutput_orbix::~TInputOutput_orbix()
{
    // Must come before the interfaces are released below, because giving a port back calls the
    // host through m_portConnection.
    releasePort(m_selection[1], 1, m_index);
    releasePort(m_selection[0], 0, m_index);
    for (int direction = 0; direction < 2; ++direction) {
        freePortList(m_ports[direction]);
        m_selection[direction].portRef = 0;
        m_plugs[direction].clear();
    }
    if (m_portConnection)
        m_portConnection->Release();
    if (m_portList)
        m_portList->Release();
}

void TInputOutput_orbix::connect(IMemAPI &model)
{
    // Pairs with the acquire loads in read and write, so a thread that sees the pointer also sees
    // the model as it was set up before this call.
    m_model.store(&model, std::memory_order_release);
}

int TInputOutput_orbix::read(int length, const void *data, bool first, bool second)
{
    // Loaded once, so the null check and the call use the same pointer even if connect runs in
    // between.
    IMemAPI *model = m_model.load(std::memory_order_acquire);
    if (!model || !data || length <= 0)
        return 0;
    return model->midiInput(m_index, data, length, first, second) == S_OK ? length : 0;
}

int TInputOutput_orbix::write(int length, const void *data)
{
    const auto *bytes = static_cast<const unsigned char *>(data);
    // The length test comes first: it keeps length - 1 from reaching zero or wrapping when
    // converted to size_t.
    if (!bytes || length < 2 || bytes[0] != 0xF0 || !isSysexBody(bytes + 1, std::size_t(length - 1)))
        return 0;
    unsigned long portRef = 0;
    {
        // Only the reference is copied under the guard; the host's output is called after it is
        // dropped.
        std::lock_guard lock(m_mutex);
        portRef = m_selection[1].portRef;
    }
    if (!m_model.load(std::memory_order_acquire) || portRef == 0 || !m_output)
        return 0;
    MPEvent event;
    event.type = kMPEventSysex;
    event.port = static_cast<std::uint32_t>(portRef);
    // Takes the current number and leaves the next: the first message carries 0, the second 1. A
    // message the host refuses has still used up its number.
    event.sequence = s_outgoingSequence.fetch_add(1, std::memory_order_relaxed);
    event.reserved4 = 1;
    // The leading F0 is not sent: for a message of 6 bytes the event carries 5, starting at the
    // second byte.
    event.length = static_cast<std::uint32_t>(length - 1);
    // The output copies the bytes before it returns; the record does not own them.
    event.data = const_cast<unsigned char *>(bytes + 1);
    return m_output->sendEvents(&event, 1) == S_OK ? 1 : 0;
}

QUuid TInputOutput_orbix::portIdentity(int direction) const
{
    if (!validDirection(direction))
        return QUuid();
    std::lock_guard lock(m_mutex);
    return m_selection[direction].portId;
}

int TInputOutput_orbix::selectPorts(const QUuid *ports, int portIndex)
{
    if (!ports)
        return 0;
    selectPort(ports[1], 1, portIndex);
    selectPort(ports[0], 0, portIndex);
    return 0;
}

void TInputOutput_orbix::setReceiveChannelMessages(bool receive)
{
    m_receiveChannelMessages = receive;
}

bool TInputOutput_orbix::receiveChannelMessages() const
{
    return m_receiveChannelMessages;
}

void TInputOutput_orbix::Release()
{
    // The object must have been made with new, and the caller may not touch it afterwards.
    delete this;
}

QUuid TInputOutput_orbix::portIdentity(const QString &name, bool output) const
{
    std::lock_guard lock(m_mutex);
    const QMap<QUuid, QString> &plugs = m_plugs[output ? 1 : 0];
    for (auto it = plugs.cbegin(); it != plugs.cend(); ++it) {
        // Plug names carry the reference in front, as updatePortInformation builds them, so
        // "5;Synth" matches and plain "Synth" does not.
        if (it.value() == name)
            return it.key();
    }
    return QUuid();
}

QString TInputOutput_orbix::portName(const QUuid &id) const
{
    std::lock_guard lock(m_mutex);
    for (const QMap<QUuid, QString> &plugs : m_plugs) {
        const auto it = plugs.constFind(id);
        if (it != plugs.cend())
            return it.value();
    }
    return QString::fromLatin1(kUnknownPortName);
}

int TInputOutput_orbix::numberOfPlugs(bool output) const
{
    std::lock_guard lock(m_mutex);
    return int(m_plugs[output ? 1 : 0].size());
}

const QMap<QUuid, QString> &TInputOutput_orbix::plugs(bool output) const
{
    return m_plugs[output ? 1 : 0];
}

bool TInputOutput_orbix::referPort(const QUuid &id, int direction, unsigned long *ref) const
{
    unsigned long found = 0;
    bool known = false;
    if (validDirection(direction)) {
        // Callers must not hold m_mutex, which is not recursive; selectPort therefore calls this
        // before its own guard.
        std::lock_guard lock(m_mutex);
        const MPPortList &list = m_ports[direction];
        for (std::uint32_t i = 0; i < list.count; ++i) {
            if (uuidFromGuid(list.entries[i].portId) == id) {
                found = list.entries[i].portRef;
                known = true;
                break;
            }
        }
    }
    if (ref)
        *ref = found;
    return known;
}

void TInputOutput_orbix::selectPort(const QUuid &id, int direction, int portIndex)
{
    if (!validDirection(direction))
        return;
    std::lock_guard change(m_changeMutex);
    unsigned long ref = 0;
    const bool found = referPort(id, direction, &ref);
    TIOPORTINFO old;
    IMPPortConnection *connection = nullptr;
    {
        std::lock_guard lock(m_mutex);
        old = m_selection[direction];
        connection = m_portConnection;
    }
    // Without a connection interface, being in the list is enough to count as connected.
    TIOPORTINFO selected{ref, id, found};
    if (connection) {
        // Both directions give the same number: for portIndex 3, input is 6 / 2 - 1 = 2 and output
        // is 7 / 2 - 1 = 2, by integer division.
        const int number = portNumber(direction, portIndex);
        if (!old.connected) {
            // If the host refuses, the id and reference are still stored but connected stays
            // false, so the next selection tries to connect again and releasePort makes no host
            // call.
            selected.connected = found && SUCCEEDED(setPortConnection(connection, kMPPortConnect, id, number));
        } else if (found) {
            // Selecting the same port again, as after a refresh, needs no host call; it only
            // renews the stored reference.
            if (old.portId != id)
                setPortConnection(connection, kMPPortChange, id, number);
            selected.connected = true;
        } else {
            // The old id is released, since that is the one the host knows. The new id is still
            // remembered, with reference 0, so write sends nothing until a later selection finds
            // it.
            setPortConnection(connection, kMPPortRelease, old.portId, number);
            selected.connected = false;
        }
    }
    std::lock_guard lock(m_mutex);
    m_selection[direction] = selected;
}

void TInputOutput_orbix::releasePort(TIOPORTINFO &info, int direction, int portIndex)
{
    std::lock_guard change(m_changeMutex);
    IMPPortConnection *connection = nullptr;
    TIOPORTINFO old;
    {
        std::lock_guard lock(m_mutex);
        connection = m_portConnection;
        old = info;
    }
    if (connection && old.connected)
        setPortConnection(connection, kMPPortRelease, old.portId, portNumber(direction, portIndex));
    std::lock_guard lock(m_mutex);
    // info is normally an element of m_selection, so it is both read and emptied under m_mutex.
    info = TIOPORTINFO();
}

void TInputOutput_orbix::updatePortInformation()
{
    // The host is asked before the change lock is taken: the owner answers under its own
    // lock, which a port refresh holds while it waits for this one.
    IMPPortList *portList = heldHostInterface(m_portList, IID_IMPPortList_orbix);
    // Called to fill m_portConnection, which selectPort and releasePort read later; the result is
    // not needed here.
    heldHostInterface(m_portConnection, IID_IMPPortConnection_orbix);
    std::lock_guard change(m_changeMutex);
    if (portList) {
        for (int direction = 0; direction < 2; ++direction) {
            // Only the change lock is held while waiting, so write can go on using the previous
            // selection.
            NS_Utilities::milisecondDelay(kPortListDelayMs);
            MPPortList fresh;
            portList->getPortList(direction == 1, &fresh);
            // A list whose count and array disagree is dropped; what it holds is freed.
            if ((fresh.count == 0) != (fresh.entries == nullptr))
                freePortList(fresh);
            QMap<QUuid, QString> plugs;
            for (std::uint32_t i = 0; i < fresh.count; ++i) {
                const MPPortEntry &entry = fresh.entries[i];
                const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(entry.name),
                                                        NS_Utilities::wideStrLen(entry.name));
                // Reference 5 with name "Synth" gives "5;Synth". Entries that share an id leave
                // one plug, the last, so the map can be smaller than the list.
                plugs.insert(uuidFromGuid(entry.portId),
                             QStringLiteral("%1;%2").arg(static_cast<unsigned long>(entry.portRef)).arg(name));
            }
            MPPortList old;
            {
                // List, plugs and cleared reference change under one guard, so no reader pairs a
                // new list with an old reference. The connected flag stays, so the next selection
                // knows what the host still has.
                std::lock_guard lock(m_mutex);
                old = m_ports[direction];
                m_ports[direction] = fresh;
                m_selection[direction].portRef = 0;
                m_plugs[direction] = std::move(plugs);
            }
            // Nothing can still be reading the old entries: referPort walks them under m_mutex,
            // and they were swapped out there.
            freePortList(old);
        }
    }
}

template<class Interface> Interface *TInputOutput_orbix::heldHostInterface(Interface *&held, REFIID iid)
{
    {
        std::lock_guard lock(m_mutex);
        if (held || !m_owner)
            return held;
    }
    void *found = nullptr;
    // The owner is asked with m_mutex free, because it takes its own lock. A refusal is not
    // remembered, so the next refresh asks again.
    if (FAILED(m_owner->midiQueryHost(iid, &found)) || !found)
        return nullptr;
    std::lock_guard lock(m_mutex);
    // Another refresh got there first.
    if (held)
        static_cast<Interface *>(found)->Release();
    else
        held = static_cast<Interface *>(found);
    // The caller gets no reference of its own; the one kept in the member is released by the
    // destructor.
    return held;
}

unsigned long TInputOutput_orbix::selectedPortRef(int direction) const
{
    if (!validDirection(direction))
        return 0;
    std::lock_guard lock(m_mutex);
    return m_selection[direction].portRef;
}

std::uint64_t TInputOutput_orbix::nextSequence()
{
    // Just a snapshot: another proxy may take this number before the caller sends.
    return s_outgoingSequence.load(std::memory_order_relaxed);
}

HRESULT TInputOutput_orbix::setPortConnection(IMPPortConnection *connection, int mode, const QUuid &id, int number)
{
    const V_GUID_orbix portId = guidFromUuid(id);
    return connection->setPortConnection(mode, &portId, nullptr, &CLSID_OrbixEditorComponent,
                                         static_cast<void *>(m_owner), number);
}

void TInputOutput_orbix::freePortList(MPPortList &list)
{
    // The array and its names are freed with std::free, so they must come from malloc. A count
    // without an array is simply reset, and the reset makes a second call harmless.
    if (list.entries) {
        for (std::uint32_t i = 0; i < list.count; ++i)
            std::free(list.entries[i].name);
        std::free(list.entries);
    }
    list = MPPortList();
}
