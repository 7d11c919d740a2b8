#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <QByteArray>
#include <QList>

// One message of the console protocol.
struct TSysexMessage
{
    enum Command : unsigned char {
        ValueChange = 0x01, // key, value
        Request = 0x02, // key: answered with ValueChange or NameChange
        DumpRequest = 0x03, // key.moduleId: answered with BlockDump
        BlockDump = 0x04, // key.moduleId, entries: every value and name of the block
        NameChange = 0x05, // key, name
        IdentityRequest = 0x06, // answered with Identity
        Identity = 0x07, // version, text
        DumpAck = 0x08, // key.moduleId, value: the console's answer to a block dump
        // key.moduleId, value: the length of a whole BlockDump message of that block, and
        // packed: that message as a fast-sync stream (the codec's format)
        PackedDump = 0x09,
        PackedDumpRequest = 0x0A, // key.moduleId: answered with PackedDump (or BlockDump)
        MeterControl = 0x0B, // value 1: stream the meters, 0: stop
        MeterBlock = 0x0C, // key.moduleId, entries: one reading of every meter of the block
        // The console asks the editor to open a window: packed, a class id (16 bytes,
        // textual byte order), and value, its entry; or packed empty and value, an
        // effect unit (1 to 8).
        WindowRequest = 0x0D,
    };
    // The answers a DumpAck carries in value.
    enum DumpAnswer : int { DumpTaken = 0, DumpBusy = 1, DumpLocked = 2, DumpRefused = 3 };

    Command command = ValueChange;
    int deviceId = 0;
    TParameterKey key;
    int value = 0;
    QString name;
    QList<TParameterChange> entries;
    int version = 0;
    QString text;
    QByteArray packed;
};

// The console protocol: system-exclusive messages under the non-commercial
// manufacturer id 0x7D,
//
//   F0 7D device command payload checksum F7
//
// Every byte between F0 and F7 is 7-bit. Numbers are packed into 7-bit groups, most
// significant first: 16-bit numbers (module, parameter, index, counts, UTF-16 units)
// in three bytes, 32-bit values (two's complement) in five. The bytes of a packed dump's
// stream go in groups of up to seven, each behind a byte of their top bits (bit i for
// byte i). The checksum is the sum of device, command and payload bytes, modulo 128.
//
// A meter block is the module, the parameter count and numbers, the element count and the
// first element, then the readings element by element, each in two bytes (0 to 16383). A
// block without readings has no parameters, no elements and first element 0.
//
// A window request is a kind byte (0 class id, 1 effect unit), the entry or unit as a
// 16-bit number, then for a class id its 16 bytes packed as a packed dump's are.
class ORBIX_MEMAPI_EXPORT CConsoleSysex_orbix
{
public:
    static constexpr unsigned char kManufacturerId = 0x7D;
    static constexpr int kProtocolVersion = 1;
    // The longest block dump message a packed dump may stand for.
    static constexpr int kMaxPackedDumpLength = 16 * 1024 * 1024;
    static constexpr int kMaxMeterReading = 0x3FFF;
    // The slowest link between editor and console: a MIDI cable, in bytes per second.
    static constexpr int kMidiCableRate = 3125;

    // The whole message, F0 to F7.
    static QByteArray encode(const TSysexMessage &message);
    // A whole message, or its bytes behind F0 as the MIDI input hands them over. False,
    // with the reason in *error, for anything that is not exactly one well-formed message.
    static bool decode(const QByteArray &bytes, TSysexMessage *message, QString *error = nullptr);
    // The block dump that a packed dump stands for, from the packed stream decompressed:
    // false unless those bytes are exactly one block dump of the same block and device.
    static bool unpackedDump(const TSysexMessage &packed, const QByteArray &dumpBytes, TSysexMessage *dump);
};
