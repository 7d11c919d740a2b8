// What the strip, meter, patch and effect windows ask of the console model besides
// values: effect types, the windows registered per effect unit, name observers over a
// run of characters, the key-select table and the head amps, and the windows the
// console's panel asks for.
#include "consolelink.h"
#include "consoletestdoubles.h"

#include <consolesysex.h>
#include <fakeclientservices.h>
#include <guiduuid.h>

#include <consolememapi.h>
#include <guid.h>
#include <sessiondocument.h>
#include <tnameobserver.h>

#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <memory>

// Each test drives a model through direct calls, bound proxies or raw MIDI input, then reads the
// outcome from the model, an editor widget or recorded service calls. Tests with a _data() partner
// run once per row of its table. Windows registered for an effect type are what a console's
// request by unit later looks up: the request comes in on one thread, is queued, and opens its
// window once the GUI thread delivers posted events. The metatype declaration lets a table column
// hold a class id.
Q_DECLARE_METATYPE(V_GUID_orbix)

namespace {

constexpr int kEffect = 118;
constexpr int kEffectType = 10;
// Source argument for changes made in the editor, passed with a following 1; the name test passes
// -1 and 0 instead for a change from the console.
constexpr int kEdit = IMemAPI::editToken(0);
constexpr int kWindowControl = 10;

// Window class ids in textual byte order.
constexpr V_GUID_orbix kHeron{0x29DCF356, 0x017E, 0x45F9, 0x84, 0x2A, 0xBE, 0x41, 0x15, 0x20, 0xBD, 0x68};
constexpr V_GUID_orbix kGroups{0xECBC421C, 0xA96B, 0x47A8, 0x86, 0x0F, 0xC6, 0xDB, 0x13, 0x31, 0x31, 0x40};
constexpr V_GUID_orbix kNobody{0x01020304, 0x0506, 0x0708, 0x09, 0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10};

// The editor's services as far as opening windows goes: every call recorded with its
// thread; no window comes back, as for a class id no plug-in offers.
class OpeningServices : public TestLib::FakeClientServices
{
public:
    struct Call
    {
        QUuid classId;
        int entry = 0;
        bool show = false;
        QThread *thread = nullptr;
    };
    // Records the call before failing, so a test sees what was asked for without any widget being
    // created. A null class id is recorded as the null QUuid instead of being dereferenced.
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool show) override
    {
        calls.append({classId ? *classId : QUuid(), entry, show, QThread::currentThread()});
        clear(out);
        return E_FAIL;
    }
    QList<Call> calls;
};

} // namespace

class tst_ConsoleEditors : public QObject
{
    Q_OBJECT

private slots:
    void effectTypeIds_data();
    void effectTypeIds();
    void registrationKeepsItsOwnCopyOfTheId();
    void registrationRefusals_data();
    void registrationRefusals();
    void nameObserverShowsAndStoresItsCharacters();
    void nameObserverAbandonedEditShowsStoredName();
    void selectedChannelHeldByEveryEntry();
    void headAmpBlocksAnswerHeadAmpSource();
    void metersAreNoSettings();
    void consoleWindowRequests_data();
    void consoleWindowRequests();
    void windowRequestDiesWithTheModel();
};

void tst_ConsoleEditors::effectTypeIds_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("type");
    QTest::newRow("equalizer") << "HERONEQ" << 52;
    QTest::newRow("tape deck") << "SPOOLBOX" << 53;
    QTest::newRow("compressor") << "VANTOR9S" << 49;
    // The lookup is case-sensitive: HERONEQ gives 52, HeronEq gives -1.
    QTest::newRow("caption, not window name") << "HeronEq" << -1;
    QTest::newRow("empty") << "" << -1;
}

// Starts result at 4711, which neither outcome uses, so the comparison proves that the model wrote
// it: S_OK beside a type, E_FAIL beside -1. The result pointer is optional, as the last call
// shows.
void tst_ConsoleEditors::effectTypeIds()
{
    QFETCH(QString, name);
    QFETCH(int, type);
    CConsoleMemAPI_orbix model;
    int result = 4711;
    QCOMPARE(model.effectTypeId(name, 0, &result), type);
    QCOMPARE(result, type < 0 ? E_FAIL : S_OK);
    QCOMPARE(model.effectTypeId(name, 0, nullptr), type);
}

