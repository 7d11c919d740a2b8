// The add-on effect editors' shared part, on a small form of its own: entries and the
// console's registrations, locking a window to its unit, the check of the unit's effect
// and of the number of active effects (also from another thread), and the private data.
#include <caddoneffect_orbix.h>

#include <appserveruse.h>
#include <consolememapi.h>
#include <csimplenotifier.h>

#include <QPointer>
#include <QTest>
#include <QThread>

#include <memory>
#include <thread>

namespace {

// kEffect is a module number and the other two are parameters within it, indexed by unit from 0 to
// 7. kActiveFx below is a module of its own with a single value at parameter 0, index 0.
constexpr int kEffect = 118, kEffectType = 10, kEffectUtility = 11;
constexpr int kActiveFx = 117;

// A form with the shared slots only; its caption as an effect form sets it.
class TestEffectForm : public CEffectForm_orbix
{
    Q_OBJECT

public:
    TestEffectForm(QWidget *parent, const char *name)
        : CEffectForm_orbix(parent, name)
    {
        // The lock appends to whatever title is present, giving for example TestEq [Unit 5]
        // [Locked], so the title has to be set before a window is locked.
        setWindowTitle(QStringLiteral("TestEq"));
    }
};

// textual order of the equalizer's window class
constexpr TAddOnEffectConstants_orbix kTestEffect{
    "HERONEQ", 52, {0x29DCF356, 0x017E, 0x45F9, 0x84, 0x2A, 0xBE, 0x41, 0x15, 0x20, 0xBD, 0x68}};
// The entries and the definition below are used to build template arguments of TestEffect_AddOn,
// so they have to be constant expressions.
constexpr auto kTestEntries = addOnEffectEntries(kTestEffect);
constexpr TAddOnDefinition_orbix kTestDefinition{
    .className = "TestEffect_AddOn", .variant = TAddOnVariant_orbix::Model, .entries = kTestEntries};

// windowContext is made public here so that a test can build a window of its own class for a given
// entry, which createEditor does not allow.
class TestEffect_AddOn final : public TAddOnEffect_orbix<TestEffectForm, kTestDefinition, kTestEffect>
{
public:
    using CAddOnEffectBase_orbix::windowContext;
};

using TestWindow = AddOnEffect_IEditorExtensions<TestEffectForm>;

// Counts the effect checks that run on the GUI thread: each reads the console model once
// there, as does a report that arrives on the GUI thread before it asks for the check.
class CountingWindow : public TestWindow
{
public:
    using TestWindow::TestWindow;
    IMemAPI *getMemAPI() const override
    {
        // Only reads made on the application's own thread count. A report that arrives on a worker
        // thread leaves the counter alone, which is how a test can tell where a check ran.
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++guiReads;
        return TestWindow::getMemAPI();
    }
    // Mutable because getMemAPI is const. Attaching and locking may read the model too, so tests
    // note the counter first and compare differences, not absolute values.
    mutable std::atomic<int> guiReads{0};
};

// A property that was never set reads as 0, the same as unit 0. A result of 0 therefore shows a
// missing binding only where another unit would have been expected.
int boundUnit(QWidget *window)
{
    return window->property(kBoundElementProperty).toInt();
}

// The order matters. Queued calls go first, since they may close windows and so post the deletions
// that the second call carries out. Deferred deletions are asked for by type because a plain
// sendPostedEvents, made outside a running event loop, does not deliver them.
void deliverDeletes()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Holds the model, the add-on and the windows opened from it. A window may close itself during a
// test, so the windows are kept in guarded pointers that turn null when this happens.
struct Fixture
{
    // Without a model only the add-on goes without: the fixture's own model exists and is filled
    // in either case, and open still attaches it to the windows. It is filled before initialise,
    // so the add-on starts with a complete console.
    explicit Fixture(bool withModel = true)
        : addOn(new TestEffect_AddOn)
    {
        // A console that holds the equalizer in every unit, enabled and in use.
        for (int unit = 0; unit < 8; ++unit) {
            set(kEffect, kEffectType, unit, 52);
            set(kEffect, kEffectUtility, unit, 1);
        }
        set(0x44D, 0, 52, 1);
        set(kActiveFx, 0, 0, 8);
        addOn->initialise(withModel ? &model : nullptr, nullptr);
    }
    // Windows go first, while the add-on and the model they use still exist. Deleting through a
    // null pointer does nothing, so windows that already closed are no trouble. Pending events are
    // delivered before the add-on is released, and the model, a member, goes last.
    ~Fixture()
    {
        for (const QPointer<QWidget> &window : std::as_const(windows))
            delete window.data();
        deliverDeletes();
        addOn->Release();
    }

