#include "cvaluerangeproxy.h"

CValueRangeProxy_orbix::CValueRangeProxy_orbix(QObject *parent) : CSimpleNotifier_orbix(parent) {}

CValueRangeProxy_orbix::~CValueRangeProxy_orbix()
{
    // Before this class's part goes: a report arriving now would reach it half-destroyed.
    unbind();
}

void CValueRangeProxy_orbix::setRange(int minimum, int maximum)
{
    m_minimum = minimum;
    m_maximum = maximum < minimum ? minimum : maximum;
    if (clamp(value()) != value())
        setValue(value());
}

void CValueRangeProxy_orbix::disableActiveMode()
{
    m_active = false;
}

void CValueRangeProxy_orbix::parameterChanged(const TParameterKey &, int value)
{
    if (m_active)
        report(value);
}

void CValueRangeProxy_orbix::setValue(int value)
{
    value = clamp(value);
    // Active: the parameter reports the value back, as every watcher of it sees it; a
    // write the model refuses changes nothing here either.
    if (m_active && memAPI()) {
        writeValue(value);
        return;
    }
    if (value != currentValue())
        report(value);
}

void CValueRangeProxy_orbix::incValue()
{
    if (value() < m_maximum)
        setValue(value() + 1);
}

void CValueRangeProxy_orbix::decValue()
{
    if (value() > m_minimum)
        setValue(value() - 1);
}