// Registers a window for value 52 on each of eight units, with entries 1 to 8, through an id that
// is freed before the lookups. A model that kept the pointer would read released memory here.
void tst_ConsoleEditors::registrationKeepsItsOwnCopyOfTheId()
{
    CConsoleMemAPI_orbix model;
    const V_GUID_orbix heron = swapGuidByteOrder(kHeron);
    {
        auto temporary = std::make_unique<V_GUID_orbix>(heron);
        for (int unit = 0; unit < 8; ++unit)
            QCOMPARE(model.registerEditorForValue(kEffect, kEffectType, unit, 52, temporary.get(), unit + 1), S_OK);
    } // the caller's id is gone
    // Index 2 was registered with entry 2 + 1 = 3 for value 52; the same unit with value 53 has no
    // window.
    const auto third = model.editorForValue(kEffect, kEffectType, 2, 52);
    QVERIFY(third);
    QCOMPARE(third->classId, QByteArray(reinterpret_cast<const char *>(heron.bytes), 16));
    QCOMPARE(third->entry, 3);
    QVERIFY(!model.editorForValue(kEffect, kEffectType, 2, 53));

    // One per (module, parameter, index, value): a later one replaces.
    const V_GUID_orbix other(0x1, 0x2, 0x3, 0, 0, 0, 0, 0, 0, 0, 4);
    QCOMPARE(model.registerEditorForValue(kEffect, kEffectType, 2, 52, &other, 9), S_OK);
    QCOMPARE(model.editorForValue(kEffect, kEffectType, 2, 52)->entry, 9);
    QCOMPARE(model.editorForValue(kEffect, kEffectType, 1, 52)->entry, 2);
}

void tst_ConsoleEditors::registrationRefusals_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("index");
    QTest::addColumn<bool>("withId");
    QTest::newRow("null id") << kEffect << kEffectType << 0 << false;
    QTest::newRow("unit 9") << kEffect << kEffectType << 8 << true;
    QTest::newRow("negative unit") << kEffect << kEffectType << -1 << true;
    QTest::newRow("unknown parameter") << kEffect << 9 << 0 << true;
    QTest::newRow("unresolved names") << 0xFFFF << 0xFFFF << 0 << true;
}

// A refusal has to leave nothing behind: after E_INVALIDARG, a lookup under the same key must come
// back empty.
void tst_ConsoleEditors::registrationRefusals()
{
    QFETCH(int, module);
    QFETCH(int, parameter);
    QFETCH(int, index);
    QFETCH(bool, withId);
    CConsoleMemAPI_orbix model;
    const V_GUID_orbix id(0x1, 0x2, 0x3, 0, 0, 0, 0, 0, 0, 0, 4);
    QCOMPARE(model.registerEditorForValue(module, parameter, index, 52, withId ? &id : nullptr, 1), E_INVALIDARG);
    QVERIFY(!model.editorForValue(module, parameter, index, 52));
}

// Follows one name through an observer covering its first four characters. The editor is created
// after the model and owns the observer, so the observer is destroyed while the model it is bound
// to still exists.
void tst_ConsoleEditors::nameObserverShowsAndStoresItsCharacters()
{
    CConsoleMemAPI_orbix model;
    const int names = moduleOf("kNameInputChannel");
    model.setName(names, 0, 5, QStringLiteral("Overheads"), kEdit, 1);
    QLineEdit editor;
    // A patch row's short name: the first four characters.
    auto *observer = new TNameObserver_orbix(&editor, QStringLiteral("05kNameInputChannel/kNameShort"), 0, 4);
    QCOMPARE(observer->parent(), &editor);
    connect(observer, &TNameObserver_orbix::nameChange, &editor, &QLineEdit::setText);
    // Attached before binding, because bindProxy() itself reports the current name once before it
    // returns; the count of 1 checks this.
    QSignalSpy shown(observer, &TNameObserver_orbix::nameChange);
    QCOMPARE(model.bindProxy(observer, 0), S_OK);
    QCOMPARE(shown.size(), 1);
    QCOMPARE(editor.text(), QStringLiteral("Over"));

    // Unchanged text keeps the longer name whole; typed text replaces it.
    observer->setShortNameFromParent();
    QCOMPARE(model.name(names, 0, 5), QStringLiteral("Overheads"));
    // "Kick drum" is cut to "Kick" and becomes the entire stored name; the tail of "Overheads" is
    // not joined to it.
    editor.setText(QStringLiteral("Kick drum"));
    observer->setShortNameFromParent();
    QCOMPARE(model.name(names, 0, 5), QStringLiteral("Kick"));
    QCOMPARE(editor.text(), QStringLiteral("Kick"));

    // The console's changes reach the editor, on its thread.
    model.setName(names, 0, 5, QStringLiteral("Snare"), -1, 0);
    QCOMPARE(editor.text(), QStringLiteral("Snar"));
}