    // The change is made on the calling thread. Tests call this from worker threads too, to have a
    // report arrive outside the GUI thread.
    void set(int module, int parameter, int index, int value)
    {
        model.setValue(module, parameter, index, value, IMemAPI::editToken(0), 1);
    }

    // A window as the editor opens entry n: made, attached, locked and shown.
    QWidget *open(int entry, bool show = true)
    {
        // An entry outside 1 to 8 gives no window, and null is passed on to the caller.
        HRESULT result = E_FAIL;
        QWidget *window = addOn->createEditor(entry, &result);
        if (!window)
            return nullptr;
        windows.append(window);
        addOn->getEditorExtensions(window, nullptr)->setMemAPI(&model);
        // The result is dropped here, so a test that cares whether the lock succeeded has to look
        // at the window or call showEditorPage again. The model is attached first, while the
        // window is still on unit 0.
        addOn->showEditorPage(window, entry);
        // A window left hidden skips its effect check, so tests of state alone pass false to keep
        // it from closing under them.
        if (show)
            window->show();
        return window;
    }

    CountingWindow *openCounting(int entry)
    {
        // Built directly because createEditor would make the ordinary window class. The name given
        // here decides the effect type the window looks for, so it has to be the one in
        // kTestEffect.
        auto *window = newEditorWindow<CountingWindow>(addOn->windowContext(entry), "HERONEQ");
        windows.append(window);
        window->setMemAPI(&model);
        addOn->showEditorPage(window, entry);
        window->show();
        return window;
    }

    CConsoleMemAPI_orbix model;
    TestEffect_AddOn *addOn;
    // Guarded pointers: a window that closed and was deleted reads as null, so the destructor
    // cannot delete it a second time.
    QList<QPointer<QWidget>> windows;
};

// Gives null for a widget that is not an effect form, so callers pass only windows made by the
// fixture's add-on.
TestEffectForm *form(QWidget *window)
{
    return dynamic_cast<TestEffectForm *>(window);
}

} // namespace

// Most tests change the model, let the window react and then see whether it is still there. A
// window that does not fit its unit closes, and closing deletes it, but only once events are
// delivered: hence the QPointers and the deliverDeletes calls before a check. A shown window is
// checked when a report arrives, and also by a short timer after attaching.
class tst_AddOnEffect : public QObject
{
    Q_OBJECT

private:
    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void entriesOneToEightOpenTheUnitsWindows()
    {
        Fixture f;
        HRESULT result = S_FALSE;
        QCOMPARE(f.addOn->getEntryCount(&result), 8);
        QCOMPARE(result, S_OK);
        // One below, one above and a negative number: valid entries are 1 to 8. The result is set
        // to S_OK before each call, so E_FAIL can only come from the call itself.
        for (int n : {0, 9, -1}) {
            result = S_OK;
            QCOMPARE(f.addOn->getEntry(n, &result), nullptr);
            QCOMPARE(result, E_FAIL);
            result = S_OK;
            QCOMPARE(f.addOn->createEditor(n, &result), nullptr);
            QCOMPARE(result, E_FAIL);
        }
        // The constant holds the class id in textual order while entries carry it in native order,
        // so it is swapped before the bytes are compared.
        const V_GUID_orbix native = swapGuidByteOrder(kTestEffect.classId);
        for (int n = 1; n <= 8; ++n) {
            TAddOnEntry *entry = f.addOn->getEntry(n, &result);
            QVERIFY(entry);
            QCOMPARE(result, S_OK);
            QCOMPARE(QByteArray(reinterpret_cast<const char *>(entry->classId.bytes), 16),
                     QByteArray(reinterpret_cast<const char *>(native.bytes), 16));
            QCOMPARE(*entry->caption, QStringLiteral("HERONEQ"));
            QCOMPARE(entry->menuPath, nullptr);
            QCOMPARE(entry->shortcut, nullptr);
            QCOMPARE(entry->flags, kEntrySingleInstance);
            QCOMPARE(entry->windowId, 0);
            QCOMPARE(entry->pageId, 0);
            // Each entry obtained from getEntry is handed back to the add-on and not deleted here.
            f.addOn->freeEntry(entry);
        }
        QWidget *window = f.addOn->createEditor(3, &result);
        f.windows.append(window);
        QCOMPARE(result, S_OK);
        QCOMPARE(window->objectName(), QStringLiteral("HERONEQ"));
        QCOMPARE(window->parentWidget(), nullptr);
        // Closing such a window deletes it, which is what lets the other tests read a null pointer
        // as closed.
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(window->isHidden());
        // createEditor alone does not lock: the unit appears in the caption only after
        // showEditorPage.
        QCOMPARE(window->windowTitle(), QStringLiteral("TestEq"));
    }

