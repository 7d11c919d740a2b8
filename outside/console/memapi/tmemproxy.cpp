/*
 * Ties a parameter key of three 16-bit fields to a model that the proxy uses but never deletes.
 * attachModel stores the pointer, reads and writes go through it while it is set, and unbind takes
 * the proxy off the model and clears it.
 */
#include "tmemproxy.h"

#include "undorecord.h"

#include <imemapi.h>

TMemProxy_orbix::TMemProxy_orbix() = default;

TMemProxy_orbix::~TMemProxy_orbix()
{
    unbind();
}

void TMemProxy_orbix::setNamedAddress(const QString &address)
{
    m_address = address;
}

QString TMemProxy_orbix::namedAddress() const
{
    return m_address;
}

int TMemProxy_orbix::readValue() const
{
    return m_model ? m_model->getValue(m_elementId, m_parameter, m_elementIndex, 0, 0) : 0;
}

HRESULT TMemProxy_orbix::writeValue(int value)
{
    // Fails before any call is made, so an unbound control can be edited without harm to the
    // console's memory.
    if (!m_model)
        return E_FAIL;
    return m_model->setValue(m_elementId, m_parameter, m_elementIndex, value, IMemAPI::editToken(0), 1);
}

void TMemProxy_orbix::writeUndo(QDataStream &stream) const
{
    // An unbound proxy has nothing to restore; an entry of its empty key would make
    // the whole record unreadable.
    if (!memAPI())
        return;
    CUndoRecord_orbix::writeValue(stream, parameterKey(), readValue());
}

void TMemProxy_orbix::parameterChanged(const TParameterKey &, int) {}

void TMemProxy_orbix::parameterNameChanged(const TParameterKey &, const QString &) {}

bool TMemProxy_orbix::bindsWithTree() const
{
    return true;
}

QObject *TMemProxy_orbix::reportReceiver() const
{
    return nullptr;
}

void TMemProxy_orbix::attachModel(IMemAPI *model, const TParameterKey *key)
{
    m_model = model;
    if (key) {
        // The casts keep only the low 16 bits: a module id of 65537 would be stored as 1.
        m_elementId = static_cast<unsigned short>(key->moduleId);
        m_parameter = static_cast<unsigned short>(key->parameter);
        m_elementIndex = static_cast<unsigned short>(key->index);
    }
}

void TMemProxy_orbix::unbind()
{
    if (IMemAPI *model = m_model) {
        // The model is told while m_model is still set; once it is null, a second unbind, such as
        // the destructor's after a derived class's, does nothing.
        model->unbindProxy(this);
        m_model = nullptr;
    }
}
