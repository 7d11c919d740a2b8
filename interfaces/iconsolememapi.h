#pragma once

#include "imemapi.h"

class IMPClientProgressHandler;
class QString;
class QProgressDialog;

// The console side of the model: connection, scene and undo state. The model that
// answers it is also its IMemAPI.
class IConsoleMemAPI : public IMemAPI
{
public:
    // Non-zero while a console answers on the registered port.
    virtual int isConnected() = 0;
    // True when the console's current scene has changes that are not stored.
    virtual bool isSceneEdited(int reserved1, int reserved2) = 0;
    virtual bool canUndo() = 0;
    virtual bool canRedo() = 0;

    // Status codes of a synchronisation run, beside the HRESULTs; statusText names them.
    enum TSyncStatus : int {
        kSyncBusy = -666, // a run is under way already
        kSyncConsoleBusy = -665, // the console answered that it is busy
        kSyncLocked = -664, // the console holds its synchronisation lock
        kSyncNoAnswer = -600, // the console did not answer a block in time
        kSyncNotConnected = -601,
        kSyncModeRefused = -602, // a partial run this model does not offer
        kSyncDumpDamaged = -603, // a packed block did not decode: nothing of it was applied
        kSyncStopped = 1223, // the user stopped the run
    };
    // Why a session document could not be read, beside the HRESULTs; statusText names them.
    enum TDocumentStatus : int {
        kDocumentNotASession = -620,
        kDocumentNewerVersion = -621,
        kDocumentTruncated = -622,
        kDocumentCorrupt = -623, // a count, name or value no session can hold
    };

    // Where a channel's head amp is: *noHeadAmp true when it has none; otherwise
    // source[1] is the slot and source[2] the port, and slot x 8 + port is the element
    // of the head-amp block (moduleId, parameter) that belongs to it.
    virtual HRESULT headAmpSource(int moduleId, int parameter, int channel, bool *noHeadAmp, unsigned short source[3],
                                  int reserved)
        = 0;
    // The whole synchronisation, on the GUI thread: a worker moves every block one by
    // one while this call keeps the GUI thread's events and the host's timers running,
    // and returns when the run is over (0: done). Progress and a lost answer go to
    // handler from the worker; *status is read during the run (1223: stop) and no
    // handler call comes after the return. mode 0 is the only run offered.
    virtual HRESULT runSynchronization(int mode, bool toConsole, bool withoutAllLibs, IMPClientProgressHandler *handler,
                                       int *status, QProgressDialog *dialog)
        = 0;
    // The number of the console's last read-only scene; 0 when none is read-only.
    virtual int readOnlySceneCount() = 0;
    virtual bool hasReadOnlyScenes() = 0;
    // Whether the next run to the console first fetches the read-only scenes from it.
    virtual void setFetchReadOnlyScenes(bool fetch) = 0;
    // True while the console refuses to be written as a whole.
    virtual bool syncOptionLocked() = 0;
    // Channel clipboard of input channels: copy keeps the channel's settings, paste
    // writes them to another channel as one undo step.
    virtual HRESULT copyChannel(int channel) = 0;
    virtual HRESULT pasteChannel(int channel) = 0;
    // Low byte non-zero: the command can be offered for the channel.
    virtual int canPasteChannel(int channel) = 0;
    virtual int canMoveChannel(int channel) = 0;
    // 0: try again with the even channels; 1: a single channel moves; 2: a pair moves
    // (even channel and the next); 3: no move possible.
    virtual int checkChannelMove(int source, int destination) = 0;
    // Moves the source channel's settings to destination; the channels between shift
    // by one towards the source. One undo step.
    virtual HRESULT moveChannel(int source, int destination) = 0;
    // Records the library the user asked to see (1: the PEQ library).
    virtual HRESULT openLibrary(int library) = 0;
    // The effect type id of an add-on effect by its window name ("HERONEQ", "SPOOLBOX",
    // "VANTOR9S"), -1 for any other name. *result, when given, is S_OK or E_FAIL.
    virtual int effectTypeId(const QString &name, int reserved, int *result) = 0;
    // Starts (true) or stops the console's meter stream. Stopped, every meter reads 0.
    virtual HRESULT setMetering(bool on) = 0;

protected:
    ~IConsoleMemAPI() = default;
};
