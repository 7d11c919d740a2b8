// Writes the seeds of the fuzz targets (corpus/<target>/seed-N): small valid inputs of
// every kind each reader takes. Run by hand after a format changes:
//   build/fuzz/fuzz/fuzz_seeds fuzz/corpus
#include <consolecatalogue.h>
#include <consolesysex.h>
#include <fastsynccodec.h>
#include <sessiondocumentformat.h>
#include <undorecord.h>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRect>
#include <QVariant>

#include <damagedlibrary.h>

#include <cstdio>
#include <cstring>
#include <limits.h>
#include <link.h>
#include <vector>

namespace {

// The catalogue's answer is dereferenced unchecked, so the name has to be a block it holds. Taking
// the ids from the catalogue keeps the seeds right if modules are renumbered.
int moduleOf(const char *name)
{
    return CConsoleCatalogue_orbix::instance().block(QString::fromLatin1(name))->moduleId;
}

// Files are numbered by position in the list, so inserting a seed renumbers those after it, and a
// shorter list leaves higher-numbered files of an earlier run in place. A failed open or a short
// write is reported on stderr and the remaining seeds are still written.
void writeSeeds(const QString &root, const char *target, const QList<QByteArray> &seeds)
{
    QDir dir(root);
    dir.mkpath(QString::fromLatin1(target));
    for (qsizetype n = 0; n < seeds.size(); ++n) {
        QFile file(dir.filePath(QStringLiteral("%1/seed-%2").arg(QLatin1StringView(target)).arg(n)));
        if (!file.open(QIODevice::WriteOnly) || file.write(seeds[n]) != seeds[n].size())
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
    }
}

// Fills the four fields that most commands need; version, text, entries and packed keep their
// defaults until the caller sets them.
TSysexMessage message(TSysexMessage::Command command, TParameterKey key = {}, int value = 0,
                      const QString &name = QString())
{
    TSysexMessage m;
    m.command = command;
    m.key = key;
    m.value = value;
    m.name = name;
    return m;
}

QList<QByteArray> sysexSeeds()
{
    const int fade = moduleOf("kInputFadeTime");
    const int mixName = moduleOf("kNameMixModule");
    QList<TSysexMessage> messages;
    // The order matters: the first three are picked by index for the conversation at the end. A
    // key reads module, parameter, element, so {fade, 1, 5} is parameter 1 of element 5.
    messages << message(TSysexMessage::Identity, {}, 0) << message(TSysexMessage::ValueChange, {fade, 1, 5}, 77)
             << message(TSysexMessage::NameChange, {mixName, 0, 2}, 0, QStringLiteral("Vox"))
             << message(TSysexMessage::Request, {fade, 1, 5}) << message(TSysexMessage::DumpRequest, {fade, 0, 0})
             << message(TSysexMessage::IdentityRequest) << message(TSysexMessage::DumpAck, {fade, 0, 0}, 1)
             << message(TSysexMessage::MeterControl, {}, 1) << message(TSysexMessage::PackedDumpRequest, {fade, 0, 0})
             << message(TSysexMessage::WindowRequest, {}, 3);
    messages[0].version = 1;
    messages[0].text = QStringLiteral("seed console");
    TSysexMessage dump = message(TSysexMessage::BlockDump, {mixName, 0, 0});
    // The second entry has an empty name, so the dump covers a name of no characters beside an
    // ordinary one.
    dump.entries = {{{mixName, 0, 0}, true, 0, QStringLiteral("Lead")}, {{mixName, 0, 1}, true, 0, QString()}};
    messages << dump;
    TSysexMessage window = message(TSysexMessage::WindowRequest, {}, 2);
    // The 32 hex digits become 16 raw bytes, the same digits as the id in the layout seeds.
    window.packed = QByteArray::fromHex("ecbc421ca96b47a8860fc6db13313140");
    messages << window;
    const TCatalogueBlock *meters = CConsoleCatalogue_orbix::instance().block(moduleOf("kMeterCueRaw"));
    TSysexMessage meter = message(TSysexMessage::MeterBlock, {meters->moduleId, 0, 0});
    // One entry for each parameter of each element, with elements in the outer loop, the order in
    // which ModelFixture::resetMeters also builds its block. The reading tells elements apart:
    // element 3 gets 1003.
    for (int element = 0; element < meters->elementCount; ++element) {
        for (const TCatalogueParameter &parameter : meters->parameters)
            meter.entries.append({{meters->moduleId, parameter.number, element}, false, 1000 + element, {}});
    }
    messages << meter;
    // A packed dump of the block dump above.
    const QByteArray dumpBytes = CConsoleSysex_orbix::encode(dump);
    // The compressor works in a table its caller owns, which needs kTableEntries entries and is
    // cleared before use.
    std::vector<std::int32_t> table(NSFastSyncCodec::kTableEntries);
    NSFastSyncCodec::clearTable(table.data());
    // The 64 spare bytes leave room for output that comes out longer than its input.
    QByteArray packed(dumpBytes.size() + 64, '\0');
    const int length = NSFastSyncCodec::compress(reinterpret_cast<const unsigned char *>(dumpBytes.constData()),
                                                 int(dumpBytes.size()), reinterpret_cast<unsigned char *>(packed.data()),
                                                 int(packed.size()), table.data());
    // Without a positive length there is nothing to wrap, so this seed is left out and the
    // conversation moves down one number.
    if (length > 0) {
        // The value carries the unpacked size, while the packed bytes are cut to the length the
        // compressor returned.
        TSysexMessage packedDump = message(TSysexMessage::PackedDump, {mixName, 0, 0}, int(dumpBytes.size()));
        packedDump.packed = packed.left(length);
        messages << packedDump;
    }

    // The first byte: checksums taken as they are.
    QList<QByteArray> seeds;
    for (const TSysexMessage &m : messages)
        seeds << QByteArray(1, '\0') + CConsoleSysex_orbix::encode(m);
    // A conversation: the console answers, sends a change and a name.
    seeds << QByteArray(1, '\0') + CConsoleSysex_orbix::encode(messages[0]) + CConsoleSysex_orbix::encode(messages[1])
            + CConsoleSysex_orbix::encode(messages[2]) + CConsoleSysex_orbix::encode(dump);
    return seeds;
}

QList<QByteArray> documentSeeds()
{
    const int fade = moduleOf("kInputFadeTime");
    const int mixName = moduleOf("kNameMixModule");
    const QList<TParameterChange> contents{{{fade, 1, 5}, false, 77, {}},
                                           {{mixName, 0, 2}, true, 0, QStringLiteral("Vox")}};
    QByteArray layout;
    {
        QDataStream out(&layout, QIODevice::WriteOnly);
        // One window record of four values: a text key, a rectangle, an invalid value and a
        // number.
        out << QVariant(QStringLiteral("1;{ecbc421c-a96b-47a8-860f-c6db13313140}")) << QVariant(QRect(10, 20, 300, 200))
            << QVariant() << QVariant(uint(0));
        // A record of four invalid values ends the layout, since its key is invalid.
        for (int i = 0; i < 4; ++i)
            out << QVariant();
    }
    QList<QByteArray> seeds;
    // Append makes the stream start behind the mode byte; without it, writing would begin at
    // position 0 and the mode byte would be lost.
    const auto document = [&](const QList<TParameterChange> &c, const QByteArray &l) {
        QByteArray bytes(1, '\0'); // big-endian, current stream version
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        CSessionDocumentFormat_orbix::write(out, c, l);
        return bytes;
    };
    // The three cases are nothing at all, contents alone, and contents with a layout.
    seeds << document({}, {}) << document(contents, {}) << document(contents, layout);
    // A version 1 document: no layout block.
    QByteArray old = document(contents, {});
    // Index 0 is the mode byte, so index 6 is the sixth byte of the document itself.
    old[6] = '\x01';
    // An empty byte array takes four bytes in a QDataStream, its length alone, so cutting four
    // removes the whole layout block.
    seeds << old.left(old.size() - 4);
    return seeds;
}

// These seeds have no leading mode byte, because the undo target takes its whole input as the
// record.
QList<QByteArray> undoSeeds()
{
    const int fade = moduleOf("kInputFadeTime");
    const int mixName = moduleOf("kNameMixModule");
    QList<QByteArray> seeds;
    QByteArray one, two;
    {
        QDataStream out(&one, QIODevice::WriteOnly);
        CUndoRecord_orbix::writeValue(out, {fade, 1, 5}, 77);
    }
    {
        // Entries follow each other in one stream, so this record holds a name and then a value,
        // two changes of a single step.
        QDataStream out(&two, QIODevice::WriteOnly);
        CUndoRecord_orbix::writeName(out, {mixName, 0, 2}, QStringLiteral("Vox"));
        CUndoRecord_orbix::writeValue(out, {fade, 1, 6}, 6000);
    }
    seeds << QByteArray() << one << two;
    return seeds;
}

QList<QByteArray> addressSeeds()
{
    // The element byte is the element plus one.
    QList<QByteArray> seeds;
    // The first byte stands in a literal of its own because a hex escape takes in every hex digit
    // after it: "\x0605" would be read as one character. Byte 6 binds to element 5, byte 1 to
    // element 0. Semicolons separate the parts of an address.
    seeds << QByteArray("\x06") + "05kInputFadeTime/kFadeTime" << QByteArray("\x01") + "FEkInputFadeTime/kFadeTime"
          << QByteArray("\x03") + "FEkInputFadeTime" << QByteArray("\x03") + "FEkInputFadeTime/"
          << QByteArray("\x01") + "00kNameMixModule/;02FEkInputFadeTime/kFadeTime"
          << QByteArray("\x04") + "FCkInputFadeTime/kFadeTime;02FAkInputFadeTime/kFadeTime"
          << QByteArray("\x01") + " 5kInputFadeTime/kFadeTime";
    return seeds;
}

QList<QByteArray> layoutSeeds()
{
    QList<QByteArray> seeds;
    // Mode 0 leads the target to readLayout, big-endian and with the large byte cap.
    QByteArray layout(1, '\0');
    {
        QDataStream out(&layout, QIODevice::WriteOnly | QIODevice::Append);
        // The target reads with this version whatever the mode byte says, so the seed has to be
        // written with it too.
        out.setVersion(QDataStream::Qt_6_4);
        out << QVariant(QStringLiteral("1;{ecbc421c-a96b-47a8-860f-c6db13313140}")) << QVariant(QRect(10, 20, 300, 200))
            << QVariant(QByteArray("state")) << QVariant(uint(1));
        out << QVariant(QStringLiteral("2;{ecbc421c-a96b-47a8-860f-c6db13313141}")) << QVariant(QRect(0, 0, 50, 60))
            << QVariant(3.5) << QVariant(uint(0));
        // The reader stops at the first of these: it is value 8 counted from 0, the key of a third
        // record, and it is null.
        for (int i = 0; i < 4; ++i)
            out << QVariant();
    }
    // Bit 0 sends the target to readMap; with bit 3 clear the cap is 256 entries, well above the
    // five written here.
    QByteArray preferences(1, '\x01');
    {
        QDataStream out(&preferences, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_4);
        QMap<int, QVariant> map{{1, QVariant(2)}, {7, QVariant(true)}, {9, QVariant(QStringLiteral("MIDI 1"))},
                                {12, QVariant(QPoint(3, 4))}, {13, QVariant(QSize(5, 6))}};
        out << map;
    }
    seeds << layout << preferences;
    return seeds;
}

QList<QByteArray> settingsSeeds()
{
    // The first byte picks the reader: 0 the preferences file, 1 a preferences stream,
    // 2 and 3 the layer defaults of a named and the unnamed window.
    QList<QByteArray> seeds;
    // The zero byte is made by count, since a QByteArray built from a literal would end at it. In
    // the second seed the escape can share the literal, because a bracket is no hex digit. That
    // seed mixes plain text, a QSettings point, a comma list and a byte array, so the values are
    // not all numbers.
    seeds << QByteArray(1, '\0') + "[preferences]\nenum0=3\nenum10=0\nenum23=300\nenum17=-5\n"
                        "enum8={ecbc421c-a96b-47a8-860f-c6db13313140}\nenum9=MIDI 2\nenum11=MIDI 1\n"
          << QByteArray("\x24[preferences]\nenum0=x\nenum1=@Point(3 4)\nenum2=1, 2\n"
                        "enum22=true\nenum25=255\nenum1025=@ByteArray(abc)\n");
    QByteArray stream(1, '\x09'); // with the ports
    {
        QDataStream out(&stream, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(QDataStream::Qt_6_4);
        // The same kinds of setting arrive here as int, bool, uint and text, so conversion between
        // variant types is exercised, as with the text "3" under key 17.
        QMap<int, QVariant> map{{0, QVariant(5)},
                                {10, QVariant(true)},
                                {23, QVariant(uint(17))},
                                {24, QVariant(256)},
                                {8, QVariant(QStringLiteral("{ecbc421c-a96b-47a8-860f-c6db13313140}"))},
                                {9, QVariant(QStringLiteral("not a port"))},
                                {11, QVariant(QStringLiteral("MIDI 1"))},
                                {22, QVariant(0)},
                                {17, QVariant(QStringLiteral("3"))}};
        out << map;
    }
    seeds << stream;
    // The backslash is how an INI file writes a QSettings group separator, giving
    // InputStrips/Preferences/LayerDefault. The numbers sit at the edges of 32 bits: -1,
    // 4294967295 as the largest unsigned value, and 4294967296 one past it. The last value is a
    // size instead of a number.
    seeds << QByteArray("\x02[InputStrips]\nPreferences\\LayerDefault=-1\n")
          << QByteArray("\x03[Preferences]\nLayerDefault=4294967295\n")
          << QByteArray("\x02[InputStrips]\nPreferences\\LayerDefault=4294967296\n")
          << QByteArray("\x03[Preferences]\nLayerDefault=@Size(5 6)\n");
    return seeds;
}

} // namespace

// Shared objects of this machine's kind as small as the library check reads them: a
// needed library and a run path, the same cut inside its segment, a needed name no path can
// be, more needed libraries than any library has, and a run path of "$ORIGIN"s.
QList<QByteArray> libraryFileSeeds()
{
    const QByteArray whole = TestLib::craftedLibrary({"liborbix_needed.so"}, "$ORIGIN/../Linux");
    // The offset counts the ELF header and two program headers, so it has to match the layout
    // craftedLibrary writes. With 64-bit headers that is 64 + 2 * 56 = 176, and the cut at 184
    // falls halfway through the first 16-byte dynamic entry.
    const qsizetype dynamicAt = sizeof(ElfW(Ehdr)) + 2 * sizeof(ElfW(Phdr));
    // PATH_MAX includes the terminating null, so a name of that many characters is already one too
    // long.
    return {whole, whole.left(dynamicAt + 8), TestLib::craftedLibrary({QByteArray(PATH_MAX, 'n')}),
            TestLib::craftedLibrary(QByteArrayList(513, "libc.so.6")),
            TestLib::craftedLibrary({"liborbix_needed.so"}, "$ORIGIN:${ORIGIN}/x:$ORIGIN$ORIGIN")};
}

// Returns 2 when the corpus folder is not given and 0 once all lists have been gone through; seeds
// that could not be written show on stderr only.
int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz_seeds <corpus folder>\n");
        return 2;
    }
    const QString root = QString::fromLocal8Bit(argv[1]);
    writeSeeds(root, "console_sysex", sysexSeeds());
    writeSeeds(root, "session_document", documentSeeds());
    writeSeeds(root, "undo_record", undoSeeds());
    writeSeeds(root, "parameter_address", addressSeeds());
    writeSeeds(root, "window_layout", layoutSeeds());
    // The MIDI input takes the console's messages as the sysex reader does.
    writeSeeds(root, "midi_input", sysexSeeds());
    writeSeeds(root, "editor_settings", settingsSeeds());
    writeSeeds(root, "library_file", libraryFileSeeds());
    return 0;
}
