// The port list made from a port proxy's plugs: the record layout, the host's order,
// names with and without semicolons, and what the caller frees.
#include <guiduuid.h>
#include <imidiportaccessor.h>
#include <tmiditransport_orbix.h>

#include <QMap>
#include <QTest>
#include <QUuid>

namespace {

// Keeps the plugs of both directions in public maps that a test fills directly.
class FakeAccessor final : public IMIDIPortAccessor_orbix
{
public:
    // The accessor lives on the test's stack, so a release must not delete it.
    void Release() override { }
    QUuid portIdentity(const QString &, bool) const override { return {}; }
    QString portName(const QUuid &) const override { return {}; }
    int numberOfPlugs(bool output) const override { return int(plugs(output).size()); }
    const QMap<QUuid, QString> &plugs(bool output) const override { return output ? outputs : inputs; }

    QMap<QUuid, QString> inputs;
    QMap<QUuid, QString> outputs;
};

QString nameOf(const TMIDIPortEntry &entry)
{
    // No length is given, so the name has to end with a null character.
    return QString::fromUtf16(reinterpret_cast<const char16_t *>(entry.name));
}

} // namespace

class tst_MIDITransport : public QObject
{
    Q_OBJECT

private slots:
    void listsInTheHostsOrder_data();
    void listsInTheHostsOrder();
    void emptyWithoutAccessorOrList();
};

void tst_MIDITransport::listsInTheHostsOrder_data()
{
    QTest::addColumn<bool>("outputs");
    QTest::newRow("inputs") << false;
    QTest::newRow("outputs") << true;
}

void tst_MIDITransport::listsInTheHostsOrder()
{
    QFETCH(bool, outputs);
    FakeAccessor accessor;
    const QUuid a = QUuid::createUuid();
    const QUuid b = QUuid::createUuid();
    const QUuid c = QUuid::createUuid();
    // The side asked for gets three plugs and the other side one, which would raise the count to 4
    // if the sides were mixed.
    QMap<QUuid, QString> &plugs = outputs ? accessor.outputs : accessor.inputs;
    // The text up to the first semicolon is the port number and all the rest is the name, further
    // semicolons included.
    plugs.insert(a, QStringLiteral("12;Port B;with a semicolon"));
    plugs.insert(b, QStringLiteral("3;ORBIX <[Inp]>"));
    plugs.insert(c, QStringLiteral("7;"));
    (outputs ? accessor.inputs : accessor.outputs).insert(QUuid::createUuid(), QStringLiteral("1;other side"));

    TMIDIPortList list;
    QCOMPARE(TMIDITransport_orbix::MIDIPorts(&accessor, outputs, &list), S_OK);
    QCOMPARE(list.count, 3);
    // Ordered by number: 3, 7, 12. Sorted as text "12" would come first, and the map's own order
    // follows the random ids.
    const QUuid ids[] = {b, c, a};
    const QString names[] = {QStringLiteral("ORBIX <[Inp]>"), QString(), QStringLiteral("Port B;with a semicolon")};
    const std::uint32_t refs[] = {3, 7, 12};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(list.entries[i].portRef, refs[i]);
        QCOMPARE(uuidFromGuid(list.entries[i].portId), ids[i]);
        // A plug without a name, "7;", still gets an empty string, not a null pointer.
        QVERIFY(list.entries[i].name);
        QCOMPARE(nameOf(list.entries[i]), names[i]);
    }
    // The entries belong to the caller; freeing them also resets the list.
    freeMIDIPortList(list);
    QCOMPARE(list.count, 0);
    QVERIFY(!list.entries);
}

void tst_MIDITransport::emptyWithoutAccessorOrList()
{
    TMIDIPortList list;
    // No accessor means no ports, which is a success with an empty list; only a missing list is an
    // error.
    QCOMPARE(TMIDITransport_orbix::MIDIPorts(nullptr, false, &list), S_OK);
    QCOMPARE(list.count, 0);
    QVERIFY(!list.entries);
    FakeAccessor accessor;
    QCOMPARE(TMIDITransport_orbix::MIDIPorts(&accessor, true, nullptr), E_INVALIDARG);
    QCOMPARE(TMIDITransport_orbix::MIDIPorts(&accessor, true, &list), S_OK);
    QCOMPARE(list.count, 0);
}

QTEST_GUILESS_MAIN(tst_MIDITransport)
#include "tst_miditransport.moc"
