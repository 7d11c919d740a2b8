// The editor's preferences: defaults, the console's own preferences, the two value sets,
// what a stream carries, QSettings with hand-written and corrupt files, and use from
// several threads and from callbacks that come back in.
#include <fakememapi.h>
#include <filesizelimit.h>

#include <editoriprefsquery.h>
#include <iprefsowner_orbix.h>

#include <iunknown.h>
#include <orbixsettings.h>

#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The default of the two port preferences, in the form QUuid gives a null id as text.
const QString kNullPortId = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
const QString kPortA = QStringLiteral("{3b1f6c2a-58d4-4e0b-9a61-2c7e15d348f0}");

// The fields stand in the order of Model::setValue's parameters, so expected calls can be written
// as plain lists. The defaulted comparison lets QCOMPARE compare whole lists of calls.
struct ModelCall
{
    int module, parameter, index, value, token, transmit;
    bool operator==(const ModelCall &) const = default;
};

// A console model that answers from its own table and records what was written.
class Model final : public TestLib::FakeMemAPI
{
public:
    // The answer carries the index, so a test sees which one was asked for: index 11 gives 111.
    // Another module or parameter gives -1. onGet runs first, while the preferences' own call is
    // still under way.
    int getValue(int module, int parameter, int index, int, int) override
    {
        if (onGet)
            onGet();
        return module == 146 && parameter == 0 ? 100 + index : -1;
    }
    // Returns S_FALSE because the preferences answer S_OK for values they keep themselves; this
    // tells the two apart.
    HRESULT setValue(int module, int parameter, int index, int value, int token, int transmit) override
    {
        writes.append({module, parameter, index, value, token, transmit});
        return S_FALSE;
    }
    QList<ModelCall> writes;
    std::function<void()> onGet;
};

// Model and host are borrowed pointers, and null stands for "none". Tests may change them while
// the preferences object exists. The counter is atomic because usedFromSeveralThreads() reports
// colour changes from four threads.
class Owner final : public IPrefsOwner_orbix
{
public:
    IMemAPI *prefsConsoleModel() override { return model; }
    HRESULT prefsQueryHost(REFIID iid, void **out) override
    {
        if (!host)
            return E_FAIL;
        return host->QueryInterface(iid, out);
    }
    void prefsSystemColorChanged() override
    {
        // Counted before the callback runs, so a callback that reads the counter finds its own
        // change in it.
        ++colorChanges;
        if (onColor)
            onColor();
    }

    IMemAPI *model = nullptr;
    IUnknown *host = nullptr;
    std::atomic<int> colorChanges{0};
    std::function<void()> onColor;
};

// Lives on the stack, so the reference count is a constant and Release() deletes nothing. It
// answers for any interface with itself and notes which one was asked for.
class Host final : public IUnknown
{
public:
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        asked = iid;
        *out = this;
        return S_OK;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    V_GUID_orbix asked;
};

// Every id the tests try. 26 is known to no table and shows what happens to a foreign id.
const QList<int> kAllIds{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                         19, 20, 21, 22, 23, 24, 25, 26, 1025};

// A value of the preference's kind that no default has.
QVariant sampleValue(int id)
{
    switch (id) {
    case 8:
    case 9:
        return kPortA;
    case 11:
    case 12:
    case 1025:
        return QStringLiteral("text %1").arg(id);
    case 0:
        // Within the range a load accepts; 8 would be turned into the default.
        return 5;
    case 23:
    case 24:
    case 25:
        // Gives 33, 34 and 35: inside 0 to 255 and different for each colour, so values that
        // change places are noticed.
        return 10 + id;
    case 17:
        return 3;
    default:
        // 0 and 1 are the values a switch keeps through the settings; a 2 would come back as 1.
        return id % 2 ? 0 : 1;
    }
}

// The version is fixed because the form of a stored QVariant depends on it. mapIn() and the
// loading tests set the same one.
QByteArray streamOf(const std::function<void(QDataStream &)> &write)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream.setVersion(QDataStream::Qt_6_4);
    write(stream);
    return bytes;
}

