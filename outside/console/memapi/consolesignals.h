#pragma once

#include <queuedcall.h>

#include <atomic>

// The console model's Qt signals, which windows connect through IMemAPI::connectSignal.
// Announcements are posted to this object's thread and emitted there with the state of
// that moment, so that no receiver runs under a lock of the model, and each receiver
// gets them on its own thread.
class CConsoleSignals_orbix final : public CQueuedCallReceiver_orbix
{
    Q_OBJECT

public:
    explicit CConsoleSignals_orbix(std::atomic<int> &onlineState);

    // Any thread.
    void announceOnline();
    void announceEditMenu();

signals:
    // true while the model is online and a console answers.
    void onlineChanged(bool online);
    void editMenuChanged();

private:
    std::atomic<int> &m_onlineState;
    // This object's thread only: the last state announced.
    bool m_announcedOnline = false;
    std::atomic<bool> m_onlinePending{false};
    std::atomic<bool> m_editMenuPending{false};
};
