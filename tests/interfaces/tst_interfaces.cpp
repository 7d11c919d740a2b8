// The inline helpers every deliverable compiles in: the GUID byte order and the bounded
// entry tag.
#include <guid.h>
#include <igenericeditorplugininterface_orbix.h>
#include <taddonentry.h>
#include <vicodec.h>

#include <QTest>
#include <QUuid>

#include <cstring>

// Data-driven checks in which each _data slot supplies rows and the slot of the same name runs
// once per row. The GUID rows pair a constant with the QUuid parsed from its text, so Qt acts as
// an independent reference for both byte orders. The tag rows pair the text given with the text
// that must be read back.
class tst_Interfaces : public QObject
{
    Q_OBJECT

private slots:
    void swapGuidByteOrder_data();
    void swapGuidByteOrder();
    void entryTagIsBounded_data();
    void entryTagIsBounded();
};

void tst_Interfaces::swapGuidByteOrder_data()
{
    QTest::addColumn<V_GUID_orbix>("textual");
    QTest::addColumn<QUuid>("uuid");
    QTest::newRow("component") << V_GUID_orbix{0xA4CFC8D9, 0x71E5, 0x469F, 0xBC, 0xB9, 0x77,
                                               0xAC,       0xEA,   0xE8,   0xD7, 0x36}
                               << QUuid(QStringLiteral("{A4CFC8D9-71E5-469F-BCB9-77ACEAE8D736}"));
    QTest::newRow("plug-in interface") << IID_IGenericEditorPluginInterface_orbix
                                       << QUuid(QStringLiteral("{6E5CB24E-A0BB-400D-9B75-042334A0C76A}"));
    // Only the last eight bytes are non-zero and the swap leaves those in place, so this value
    // looks the same in both orders.
    QTest::newRow("IUnknown") << IID_IUnknown_orbix << QUuid(QStringLiteral("{00000000-0000-0000-C000-000000000046}"));
    QTest::newRow("fast-sync codec") << kFastSyncCodecClassId
                                     << QUuid(QStringLiteral("{A66A9A88-F9E5-4454-8930-CEB67809D75D}"));
    QTest::newRow("zero") << V_GUID_orbix{} << QUuid();
}

void tst_Interfaces::swapGuidByteOrder()
{
    QFETCH(V_GUID_orbix, textual);
    QFETCH(QUuid, uuid);
    // Textual order is what QUuid calls RFC 4122 bytes.
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(textual.bytes), 16), uuid.toRfc4122());

    // The native layout is QUuid's own memory, compared bytewise by the editor.
    const V_GUID_orbix native = ::swapGuidByteOrder(textual);
    QUuid copied;
    // On a little-endian machine the first row's leading bytes A4 CF C8 D9 must arrive here as D9
    // C8 CF A4.
    std::memcpy(static_cast<void *>(&copied), native.bytes, sizeof native.bytes);
    QCOMPARE(copied, uuid);
    // The swap is its own inverse, so one function converts in both directions.
    QCOMPARE(::swapGuidByteOrder(native), textual);

    V_GUID_orbix out;
    ::swapGuidByteOrder(&out, &textual);
    QCOMPARE(out, native);
}

void tst_Interfaces::entryTagIsBounded_data()
{
    QTest::addColumn<QByteArray>("given");
    QTest::addColumn<QByteArray>("kept");
    QTest::newRow("eight") << QByteArray("SCENE___") << QByteArray("SCENE___");
    QTest::newRow("short") << QByteArray("ST") << QByteArray("ST");
    QTest::newRow("empty") << QByteArray("") << QByteArray();
    // Thirteen characters go in and the first eight stay.
    QTest::newRow("too long") << QByteArray("STIN____EXTRA") << QByteArray("STIN____");
}

void tst_Interfaces::entryTagIsBounded()
{
    QFETCH(QByteArray, given);
    QFETCH(QByteArray, kept);
    TAddOnEntry entry;
    // The filler exposes a missing terminator: "ST" would read back with X characters behind it.
    std::memset(entry.tag, 'X', sizeof entry.tag);
    setAddOnEntryTag(entry, given.constData());
    QCOMPARE(QByteArray(entry.tag), kept);
    QCOMPARE(QByteArray(addOnEntryTag(entry).data(), int(addOnEntryTag(entry).size())), kept);

    // A record filled by someone else without a terminating NUL is still read within bounds.
    std::memset(entry.tag, 'Y', sizeof entry.tag);
    // With no NUL in the array, only the length limit can end the tag.
    QCOMPARE(addOnEntryTag(entry).size(), kAddOnTagLength);
    // A null pointer counts as an empty tag and must clear the Y filler.
    setAddOnEntryTag(entry, nullptr);
    QVERIFY(addOnEntryTag(entry).empty());
}

QTEST_APPLESS_MAIN(tst_Interfaces)
#include "tst_interfaces.moc"
