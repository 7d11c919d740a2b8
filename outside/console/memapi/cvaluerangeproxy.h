#pragma once

#include "csimplenotifier.h"

// An integer in a range that follows a console parameter while it is active: changes
// of the parameter become its value, and its own changes are written to the parameter.
// After disableActiveMode it keeps a value of its own. valueChanged(int) reports every
// new value.
class ORBIX_MEMAPI_EXPORT CValueRangeProxy_orbix : public CSimpleNotifier_orbix
{
    Q_OBJECT

public:
    explicit CValueRangeProxy_orbix(QObject *parent = nullptr);
    ~CValueRangeProxy_orbix() override;

    void setRange(int minimum, int maximum);
    int minimum() const { return m_minimum; }
    int maximum() const { return m_maximum; }
    int value() const { return currentValue(); }
    bool isActive() const { return m_active; }
    void disableActiveMode();

    void parameterChanged(const TParameterKey &key, int value) override;

public slots:
    void setValue(int value);
    void incValue();
    void decValue();

private:
    int clamp(int value) const { return value < m_minimum ? m_minimum : value > m_maximum ? m_maximum : value; }

    int m_minimum = 0;
    int m_maximum = 0x7FFFFFFF;
    std::atomic<bool> m_active{true};
};
