#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <hresult.h>

#include <QString>

class IMemAPI;
class QDataStream;
class QObject;

// The dynamic property in which IMemAPI::bindWidgetTree leaves the element it bound a
// tree with on the tree's root; watchers made for "the window's element" read it.
inline constexpr char kBoundElementProperty[] = "orbixBoundElement";

// The base of every object bound to a console parameter: controls, watchers, name
// observers. It carries the parameter address; IMemAPI::bindProxy or bindWidgetTree
// resolve it and fill the binding's fields, and from then on the model reports the
// parameter's changes to parameterChanged, on the thread that made the change.
class ORBIX_MEMAPI_EXPORT TMemProxy_orbix
{
public:
    TMemProxy_orbix();
    virtual ~TMemProxy_orbix();
    TMemProxy_orbix(const TMemProxy_orbix &) = delete;
    TMemProxy_orbix &operator=(const TMemProxy_orbix &) = delete;

    // Takes effect at the next binding.
    virtual void setNamedAddress(const QString &address);
    QString namedAddress() const;

    // The 16-bit fields of the binding. The model fills them when it binds the proxy;
    // an owner may also write them directly, for a proxy without address that its
    // window points at a parameter by number.
    unsigned short elementId() const { return m_elementId; }
    void setElementId(unsigned short id) { m_elementId = id; }
    unsigned short parameterNumber() const { return m_parameter; }
    void setParameterNumber(unsigned short number) { m_parameter = number; }
    unsigned short elementIndex() const { return m_elementIndex; }
    void setElementIndex(unsigned short index) { m_elementIndex = index; }
    TParameterKey parameterKey() const { return {m_elementId, m_parameter, m_elementIndex}; }

    // The model the proxy is bound to, or null.
    IMemAPI *memAPI() const { return m_model; }

    // The value of the binding's parameter; 0 without model.
    int readValue() const;
    // Writes the binding's parameter as an edit of the editor: the model's result, or
    // E_FAIL without model.
    HRESULT writeValue(int value);
    // Puts the binding's parameter and its present value into an undo record (a data
    // stream on IMemAPI::createUndoRecord's device, default byte order).
    virtual void writeUndo(QDataStream &stream) const;

    // Reports of the model, on the thread of the change. The default does nothing.
    virtual void parameterChanged(const TParameterKey &key, int value);
    virtual void parameterNameChanged(const TParameterKey &key, const QString &name);
    // Whether IMemAPI::bindWidgetTree binds this proxy with the tree's element.
    virtual bool bindsWithTree() const;
    // The object the proxy's reports reach besides the proxy itself (a notifier's
    // receiver), or null. Stopping delivery to a window covers a proxy whose receiver
    // lies in the window's tree, wherever the proxy itself is parented.
    virtual QObject *reportReceiver() const;
    // Whether a composite address binds this proxy to all its rows (a grid), or only to
    // the row of the element it is bound with.
    virtual bool takesAllRows() const { return false; }

    // The model's side of a binding. attachModel keeps the model and, with a key,
    // fills the fields; detachModel forgets the model.
    void attachModel(IMemAPI *model, const TParameterKey *key);
    void detachModel() { m_model = nullptr; }

    // Stops the model's reports to this proxy. A derived class whose reports touch its
    // own members calls it first in its destructor, before those members are gone; an
    // owner calls it to take a control off the console.
    void unbind();

private:
    QString m_address;
    IMemAPI *m_model = nullptr;
    unsigned short m_elementId = 0;
    unsigned short m_parameter = 0;
    unsigned short m_elementIndex = 0;
};
