/*
 * Keeps two maps in step: the record of each proxy with its key codes, and the reverse lookup from
 * a key code to its watchers. A delivery takes targets from watchers() and can ask isCurrent()
 * before using one, since a proxy may have been detached or attached anew in between.
 */
#include "proxyregistry.h"

#include "tmemproxy.h"

#include <QObject>

quint64 CProxyRegistry::keyCode(const TParameterKey &key)
{
    // Gives each field 16 bits of its own: module 1, parameter 2, index 3 become 0x100020003.
    return (quint64(quint16(key.moduleId)) << 32) | (quint64(quint16(key.parameter)) << 16)
           | quint64(quint16(key.index));
}

void CProxyRegistry::forgetKeys(TMemProxy_orbix *proxy)
{
    const auto found = m_records.find(proxy);
    if (found == m_records.end())
        return;
    for (quint64 code : found->second.keys) {
        auto [first, last] = m_byKey.equal_range(code);
        for (auto it = first; it != last; ++it) {
            if (it->second == proxy) {
                // Erasing invalidates the iterator, so the loop must end here; a key watched twice
                // has two codes recorded and loses one entry for each.
                m_byKey.erase(it);
                break;
            }
        }
    }
    found->second.keys.clear();
}

CProxyRegistry::Target CProxyRegistry::attach(TMemProxy_orbix *proxy, QObject *owner, const std::vector<TParameterKey> &keys)
{
    forgetKeys(proxy);
    Record &record = m_records[proxy];
    record.owner = owner;
    // A new serial on every attach makes earlier targets stale, even for the same proxy address.
    record.serial = m_nextSerial++;
    record.keys.reserve(keys.size());
    for (const TParameterKey &key : keys) {
        const quint64 code = keyCode(key);
        record.keys.push_back(code);
        m_byKey.emplace(code, proxy);
    }
    return {proxy, record.serial};
}

bool CProxyRegistry::detach(TMemProxy_orbix *proxy)
{
    forgetKeys(proxy);
    return m_records.erase(proxy) > 0;
}

namespace {
bool isBelow(const QObject *object, const QObject *root)
{
    for (; object; object = object->parent()) {
        if (object == root)
            return true;
    }
    return false;
}
} // namespace

std::vector<TMemProxy_orbix *> CProxyRegistry::detachBelow(const QObject *root)
{
    std::vector<TMemProxy_orbix *> below;
    for (const auto &[proxy, record] : m_records) {
        if (isBelow(record.owner, root) || isBelow(proxy->reportReceiver(), root))
            below.push_back(proxy);
    }
    // Detached after the walk, because detach() erases from the map being walked.
    for (TMemProxy_orbix *proxy : below)
        detach(proxy);
    return below;
}

std::vector<CProxyRegistry::Target> CProxyRegistry::watchers(const TParameterKey &key) const
{
    std::vector<Target> out;
    auto [first, last] = m_byKey.equal_range(keyCode(key));
    for (auto it = first; it != last; ++it)
        out.push_back({it->second, m_records.at(it->second).serial});
    return out;
}

bool CProxyRegistry::isCurrent(const Target &target) const
{
    const auto found = m_records.find(target.proxy);
    return found != m_records.end() && found->second.serial == target.serial;
}

std::vector<TMemProxy_orbix *> CProxyRegistry::proxies() const
{
    std::vector<TMemProxy_orbix *> out;
    out.reserve(m_records.size());
    for (const auto &entry : m_records)
        out.push_back(entry.first);
    return out;
}
