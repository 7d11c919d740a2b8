#pragma once

// Doubles for the console model's tests: a bound object that records its reports, a
// port proxy that records or forwards what the model sends, and preferences.

#include <consolecatalogue.h>
#include <iprefsquery.h>
#include <tmemproxy.h>
#include <tmidiproxyinout.h>

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QUuid>
#include <QVariant>

#include <functional>
#include <utility>
#include <mutex>

// The module id of a block of the catalogue, by name.
inline int moduleOf(const char *blockName)
{
    return CConsoleCatalogue_orbix::instance().block(QString::fromLatin1(blockName))->moduleId;
}

// A QObject with a proxy part, as a control of the widget library is.
class TestProxy : public QObject, public TMemProxy_orbix
{
public:
    explicit TestProxy(QObject *parent = nullptr, const QString &address = QString()) : QObject(parent)
    {
        setNamedAddress(address);
    }
    ~TestProxy() override { unbind(); }

    void parameterChanged(const TParameterKey &key, int value) override
    {
        keys.append(key);
        values.append(value);
    }
    void parameterNameChanged(const TParameterKey &key, const QString &name) override
    {
        keys.append(key);
        names.append(name);
    }

    QList<TParameterKey> keys;
    QList<int> values;
    QStringList names;
};

// Records every message the model sends; onWrite, when set, passes it on.
class FakePort : public TMIDIProxyInOut_orbix
{
public:
    int read(int length, const void *, bool, bool) override { return length; }
    int write(int length, const void *data) override
    {
        {
            std::lock_guard lock(m_lock);
            m_sent.append(QByteArray(static_cast<const char *>(data), length));
        }
        if (!connected)
            return 0;
        if (onWrite)
            onWrite(QByteArray(static_cast<const char *>(data), length));
        return 1;
    }
    QUuid portIdentity(int) const override { return QUuid(); }
    int selectPorts(const QUuid *, int) override { return 0; }
    void setReceiveChannelMessages(bool) override {}
    bool receiveChannelMessages() const override { return false; }

    QList<QByteArray> takeSent()
    {
        std::lock_guard lock(m_lock);
        return std::exchange(m_sent, {});
    }

    bool connected = true;
    std::function<void(const QByteArray &)> onWrite;

private:
    std::mutex m_lock;
    QList<QByteArray> m_sent;
};

class FakePreferences : public IPrefsQuery
{
public:
    QVariant getValue(int id) override { return values.value(id); }
    QUuid getPortId(bool) override { return QUuid(); }
    HRESULT setValue(int id, const QVariant &value) override
    {
        values[id] = value;
        return S_OK;
    }
    HRESULT queryHostInterface(void **) override { return E_FAIL; }
    HRESULT saveToStream(QDataStream &, int) override { return S_OK; }
    HRESULT loadFromStream(QDataStream &, int) override { return S_OK; }
    HRESULT loadSettings(QSettings &) override { return S_OK; }
    HRESULT saveSettings(QSettings &) override { return S_OK; }
    HRESULT selectValueSet(bool) override { return S_OK; }

    QMap<int, QVariant> values;
};

inline char *toString(const TParameterKey &key)
{
    return qstrdup(QStringLiteral("(%1, %2, %3)").arg(key.moduleId).arg(key.parameter).arg(key.index).toLatin1());
}
