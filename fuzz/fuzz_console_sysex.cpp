// System-exclusive messages from the console, as the MIDI pump hands them to the model:
// the input is split at each F7 into messages, each decoded and then given to the console
// model through midiInput, so that messages also act on what earlier ones left. The model
// has a port and preferences that let the console's meters and window requests in, has
// asked for the meters and has heard from the console; it is made once and put back
// after each input. The first byte is not a message: its lowest
// bit set, each message's checksum is made right first, so that mutations reach the
// payloads rather than end at the checksum.
// A packed dump is unpacked as the model does during a synchronisation. Whatever the
// bytes, decoding answers a message or a reason, and a decoded message encodes to bytes
// that decode to the same message.
#include "fuzzmodel.h"
#include "fuzzsupport.h"
#include "fuzzsysex.h"

#include <consolememapi.h>
#include <consolesysex.h>
#include <fastsynccodec.h>

#include <QCoreApplication>

#include <cstdlib>

namespace {

bool sameMessage(const TSysexMessage &a, const TSysexMessage &b)
{
    if (a.command != b.command || a.deviceId != b.deviceId || !(a.key == b.key) || a.value != b.value
        || a.name != b.name || a.version != b.version || a.text != b.text || a.packed != b.packed
        || a.entries.size() != b.entries.size())
        return false;
    for (qsizetype i = 0; i < a.entries.size(); ++i) {
        const TParameterChange &x = a.entries[i], &y = b.entries[i];
        if (!(x.key == y.key) || x.isName != y.isName || x.value != y.value || x.name != y.name)
            return false;
    }
    return true;
}

// Whether the bytes are a message.
bool checkDecoded(const QByteArray &bytes)
{
    TSysexMessage message;
    QString error;
    if (!CConsoleSysex_orbix::decode(bytes, &message, &error)) {
        if (error.isEmpty())
            std::abort(); // a refusal names its reason
        return false;
    }
    TSysexMessage again;
    if (!CConsoleSysex_orbix::decode(CConsoleSysex_orbix::encode(message), &again) || !sameMessage(message, again))
        std::abort();
    if (message.command != TSysexMessage::PackedDump || message.value < 0
        || message.value > CConsoleSysex_orbix::kMaxPackedDumpLength)
        return true;
    // As the model unpacks it: the codec into the announced length, then the dump.
    QByteArray raw(message.value, Qt::Uninitialized);
    const int produced = NSFastSyncCodec::decompress(reinterpret_cast<const unsigned char *>(message.packed.constData()),
                                                     int(message.packed.size()),
                                                     reinterpret_cast<unsigned char *>(raw.data()), int(raw.size()));
    TSysexMessage dump;
    if (produced == message.value && CConsoleSysex_orbix::unpackedDump(message, raw, &dump)
        && (dump.command != TSysexMessage::BlockDump || dump.key.moduleId != message.key.moduleId))
        std::abort();
    // The packed bytes taken as the dump itself reach the dump reader without the codec.
    CConsoleSysex_orbix::unpackedDump(message, message.packed, &dump);
    return true;
}

NSFuzz::ModelFixture *fixture;

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    NSFuzz::startApplication(argc, argv);
    static NSFuzz::ModelFixture model(true);
    fixture = &model;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const unsigned char *data, size_t size)
{
    if (size < 1)
        return 0;
    const bool repair = data[0] & 1;
    const QByteArray input(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    for (const QByteArray &message : NSFuzz::consoleMessages(input, repair)) {
        if (!checkDecoded(message))
            continue;
        const QByteArray body = NSFuzz::behindF0(message);
        fixture->model().midiInput(0, body.constData(), int(body.size()), true, false);
    }
    // Window requests run as posted calls on the model's thread.
    QCoreApplication::sendPostedEvents();
    fixture->reset();
    return 0;
}
