// The session document: a round trip through the model's document stream, corrupt and
// cut documents that must change nothing, and the document object with the mix-in's
// Save and Open.
#include "consoletestdoubles.h"
#include "scriptedpromptprovider.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <sessiondocument.h>
#include <sessiondocumentformat.h>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <iterator>

namespace {

// Module numbers are looked up by name once, when the program's statics are initialised. They are
// plain ints here, so a test that writes one into a raw document has to cast it to quint16:
// QDataStream writes as many bytes as the C++ type has, and an int would shift the fields after
// it.
const int kInputFade = moduleOf("kInputFadeTime");
const int kMixName = moduleOf("kNameMixModule");
const int kAttLevel = moduleOf("kSetupOutPortAttLevel");
constexpr int kFadeTime = 1;

// Gives a model's document as bytes, so that two models can be compared by what they would save. A
// failed write gives an empty array, which can't be mistaken for a document: even a model at its
// defaults writes 18 bytes.
QByteArray documentOf(CConsoleMemAPI_orbix &model)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    if (model.writeDocument(stream) != S_OK)
        return {};
    return bytes;
}

// Makes five changes from the defaults, three values and two names, and other tests rely on those
// counts: the cut offsets assume 3 values of 10 bytes, and layoutBlock expects 5 entries. Adding a
// change here means adjusting both.
void fill(CConsoleMemAPI_orbix &model)
{
    model.setValue(kInputFade, kFadeTime, 0x3E, 600, IMemAPI::editToken(0), 1);
    model.setValue(kAttLevel, 0, 0x20, -9, IMemAPI::editToken(0), 1);
    model.setValue(135, 0, 23, 194, IMemAPI::editToken(0), 1);
    model.setName(kMixName, 0, 0, QStringLiteral("Vox \u00e9\u4e2d"), IMemAPI::editToken(0), 1);
    // An empty name is a change too. It has to be stored with length 0, or loading would bring
    // back the default name of that element.
    model.setName(kMixName, 0, 23, QString(), IMemAPI::editToken(0), 1);
}

// Bytes to read that note the largest read asked of them: what a reader allocates for one
// read before it knows the bytes are there.
class WatchedBytes final : public QBuffer
{
public:
    explicit WatchedBytes(const QByteArray &bytes)
    {
        // The order matters: QBuffer refuses setData once it is open. Unbuffered lets a request
        // reach readData with the size the reader asked for, not one chosen by a device buffer.
        setData(bytes);
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    qint64 largestRead = 0;

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        // The size is noted before QBuffer cuts it down to what is left, so a request for far more
        // bytes than exist shows at its full size.
        largestRead = qMax(largestRead, maxSize);
        return QBuffer::readData(data, maxSize);
    }
};

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a matching _data
// slot once for each of its rows. The tests build their own models, so they share no state beyond
// the constants above.
class tst_SessionDocument : public QObject
{
    Q_OBJECT

private slots:
    void roundTrip();
    void defaultsMakeAnEmptyDocument();
    void loadResetsWhatTheDocumentLacks();
    void corruptDocuments_data();
    void corruptDocuments();
    void layoutBlock_data();
    void layoutBlock();
    void layoutLengthIsAClaimOnly_data();
    void layoutLengthIsAClaimOnly();
    void documentObject();
    void earlierInsertHoldersLoad_data();
    void earlierInsertHoldersLoad();
    void gainsBeyondTheirLimitLoadAtIt_data();
    void gainsBeyondTheirLimitLoadAtIt();
    void saveAndOpenThroughTheMixIn();
    void documentReadInPartIsKeptBeforeTheFirstSave();
};

