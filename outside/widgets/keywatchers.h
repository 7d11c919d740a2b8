#pragma once

#include "parameterchange.h"

#include <vector>

class IMemAPI;
class QObject;
class TBoundWidget_orbix;
class TKeyWatcher;

// Watches parameters a control shows beyond what its own address binds (the rows of a
// grid, the bands of a curve): one watcher per parameter, a child of the control, bound
// by number. Their reports reach the control as reports of its own binding. Delivery to
// the control's window stops for them too, as they are objects below it.
class CKeyWatchers
{
public:
    CKeyWatchers() = default;
    ~CKeyWatchers();
    CKeyWatchers(const CKeyWatchers &) = delete;
    CKeyWatchers &operator=(const CKeyWatchers &) = delete;

    // Watches keys for control (whose QObject is owner) on model, replacing what was
    // watched. Keys the two-digit addresses cannot name are left out.
    void watch(QObject *owner, TBoundWidget_orbix *control, IMemAPI *model, const std::vector<TParameterKey> &keys);
    // Watches one key more, on the model watch was given.
    void add(QObject *owner, TBoundWidget_orbix *control, const TParameterKey &key);
    // Stops every report; after this returns none runs.
    void clear();
    // Whether all are still bound to model (a window's stopped delivery unbinds them).
    bool boundTo(IMemAPI *model) const;

private:
    std::vector<TKeyWatcher *> m_watchers;
    IMemAPI *m_model = nullptr;
};
