/*
 * Turns the accessor's map of plug texts into a C array of MIDI ports, ordered by host reference.
 * Each text is split into a reference and a name, the ports are sorted, and the result is copied
 * into memory from malloc and calloc. The caller's list is emptied first and assigned only once
 * every entry is complete.
 */
#include "tmiditransport_orbix.h"

#include <guiduuid.h>
#include <imidiportaccessor.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <algorithm>
#include <cstring>

namespace {

struct Port
{
    std::uint32_t ref;
    QUuid id;
    QString name;
};

// A plug is "<host reference>;<name>"; the name may hold further semicolons.
Port portOfPlug(const QUuid &id, const QString &plug)
{
    // "12;Piano;Left" gives reference 12 and the name "Piano;Left". Without a separator, or with a
    // reference that is no number, the reference is 0.
    const qsizetype separator = plug.indexOf(QLatin1Char(';'));
    bool ok = false;
    const std::uint32_t ref = separator < 0 ? 0 : plug.left(separator).toUInt(&ok);
    return {ok ? ref : 0, id, separator < 0 ? plug : plug.mid(separator + 1)};
}

unsigned short *mallocName(const QString &name)
{
    // One unit more for the terminating zero, which utf16() supplies.
    const std::size_t units = std::size_t(name.size()) + 1;
    auto *copy = static_cast<unsigned short *>(std::malloc(units * sizeof(unsigned short)));
    if (copy)
        std::memcpy(copy, name.utf16(), units * sizeof(unsigned short));
    return copy;
}

} // namespace

HRESULT TMIDITransport_orbix::MIDIPorts(IMIDIPortAccessor_orbix *accessor, bool outputs, TMIDIPortList *list)
{
    if (!list)
        return E_INVALIDARG;
    *list = {};
    if (!accessor)
        return S_OK;
    QList<Port> ports;
    const QMap<QUuid, QString> &plugs = accessor->plugs(outputs);
    for (auto it = plugs.cbegin(); it != plugs.cend(); ++it)
        ports.append(portOfPlug(it.key(), it.value()));
    // Ports with equal references keep the map's order by id.
    std::stable_sort(ports.begin(), ports.end(), [](const Port &a, const Port &b) { return a.ref < b.ref; });
    if (ports.isEmpty())
        return S_OK;

    TMIDIPortList filled;
    filled.entries = static_cast<TMIDIPortEntry *>(std::calloc(size_t(ports.size()), sizeof(TMIDIPortEntry)));
    if (!filled.entries)
        return E_OUTOFMEMORY;
    for (const Port &port : ports) {
        TMIDIPortEntry &entry = filled.entries[filled.count];
        entry.portRef = port.ref;
        entry.portId = guidFromUuid(port.id);
        entry.name = mallocName(port.name);
        // Counted before the name is checked, so the list freed on failure includes this entry.
        ++filled.count;
        if (!entry.name) {
            freeMIDIPortList(filled);
            return E_OUTOFMEMORY;
        }
    }
    *list = filled;
    return S_OK;
}