void tst_SessionDocument::roundTrip()
{
    CConsoleMemAPI_orbix source;
    fill(source);
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream is given the opposite of QDataStream's default order. The document must come out
    // big-endian all the same: it is read back below through a default stream, and has to equal
    // what documentOf writes through another.
    out.setByteOrder(QDataStream::LittleEndian);
    QCOMPARE(source.writeDocument(out), S_OK);
    QCOMPARE(out.byteOrder(), QDataStream::LittleEndian); // left as it was given

    CConsoleMemAPI_orbix target;
    // The two leading digits of a proxy's name are the element in hexadecimal: "20" is 0x20, the
    // element that fill sets to -9, and "21" is its neighbour, which stays at its default.
    TestProxy level(nullptr, QStringLiteral("20kSetupOutPortAttLevel/kOutPortLevel"));
    TestProxy untouched(nullptr, QStringLiteral("21kSetupOutPortAttLevel/kOutPortLevel"));
    TestProxy name(nullptr, QStringLiteral("00kNameMixModule/kNameShort"));
    target.bindProxy(&level, 0);
    target.bindProxy(&untouched, 0);
    target.bindProxy(&name, 0);
    QDataStream in(bytes);
    QCOMPARE(target.readDocument(in), S_OK);
    QCOMPARE(target.getValue(kInputFade, kFadeTime, 0x3E, 0, 0), 600);
    QCOMPARE(target.getValue(kAttLevel, 0, 0x20, 0, 0), -9);
    QCOMPARE(target.getValue(135, 0, 23, 0, 0), 194);
    QCOMPARE(target.name(kMixName, 0, 0), QStringLiteral("Vox \u00e9\u4e2d"));
    QCOMPARE(target.name(kMixName, 0, 23), QString());
    // Binding delivers the present value, hence the leading 0, and loading then adds one entry for
    // the element that changed. The neighbour keeps its single entry, so a load must not announce
    // values that stay the same.
    QCOMPARE(level.values, (QList<int>{0, -9}));
    QCOMPARE(untouched.values, QList<int>{0});
    QCOMPARE(name.names, (QStringList{"MIX1", QStringLiteral("Vox \u00e9\u4e2d")}));
    QCOMPARE(documentOf(target), bytes);
}

void tst_SessionDocument::defaultsMakeAnEmptyDocument()
{
    CConsoleMemAPI_orbix model;
    // Only what differs from the defaults is written, so this is the smallest document: magic 4,
    // version 2 and three counts or lengths of 4 bytes each, 18 in all. A new format version
    // changes the "0003" below.
    const QByteArray bytes = documentOf(model);
    // No values, no names, no window layout.
    QCOMPARE(bytes.toHex(),
             QByteArray("4f524258"
                        "0003"
                        "00000000"
                        "00000000"
                        "00000000"));
}

void tst_SessionDocument::loadResetsWhatTheDocumentLacks()
{
    CConsoleMemAPI_orbix blank;
    const QByteArray bytes = documentOf(blank);
    CConsoleMemAPI_orbix model;
    fill(model);
    // Loading replaces the model's state and doesn't merge into it: the document mentions neither
    // the level nor the name set by fill, yet both must return to their defaults of 0 and "MIX1".
    QDataStream in(bytes);
    QCOMPARE(model.readDocument(in), S_OK);
    QCOMPARE(model.getValue(kAttLevel, 0, 0x20, 0, 0), 0);
    QCOMPARE(model.name(kMixName, 0, 0), QStringLiteral("MIX1"));
}