// Reads the bytes without EditorIPrefsQuery, as the QMap the stream is meant to hold. So the
// layout itself is checked, not just that saving and loading agree.
QMap<int, QVariant> mapIn(const QByteArray &bytes)
{
    QDataStream stream(bytes);
    stream.setVersion(QDataStream::Qt_6_4);
    QMap<int, QVariant> map;
    stream >> map;
    return map;
}

// A picture of every id for comparing before and after. Ids without a value are in it as invalid
// variants, so one that gains a value is noticed too.
QHash<int, QVariant> valuesOf(EditorIPrefsQuery &prefs)
{
    QHash<int, QVariant> values;
    for (int id : kAllIds)
        values.insert(id, prefs.getValue(id));
    return values;
}

} // namespace

class tst_EditorPrefs : public QObject
{
    Q_OBJECT

private slots:
    void freshValues_data();
    void freshValues();
    void portIds_data();
    void portIds();
    void consolePreferences_data();
    void consolePreferences();
    void systemColorChanges_data();
    void systemColorChanges();
    void valueSets();
    void streamMembership_data();
    void streamMembership();
    void streamLoadTakesStreamIdsOnly_data();
    void streamLoadTakesStreamIdsOnly();
    void corruptStreamChangesNothing_data();
    void corruptStreamChangesNothing();
    void settingsRoundTrip();
    void settingsKeys();
    void savingSettings_data();
    void savingSettings();
    void handWrittenSettings_data();
    void handWrittenSettings();
    void settingsReachTheConsole();
    void callbacksMayComeBack();
    void queryHostInterface_data();
    void queryHostInterface();
    void usedFromSeveralThreads();
};

void tst_EditorPrefs::freshValues_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QVariant>("value");
    QTest::newRow("0 device id") << 0 << QVariant(0);
    for (int id : {1, 2, 3, 4, 10, 14, 15, 16, 22})
        QTest::addRow("%d", id) << id << QVariant(1);
    for (int id : {17, 18, 19, 20, 21})
        QTest::addRow("%d", id) << id << QVariant(0);
    QTest::newRow("23 red") << 23 << QVariant(172);
    QTest::newRow("24 green") << 24 << QVariant(168);
    QTest::newRow("25 blue") << 25 << QVariant(153);
    QTest::newRow("8 input port") << 8 << QVariant(kNullPortId);
    QTest::newRow("9 output port") << 9 << QVariant(kNullPortId);
    // No default: invalid until set.
    for (int id : {5, 6, 7, 13, 11, 12, 1025, 26})
        QTest::addRow("%d none", id) << id << QVariant();
}

void tst_EditorPrefs::freshValues()
{
    QFETCH(int, id);
    QFETCH(QVariant, value);
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    QCOMPARE(prefs.getValue(id), value);
    // Comparing variants is not enough: Qt treats numeric variants of different types as equal,
    // such as an int 1 and a bool true.
    QCOMPARE(prefs.getValue(id).metaType(), value.metaType());
}

void tst_EditorPrefs::portIds_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QUuid>("port");
    QTest::newRow("fresh") << QVariant() << QUuid();
    QTest::newRow("port") << QVariant(kPortA) << QUuid(kPortA);
    QTest::newRow("not a port id") << QVariant(QStringLiteral("port A")) << QUuid();
    QTest::newRow("empty") << QVariant(QString()) << QUuid();
}

void tst_EditorPrefs::portIds()
{
    QFETCH(QVariant, stored);
    QFETCH(QUuid, port);
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    // An invalid variant marks the "fresh" row, where nothing is stored and both ports have to be
    // null.
    if (stored.isValid()) {
        prefs.setValue(9, stored);
        // "true" asks for the output port, id 9. The input port, id 8, was not set and stays null.
        QCOMPARE(prefs.getPortId(true), port);
        QCOMPARE(prefs.getPortId(false), QUuid());
    } else {
        QCOMPARE(prefs.getPortId(true), port);
        QCOMPARE(prefs.getPortId(false), port);
    }
}

