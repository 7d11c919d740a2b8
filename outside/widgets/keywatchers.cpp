/*
 * Gives a control extra proxies, one per parameter key, each handing its reports straight to the
 * control's parameterChanged. watch empties the list and stores the model before it calls add for
 * each key, since add does nothing without a model. m_watchers holds raw pointers that clear
 * deletes and boundTo reads, so the list has to be cleared before the owner deletes its children.
 */
#include "keywatchers.h"

#include "tboundwidget_orbix.h"

#include <consolecatalogue.h>
#include <imemapi.h>

#include <QObject>

namespace {
// F9 to FF are placeholders in an address: elements up to F8 can be named.
constexpr int kLastNamedElement = 0xF8;
} // namespace

class TKeyWatcher : public QObject, public TMemProxy_orbix
{
public:
    TKeyWatcher(QObject *owner, TBoundWidget_orbix *control, const QString &address)
        : QObject(owner)
        , m_control(control)
    {
        setNamedAddress(address);
    }
    // Unbinds while this class's override and m_control are still in place for a report to use.
    ~TKeyWatcher() override { unbind(); }

    bool bindsWithTree() const override { return false; }
    void parameterChanged(const TParameterKey &key, int value) override { m_control->parameterChanged(key, value); }

private:
    TBoundWidget_orbix *const m_control;
};

CKeyWatchers::~CKeyWatchers()
{
    clear();
}

void CKeyWatchers::clear()
{
    for (TKeyWatcher *watcher : m_watchers)
        delete watcher;
    m_watchers.clear();
    m_model = nullptr;
}

void CKeyWatchers::watch(QObject *owner, TBoundWidget_orbix *control, IMemAPI *model,
                         const std::vector<TParameterKey> &keys)
{
    clear();
    m_model = model;
    for (const TParameterKey &key : keys)
        add(owner, control, key);
}

void CKeyWatchers::add(QObject *owner, TBoundWidget_orbix *control, const TParameterKey &key)
{
    if (!m_model)
        return;
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    const TCatalogueParameter *parameter = block ? CConsoleCatalogue_orbix::parameter(*block, key.parameter) : nullptr;
    if (!parameter || key.index < 0 || key.index > kLastNamedElement)
        return;
    // The index becomes two upper-case hex digits ahead of the block name: 5 gives 05, 10 gives
    // 0A.
    auto *watcher
        = new TKeyWatcher(owner, control, QString::asprintf("%02X%s/%s", key.index, block->name, parameter->name));
    m_watchers.push_back(watcher);
    m_model->bindProxy(watcher, 0);
}

bool CKeyWatchers::boundTo(IMemAPI *model) const
{
    if (m_model != model)
        return false;
    // With an empty list the stored model alone decides, so after clear only a null model matches.
    for (const TKeyWatcher *watcher : m_watchers) {
        if (watcher->memAPI() != model)
            return false;
    }
    return true;
}