void tst_SessionDocument::corruptDocuments_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("status");
    constexpr int kNotASession = IConsoleMemAPI::kDocumentNotASession;
    constexpr int kNewer = IConsoleMemAPI::kDocumentNewerVersion;
    constexpr int kCut = IConsoleMemAPI::kDocumentTruncated;
    constexpr int kCorrupt = IConsoleMemAPI::kDocumentCorrupt;

    CConsoleMemAPI_orbix source;
    fill(source);
    const QByteArray good = documentOf(source);
    // magic 4, version 2 bytes, value count 4, values of 10 bytes each (3 of them), name
    // count 4, names: key 6, length 2, units; then the layout's length 4 (no layout).
    const int valuesEnd = 10 + 3 * 10;
    // The end of the names is counted back from the end of the document, since the names vary in
    // length. Leaving out the layout's 4 bytes matters: a cut inside those is not an error of the
    // settings and gives another result.
    const int namesEnd = int(good.size()) - 4;
    QTest::newRow("empty") << QByteArray() << kCut;
    QTest::newRow("magic only") << good.left(4) << kCut;
    QTest::newRow("cut in the version") << good.left(5) << kCut;
    // Byte 25 lies in the middle of the second value, which takes up bytes 20 to 29. The first
    // value is complete, so this row also covers a reader that has already accepted something
    // before it fails.
    QTest::newRow("cut in a value") << good.left(10 + 15) << kCut;
    QTest::newRow("cut before the names") << good.left(valuesEnd) << kCut;
    QTest::newRow("cut in a name") << good.left(namesEnd - 3) << kCut;
    QTest::newRow("last byte of the names missing") << good.left(namesEnd - 1) << kCut;
    QTest::newRow("another magic") << QByteArray("ORBY") + good.mid(4) << kNotASession;
    // The version is stored high byte first, so these two bytes make 4, one above the present 3.
    // The explicit length 2 is needed because QByteArray would otherwise stop at the leading zero
    // byte and insert nothing.
    QTest::newRow("another version") << good.left(4) + QByteArray("\x00\x04", 2) + good.mid(6) << kNewer;
    // Version 0 lies below the first version, so it counts as corrupt and not as newer.
    QTest::newRow("version 0") << good.left(4) + QByteArray("\x00\x00", 2) + good.mid(6) << kCorrupt;

    // Builds a document with a single value and no names. The quint16 and qint32 parameters fix
    // the widths of the fields, 2 + 2 + 2 + 4 bytes. The rows using it have sound framing, so the
    // status must come from checking the value against the console's parameters.
    const auto withValue = [&](quint16 module, quint16 parameter, quint16 index, qint32 value) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << CSessionDocumentFormat_orbix::kMagic << CSessionDocumentFormat_orbix::kVersion << quint32(1) << module
               << parameter << index << value << quint32(0);
        return bytes;
    };
    QTest::newRow("unknown module") << withValue(999, 0, 0, 1) << kCorrupt;
    QTest::newRow("unknown parameter") << withValue(quint16(kInputFade), 7, 0, 1) << kCorrupt;
    // Elements count from 0, so 64 is the first one past a block of 64.
    QTest::newRow("element beyond block") << withValue(quint16(kInputFade), 1, 64, 1) << kCorrupt;
    QTest::newRow("value out of range") << withValue(quint16(kAttLevel), 0, 0, 1) << kCorrupt;
    QTest::newRow("name parameter as value") << withValue(quint16(kMixName), 0, 0, 1) << kCorrupt;

    QByteArray huge;
    {
        QDataStream stream(&huge, QIODevice::WriteOnly);
        stream << CSessionDocumentFormat_orbix::kMagic << CSessionDocumentFormat_orbix::kVersion << quint32(0xFFFFFFFF);
    }
    // Nothing follows the count, yet the expected status is corrupt and not cut. The count
    // therefore has to be judged before a value is read or room is made for 4294967295 of them.
    QTest::newRow("count beyond the console") << huge << kCorrupt;
    QByteArray longName;
    {
        QDataStream stream(&longName, QIODevice::WriteOnly);
        stream << CSessionDocumentFormat_orbix::kMagic << CSessionDocumentFormat_orbix::kVersion << quint32(0)
               << quint32(1) << quint16(kMixName) << quint16(0) << quint16(0) << quint16(0xFFFF);
    }
    // The same rule for a name: the length 65535 is refused as such, before the reader finds that
    // no characters follow.
    QTest::newRow("name too long") << longName << kCorrupt;
}

void tst_SessionDocument::corruptDocuments()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, status);
    CConsoleMemAPI_orbix model;
    // The model starts away from its defaults, so that a load which resets it first and fails
    // later would be noticed.
    model.setValue(kAttLevel, 0, 5, -3, IMemAPI::editToken(0), 1);
    model.setName(kMixName, 0, 5, QStringLiteral("Keep"), IMemAPI::editToken(0), 1);
    const QByteArray before = documentOf(model);
    TestProxy watcher(nullptr, QStringLiteral("05kSetupOutPortAttLevel/kOutPortLevel"));
    model.bindProxy(&watcher, 0);

    QDataStream in(bytes);
    // The expectation has to be set before the read. Qt Test also fails the test if the warning
    // never comes, so the message is part of what is checked.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("session document not read"));
    // The cause, which the session commands show as the status text.
    QCOMPARE(int(model.readDocument(in)), status);
    QCOMPARE(documentOf(model), before);
    // The one entry comes from binding. A second would mean that the failed load had touched the
    // value, even if it put it back afterwards and the documents compared equal.
    QCOMPARE(watcher.values, QList<int>{-3});
}