void tst_EditorPrefs::consolePreferences_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("index");
    // The order of the console's indexes is not that of the ids: 5, 6, 7 and 13 go to 11, 9, 10
    // and 12.
    QTest::newRow("5") << 5 << 11;
    QTest::newRow("6") << 6 << 9;
    QTest::newRow("7") << 7 << 10;
    QTest::newRow("13") << 13 << 12;
}

void tst_EditorPrefs::consolePreferences()
{
    QFETCH(int, id);
    QFETCH(int, index);
    Owner owner;
    Model model;
    owner.model = &model;
    EditorIPrefsQuery prefs(&owner);

    // The value comes from the model, not from a value set: id 5 has the index 11 and reads 111.
    QCOMPARE(prefs.getValue(id), QVariant(100 + index));
    QCOMPARE(prefs.setValue(id, 1), S_FALSE); // the model's own answer
    // A change made through setValue() carries the edit token; settingsReachTheConsole() expects 0
    // in that place.
    QCOMPARE(model.writes, (QList<ModelCall>{{146, 0, index, 1, IMemAPI::editToken(0), 1}}));
    // Neither value set took it.
    owner.model = nullptr;
    QCOMPARE(prefs.getValue(id), QVariant());
    prefs.selectValueSet(true);
    QCOMPARE(prefs.getValue(id), QVariant());

    // Without a model they are kept like the others.
    QCOMPARE(prefs.setValue(id, 1), S_OK);
    QCOMPARE(prefs.getValue(id), QVariant(1));
    // Still the one write from before: the value kept without a model was not sent on.
    QCOMPARE(model.writes.size(), 1);
}

void tst_EditorPrefs::systemColorChanges_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("secondSet");
    QTest::addColumn<int>("changes");
    QTest::newRow("22 level meters") << 22 << false << 0;
    QTest::newRow("23 red") << 23 << false << 1;
    QTest::newRow("24 green") << 24 << false << 1;
    QTest::newRow("25 blue") << 25 << false << 1;
    QTest::newRow("26 unknown") << 26 << false << 0;
    // The defaults being saved are not what the workspace shows.
    QTest::newRow("23 red, second set") << 23 << true << 0;
    QTest::newRow("25 blue, second set") << 25 << true << 0;
}

void tst_EditorPrefs::systemColorChanges()
{
    QFETCH(int, id);
    QFETCH(bool, secondSet);
    QFETCH(int, changes);
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    prefs.selectValueSet(secondSet);
    // The call succeeds in every row, also for the unknown id 26 and for the second set; the rows
    // differ only in whether the owner hears of it.
    QCOMPARE(prefs.setValue(id, 99), S_OK);
    QCOMPARE(owner.colorChanges.load(), changes);
}

void tst_EditorPrefs::valueSets()
{
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    prefs.setValue(0, 3);
    QCOMPARE(prefs.selectValueSet(true), S_OK);
    QCOMPARE(prefs.getValue(0), QVariant(0)); // the default, not the first set's 3
    prefs.setValue(0, 6);
    QCOMPARE(prefs.getValue(0), QVariant(6));
    QCOMPARE(prefs.selectValueSet(false), S_OK);
    // The 6 went to the second set only, so the first still has its 3.
    QCOMPARE(prefs.getValue(0), QVariant(3));
}

void tst_EditorPrefs::streamMembership_data()
{
    QTest::addColumn<int>("withPorts");
    QTest::addColumn<QList<int>>("ids");
    // Left out are the console's own 5, 6, 7 and 13, the port ids 8, 9, 11 and 12, and also 22, 26
    // and 1025.
    const QList<int> streamIds{0, 1, 2, 3, 4, 10, 14, 15, 16, 17, 18, 19, 20, 21, 23, 24, 25};
    QTest::newRow("without ports") << 0 << streamIds;
    QList<int> withPorts = streamIds + QList<int>{8, 9, 11, 12};
    // QMap::keys() is in ascending order, so the expected list has to be as well.
    std::sort(withPorts.begin(), withPorts.end());
    QTest::newRow("with ports") << 1 << withPorts;
    // Only 1 asks for the ports; another value that is not zero counts as "without".
    QTest::newRow("ports asked with 2") << 2 << streamIds;
}

