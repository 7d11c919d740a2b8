#include "cmeterbase_orbix.h"

#include <appserver.h>
#include <consolecatalogue.h>
#include <nsutilities.h>

#include <algorithm>
#include <climits>
#include <mutex>
#include <vector>

// The meters waiting for the GUI thread, and whether the one event that serves them all
// is posted. Meters die on the GUI thread only, where the queue is also served.
struct CMeterQueue
{
    std::mutex lock;
    std::vector<CMeterBase_orbix *> pending;
    bool posted = false;

    static CMeterQueue &instance()
    {
        static CMeterQueue queue;
        return queue;
    }

    // Any thread.
    void enqueue(CMeterBase_orbix *meter)
    {
        if (meter->m_queued.exchange(true))
            return;
        bool post = false;
        {
            std::lock_guard guard(lock);
            pending.push_back(meter);
            post = !std::exchange(posted, true);
        }
        // Without a GUI thread to serve it the meter stays queued until one comes.
        if (post && !CAppServer_orbix::postMarshallEvent(new TMarshallEvent_orbix(nullptr, &CMeterQueue::serve))) {
            std::lock_guard guard(lock);
            posted = false;
        }
    }

    // GUI thread.
    void remove(CMeterBase_orbix *meter)
    {
        std::lock_guard guard(lock);
        pending.erase(std::remove(pending.begin(), pending.end(), meter), pending.end());
        meter->m_queued.store(false);
    }

    static void serve(QObject *)
    {
        CMeterQueue &queue = instance();
        std::vector<CMeterBase_orbix *> meters;
        {
            std::lock_guard guard(queue.lock);
            meters.swap(queue.pending);
            queue.posted = false;
            // Cleared before the values are read: a report after the read queues again.
            for (CMeterBase_orbix *meter : meters)
                meter->m_queued.store(false);
        }
        for (CMeterBase_orbix *meter : meters)
            meter->takeStored();
    }
};

CMeterBase_orbix::CMeterBase_orbix(QWidget *parent, const char *name)
    : QWidget(parent)
    , TBoundWidget_orbix(this)
    , m_burstPeak(INT_MIN)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    // Meters draw every pixel they own; nothing behind them needs repainting.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

CMeterBase_orbix::~CMeterBase_orbix()
{
    // No report may queue the meter once it is gone from the queue.
    unbind();
    CMeterQueue::instance().remove(this);
}

int CMeterBase_orbix::pendingCount()
{
    CMeterQueue &queue = CMeterQueue::instance();
    std::lock_guard guard(queue.lock);
    return int(queue.pending.size());
}

void CMeterBase_orbix::setNamedAddress(const QString &address)
{
    resetMeter();
    TBoundWidget_orbix::setNamedAddress(address);
}

void CMeterBase_orbix::resetMeter()
{
    unbind();
    CMeterQueue::instance().remove(this);
    m_stored.store(m_minimum);
    m_burstPeak.store(INT_MIN);
    bindingDropped();
    takeValue(m_minimum, INT_MIN);
}

void CMeterBase_orbix::bindingDropped()
{ }

void CMeterBase_orbix::parameterChanged(const TParameterKey &, int value)
{
    m_stored.store(value);
    int peak = m_burstPeak.load();
    while (value > peak && !m_burstPeak.compare_exchange_weak(peak, value)) { }
    requestRefresh();
}

void CMeterBase_orbix::requestRefresh()
{
    if (NS_Utilities::mainThreadRunning())
        takeStored();
    else
        CMeterQueue::instance().enqueue(this);
}

void CMeterBase_orbix::showValue(const TParameterKey &key, int value)
{
    parameterChanged(key, value);
}

void CMeterBase_orbix::takeStored()
{
    if (hasAddress() && memAPI() && !(parameterKey() == m_rangeKey))
        learnRange(parameterKey());
    const int peak = m_burstPeak.exchange(INT_MIN);
    takeValue(m_stored.load(), peak);
}

void CMeterBase_orbix::takeValue(int value, int)
{
    m_shown = value;
    refreshImage();
}

void CMeterBase_orbix::learnRange(const TParameterKey &key)
{
    m_rangeKey = key;
    if (const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId)) {
        if (const TCatalogueParameter *parameter = CConsoleCatalogue_orbix::parameter(*block, key.parameter)) {
            if (parameter->maximum > parameter->minimum) {
                m_minimum = parameter->minimum;
                m_maximum = parameter->maximum;
            }
        }
    }
}

double CMeterBase_orbix::fraction(int value) const
{
    return std::clamp(double(value - m_minimum) / double(m_maximum - m_minimum), 0.0, 1.0);
}

void CMeterBase_orbix::refreshImage()
{
    const quint64 key = imageKey();
    if (key == m_paintedKey)
        return;
    m_paintedKey = key;
    update();
}