    void getEditorExtensionsOfAnythingElseIsUnexpected()
    {
        Fixture f;
        HRESULT result = S_OK;
        QCOMPARE(f.addOn->getEditorExtensions(nullptr, &result), nullptr);
        QCOMPARE(result, E_UNEXPECTED);
        // An ordinary widget is refused like null, so the add-on has to recognise its own windows
        // and not merely trust the pointer.
        QWidget plain;
        QCOMPARE(f.addOn->getEditorExtensions(&plain, &result), nullptr);
        QCOMPARE(result, E_UNEXPECTED);
        QWidget *window = f.open(1, false);
        QVERIFY(f.addOn->getEditorExtensions(window, &result));
        QCOMPARE(result, S_OK);
    }

    void eachUnitIsRegisteredWithTheConsoleModel()
    {
        Fixture f;
        const V_GUID_orbix native = swapGuidByteOrder(kTestEffect.classId);
        for (int n = 1; n <= 8; ++n) {
            // Units count from 0 and entries from 1, so unit 2 holding effect 52 leads to entry 3.
            const auto editor = f.model.editorForValue(kEffect, kEffectType, n - 1, 52);
            QVERIFY(editor);
            QCOMPARE(editor->classId, QByteArray(reinterpret_cast<const char *>(native.bytes), 16));
            QCOMPARE(editor->entry, n);
        }
        // Only the add-on's own effect type is registered. The neighbouring type 53 finds no
        // editor.
        QVERIFY(!f.model.editorForValue(kEffect, kEffectType, 0, 53));
    }

    void withoutModelNothingIsRegisteredAndNoWindowLocks()
    {
        Fixture f(false);
        for (int unit = 0; unit < 8; ++unit)
            QVERIFY(!f.model.editorForValue(kEffect, kEffectType, unit, 52));
        QWidget *window = f.open(3, false);
        // The window has a model, attached by open, but the add-on was initialised without one,
        // and that is enough to refuse the lock. Unit, binding and caption stay as they were made.
        QCOMPARE(f.addOn->showEditorPage(window, 3), E_FAIL);
        QCOMPARE(form(window)->unitIndex(), 0);
        QCOMPARE(boundUnit(window), 0);
        QCOMPARE(window->windowTitle(), QStringLiteral("TestEq"));
    }