void tst_EditorPrefs::streamMembership()
{
    QFETCH(int, withPorts);
    QFETCH(QList<int>, ids);
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    // Defaults are not in a stream: only values that were set.
    QVERIFY(mapIn(streamOf([&](QDataStream &s) { prefs.saveToStream(s, withPorts); })).isEmpty());

    // Sets all ids, also those that do not belong in a stream, so the check of the keys shows that
    // saving leaves them out.
    for (int id : kAllIds)
        prefs.setValue(id, sampleValue(id));
    const QMap<int, QVariant> map = mapIn(streamOf([&](QDataStream &s) { QCOMPARE(prefs.saveToStream(s, withPorts), S_OK); }));
    QCOMPARE(map.keys(), ids);
    for (int id : ids)
        QCOMPARE(map.value(id), sampleValue(id));

    // What one object writes, another reads back.
    Owner otherOwner;
    EditorIPrefsQuery other(&otherOwner);
    QByteArray bytes = streamOf([&](QDataStream &s) { prefs.saveToStream(s, withPorts); });
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QCOMPARE(other.loadFromStream(in, withPorts), S_OK);
    for (int id : ids)
        QCOMPARE(other.getValue(id), sampleValue(id));
    // Three colours were loaded, but the owner is told once for the whole stream, not once for
    // each colour.
    QCOMPARE(otherOwner.colorChanges.load(), 1);
}

void tst_EditorPrefs::streamLoadTakesStreamIdsOnly_data()
{
    QTest::addColumn<int>("withPorts");
    QTest::addColumn<QList<int>>("taken");
    // Of the eight ids in the stream, 5, 22, 26 and 1025 are never taken, and 8 and 11 only
    // together with the ports.
    QTest::newRow("without ports") << 0 << QList<int>{0, 24};
    QTest::newRow("with ports") << 1 << QList<int>{0, 8, 11, 24};
}

void tst_EditorPrefs::streamLoadTakesStreamIdsOnly()
{
    QFETCH(int, withPorts);
    QFETCH(QList<int>, taken);
    const QMap<int, QVariant> map{{0, 5},      {5, 1},      {8, kPortA},    {11, QStringLiteral("MIDI in")},
                                  {22, 0},     {24, 17},    {26, 4},        {1025, QStringLiteral("/tmp")}};
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    const QHash<int, QVariant> before = valuesOf(prefs);
    QByteArray bytes = streamOf([&](QDataStream &s) { s << map; });
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    // Ids that do not belong in a stream are no error: they are passed over and the load still
    // succeeds.
    QCOMPARE(prefs.loadFromStream(in, withPorts), S_OK);
    // Goes through every id, not just those in the stream, so a value that lands under a wrong id
    // is found as well.
    for (int id : kAllIds)
        QCOMPARE(prefs.getValue(id), taken.contains(id) ? map.value(id) : before.value(id));
}

void tst_EditorPrefs::corruptStreamChangesNothing_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<HRESULT>("result");
    QTest::newRow("empty") << QByteArray() << E_FAIL;
    // Announces three pairs and brings one. The 5 that could be read must not be taken either.
    QTest::newRow("cut short") << streamOf([](QDataStream &s) { s << quint32(3) << qint32(0) << QVariant(5); }) << E_FAIL;
    // Announces 2147483647 pairs and brings one; the load has to fail where the data ends.
    QTest::newRow("huge count") << streamOf([](QDataStream &s) { s << quint32(0x7FFFFFFF) << qint32(0) << QVariant(5); })
                                << E_FAIL;
    // The entry for 0 is good, but a value of a kind no preference has makes the whole stream
    // fail, so 0 keeps its old value.
    QTest::newRow("list value") << streamOf([](QDataStream &s) {
        s << QMap<int, QVariant>{{0, 5}, {23, QVariantList{1, 2}}};
    }) << E_FAIL;
    // Written by hand in the form of a stored variant: type, null mark, then a text length of
    // almost 2 GB with no text after it.
    QTest::newRow("huge text") << streamOf([](QDataStream &s) {
        s << quint32(1) << qint32(8) << quint32(QMetaType::QString) << qint8(0) << quint32(0x7FFFFFF0);
    }) << E_FAIL;
    // Whole streams whose values do not fit: those values are passed over.
    QTest::newRow("colour out of range") << streamOf([](QDataStream &s) { s << QMap<int, QVariant>{{23, 300}, {25, -1}}; })
                                         << S_OK;
    // The text could be read as 3, but a stream keeps types, so it is not converted. Settings
    // files differ: there numbers arrive as text.
    QTest::newRow("text for a number") << streamOf([](QDataStream &s) { s << QMap<int, QVariant>{{0, QStringLiteral("3")}}; })
                                       << S_OK;
    QTest::newRow("number for a text") << streamOf([](QDataStream &s) { s << QMap<int, QVariant>{{11, 7}}; }) << S_OK;
    QTest::newRow("port id not a uuid") << streamOf([](QDataStream &s) { s << QMap<int, QVariant>{{8, QStringLiteral("x")}}; })
                                        << S_OK;
}