void tst_ConsoleEditors::nameObserverAbandonedEditShowsStoredName()
{
    CConsoleMemAPI_orbix model;
    QLineEdit editor;
    auto *observer = TNameObserver_orbix::CreateAndConnect(&editor, QStringLiteral("02kDCAName/kNameShort"), false);
    QCOMPARE(model.bindProxy(observer, 0), S_OK);
    QCOMPARE(editor.text(), QStringLiteral("DCA3"));
    editor.setText(QStringLiteral("Drms"));
    // Puts the stored name back into the editor and leaves the model untouched, so typed text that
    // was not committed is dropped.
    observer->reloadValues();
    QCOMPARE(editor.text(), QStringLiteral("DCA3"));
    QCOMPARE(model.name(moduleOf("kDCAName"), 0, 2), QStringLiteral("DCA3"));

    // Committed with editingFinished(), whatever the windows' flag says.
    editor.setText(QStringLiteral("Vox"));
    // Emitted by hand, since setText() does not raise editingFinished(). The text reaches the
    // model through the connection made by CreateAndConnect().
    emit editor.editingFinished();
    QCOMPARE(model.name(moduleOf("kDCAName"), 0, 2), QStringLiteral("Vox"));
}

void tst_ConsoleEditors::selectedChannelHeldByEveryEntry()
{
    CConsoleMemAPI_orbix model;
    const int keys = moduleOf("kBackupKeySelect");
    TestProxy left(nullptr, QStringLiteral("FEkBackupKeySelect/kKeySelectSelCh"));
    TestProxy right(nullptr, QStringLiteral("FDkBackupKeySelect/kKeySelectSelCh"));
    model.bindProxy(&left, 6);
    model.bindProxy(&right, 6);
    QCOMPARE(right.parameterKey().index, 7);

    // A select button of stereo input 4 R selects channel 48 + 7 in every entry.
    QCOMPARE(right.writeValue(55), S_OK);
    for (int entry = 0; entry < 8; ++entry)
        QCOMPARE(model.getValue(keys, 17, entry, 0, 0), 55);
    // left did not write, so 55 in its list means the model reported the change made through
    // right.
    QCOMPARE(left.values.last(), 55);
    // One undo gives every entry back.
    QIODevice *record = model.createUndoRecord();
    // The record must be filled while the value is still 55: writeUndo() stores the present state,
    // which undo brings back after the write of 48. Only left writes to the record, yet all eight
    // entries have to return.
    QDataStream stream(record);
    left.writeUndo(stream);
    record->close();
    QCOMPARE(model.pushUndoRecord(record), S_OK);
    left.writeValue(48);
    QCOMPARE(model.undoRedo(true), S_OK);
    for (int entry = 0; entry < 8; ++entry)
        QCOMPARE(model.getValue(keys, 17, entry, 0, 0), 55);
}

void tst_ConsoleEditors::headAmpBlocksAnswerHeadAmpSource()
{
    CConsoleMemAPI_orbix model;
    model.setValue(moduleOf("kPatchInInput"), 0, 4, 3, kEdit, 1); // A/D 3
    bool none = true;
    unsigned short source[3] = {};
    QCOMPARE(model.headAmpSource(moduleOf("kRX812"), 0, 4, &none, source, 0), S_OK);
    QVERIFY(!none);
    // The source comes back in two parts, eight to a group: 0x47 + 3 is 74, which is for example 9
    // * 8 + 2.
    QCOMPARE((source[1] * 8 + source[2]), 0x47 + 3);
    QCOMPARE(model.headAmpSource(moduleOf("kRX812"), 7, 4, &none, source, 0), E_INVALIDARG);
}

// Writing to a meter fails and must have no side effects: the value stays 0, the document stays
// unmodified and no undo step appears.
void tst_ConsoleEditors::metersAreNoSettings()
{
    CConsoleMemAPI_orbix model;
    const int meters = moduleOf("kMeterInputRaw");
    QVERIFY(FAILED(model.setValue(meters, 3, 0, 100, kEdit, 1)));
    QCOMPARE(model.getValue(meters, 3, 0, 0, 0), 0);
    QVERIFY(!model.document()->DSL_documentDirty());
    QVERIFY(!model.canUndo());
}

