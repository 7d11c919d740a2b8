#pragma once

// The console model and the simulated console joined as in the host, with the console's
// messages reaching the model on a pump thread of their own: what a synchronisation run
// needs, as its GUI thread waits while the worker asks the console.

#include "consoletestdoubles.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <csimulatedconsole.h>

#include <QList>
#include <QTest>

#include <condition_variable>
#include <mutex>
#include <thread>

// The editor's port writes to the console on the writing thread; the console's
// messages reach the model on a pump thread of their own.
class PumpedLink
{
public:
    // services: the editor's, as the port registers them (the dialogs' parent, the codec).
    explicit PumpedLink(IClientServices *services = nullptr)
    {
        port.onWrite = [this](const QByteArray &bytes) {
            console.receive(bytes);
        };
        console.setOutput([this](const QByteArray &bytes) {
            std::lock_guard guard(m_lock);
            m_queue.append(bytes);
            m_queued.notify_one();
        });
        model.registerMidiPort(&port, &preferences, 0, services);
        m_pump = std::thread([this] { pump(); });
        model.setSyncAnswerTimeout(2000);
    }
    ~PumpedLink()
    {
        {
            std::lock_guard guard(m_lock);
            m_stop = true;
            m_queued.notify_one();
        }
        m_pump.join();
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);
    }

    // The console has answered and the editor holds all of its memory.
    bool connect()
    {
        model.hostSyncRequest(0, true, 0, 0, 0);
        if (!QTest::qWaitFor([this] { return model.onlineState() == 3; }))
            return false;
        // A run's last answer comes after every answer to the request before it.
        int status = 0;
        return model.runSynchronization(0, false, false, nullptr, &status, nullptr) == S_OK;
    }

    FakePreferences preferences;
    FakePort port;
    CSimulatedConsole_orbix console;
    CConsoleMemAPI_orbix model;

private:
    void pump()
    {
        std::unique_lock guard(m_lock);
        for (;;) {
            m_queued.wait(guard, [this] { return m_stop || !m_queue.isEmpty(); });
            if (m_queue.isEmpty())
                return;
            const QByteArray bytes = m_queue.takeFirst().mid(1);
            guard.unlock();
            model.midiInput(0, bytes.constData(), int(bytes.size()), true, false);
            guard.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_queued;
    QList<QByteArray> m_queue;
    bool m_stop = false;
    std::thread m_pump;
};

// The values and names in which the editor's copy and the console differ (meters aside).
inline int memoryDifferences(CConsoleMemAPI_orbix &model, const CSimulatedConsole_orbix &console)
{
    int differences = 0;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        if (CConsoleCatalogue_orbix::isMeterBlock(block))
            continue;
        for (const TCatalogueParameter &parameter : block.parameters) {
            for (int element = 0; element < block.elementCount; ++element) {
                const bool same = parameter.kind == TParameterKind::Name
                    ? model.name(block.moduleId, parameter.number, element)
                        == console.name(block.moduleId, parameter.number, element)
                    : model.getValue(block.moduleId, parameter.number, element, 0, 0)
                        == console.value(block.moduleId, parameter.number, element);
                differences += same ? 0 : 1;
            }
        }
    }
    return differences;
}