void tst_EditorPrefs::corruptStreamChangesNothing()
{
    QFETCH(QByteArray, bytes);
    QFETCH(HRESULT, result);
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    // Neither value is a default, so a load that reset the preferences would be told apart from
    // one that left them alone.
    prefs.setValue(0, 2);
    prefs.setValue(11, QStringLiteral("kept"));
    const QHash<int, QVariant> before = valuesOf(prefs);
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    // Loaded with ports, so that the rows for 8 and 11 are turned down for their values and not
    // just because the ports were not asked for.
    QCOMPARE(prefs.loadFromStream(in, 1), result);
    QCOMPARE(valuesOf(prefs), before);
}

void tst_EditorPrefs::settingsRoundTrip()
{
    QTemporaryDir config;
    // Has to come before the QSettings object is made, or the test would write to the user's real
    // configuration. The path is static and holds for the rest of the process.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    for (int id : kAllIds)
        prefs.setValue(id, sampleValue(id));
    QString written;
    {
        // Where the editor keeps them, inside the test's own configuration folder.
        QSettings settings(kOrbixSettingsOrganisation, kOrbixSettingsProduct);
        QCOMPARE(prefs.saveSettings(settings), S_OK);
        written = settings.fileName();
    }
    QVERIFY2(written.startsWith(config.path()), qPrintable(written));
    // A copy is read as a new process reads the file (QSettings caches files it has
    // read or written): numbers come back as text.
    const QString copy = config.filePath(QStringLiteral("copy.conf"));
    QVERIFY(QFile::copy(written, copy));
    QSettings settings(copy, QSettings::IniFormat);
    // Makes sure the copy was really parsed: out of Qt's cache the value would still be a number.
    QCOMPARE(settings.value("preferences/enum23").metaType(), QMetaType::fromType<QString>());
    Owner otherOwner;
    EditorIPrefsQuery other(&otherOwner);
    QCOMPARE(other.loadSettings(settings), S_OK);
    for (int id : kAllIds) {
        // 26 was set like the others, but saving skips it, so the second object has no value for
        // it.
        const QVariant expected = id == 26 ? QVariant() : sampleValue(id); // no table knows 26
        // The type counts too: a number must not come back as text.
        QCOMPARE(other.getValue(id), expected);
    }
}

void tst_EditorPrefs::settingsKeys()
{
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("prefs.ini"));
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    {
        QSettings settings(file, QSettings::IniFormat);
        // Nothing was set, yet every known id gets a key, including ids such as 11 that have no
        // default. 26 gets none.
        prefs.saveSettings(settings);
    }
    QSettings settings(file, QSettings::IniFormat);
    QStringList expected;
    for (int id : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 1025})
        expected.append(QStringLiteral("preferences/enum%1").arg(id));
    QStringList keys = settings.allKeys();
    // Both lists are sorted as text, where "enum10" comes before "enum2"; the order of the ids
    // would not match.
    keys.sort();
    expected.sort();
    QCOMPARE(keys, expected);
    QCOMPARE(settings.value("preferences/enum24").toInt(), 168);
}