void tst_SessionDocument::layoutBlock_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("layout");

    CConsoleMemAPI_orbix source;
    fill(source);
    QList<TParameterChange> contents;
    {
        // The stream keeps its own reference to the bytes, so reading from a temporary array is
        // fine here.
        QDataStream in(documentOf(source));
        QCOMPARE(CSessionDocumentFormat_orbix::read(in, &contents), S_OK);
    }
    const auto document = [&](const QByteArray &layout) {
        QByteArray bytes;
        QDataStream out(&bytes, QIODevice::WriteOnly);
        CSessionDocumentFormat_orbix::write(out, contents, layout);
        return bytes;
    };
    const QByteArray layout("window layout bytes");
    const QByteArray withLayout = document(layout);
    const QByteArray withoutLayout = document(QByteArray());
    // A document of the first version: the same without the layout's length.
    QByteArray firstVersion = withoutLayout.left(withoutLayout.size() - 4);
    // Offset 5 is the low byte of the version, after 4 bytes of magic and the high byte, which is
    // already 0. Setting it alone gives version 1.
    firstVersion[5] = 1;

    QTest::newRow("layout") << withLayout << int(S_OK) << layout;
    QTest::newRow("no layout") << withoutLayout << int(S_OK) << QByteArray();
    QTest::newRow("first version") << firstVersion << int(S_OK) << QByteArray();
    // S_FALSE is still a success code: the settings were read and the layout was not. One byte is
    // missing from the 19 claimed, and the 18 present are not handed out as a partial layout.
    QTest::newRow("layout cut short") << withLayout.left(withLayout.size() - 1) << int(S_FALSE) << QByteArray();
    QTest::newRow("layout length cut") << withoutLayout.left(withoutLayout.size() - 2) << int(S_FALSE) << QByteArray();
    QByteArray tooLong = withoutLayout;
    tooLong.replace(tooLong.size() - 4, 4, QByteArray("\x7f\xff\xff\xff", 4));
    QTest::newRow("layout longer than allowed") << tooLong << int(S_FALSE) << QByteArray();
}

// The settings stand apart from the window layout: whatever is wrong with the layout
// block, the parameters are read whole.
void tst_SessionDocument::layoutBlock()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(QByteArray, layout);
    QList<TParameterChange> contents;
    // Filled beforehand to show that the reader clears it when there is no usable layout. A caller
    // could otherwise take old bytes for the document's own.
    QByteArray readLayout("left over");
    QString error;
    QDataStream in(bytes);
    QCOMPARE(int(CSessionDocumentFormat_orbix::read(in, &contents, &error, &readLayout)), result);
    QCOMPARE(readLayout, layout);
    QCOMPARE(contents.size(), 5);
    QCOMPARE(error.isEmpty(), result == S_OK);

    CConsoleMemAPI_orbix model;
    if (result != S_OK)
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read without its window layout"));
    // The first stream stands at its end after the read, so the model gets a fresh one over the
    // same bytes.
    QDataStream again(bytes);
    QCOMPARE(int(model.readDocument(again)), result);
    QCOMPARE(model.getValue(kAttLevel, 0, 0x20, 0, 0), -9);
}