    // Page n locks to unit n - 1, so page 5 gives unit 4 and the caption Unit 5. Pages 0 and 9 lie
    // just outside the range and must leave the restored unit 3 in place.
    void showEditorPageLocksTheWindowToItsUnit_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<HRESULT>("result");
        QTest::addColumn<int>("unit");
        QTest::addColumn<QString>("caption");
        QTest::newRow("1") << 1 << S_OK << 0 << "TestEq [Unit 1] [Locked]";
        QTest::newRow("5") << 5 << S_OK << 4 << "TestEq [Unit 5] [Locked]";
        QTest::newRow("8") << 8 << S_OK << 7 << "TestEq [Unit 8] [Locked]";
        QTest::newRow("0") << 0 << E_FAIL << 3 << "TestEq";
        QTest::newRow("9") << 9 << E_FAIL << 3 << "TestEq";
    }
    void showEditorPageLocksTheWindowToItsUnit()
    {
        QFETCH(int, page);
        QFETCH(HRESULT, result);
        QFETCH(int, unit);
        QFETCH(QString, caption);
        Fixture f;
        HRESULT made = E_FAIL;
        // Made by hand instead of through open, which would already have locked it to a unit.
        QWidget *window = f.addOn->createEditor(4, &made);
        f.windows.append(window);
        f.addOn->getEditorExtensions(window, nullptr)->setMemAPI(&f.model);
        // What a restored layout gave before: a failing page changes none of it.
        QVariant restored(3);
        f.addOn->getEditorExtensions(window, nullptr)->restorePrivateData(&restored);
        QCOMPARE(f.addOn->showEditorPage(window, page), result);
        QCOMPARE(form(window)->unitIndex(), unit);
        QCOMPARE(window->windowTitle(), caption);
        // The restored unit sets no binding, so after a refused page the property is still unset
        // and reads 0, although unitIndex is 3.
        if (result == S_OK)
            QCOMPARE(boundUnit(window), unit);
        else
            QCOMPARE(boundUnit(window), 0);
    }

    void aSecondLockRebindsButKeepsTheCaption()
    {
        Fixture f;
        QWidget *window = f.open(2);
        // Page 6 moves both the unit and the binding to 5, but the caption was locked by the first
        // call and goes on saying Unit 2.
        QCOMPARE(f.addOn->showEditorPage(window, 6), S_OK);
        QCOMPARE(form(window)->unitIndex(), 5);
        QCOMPARE(boundUnit(window), 5);
        QCOMPARE(window->windowTitle(), QStringLiteral("TestEq [Unit 2] [Locked]"));
        QWidget plain;
        QCOMPARE(f.addOn->showEditorPage(&plain, 1), E_FAIL);
        QCOMPARE(f.addOn->showEditorPage(nullptr, 1), E_FAIL);
    }

    void theCaptionLocksOnceAndOnlyOnTheGuiThread()
    {
        Fixture f;
        HRESULT made = E_FAIL;
        QWidget *window = f.addOn->createEditor(2, &made);
        f.windows.append(window);
        bool lockedElsewhere = true;
        // The thread is joined at once, so the plain bool can be read afterwards without further
        // synchronisation.
        std::thread([&] { lockedElsewhere = form(window)->lockCaption(5); }).join();
        QVERIFY(!lockedElsewhere);
        QVERIFY(!form(window)->captionLocked());
        QCOMPARE(window->windowTitle(), QStringLiteral("TestEq"));
        // lockCaption takes a unit counted from 0, so 4 shows as Unit 5. The refused attempt from
        // the other thread has not used up the single lock.
        QVERIFY(form(window)->lockCaption(4));
        QVERIFY(!form(window)->lockCaption(6));
        QCOMPARE(window->windowTitle(), QStringLiteral("TestEq [Unit 5] [Locked]"));
    }

    // The first row is the only one where all three conditions hold. Each other row changes just
    // one of them, so a window that closes shows that this condition alone is enough.
    void theUnitsEffectDecidesWhetherTheWindowStays_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("enable");
        QTest::addColumn<int>("utility");
        QTest::addColumn<bool>("stays");
        QTest::newRow("equalizer, enabled, in use") << 52 << 1 << 1 << true;
        QTest::newRow("utility 0") << 52 << 1 << 0 << false;
        QTest::newRow("add-on disabled") << 52 << 0 << 1 << false;
        QTest::newRow("tape deck in the unit") << 53 << 1 << 1 << false;
    }
    void theUnitsEffectDecidesWhetherTheWindowStays()
    {
        QFETCH(int, type);
        QFETCH(int, enable);
        QFETCH(int, utility);
        QFETCH(bool, stays);
        Fixture f;
        QPointer<QWidget> window = f.open(3);
        // Entry 4 is unit 3, one beside the unit under test. Type and utility are changed at index
        // 2 only, but the enable is indexed by effect type, 52, and so concerns both windows.
        QPointer<QWidget> neighbour = f.open(4);
        // Each report checks the whole, as the model holds it.
        auto *model = static_cast<IMemAPI *>(&f.model);
        model->setValue(kEffect, kEffectUtility, 2, utility, IMemAPI::editToken(0), 1);
        model->setValue(0x44D, 0, 52, enable, IMemAPI::editToken(0), 1);
        model->setValue(kEffect, kEffectType, 2, type, IMemAPI::editToken(0), 1);
        // The windows are looked at only after all three reports, once any closing has led to a
        // deletion.
        deliverDeletes();
        QCOMPARE(!window.isNull(), stays);
        // The other unit's window checks its own unit, unless the add-on went.
        QCOMPARE(!neighbour.isNull(), enable != 0);
    }

    void theFirstCheckRunsFiveMillisecondsAfterAttaching()
    {
        Fixture f;
        // The wrong type is in the model before the window opens and nothing changes afterwards,
        // so no report can trigger the closing: it has to come from the check the window starts
        // itself.
        f.set(kEffect, kEffectType, 6, 49);
        QPointer<QWidget> window = f.open(7);
        QVERIFY(window);
        // Waiting runs the event loop, which the timer needs.
        QTRY_VERIFY(window.isNull());
    }

    void aHiddenWindowIsNotChecked()
    {
        Fixture f;
        auto *window = newEditorWindow<CountingWindow>(f.addOn->windowContext(3), "HERONEQ");
        f.windows.append(window);
        QPointer<QWidget> guard(window);
        window->setMemAPI(&f.model);
        f.addOn->showEditorPage(window, 3);
        // The first check comes while the window is still hidden: the report's read and
        // the check's, which skips it.
        const int attached = window->guiReads.load();
        QTRY_VERIFY(window->guiReads.load() >= attached + 2);
        // The unit now holds another effect, yet the hidden window must survive the report.
        f.set(kEffect, kEffectType, 2, 53);
        deliverDeletes();
        QVERIFY(guard);
        // Shown, it checks what it missed.
        window->show();
        // Nothing in the model has changed since the window was hidden, so it is the showing
        // itself that brings the check.
        deliverDeletes();
        QVERIFY(guard.isNull());
    }

    void unknownWindowNameWatchesNoAddOnAndCloses()
    {
        Fixture f;
        // The name matches no known effect, so the type is -1 and there is no enable value to
        // watch. Three watchers remain: type, utility and the number of active effects. As no unit
        // can hold type -1, the window closes at its first check once shown.
        auto *window = newEditorWindow<TestWindow>(f.addOn->windowContext(1), "NOSUCHFX");
        QPointer<QWidget> guard(window);
        f.windows.append(window);
        window->setMemAPI(&f.model);
        QCOMPARE(window->effectTypeId(), -1);
        for (const CSimpleNotifier_orbix *notifier : window->findChildren<CSimpleNotifier_orbix *>())
            QVERIFY(!notifier->namedAddress().contains(QStringLiteral("AddOnEnable")));
        QCOMPARE(window->findChildren<CSimpleNotifier_orbix *>().size(), 3);
        window->show();
        QTRY_VERIFY(guard.isNull());
    }

    void attachingWatchesTheUnitsEffect()
    {
        Fixture f;
        QWidget *window = f.open(2, false);
        auto *effectWindow = static_cast<TestWindow *>(window);
        QCOMPARE(effectWindow->effectTypeId(), 52);
        QStringList addresses;
        for (const CSimpleNotifier_orbix *notifier : window->findChildren<CSimpleNotifier_orbix *>())
            addresses << notifier->namedAddress();
        // Sorted so that the comparison does not depend on the order in which the watchers were
        // created.
        addresses.sort();
        // The enable's prefix is the effect type in hexadecimal: 52 is 0x34.
        QCOMPARE(addresses, QStringList({QStringLiteral("00kNumActiveFx/kActiveFx"),
                                         QStringLiteral("34kEffectAddOnEnable/kAddOnEnable"),
                                         QStringLiteral("FEkEffect/kEffectType"),
                                         QStringLiteral("FEkEffect/kEffectUtility")}));
        QCOMPARE(effectWindow->getMemAPI(), static_cast<IMemAPI *>(&f.model));
    }

    void noModelAttachesNothing()
    {
        Fixture f;
        HRESULT made = E_FAIL;
        QWidget *window = f.addOn->createEditor(1, &made);
        f.windows.append(window);
        IEditorExtensions_orbix *extensions = f.addOn->getEditorExtensions(window, nullptr);
        // Null is accepted with S_OK but attaches no watchers, and the form reports no model.
        QCOMPARE(extensions->setMemAPI(nullptr), S_OK);
        QCOMPARE(extensions->execute(), E_NOTIMPL);
        QVERIFY(window->findChildren<CSimpleNotifier_orbix *>().isEmpty());
        QCOMPARE(form(window)->getMemAPI(), nullptr);
        window->show();
        // Without a model the check has nothing to compare with, and the shown window must stay
        // open instead of being taken for a mismatch.
        form(window)->effectChanged();
        deliverDeletes();
        QVERIFY(window->isVisible());
        IGenericEditorPluginInterface_orbix *owner = nullptr;
        QCOMPARE(extensions->getAddOn(&owner), S_OK);
        QCOMPARE(owner, static_cast<IGenericEditorPluginInterface_orbix *>(f.addOn));
        QCOMPARE(extensions->getAddOn(nullptr), E_FAIL);
    }

    void theNumberOfActiveEffectsClosesTheUnitsAbove()
    {
        Fixture f;
        QList<QPointer<QWidget>> windows;
        for (int n = 1; n <= 8; ++n)
            windows.append(f.open(n));
        // Lists the surviving windows by unit number counted from 1, so a count of 4 should leave
        // exactly 1 to 4.
        const auto open = [&] {
            QList<int> units;
            for (const QPointer<QWidget> &window : std::as_const(windows)) {
                if (window)
                    units << form(window)->unitIndex() + 1;
            }
            return units;
        };
        // The console's count of 8 came while they opened; a report of it again.
        QCOMPARE(open(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        // The slot is called directly with the count already in force, and repeating it must close
        // nothing.
        for (const QPointer<QWidget> &window : std::as_const(windows))
            form(window)->numActiveFxChanged(8);
        deliverDeletes();
        QCOMPARE(open(), QList<int>({1, 2, 3, 4, 5, 6, 7, 8}));
        // A unit stays while its index is below the count: with 4, indexes 0 to 3 stay and 4 to 7
        // close. With 0 no index qualifies, so all the windows go.
        f.set(kActiveFx, 0, 0, 4);
        deliverDeletes();
        QCOMPARE(open(), QList<int>({1, 2, 3, 4}));
        f.set(kActiveFx, 0, 0, 0);
        deliverDeletes();
        QCOMPARE(open(), QList<int>());
    }

    // The count comes once, while the window is still on unit 0: the unit it is locked
    // to, or given back by the layout, is checked against it too.
    void aWindowForAUnitTheEffectsLeaveNoneCloses_data()
    {
        QTest::addColumn<int>("active");
        QTest::addColumn<int>("entry");
        QTest::addColumn<int>("restored"); // -1: none
        QTest::addColumn<bool>("stays");
        // Unit 8 has index 7, which is not below 4, so it closes, while unit 4 has index 3 and
        // stays. The restored column holds an index, so 5 means unit 6.
        QTest::newRow("unit 8 of 4") << 4 << 8 << -1 << false;
        QTest::newRow("unit 5 of 4") << 4 << 5 << -1 << false;
        QTest::newRow("unit 4 of 4") << 4 << 4 << -1 << true;
        QTest::newRow("unit 1 of none") << 0 << 1 << -1 << false;
        QTest::newRow("restored to unit 6 of 4") << 4 << 1 << 5 << false;
        QTest::newRow("restored to unit 2 of 4") << 4 << 1 << 1 << true;
    }
    void aWindowForAUnitTheEffectsLeaveNoneCloses()
    {
        QFETCH(int, active);
        QFETCH(int, entry);
        QFETCH(int, restored);
        QFETCH(bool, stays);
        Fixture f;
        // The count is set before the window exists, so it is reported while attaching, before the
        // lock has chosen the unit.
        f.set(kActiveFx, 0, 0, active);
        QPointer<QWidget> window = f.open(entry);
        // Even a window that has to close is still there now, as its deletion waits for
        // deliverDeletes.
        QVERIFY(window);
        if (restored >= 0) {
            // Entry 1 is within the count, so the window outlives this delivery. Whatever closes
            // it later must then come from the restored unit.
            deliverDeletes();
            QVERIFY(window);
            const QVariant unit(restored);
            QCOMPARE(f.addOn->getEditorExtensions(window, nullptr)->restorePrivateData(&unit), S_OK);
        }
        deliverDeletes();
        QCOMPARE(!window.isNull(), stays);
    }

    void aReportFromAnotherThreadChecksOnceOnTheGuiThread()
    {
        Fixture f;
        CountingWindow *window = f.openCounting(3);
        QPointer<QWidget> guard(window);
        // The 5 ms timer's check: the report's read and the check's.
        const int opened = window->guiReads.load();
        QTRY_COMPARE(window->guiReads.load(), opened + 2);
        const int checked = window->guiReads.load();
        // Three changes, each of which concerns this window, so three reports are made off the GUI
        // thread before it handles any of them.
        std::thread worker([&] {
            f.set(kEffect, kEffectUtility, 2, 1);
            f.set(kEffect, kEffectType, 2, 53);
            f.set(0x44D, 0, 52, 0);
        });
        worker.join();
        // All the reports have arrived, but the GUI thread has not yet read the model and the
        // window is untouched.
        QCOMPARE(window->guiReads.load(), checked);
        QVERIFY(guard);
        // Plain event delivery, not deliverDeletes, because the window has to be alive for its
        // counter to be read on the next line.
        QCoreApplication::sendPostedEvents();
        // One read more and not three: the waiting reports are joined into a single check. It is
        // one and not two because the reports themselves were read on the worker thread.
        QCOMPARE(window->guiReads.load(), checked + 1);
        deliverDeletes();
        QVERIFY(guard.isNull());
    }

    void activeEffectsFromAnotherThreadCloseOnTheGuiThread()
    {
        Fixture f;
        QPointer<QWidget> window = f.open(6);
        // Entry 6 has index 5, which is below 6, so this count keeps the window. The later count
        // of 3 does not.
        std::thread([&] { f.set(kActiveFx, 0, 0, 6); }).join();
        deliverDeletes();
        QVERIFY(window);
        std::thread([&] { f.set(kActiveFx, 0, 0, 3); }).join();
        // The worker has finished, but the window is still there because closing waits for the GUI
        // thread.
        QVERIFY(window);
        deliverDeletes();
        QVERIFY(window.isNull());
    }

    void aWindowDeletedBeforeDeliveryIsNotTouched()
    {
        Fixture f;
        QPointer<QWidget> window = f.open(3);
        std::thread([&] {
            f.set(kEffect, kEffectType, 2, 53);
            f.set(kActiveFx, 0, 0, 1);
        }).join();
        // Both reports are still waiting for delivery when the window is deleted by hand. The
        // pointer is null from here on, so what the test exercises is the delivery that follows,
        // which must not reach the dead window.
        delete window.data();
        deliverDeletes();
        QVERIFY(window.isNull());
    }

    // Valid units are 0 to 7. A number outside the range, text or an empty value is refused and
    // leaves unit 2, which open gave through entry 3.
    void privateDataKeepsTheUnit_data()
    {
        QTest::addColumn<QVariant>("data");
        QTest::addColumn<HRESULT>("result");
        QTest::addColumn<int>("unit");
        QTest::newRow("5") << QVariant(5) << S_OK << 5;
        QTest::newRow("0") << QVariant(0) << S_OK << 0;
        QTest::newRow("7") << QVariant(7) << S_OK << 7;
        QTest::newRow("9") << QVariant(9) << E_FAIL << 2;
        QTest::newRow("-1") << QVariant(-1) << E_FAIL << 2;
        QTest::newRow("x") << QVariant(QStringLiteral("x")) << E_FAIL << 2;
        QTest::newRow("none") << QVariant() << E_FAIL << 2;
    }
    void privateDataKeepsTheUnit()
    {
        QFETCH(QVariant, data);
        QFETCH(HRESULT, result);
        QFETCH(int, unit);
        Fixture f;
        QWidget *window = f.open(3, false);
        IEditorExtensions_orbix *extensions = f.addOn->getEditorExtensions(window, nullptr);
        QCOMPARE(extensions->restorePrivateData(&data), result);
        // No binding and no caption follow the restored unit.
        QCOMPARE(boundUnit(window), 2);
        QCOMPARE(window->windowTitle(), QStringLiteral("TestEq [Unit 3] [Locked]"));
        QVariant saved;
        QCOMPARE(extensions->savePrivateData(&saved), S_OK);
        // Saving gives back the unit in force: the restored one after success, for example 5, and
        // still 2 after a refusal.
        QCOMPARE(saved, QVariant(unit));
        QCOMPARE(extensions->savePrivateData(nullptr), E_INVALIDARG);
        QCOMPARE(extensions->restorePrivateData(nullptr), E_INVALIDARG);
    }
};

QTEST_MAIN(tst_AddOnEffect)
#include "tst_addoneffect.moc"