// Saving the defaults: a write that fails is reported and leaves the file as it was; a
// file that Qt cannot parse is kept as FILE.bak before it is written again.
void tst_EditorPrefs::savingSettings_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<int>("result");
    // 23 bytes long; the "full" row takes its size limit from this.
    const QByteArray good("[preferences]\nenum23=1\n");
    QTest::newRow("written") << "none" << good << int(S_OK);
    QTest::newRow("the disk refuses") << "full" << good << int(E_FAIL);
    QTest::newRow("a folder in the file's place") << "folder" << QByteArray() << int(E_FAIL);
    QTest::newRow("no folder, none can be made") << "no folder" << QByteArray() << int(E_FAIL);
    QTest::newRow("a file Qt cannot parse") << "none" << QByteArray("[preferences\nenum23=1\n") << int(S_OK);
    // Read when the editor connected: the settings object of the save meets no parse error.
    QTest::newRow("a file Qt cannot parse, read before")
        << "read before" << QByteArray("[preferences\nenum23=1\n") << int(S_OK);
    QTest::newRow("a file Qt cannot parse, the disk refuses")
        << "full" << QByteArray("[preferences\nenum23=1\n") << int(E_FAIL);
}

void tst_EditorPrefs::savingSettings()
{
    QFETCH(QString, fault);
    QFETCH(QByteArray, before);
    QFETCH(int, result);
    QTemporaryDir config;
    QString file = config.filePath(QStringLiteral("orbix.conf"));
    if (fault == QLatin1String("folder")) {
        // A folder with the file's name can be neither read nor replaced as a file.
        QVERIFY(QDir(config.path()).mkdir(QStringLiteral("orbix.conf")));
    } else if (fault == QLatin1String("no folder")) {
        // The parent of the path is a plain file, so no folder can be made there, whatever rights
        // the test runs with.
        QFile plain(config.filePath(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        file = plain.fileName() + QStringLiteral("/orbix.conf");
    } else {
        QFile ini(file);
        QVERIFY(ini.open(QIODevice::WriteOnly));
        ini.write(before);
    }
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    // Differs from the 1 in the prepared file and from the default 172, so the last check can find
    // only the saved value.
    prefs.setValue(23, 9);
    // Stays alive to the end of the test. While it does, Qt shares the file it has already read
    // with the object used for saving, which is how that one misses the parse error.
    std::optional<QSettings> connected;
    if (fault == QLatin1String("read before")) {
        connected.emplace(file, QSettings::IniFormat);
        QCOMPARE(connected->status(), QSettings::FormatError);
    }
    {
        QSettings settings(file, QSettings::IniFormat);
        // One byte more than the old contents: a 23 byte file allows 24. A copy of the old file
        // still fits, the new one with all its keys does not. The limit is lifted before the
        // settings object is destroyed, so a change still pending there would be written then and
        // be found below.
        std::optional<TestLib::FileSizeLimit> limit;
        if (fault == QLatin1String("full"))
            limit.emplace(rlim_t(before.size() + 1));
        QCOMPARE(prefs.saveSettings(settings), result);
    }
    // A file that is missing or cannot be opened gives empty bytes. So an absent ".bak" equals the
    // empty array, and a folder in the file's place equals the row's empty "before".
    const auto contents = [](const QString &path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The broken samples lack the closing bracket of the section; the rows without a prepared file
    // are empty and do not count.
    const bool unparsable = !before.isEmpty() && !before.contains(']');
    // What Qt could not read is kept, also when the new file could not be written.
    QCOMPARE(contents(file + QStringLiteral(".bak")), unparsable ? before : QByteArray());
    if (result != S_OK) {
        QCOMPARE(contents(file), before);
        return;
    }
    // Read as a new process reads it.
    const QString copy = config.filePath(QStringLiteral("copy.conf"));
    QVERIFY(QFile::copy(file, copy));
    QSettings settings(copy, QSettings::IniFormat);
    QCOMPARE(settings.status(), QSettings::NoError);
    QCOMPARE(settings.value("preferences/enum23").toInt(), 9);
}

void tst_EditorPrefs::handWrittenSettings_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QString>("value");
    QTest::newRow("device id") << 0 << QByteArray("6") << "6";
    // An id out of range gives the default 0 and is not cut to the nearest allowed one.
    QTest::newRow("device id out of range") << 0 << QByteArray("8") << "0";
    QTest::newRow("device id negative") << 0 << QByteArray("-1") << "0";
    QTest::newRow("device id not a number") << 0 << QByteArray("six") << "0";
    QTest::newRow("switch 2") << 22 << QByteArray("2") << "1";
    // Anything but zero means on. Cut to a whole number first, 0.5 would have become 0.
    QTest::newRow("switch fraction") << 10 << QByteArray("0.5") << "1";
    QTest::newRow("switch off") << 14 << QByteArray("0") << "0";
    QTest::newRow("colour") << 23 << QByteArray("255") << "255";
    QTest::newRow("colour above") << 23 << QByteArray("256") << "172";
    QTest::newRow("colour empty") << 24 << QByteArray("") << "168";
    // Does not fit an int. It has to give the default 153 and not what is left after an overflow.
    QTest::newRow("colour beyond int") << 25 << QByteArray("99999999999") << "153";
    // Unlike the switches and colours, 17 takes any whole number, so -4 is kept.
    QTest::newRow("direction any number") << 17 << QByteArray("-4") << "-4";
    QTest::newRow("port id") << 8 << QByteArray(kPortA.toLatin1()) << kPortA;
    QTest::newRow("port id not a uuid") << 9 << QByteArray("MIDI 1") << kNullPortId;
    QTest::newRow("port name") << 11 << QByteArray("Port 1") << "Port 1";
    // QSettings reads an unquoted comma as a list of texts. That is not a text, so the preference
    // stays without a value.
    QTest::newRow("port name as a list") << 12 << QByteArray("a, b") << "";
    QTest::newRow("folder as bytes") << 1025 << QByteArray("@ByteArray(/tmp)") << "";
    QTest::newRow("folder broken variant") << 1025 << QByteArray("@Variant(\\0\\0\\0\\x7f\\0\\0)") << "";
}

void tst_EditorPrefs::handWrittenSettings()
{
    QFETCH(int, id);
    QFETCH(QByteArray, stored);
    QFETCH(QString, value);
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("orbix.conf"));
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    // Id 16 is a good entry after the tested one. Its default is 1, so reading 0 later shows that
    // a bad value does not end the load.
    ini.write("[preferences]\nenum" + QByteArray::number(id) + "=" + stored + "\nenum16=0\n");
    ini.close();

    QSettings settings(file, QSettings::IniFormat);
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    QCOMPARE(prefs.loadSettings(settings), S_OK);
    // An invalid variant turns into an empty text, so the rows that expect "" mean "no value".
    QCOMPARE(prefs.getValue(id).toString(), value);
    QCOMPARE(prefs.getValue(16), QVariant(0)); // the rest of the file still counts
}

void tst_EditorPrefs::settingsReachTheConsole()
{
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("orbix.conf"));
    QFile ini(file);
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[preferences]\nenum5=1\n");
    ini.close();
    QSettings settings(file, QSettings::IniFormat);
    Owner owner;
    Model model;
    owner.model = &model;
    EditorIPrefsQuery prefs(&owner);
    // All four console preferences are sent, in the order of their ids. Those missing from the
    // file are read from the model and written back: 6 has the index 9, so 109 goes out. The token
    // is 0 here.
    prefs.loadSettings(settings);
    // 5 from the file; 6, 7 and 13 keep the console's own values.
    QCOMPARE(model.writes, (QList<ModelCall>{{146, 0, 11, 1, 0, 1}, {146, 0, 9, 109, 0, 1},
                                             {146, 0, 10, 110, 0, 1}, {146, 0, 12, 112, 0, 1}}));
}

