#pragma once

#include "guid.h"

#include <QByteArrayView>
#include <QUuid>

// Between a QUuid (native layout) and the textual byte order of V_GUID_orbix, in which
// ids travel to and from the host.
inline QUuid uuidFromGuid(const V_GUID_orbix &guid)
{
    return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(guid.bytes), sizeof guid.bytes));
}

inline V_GUID_orbix guidFromUuid(const QUuid &uuid)
{
    V_GUID_orbix guid;
    const QByteArray bytes = uuid.toRfc4122();
    std::memcpy(guid.bytes, bytes.constData(), sizeof guid.bytes);
    return guid;
}