// Units count from 1, so unit 2 is index 1, the one index the test registers, and it is registered
// for type 52. A request by unit therefore yields a window for unit 2 at type 52 and nothing for
// 53.
void tst_ConsoleEditors::consoleWindowRequests_data()
{
    QTest::addColumn<int>("windowControl"); // preference 10; -1 not set
    QTest::addColumn<bool>("offline");
    QTest::addColumn<int>("unit"); // 0: the request names a class id
    QTest::addColumn<V_GUID_orbix>("requested");
    QTest::addColumn<int>("unitType"); // effect unit 2's type at the console
    QTest::addColumn<V_GUID_orbix>("opened");
    QTest::addColumn<int>("entry"); // 0: nothing asked of the editor

    const V_GUID_orbix none;
    QTest::newRow("class id and entry") << 1 << false << 0 << kGroups << 52 << kGroups << 1;
    QTest::newRow("class id no plug-in offers") << 1 << false << 0 << kNobody << 52 << kNobody << 1;
    QTest::newRow("offline editing") << 1 << true << 0 << kGroups << 52 << kGroups << 1;
    QTest::newRow("unit by its present type") << 1 << false << 2 << none << 52 << kHeron << 2;
    QTest::newRow("unit of an unregistered type") << 1 << false << 2 << none << 53 << none << 0;
    QTest::newRow("unit without registration") << 1 << false << 5 << none << 52 << none << 0;
    QTest::newRow("unit 9") << 1 << false << 9 << none << 52 << none << 0;
    QTest::newRow("window control off") << 0 << false << 0 << kGroups << 52 << none << 0;
    QTest::newRow("window control off, unit") << 0 << false << 2 << none << 52 << none << 0;
    QTest::newRow("window control not set") << -1 << false << 0 << kGroups << 52 << none << 0;
}

void tst_ConsoleEditors::consoleWindowRequests()
{
    QFETCH(int, windowControl);
    QFETCH(bool, offline);
    QFETCH(int, unit);
    QFETCH(V_GUID_orbix, requested);
    QFETCH(int, unitType);
    QFETCH(V_GUID_orbix, opened);
    QFETCH(int, entry);

    ConsoleLink link;
    OpeningServices services;
    link.model.registerMidiPort(&link.port, &link.preferences, 0, &services);
    // With -1 the key stays out of the map and the preference reads as an invalid QVariant, a case
    // apart from an explicit 0.
    if (windowControl >= 0)
        link.preferences.values[kWindowControl] = windowControl;
    link.connect();
    // The registration comes in the native layout, as the plug-ins' entries do.
    const V_GUID_orbix heron = swapGuidByteOrder(kHeron);
    QCOMPARE(link.model.registerEditorForValue(kEffect, kEffectType, 1, 52, &heron, 2), S_OK);
    // The unit already holds 52 at the console, so setting 52 again changes nothing and returns
    // S_FALSE, while 53 is a change and returns S_OK.
    QCOMPARE(link.console.setValue(kEffect, kEffectType, 1, unitType), unitType == 53 ? S_OK : S_FALSE);
    // The type has to reach the model before the request does, as a request by unit is resolved by
    // the type held at that time.
    link.pump();
    if (offline)
        link.model.setOnlineState(0);

    // Silent whatever happens: nothing logged.
    QTest::failOnWarning(QRegularExpression(QStringLiteral(".*")));
    if (unit)
        link.console.requestEffectWindow(unit);
    else
        link.console.requestWindow(requested, 1);
    // The MIDI input pump's thread; the window opens on the GUI thread afterwards.
    QCOMPARE(link.pumpOnAnotherThread(), 1);
    // An empty list here shows that the request was taken in without opening anything on the
    // pump's thread; sendPostedEvents() then delivers what was queued.
    QVERIFY(services.calls.isEmpty());
    QCoreApplication::sendPostedEvents();
    if (!entry) {
        QVERIFY(services.calls.isEmpty());
        return;
    }
    QCOMPARE(services.calls.size(), 1);
    // kHeron was registered in native order but is expected here in textual order, so the row by
    // unit also checks the swap back.
    QCOMPARE(services.calls[0].classId, uuidFromGuid(opened));
    QCOMPARE(services.calls[0].entry, entry);
    QVERIFY(services.calls[0].show);
    QCOMPARE(services.calls[0].thread, QThread::currentThread());
    QCOMPARE(link.model.getValue(kEffect, kEffectType, 1, 0, 0), unitType);
}

// The order matters: the request is accepted and queued, the model is destroyed, and then events
// are delivered. Port, preferences and services are declared before the model so that they outlive
// it.
void tst_ConsoleEditors::windowRequestDiesWithTheModel()
{
    FakePreferences preferences;
    preferences.values[kWindowControl] = 1;
    FakePort port;
    OpeningServices services;
    auto model = std::make_unique<CConsoleMemAPI_orbix>();
    model->registerMidiPort(&port, &preferences, 0, &services);
    TSysexMessage request;
    request.command = TSysexMessage::WindowRequest;
    request.value = 1;
    request.packed = QByteArray(reinterpret_cast<const char *>(kGroups.bytes), 16);
    // mid(1) drops the message's first byte, which midiInput() is not given.
    const QByteArray bytes = CConsoleSysex_orbix::encode(request).mid(1);
    QCOMPARE(model->midiInput(0, bytes.constData(), int(bytes.size()), true, false), S_OK);
    model.reset();
    QCoreApplication::sendPostedEvents();
    QVERIFY(services.calls.isEmpty());
}

QTEST_MAIN(tst_ConsoleEditors)
#include "tst_consoleeditors.moc"