void tst_EditorPrefs::callbacksMayComeBack()
{
    // The model's notifications and the colour update call the preferences again; no lock
    // is held across either.
    Owner owner;
    Model model;
    owner.model = &model;
    EditorIPrefsQuery prefs(&owner);
    int seenRed = 0;
    owner.onColor = [&] { seenRed = prefs.getValue(23).toInt(); };
    // Reading id 1 inside the callback does not ask the model, so onGet is not entered again. The
    // default 1 becomes 2.
    model.onGet = [&] { prefs.setValue(1, prefs.getValue(1).toInt() + 1); };
    // Asking for 5 goes to the model and runs the callback in the middle of this call; a plain
    // lock held here would block for good.
    QCOMPARE(prefs.getValue(5), QVariant(111));
    QCOMPARE(prefs.getValue(1), QVariant(2));
    prefs.setValue(23, 200);
    // The value is stored before the owner is told, so the callback already reads the new 200.
    // Loading a stream below keeps the same order with 201.
    QCOMPARE(seenRed, 200);
    QByteArray bytes = streamOf([](QDataStream &s) { s << QMap<int, QVariant>{{23, 201}}; });
    QDataStream in(bytes);
    in.setVersion(QDataStream::Qt_6_4);
    QCOMPARE(prefs.loadFromStream(in, 0), S_OK);
    QCOMPARE(seenRed, 201);
}