void tst_SessionDocument::layoutLengthIsAClaimOnly_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("layoutSize");
    // Magic, version 2, no values, no names, then the layout's length.
    const QByteArray head = QByteArray::fromHex("4f524258" "0002" "00000000" "00000000");
    QTest::newRow("18 bytes claiming 16 MiB") << head + QByteArray::fromHex("01000000") << int(S_FALSE) << 0;
    QTest::newRow("a claim of 16 MiB with 1000 bytes")
        << head + QByteArray::fromHex("01000000") + QByteArray(1000, 'x') << int(S_FALSE) << 0;
    // A genuine layout larger than the 262144 bytes allowed for a single read, so it has to be
    // read in at least two pieces and joined. This keeps the limit on reads from becoming a limit
    // on layouts.
    QTest::newRow("a layout of 300000 bytes") << head + QByteArray::fromHex("000493e0") + QByteArray(300000, 'x')
                                              << int(S_OK) << 300000;
}

// The layout's length is read before its bytes: a document cut short, or made to claim
// more than it holds, must not cost the memory it claims.
void tst_SessionDocument::layoutLengthIsAClaimOnly()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, result);
    QFETCH(int, layoutSize);
    WatchedBytes device(bytes);
    QDataStream in(&device);
    QList<TParameterChange> contents;
    QByteArray layout;
    QCOMPARE(int(CSessionDocumentFormat_orbix::read(in, &contents, nullptr, &layout)), result);
    QCOMPARE(layout, QByteArray(layoutSize, 'x'));
    // A reader that asked for the claimed length at once would show 16777216 here. The limit
    // applies to one request, not to their sum.
    QVERIFY2(device.largestRead <= 256 * 1024, qPrintable(QString::number(device.largestRead)));
}

void tst_SessionDocument::documentObject()
{
    CConsoleMemAPI_orbix model;
    auto *document = dynamic_cast<NS_Utilities::TDocuSaveLoad_orbix *>(model.documentObject());
    QVERIFY(document);
    QVERIFY(!document->DSL_documentDirty());
    QCOMPARE(document->DSL_defaultExt(), QStringLiteral(".ses"));

    // Edits of the editor make it dirty; the console's own changes do not.
    model.setValue(kAttLevel, 0, 1, -1, 1, 0);
    QVERIFY(!document->DSL_documentDirty());
    model.setValue(kAttLevel, 0, 1, -2, IMemAPI::editToken(0), 1);
    QVERIFY(document->DSL_documentDirty());

    QByteArray bytes = documentOf(model);
    QDataStream good(bytes);
    // The load test only judges whether the stream holds a session. It answers with plain S_OK or
    // E_FAIL, not with the detailed causes that readDocument gives.
    QCOMPARE(document->DSL_loadTest(good, 0), S_OK);
    QByteArray other("not a session");
    QDataStream bad(other);
    QCOMPARE(document->DSL_loadTest(bad, 0), E_FAIL);

    // A new document puts the edited level back from -2 to 0. The reset itself must not count as
    // an edit, so the document is clean afterwards.
    document->DSL_newDocument();
    QCOMPARE(model.getValue(kAttLevel, 0, 1, 0, 0), 0);
    QVERIFY(!document->DSL_documentDirty());
    QVERIFY(!document->DSL_documentBound());
}

// The insert holders of the matrix and stereo outputs were a block of their own until
// version 2; such a document loads them as the outputs', and the cue and monitor inserts
// of a present one stay where they are.
void tst_SessionDocument::earlierInsertHoldersLoad_data()
{
    QTest::addColumn<quint16>("version");
    QTest::addColumn<quint16>("index");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("element");
    // The old block's index moves by 24 in module 133: 0 becomes 24 and 11 becomes 35. In version
    // 3 the same module number 134 has its present meaning, so index 2 stays 2. Only the version
    // tells the two apart.
    QTest::newRow("version 1, matrix 1") << quint16(1) << quint16(0) << 133 << 24;
    QTest::newRow("version 2, ST B R") << quint16(2) << quint16(11) << 133 << 35;
    QTest::newRow("version 3, MON ST") << CSessionDocumentFormat_orbix::kVersion << quint16(2) << 134 << 2;
}

