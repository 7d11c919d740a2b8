#pragma once

#include "parameterchange.h"

#include <QtGlobal>

#include <unordered_map>
#include <vector>

class QObject;
class TMemProxy_orbix;

// The model's book of bound proxies: which proxy watches which parameters, and the
// object each one is (for stopping delivery to a window and everything in it). Not
// locked: the model holds its delivery lock around every use.
class CProxyRegistry
{
public:
    // A proxy as one delivery found it; still current only while its serial is.
    struct Target
    {
        TMemProxy_orbix *proxy;
        quint64 serial;
    };

    // Knows the proxy from now on, watching exactly these keys (none: it only knows
    // the model). Replaces what it watched before.
    Target attach(TMemProxy_orbix *proxy, QObject *owner, const std::vector<TParameterKey> &keys);
    bool detach(TMemProxy_orbix *proxy);
    // Detaches every proxy that is root or below it, or whose reports reach root or an
    // object below it, and returns them.
    std::vector<TMemProxy_orbix *> detachBelow(const QObject *root);
    std::vector<Target> watchers(const TParameterKey &key) const;
    bool isCurrent(const Target &target) const;
    std::vector<TMemProxy_orbix *> proxies() const;
    std::size_t watchCount() const { return m_byKey.size(); }

private:
    static quint64 keyCode(const TParameterKey &key);
    void forgetKeys(TMemProxy_orbix *proxy);

    struct Record
    {
        QObject *owner;
        std::vector<quint64> keys;
        quint64 serial;
    };
    std::unordered_map<TMemProxy_orbix *, Record> m_records;
    std::unordered_multimap<quint64, TMemProxy_orbix *> m_byKey;
    quint64 m_nextSerial = 1;
};