void tst_EditorPrefs::queryHostInterface_data()
{
    QTest::addColumn<bool>("withOwner");
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<bool>("withOut");
    QTest::addColumn<HRESULT>("result");
    QTest::newRow("host") << true << true << true << S_OK;
    QTest::newRow("null out pointer") << true << true << false << E_FAIL;
    QTest::newRow("no host") << true << false << true << E_FAIL;
    QTest::newRow("no owner") << false << true << true << E_FAIL;
}

void tst_EditorPrefs::queryHostInterface()
{
    QFETCH(bool, withOwner);
    QFETCH(bool, withHost);
    QFETCH(bool, withOut);
    QFETCH(HRESULT, result);
    Owner owner;
    Host host;
    if (withHost)
        owner.host = &host;
    EditorIPrefsQuery prefs(withOwner ? &owner : nullptr);
    void *out = nullptr;
    // A missing owner, host or out pointer each ends in E_FAIL, so the out value is looked at only
    // after success.
    QCOMPARE(prefs.queryHostInterface(withOut ? &out : nullptr), result);
    if (result == S_OK) {
        QCOMPARE(out, static_cast<void *>(&host));
        QCOMPARE(host.asked, (V_GUID_orbix{0x0958ECAA, 0x6709, 0x4267, 0x96, 0x96, 0x33, 0xD5, 0x6F, 0xEC, 0x4F, 0x6A}));
    }
}

void tst_EditorPrefs::usedFromSeveralThreads()
{
    // The host's thread, the GUI thread and the model's threads share the object.
    Owner owner;
    EditorIPrefsQuery prefs(&owner);
    // The threads set a flag because a failed QVERIFY would only return from the lambda; the flag
    // is checked after all have joined.
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                prefs.setValue(17, i);
                // Threads 0 and 3 share red, 1 has green and 2 blue. The remainder keeps the
                // values in the colour range: at 256 they start again at 0.
                prefs.setValue(23 + t % 3, i % 256);
                // No thread sets 22, and both sets have a default for it, so it has to be valid
                // whichever set is selected.
                if (!prefs.getValue(22).isValid())
                    wrong = true;
                QByteArray bytes;
                QDataStream out(&bytes, QIODevice::WriteOnly);
                prefs.saveToStream(out, 1);
                // Only thread 0 changes the set, ten times in its 500 rounds, and goes straight
                // back. Its own colour writes therefore always meet the first set.
                if (t == 0 && i % 50 == 0) {
                    prefs.selectValueSet(true);
                    prefs.selectValueSet(false);
                }
            }
        });
    }
    for (std::thread &thread : threads)
        thread.join();
    QVERIFY(!wrong);
    // Every colour write to the current preferences is reported (thread 0's always go
    // there); those of other threads that land in the second set while thread 0 has it
    // selected change nothing shown.
    QVERIFY(owner.colorChanges.load() >= 500);
    // Four threads make 500 colour writes each, so more than 2000 reports would mean that a write
    // was reported twice.
    QVERIFY(owner.colorChanges.load() <= 4 * 500);
}

QTEST_GUILESS_MAIN(tst_EditorPrefs)
#include "tst_editorprefs.moc"