void tst_SessionDocument::earlierInsertHoldersLoad()
{
    QFETCH(quint16, version);
    QFETCH(quint16, index);
    QFETCH(int, module);
    QFETCH(int, element);
    constexpr qint32 kGeq4 = 137 + 3;
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << CSessionDocumentFormat_orbix::kMagic << version << quint32(1) << quint16(134) << quint16(0) << index
               << kGeq4 << quint32(0);
        // The layout's length belongs only to versions after the one without a layout. Leaving it
        // out of a later version would make the read return S_FALSE instead of the S_OK expected
        // below.
        if (version > CSessionDocumentFormat_orbix::kVersionWithoutLayout)
            stream << quint32(0);
    }
    CConsoleMemAPI_orbix model;
    QDataStream in(bytes);
    QCOMPARE(model.readDocument(in), S_OK);
    QCOMPARE(model.getValue(module, 0, element, 0, 0), kGeq4);
    // A moved holder must not also remain in the present block 134. The remainder keeps the
    // element within the indices 0 to 2 there: the old index 11 checks element 2.
    if (module != 134)
        QCOMPARE(model.getValue(134, 0, index % 3, 0, 0), 0);
}

// Documents written before -24 dB meant cuts only (or by hand) may hold boosts under it:
// they load at the limit, as the console would hold them, and are saved so.
void tst_SessionDocument::gainsBeyondTheirLimitLoadAtIt_data()
{
    QTest::addColumn<quint16>("version");
    QTest::newRow("version 1") << quint16(1);
    QTest::newRow("version 2") << quint16(2);
    QTest::newRow("this version") << CSessionDocumentFormat_orbix::kVersion;
}

void tst_SessionDocument::gainsBeyondTheirLimitLoadAtIt()
{
    QFETCH(quint16, version);
    // Gains are stored in half-decibel steps around 48, which is 0 dB: 48 + 20 is +10 dB and 0 is
    // -24 dB.
    constexpr quint16 kLimit = 2, kFirstGain = 4, kCentre = 48;
    const quint16 geq = quint16(moduleOf("kGEQ"));
    // Units 4 and 5 have different limits, which shows that each unit's gains are held to its own.
    // Under limit 3 a stored 68 loads as 48, while the cut 18 stays. Under limit 2, 6 dB are 12
    // steps, so a stored 0 loads as 48 - 12 = 36.
    const struct
    {
        quint16 parameter, unit;
        qint32 value, loaded;
    } entries[] = {
        {kLimit, 4, 3, 3}, // -24 dB: cuts only
        {kFirstGain, 4, kCentre + 20, kCentre}, // +10 dB
        {kFirstGain + 1, 4, kCentre - 30, kCentre - 30},
        {kLimit, 5, 2, 2}, // 6 dB
        {kFirstGain + 30, 5, 0, kCentre - 12}, // -24 dB
    };
    QByteArray bytes;
    {
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << CSessionDocumentFormat_orbix::kMagic << version << quint32(std::size(entries));
        // The fields are streamed with the types of the struct, which have the widths the format
        // wants. Changing a member's type would change the document.
        for (const auto &entry : entries)
            stream << geq << entry.parameter << entry.unit << entry.value;
        stream << quint32(0);
        if (version > CSessionDocumentFormat_orbix::kVersionWithoutLayout)
            stream << quint32(0);
    }
    CConsoleMemAPI_orbix model;
    QDataStream in(bytes);
    QCOMPARE(model.readDocument(in), S_OK);
    for (const auto &entry : entries)
        QCOMPARE(model.getValue(geq, entry.parameter, entry.unit, 0, 0), entry.loaded);
}

