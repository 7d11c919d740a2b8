#pragma once

#include "consoledevice_global.h"

#include <guid.h>
#include <hresult.h>

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

// The console on the far side of the MIDI connection, for the host program and the
// end-to-end tests. It keeps its own parameter memory from the model's catalogue,
// answers the editor's requests, dumps and identity requests, takes the editor's
// changes (without echoing them), and can make changes of its own, as a person at the
// console would, which it reports to the editor.
//
// Thread-safe: messages may arrive on any thread. The output is called on the thread
// that produced the message, without the console's lock held.
class ORBIX_CONSOLEDEVICE_EXPORT CSimulatedConsole_orbix
{
public:
    // What the console sends: whole messages, F0 to F7.
    using Output = std::function<void(const QByteArray &message)>;

    static constexpr const char *kIdentityText = "ORBIX simulated console";

    explicit CSimulatedConsole_orbix(int deviceId = 0);
    ~CSimulatedConsole_orbix();
    CSimulatedConsole_orbix(const CSimulatedConsole_orbix &) = delete;
    CSimulatedConsole_orbix &operator=(const CSimulatedConsole_orbix &) = delete;

    // Waits for a message being sent on another thread: once it returns, the old output
    // is called no more.
    void setOutput(Output output);
    int deviceId() const;

    // One message from the editor, whole or the bytes behind F0. S_OK: taken (and
    // answered); S_FALSE: for another device, or nothing a console takes; E_FAIL:
    // malformed or naming what the console has not; E_INVALIDARG: a value out of
    // range. Nothing changes on a failure.
    HRESULT receive(const QByteArray &message);

    // Changes made at the console: applied with the console's rules and reported.
    // The memory's results: E_FAIL unknown, E_INVALIDARG out of range, S_FALSE unchanged.
    HRESULT setValue(int moduleId, int parameter, int index, int value);
    HRESULT setName(int moduleId, int parameter, int index, const QString &name);
    int value(int moduleId, int parameter, int index) const;
    QString name(int moduleId, int parameter, int index) const;

    int receivedCount() const;
    int refusedCount() const;

    // The scene library. The first count scenes are read-only: the console keeps them
    // whatever the editor sends. Storing and recalling make the scene the last one of
    // the scene library and leave it unedited; a recall of an empty scene is refused.
    void setReadOnlyScenes(int count);
    HRESULT storeScene(int scene);
    HRESULT recallScene(int scene);
    // While locked, the console refuses block dumps from the editor.
    void setSyncLock(bool locked);

    // Switched off, the console hears nothing and says nothing: what the editor sends
    // meanwhile is lost. On from the start.
    void setPowered(bool on);

    // How the console answers the editor's block requests and dumps, for the tests of a
    // synchronisation: as it should, busy, or not at all.
    enum class Answering { Normal, Busy, Silent };
    void setAnswering(Answering answering);
    // Held answers wait until released (or until holding stops), then go in order.
    void holdAnswers(bool hold);
    int heldAnswerCount() const;
    // Each answer to a block request or dump goes out this many milliseconds later,
    // from the console's own thread, in order. 0: at once, on the receiving thread.
    void setAnswerDelay(int milliseconds);
    // The link's speed in bytes per second (0: no limit). Each answer to a block request
    // or dump then also waits while the editor's message and the answer itself cross the
    // link, one after the other (so a synchronisation takes as long as on a cable); the
    // console's other messages are not held back. A MIDI cable carries
    // CConsoleSysex_orbix::kMidiCableRate.
    void setLinkRate(int bytesPerSecond);

    // The meters. While the editor asks for them the console sends every meter block
    // 30 times a second from a clock thread of its own; meterFrame() sends one frame
    // at once (for tests) and returns the number of messages.
    static constexpr int kMeterFramesPerSecond = 30;
    int meterFrame();
    bool isMetering() const;
    // What the meters read: every meter moving every frame, as with signal on every
    // channel and every path open (from the start), or following the console's settings
    // (simulatedmeters.h of the device).
    enum class MeterReadings { Moving, FollowSettings };
    void setMeterReadings(MeterReadings readings);

    // The console's panel asks the editor to open a window: the entry of a class id
    // (textual byte order), or the editor of an effect unit (1 to 8) for its present
    // effect type.
    void requestWindow(const V_GUID_orbix &classId, int entry);
    void requestEffectWindow(int unit);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
