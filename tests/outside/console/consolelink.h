#pragma once

// The console model and the simulated console joined as in the host: what the model
// writes reaches the console at once; what the console says waits until pump(), as the
// MIDI input pump delivers it later on its own thread. The console may speak from its
// own threads too (its meter clock).

#include "consoletestdoubles.h"

#include <consolememapi.h>
#include <csimulatedconsole.h>

#include <QByteArray>
#include <QList>

#include <mutex>
#include <thread>

struct ConsoleLink
{
    explicit ConsoleLink(int deviceId = 0)
        : console(deviceId)
    {
        port.onWrite = [this](const QByteArray &bytes) {
            console.receive(bytes);
        };
        console.setOutput([this](const QByteArray &bytes) {
            std::lock_guard guard(toModelLock);
            toModel.append(bytes);
        });
        model.registerMidiPort(&port, &preferences, 0, nullptr);
    }
    ~ConsoleLink()
    {
        model.registerMidiPort(nullptr, nullptr, 0, nullptr);
        console.setOutput(nullptr);
    }

    // Delivers what the console said, each message behind its F0; the count taken.
    int pump()
    {
        int delivered = 0;
        for (;;) {
            QByteArray bytes;
            {
                std::lock_guard guard(toModelLock);
                if (toModel.isEmpty())
                    break;
                bytes = toModel.takeFirst().mid(1);
            }
            if (model.midiInput(0, bytes.constData(), int(bytes.size()), true, false) == S_OK)
                ++delivered;
        }
        return delivered;
    }

    // pump() on a thread of its own, as the MIDI input pump delivers; back when it is done.
    int pumpOnAnotherThread()
    {
        int delivered = 0;
        std::thread pumping([this, &delivered] { delivered = pump(); });
        pumping.join();
        return delivered;
    }

    // Synchronised with the console, nothing left to send.
    void connect()
    {
        model.hostSyncRequest(0, true, 0, 0, 0);
        pump();
        port.takeSent();
    }

    FakePreferences preferences;
    FakePort port;
    CSimulatedConsole_orbix console;
    CConsoleMemAPI_orbix model;
    std::mutex toModelLock;
    QList<QByteArray> toModel; // guarded by toModelLock while another thread may speak
};