void tst_SessionDocument::saveAndOpenThroughTheMixIn()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("show.ses"));
    ScriptedPromptProvider prompts;

    CConsoleMemAPI_orbix model;
    fill(model);
    CSessionDocument_orbix *document = model.document();
    // The scripted answer has no extension, yet the file must appear as show.ses: saving adds it.
    // Answers have to be queued before the call that asks for them.
    prompts.fileAnswers.append({folder.filePath(QStringLiteral("show")), QStringLiteral("Session ( *.ses)")});
    QCOMPARE(document->DSL_save(nullptr, 0), S_OK);
    QVERIFY(QFile::exists(path));
    QVERIFY(document->DSL_documentBound());
    QVERIFY(!document->DSL_documentDirty());

    CConsoleMemAPI_orbix other;
    prompts.fileAnswers.append({path, QStringLiteral("Session ( *.ses)")});
    QCOMPARE(other.document()->DSL_load(nullptr, 0), S_OK);
    QCOMPARE(documentOf(other), documentOf(model));
    QCOMPARE(other.document()->DSL_documentName(), path);

    // A file that is no session is refused with the mix-in's message; nothing changes.
    QFile foreign(folder.filePath(QStringLiteral("foreign.ses")));
    QVERIFY(foreign.open(QIODevice::WriteOnly));
    foreign.write("something else entirely");
    foreign.close();
    prompts.fileAnswers.append({foreign.fileName(), QStringLiteral("Session ( *.ses)")});
    // The refused file leaves the second model with the session it loaded before, which is why its
    // document is compared with the first model's again.
    QCOMPARE(other.document()->DSL_load(nullptr, 0), E_ABORT);
    QCOMPARE(documentOf(other), documentOf(model));
    QCOMPARE(prompts.unexpected, 0);
}

void tst_SessionDocument::documentReadInPartIsKeptBeforeTheFirstSave()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("cut.ses"));
    const QString backup = path + QStringLiteral(".bak");
    // A missing or unreadable file gives empty bytes, so a comparison with real contents fails
    // instead of passing by accident.
    const auto contentsOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A document whose window layout is cut short.
    QByteArray cut;
    {
        CConsoleMemAPI_orbix source;
        fill(source);
        QList<TParameterChange> contents;
        QDataStream in(documentOf(source));
        QCOMPARE(CSessionDocumentFormat_orbix::read(in, &contents), S_OK);
        QDataStream out(&cut, QIODevice::WriteOnly);
        QCOMPARE(CSessionDocumentFormat_orbix::write(out, contents, QByteArray("window layout bytes")), S_OK);
        cut.chop(1);
        // The file is closed, and its bytes written out, when this block ends. That has to happen
        // before the model opens the same path below.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly) && file.write(cut) == cut.size());
    }
    ScriptedPromptProvider prompts;
    CConsoleMemAPI_orbix model;
    CSessionDocument_orbix *document = model.document();
    prompts.fileAnswers.append({path, QStringLiteral("Session ( *.ses)")});
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("read without its window layout"));
    // The format's reader returns S_FALSE for such bytes, but the document object reports S_OK and
    // tells the user by a message instead.
    QCOMPARE(document->DSL_load(nullptr, 0), S_OK);
    QCOMPARE(model.getValue(kAttLevel, 0, 0x20, 0, 0), -9);
    // Opened, and the user is told it was not all of it.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.messages().first().icon, ScriptedPromptProvider::Warning);
    QCOMPARE(prompts.messages().first().text,
             QStringLiteral("'%1' was read in part: its settings were loaded, its window layout is damaged. The file "
                            "is kept as '%1.bak' before it is saved over.")
                 .arg(path));

    // The first save over it keeps the file as it was beside it; later ones leave that copy.
    for (const int level : {-10, -11}) {
        model.setValue(kAttLevel, 0, 0x20, level, IMemAPI::editToken(0), 1);
        QCOMPARE(document->DSL_save(nullptr, 0), S_OK);
        QCOMPARE(contentsOf(backup), cut);
        QCOMPARE(contentsOf(path), documentOf(model));
    }
    // A document read whole is saved without a copy.
    QVERIFY(QFile::remove(backup));
    prompts.fileAnswers.append({path, QStringLiteral("Session ( *.ses)")});
    QCOMPARE(document->DSL_load(nullptr, 0), S_OK);
    QCOMPARE(document->DSL_save(nullptr, 0), S_OK);
    QVERIFY(!QFile::exists(backup));
    // Still the one message from the first load: opening the complete document adds none.
    QCOMPARE(prompts.messages().size(), 1);
    QCOMPARE(prompts.unexpected, 0);
}

// Supplies main with an application object and runs the slots. The class is declared in this
// source file, so its moc output has to be included after it.
QTEST_MAIN(tst_SessionDocument)
#include "tst_sessiondocument.moc"
