// The console model as the editor and the windows use it: values and their ranges,
// the notify-once rules, binding of proxies and trees, the watchers and their slots,
// stopping delivery, the editor's brackets and scripted answers, and the factory.
#include "consoletestdoubles.h"

#include <consolecatalogue.h>
#include <consolememapi.h>
#include <csimplenotifier.h>
#include <cvaluerangeproxy.h>
#include <memapifactory.h>
#include <taddonentry.h>
#include <tnameobserver.h>

#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <atomic>
#include <cstdlib>

namespace {

// Both module numbers are looked up by block name when the program starts, which is why they are
// const and not constexpr like the numbers written out below them. The data functions use them in
// their rows and the tests in their keys.
const int kMixFade = moduleOf("kMixFadeTime");
const int kMixName = moduleOf("kNameMixModule");
// The numbers must stay those of the blocks kPatchInOMNIOutSrc and kPatchOutOMNIOutSrc. The patch
// tests bind proxies by those names but write by these numbers, so a mismatch would show as
// reports that do not arrive.
constexpr int kPatchIn = 127;
constexpr int kPatchOut = 135;
// The parameter number behind "/kFadeTime" in the mix and the matrix fade blocks. A proxy bound by
// that address must end up with the key {kMixFade, 1, element}.
constexpr int kFadeTime = 1;

} // namespace

// A window as the forms write them: slots in the forms' signatures.
class Receiver : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    // Shared by the slots that take a value, in order of arrival. It also holds the report a
    // watcher makes on being created, so expected lists start with the value the model had at that
    // moment.
    QList<int> values;
    QList<CSimpleNotifier *> notifiers;
    // A slot without arguments leaves no value behind, so its calls can only be counted.
    int bareCalls = 0;

public slots:
    void handle_VerticalChange(int v) { values.append(v); }
    void patchOutOMNIOutSrcChanged(int value, CSimpleNotifier *notifier)
    {
        values.append(value);
        notifiers.append(notifier);
    }
    void updateCascadeOutName() { ++bareCalls; }
    void changedSlotCardID(int cardID) { values.append(cardID); }
    // A real slot whose argument is neither a value nor a notifier. It lets notifierRefusals tell
    // a wrong signature from a slot that does not exist.
    void takesText(const QString &) {}
};

// QtTest runs the private slots in the order declared and calls the slot with the suffix _data
// first to fill the rows of its test. Each test works on a model of its own, in the last one taken
// from the factory, so no order between tests is needed.
class tst_ConsoleMemAPI : public QObject
{
    Q_OBJECT

private slots:
    void setValueResults_data();
    void setValueResults();
    void unchangedValueNotifiesNoOne();
    void patchPairClearsPartner();
    void notifierSlotSignatures_data();
    void notifierSlotSignatures();
    void notifierRefusals();
    void notifierFollowsWindowElement();
    void valueRangeProxy();
    void bindWidgetTree();
    void refusalsLoggedOncePerPass_data();
    void refusalsLoggedOncePerPass();
    void proxyWithoutAddressLearnsModel();
    void stopDeliveryCoversWindowTree();
    void destroyedProxyGetsNothing();
    void modelDiesBeforeProxy();
    void nameObserverKeepsLabel();
    void brackets_data();
    void brackets();
    void scriptedAnswers();
    void editorEntriesAreCopied();
    void valueTexts_data();
    void valueTexts();
    void portsAndPreferences();
    void consoleInterface();
    void factory();
};

// Each row is one write to a fresh model. An address the model does not know answers E_FAIL, a
// known address with a value outside its range answers E_INVALIDARG, and S_OK and S_FALSE tell a
// change from a write of what was there already.
void tst_ConsoleMemAPI::setValueResults_data()
{
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("value");
    QTest::addColumn<HRESULT>("result");

    // 6000 is the top of this range and 6001 below the first value beyond it, so the two rows pin
    // the limit from both sides.
    QTest::newRow("changed") << kMixFade << kFadeTime << 3 << 6000 << S_OK;
    // A new model holds 0 here, so writing 0 is accepted but changes nothing: S_FALSE, which still
    // counts as success.
    QTest::newRow("unchanged") << kMixFade << kFadeTime << 3 << 0 << S_FALSE;
    QTest::newRow("above range") << kMixFade << kFadeTime << 3 << 6001 << E_INVALIDARG;
    QTest::newRow("below range") << kMixFade << kFadeTime << 3 << -1 << E_INVALIDARG;
    // Ranges may lie below zero: -9 is accepted here while -1 is refused for a fade time. A
    // general check for negative values would break this row.
    QTest::newRow("negative range") << moduleOf("kSetupOutPortAttLevel") << 0 << 0x20 << -9 << S_OK;
    // The range belongs to the block and not to the parameter's name: 601 is too much for a matrix
    // fade but well inside the 6000 of a mix fade.
    QTest::newRow("short range") << moduleOf("kMatrixFadeTime") << kFadeTime << 0 << 601 << E_INVALIDARG;
    QTest::newRow("unknown module") << 999 << 0 << 0 << 1 << E_FAIL;
    QTest::newRow("unknown parameter") << kMixFade << 9 << 0 << 1 << E_FAIL;
    // 24 is the first element refused, as elements count from 0 and end at 23.
    QTest::newRow("index beyond block") << kMixFade << kFadeTime << 24 << 1 << E_FAIL;
    QTest::newRow("negative index") << kMixFade << kFadeTime << -1 << 1 << E_FAIL;
    // Short names are written packed, four characters from the top byte down.
    QTest::newRow("name packed as it is") << kMixName << 0 << 0 << 0x4D495831 << S_FALSE; // "MIX1"
    // 41 and 42 are A and B, and the two zero bytes fill up a name shorter than four characters.
    QTest::newRow("name packed anew") << kMixName << 0 << 0 << 0x41420000 << S_OK;        // "AB"
}

void tst_ConsoleMemAPI::setValueResults()
{
    QFETCH(int, module);
    QFETCH(int, parameter);
    QFETCH(int, index);
    QFETCH(int, value);
    QFETCH(HRESULT, result);
    CConsoleMemAPI_orbix model;
    QCOMPARE(model.setValue(module, parameter, index, value, IMemAPI::editToken(0), 1), result);
    // S_FALSE passes SUCCEEDED, so an unchanged write is read back like a changed one. After a
    // refusal the test expects 0, which covers both cases: a value out of range left the element
    // at its initial 0, and an unknown address reads as 0.
    QCOMPARE(model.getValue(module, parameter, index, 0, 0), SUCCEEDED(result) ? value : 0);
}

// Reports follow changes and not writes. The proxy's list grows once for each bind and once for
// each write that alters its own element, so its length shows an extra report as well as a lost
// one.
void tst_ConsoleMemAPI::unchangedValueNotifiesNoOne()
{
    CConsoleMemAPI_orbix model;
    // The two digits in front of the block name are the element in hexadecimal, here 5. With such
    // a fixed element the 0 passed to bindProxy has no effect on the key.
    TestProxy proxy(nullptr, QStringLiteral("05kMixFadeTime/kFadeTime"));
    QCOMPARE(model.bindProxy(&proxy, 0), S_OK);
    QCOMPARE(proxy.values, QList<int>{0}); // once when bound

    model.setValue(kMixFade, kFadeTime, 5, 0, IMemAPI::editToken(0), 1);
    QCOMPARE(proxy.values.size(), 1);
    model.setValue(kMixFade, kFadeTime, 5, 100, IMemAPI::editToken(0), 1);
    model.setValue(kMixFade, kFadeTime, 6, 100, IMemAPI::editToken(0), 1); // another element
    QCOMPARE(proxy.values, (QList<int>{0, 100}));

    // Binding again reports once more but does not watch twice.
    QCOMPARE(model.bindProxy(&proxy, 0), S_OK);
    model.setValue(kMixFade, kFadeTime, 5, 200, IMemAPI::editToken(0), 1);
    QCOMPARE(proxy.values, (QList<int>{0, 100, 100, 200}));
    QCOMPARE(proxy.parameterKey(), (TParameterKey{kMixFade, kFadeTime, 5}));
}

// An output takes its source either from the one patch block or from the other. Writing a source
// into one element therefore clears the same element of the partner block, and the test follows
// both the values and the order in which the watchers hear of them.
void tst_ConsoleMemAPI::patchPairClearsPartner()
{
    CConsoleMemAPI_orbix model;
    TestProxy in(nullptr, QStringLiteral("02kPatchInOMNIOutSrc/kPatchOut"));
    TestProxy out(nullptr, QStringLiteral("02kPatchOutOMNIOutSrc/kPatchOut"));
    model.bindProxy(&in, 0);
    model.bindProxy(&out, 0);
    QList<QString> order;
    // Two plain TestProxy objects keep separate lists, which cannot show who was told first. These
    // write into one common list with a tag in front, so the order across both blocks becomes
    // visible.
    struct Order : TestProxy
    {
        Order(QList<QString> &log, const char *address, const QString &tag)
            : TestProxy(nullptr, QString::fromLatin1(address)), log(log), tag(tag)
        {
        }
        void parameterChanged(const TParameterKey &, int value) override
        {
            log.append(tag + QString::number(value));
        }
        // Held by reference, so the list has to outlive the proxies. It is declared before them
        // and is therefore destroyed after them.
        QList<QString> &log;
        QString tag;
    } inOrder(order, "02kPatchInOMNIOutSrc/kPatchOut", QStringLiteral("in=")),
        outOrder(order, "02kPatchOutOMNIOutSrc/kPatchOut", QStringLiteral("out="));
    model.bindProxy(&inOrder, 0);
    model.bindProxy(&outOrder, 0);
    // Drops the two reports made on binding, so that the list holds only what the writes below
    // cause.
    order.clear();

    // The partner is still 0 at this point, so there is nothing to clear and only "out=7" is
    // logged. The next write gives "in=100" and then finds the 7 to clear, which adds "out=0".
    QCOMPARE(model.setValue(kPatchOut, 0, 2, 7, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(model.setValue(kPatchIn, 0, 2, 100, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(model.getValue(kPatchOut, 0, 2, 0, 0), 0);
    // The written element first, then the cleared partner; each once.
    QCOMPARE(order, (QList<QString>{"out=7", "in=100", "out=0"}));
    // Clearing one element leaves the other alone: nothing to report for it.
    QCOMPARE(model.setValue(kPatchIn, 0, 2, 0, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(order.last(), QStringLiteral("in=0"));
    // The plain proxy saw the same history from its side: 0 when bound, 7 when written and 0 when
    // cleared. The later write of 0 to the partner added nothing.
    QCOMPARE(out.values, (QList<int>{0, 7, 0}));
    // Other outputs are not touched.
    QCOMPARE(model.setValue(kPatchOut, 0, 3, 9, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(model.setValue(kPatchIn, 0, 2, 50, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(model.getValue(kPatchOut, 0, 3, 0, 0), 9);
}

// The leading 1 is what Qt's SLOT macro puts in front of a signature. Some texts have blanks
// inside the brackets and some do not, so a plain comparison with the method's signature would not
// find every slot.
void tst_ConsoleMemAPI::notifierSlotSignatures_data()
{
    QTest::addColumn<QString>("slot");
    QTest::addColumn<bool>("takesValue");
    QTest::addColumn<bool>("takesNotifier");

    // The texts exactly as the windows write them.
    QTest::newRow("value") << "1handle_VerticalChange(int)" << true << false;
    QTest::newRow("value and notifier") << "1patchOutOMNIOutSrcChanged( int, CSimpleNotifier* )" << true << true;
    QTest::newRow("nothing") << "1updateCascadeOutName( )" << false << false;
    QTest::newRow("value, spaced") << "1changedSlotCardID( int )" << true << false;
}

void tst_ConsoleMemAPI::notifierSlotSignatures()
{
    QFETCH(QString, slot);
    QFETCH(bool, takesValue);
    QFETCH(bool, takesNotifier);
    CConsoleMemAPI_orbix model;
    model.setValue(kPatchOut, 0, 4, 12, IMemAPI::editToken(0), 1);
    Receiver window;
    // With -1 as index the element comes from the address, here 04. The null pointer asks for a
    // new notifier, which becomes a child of the window, and the last argument is handed back
    // unread by userData.
    CSimpleNotifier_orbix *notifier = CSimpleNotifier_orbix::Create(
        model, &window, QStringLiteral("04kPatchOutOMNIOutSrc/kPatchOut"), -1, slot.toLatin1().constData(),
        nullptr, &window);
    QVERIFY(notifier);
    QCOMPARE(notifier->parent(), &window);
    QCOMPARE(notifier->userData(), static_cast<void *>(&window));
    QCOMPARE(notifier->elementId(), kPatchOut);
    QCOMPARE(notifier->elementIndex(), 4);
    QCOMPARE(notifier->currentValue(), 12);

    // Together with the report on creation this makes two calls: 12 and then 13. The second write
    // of 13 changes nothing and must not produce a third.
    model.setValue(kPatchOut, 0, 4, 13, IMemAPI::editToken(0), 1);
    model.setValue(kPatchOut, 0, 4, 13, IMemAPI::editToken(0), 1); // unchanged: nobody told
    if (takesValue)
        QCOMPARE(window.values, (QList<int>{12, 13}));
    else
        QCOMPARE(window.bareCalls, 2);
    // The notifier passes itself to slots with a second argument, so that one slot can serve
    // several watchers and tell them apart.
    if (takesNotifier)
        QCOMPARE(window.notifiers, (QList<CSimpleNotifier *>{notifier, notifier}));

    // The watcher's own operations.
    QSignalSpy changed(notifier, &CSimpleNotifier_orbix::valueChanged);
    notifier->setValue(20);
    QCOMPARE(model.getValue(kPatchOut, 0, 4, 0, 0), 20);
    notifier->refresh();
    QCOMPARE(changed.size(), 2);
    QCOMPARE(notifier->currentValue(), 20);
}

// There are two kinds of failure. Without a usable slot or window Create returns null, while a bad
// address still gives an object, but one without a model. Callers can therefore hold a notifier
// that never reports.
void tst_ConsoleMemAPI::notifierRefusals()
{
    CConsoleMemAPI_orbix model;
    Receiver window;
    // The expected message has to be announced before the call that logs it. QtTest also fails the
    // test when an announced message does not come, so these lines check that the refusal is
    // logged.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no slot .*noSuchSlot"));
    QVERIFY(!CSimpleNotifier_orbix::Create(model, &window, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                           "1noSuchSlot(int)", nullptr, nullptr));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("no slot .*takesText"));
    QVERIFY(!CSimpleNotifier_orbix::Create(model, &window, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                           "1takesText(QString)", nullptr, nullptr));
    // Without a window and without an existing notifier nobody could receive the reports. With an
    // existing notifier a null window is accepted, as valueRangeProxy shows.
    QVERIFY(!CSimpleNotifier_orbix::Create(model, nullptr, QStringLiteral("00kSetupPairMode/kPairMode"), 0,
                                           "1handle_VerticalChange(int)", nullptr, nullptr));
    // A refused Create must not leave a half-made notifier behind as a child of the window.
    QCOMPARE(window.children().size(), 0);

    // An address the model cannot read leaves the watcher unbound and silent.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused parameter address.*kNoSuchBlock"));
    CSimpleNotifier_orbix *unbound = CSimpleNotifier_orbix::Create(
        model, &window, QStringLiteral("00kNoSuchBlock/kPairMode"), 0, "1handle_VerticalChange(int)", nullptr,
        nullptr);
    QVERIFY(unbound);
    QVERIFY(!unbound->memAPI());
    QVERIFY(window.values.isEmpty());
}

// The prefix FE stands for the element the window was last bound for. Binding the window again
// moves such a watcher, but one created with an index of its own stays where it is.
void tst_ConsoleMemAPI::notifierFollowsWindowElement()
{
    CConsoleMemAPI_orbix model;
    Receiver window;
    // Comes before the watchers are created, because they read the window's element, 5, at
    // creation.
    model.bindWidgetTree(&window, 5);
    auto *follows = CSimpleNotifier_orbix::Create(model, &window, QStringLiteral("FEkMixFadeTime/kFadeTime"), -1,
                                                  "1handle_VerticalChange(int)", nullptr, nullptr);
    auto *fixed = CSimpleNotifier_orbix::Create(model, &window, QStringLiteral("FEkMixFadeTime/kFadeTime"), 3,
                                                "1updateCascadeOutName()", nullptr, nullptr);
    QCOMPARE(follows->elementIndex(), 5);
    QCOMPARE(fixed->elementIndex(), 3);

    // Bound again for another element, the window's watcher moves with it.
    model.bindWidgetTree(&window, 6);
    QCOMPARE(follows->elementIndex(), 6);
    QCOMPARE(fixed->elementIndex(), 3);
    // Creation and binding have already reported, so both records are emptied to count only the
    // three writes below.
    window.values.clear();
    window.bareCalls = 0;
    // Element 5 is the one the moving watcher has left. If it were still watched there, 55 would
    // show up in front of 66.
    model.setValue(kMixFade, kFadeTime, 5, 55, IMemAPI::editToken(0), 1);
    model.setValue(kMixFade, kFadeTime, 6, 66, IMemAPI::editToken(0), 1);
    model.setValue(kMixFade, kFadeTime, 3, 33, IMemAPI::editToken(0), 1);
    QCOMPARE(window.values, QList<int>{66});
    QCOMPARE(window.bareCalls, 1);
}

// The selector is both a notifier and a control: while active it follows the model and writes to
// it, and when inactive it only keeps a number. The slot hears 0 on binding, 4 from the console, 5
// from the increment and 7 from the clamped 99.
void tst_ConsoleMemAPI::valueRangeProxy()
{
    CConsoleMemAPI_orbix model;
    Receiver window;
    auto *selector = new CValueRangeProxy_orbix(&window);
    // Set before the selector is bound, so the values it takes over from the console already meet
    // the right limits.
    selector->setRange(0, 7);
    // Given an existing notifier, Create makes no new one but binds that and returns it. The
    // window is null here, yet the reports reach the selector's parent.
    QCOMPARE(CSimpleNotifier_orbix::Create(model, nullptr, QStringLiteral("00kSetupDIOCascade/kDIOCascadeType"), 0,
                                           "1changedSlotCardID(int)", selector, nullptr),
             selector);
    QCOMPARE(window.values, QList<int>{0});

    // Active: follows the console and writes its own changes there.
    model.setValue(197, 7, 0, 4, IMemAPI::editToken(0), 1);
    selector->incValue();
    QCOMPARE(model.getValue(197, 7, 0, 0, 0), 5);
    QCOMPARE(selector->value(), 5);
    selector->setValue(99); // clamped to the range
    QCOMPARE(selector->value(), 7);
    QCOMPARE(window.values, (QList<int>{0, 4, 5, 7}));

    // Inactive: keeps its own value.
    selector->disableActiveMode();
    model.setValue(197, 7, 0, 1, IMemAPI::editToken(0), 1);
    QCOMPARE(selector->value(), 7);
    // The model still holds the 1 written before. The selector counts down from its own 7, and the
    // 6 must not reach the model.
    selector->decValue();
    QCOMPARE(selector->value(), 6);
    QCOMPARE(model.getValue(197, 7, 0, 0, 0), 1);
}

// Binding a window walks all its descendants. One bad address does not stop the walk: the others
// are bound and the result is S_FALSE instead of an error.
void tst_ConsoleMemAPI::bindWidgetTree()
{
    CConsoleMemAPI_orbix model;
    QObject window;
    // Declared after its parent so that it is destroyed first and signs off there. The other way
    // round the window would delete an object that lives on the stack.
    QObject page(&window);
    // Sits one level down, which shows that the walk does not end at direct children. Its FE takes
    // the 2 given to bindWidgetTree, whereas the 69 of the next proxy is an element of its own.
    auto *fade = new TestProxy(&page, QStringLiteral("FEkMixFadeTime/kFadeTime"));
    auto *phase = new TestProxy(&window, QStringLiteral("69kSetupOutPortPhase/kPhase"));
    auto *bad = new TestProxy(&page, QStringLiteral("00kMixFadeTime/kNoSuchParameter"));
    // A control without address that its window points at a parameter by number.
    auto *popup = new TestProxy(&page);
    popup->setElementId(kPatchOut);
    popup->setElementIndex(4);

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused parameter address.*kNoSuchParameter"));
    QCOMPARE(model.bindWidgetTree(&window, 2), S_FALSE);
    QCOMPARE(fade->parameterKey(), (TParameterKey{kMixFade, kFadeTime, 2}));
    QCOMPARE(fade->memAPI(), &model);
    QCOMPARE(phase->memAPI(), &model);
    QVERIFY(!bad->memAPI());
    // It learns the model (a popup reads its texts there) and keeps its fields.
    QCOMPARE(popup->memAPI(), &model);
    // The parameter number was not set and stays 0. The window's element 2 must not overwrite the
    // 4 chosen by hand.
    QCOMPARE(popup->parameterKey(), (TParameterKey{kPatchOut, 0, 4}));
    QVERIFY(popup->values.isEmpty());

    // Binding the tree again is harmless: one more report each, no double watching.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("refused parameter address"));
    model.bindWidgetTree(&window, 2);
    model.setValue(kMixFade, kFadeTime, 2, 40, IMemAPI::editToken(0), 1);
    // Two zeros for two bindings and a single 40 for one write. Double watching would have given
    // 40 twice.
    QCOMPARE(fade->values, (QList<int>{0, 0, 40}));
    // Writing through the proxy uses the key it got on binding, so it reaches element 2 of the
    // model without naming it.
    QCOMPARE(fade->writeValue(41), S_OK);
    QCOMPARE(model.getValue(kMixFade, kFadeTime, 2, 0, 0), 41);
    QCOMPARE(model.bindWidgetTree(nullptr, 0), E_INVALIDARG);
}

namespace {

// Counts the model's refused addresses while it lives.
class RefusalCounter
{
public:
    // A message handler is a plain function, so the count and the previous handler are static.
    // Only one counter may live at a time: a second would store this class's own handler as the
    // previous one and call itself without end for other messages.
    RefusalCounter() { s_previous = qInstallMessageHandler(&RefusalCounter::handle); }
    ~RefusalCounter() { qInstallMessageHandler(s_previous); }
    // Atomic because Qt calls the handler in whichever thread logs. Constructing a counter does
    // not reset it, so the test sets it to 0 itself.
    static inline std::atomic<int> count{0};

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        // Counted messages end here and stay out of the test log. Everything else goes on to the
        // handler that was installed before.
        if (type == QtWarningMsg && text.startsWith(QLatin1String("refused parameter address")))
            ++count;
        else if (s_previous)
            s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

} // namespace

// What counts as the same fault is the text behind the element: eight elements without a name make
// one line, and three elements with the same wrong block also make one. Two different texts make
// two.
void tst_ConsoleMemAPI::refusalsLoggedOncePerPass_data()
{
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<int>("linesPerPass");
    // A row of meters re-addressed to a point with no name: elements only.
    QTest::newRow("element-only row") << QStringList{"00", "01", "02", "03", "04", "05", "06", "07"} << 1;
    QTest::newRow("one misspelt block on a row")
        << QStringList{"00kInputFadr/kFader", "01kInputFadr/kFader", "02kInputFadr/kFader"} << 1;
    QTest::newRow("two different faults")
        << QStringList{"00kInputFadr/kFader", "01kInputFadr/kFader", "00kMixFadeTime/kNoSuchParameter"} << 2;
    // Printed as hexadecimal, -1 becomes FFFFFFFF, since the width of 2 is a minimum and cuts
    // nothing off. The address so starts with eight digits where two are expected and is refused.
    QTest::newRow("effect type -1")
        << QStringList{QString::asprintf("%2XkEffectAddOnEnable/kAddOnEnable", -1)} << 1;
}

void tst_ConsoleMemAPI::refusalsLoggedOncePerPass()
{
    QFETCH(QStringList, addresses);
    QFETCH(int, linesPerPass);
    CConsoleMemAPI_orbix model;
    QObject window;
    QList<TestProxy *> proxies;
    // The window owns the proxies and deletes them, so the list only borrows the pointers.
    for (const QString &address : addresses)
        proxies.append(new TestProxy(&window, address));
    RefusalCounter refusals;
    RefusalCounter::count = 0;
    QCOMPARE(model.bindWidgetTree(&window, 0), S_FALSE);
    QCOMPARE(RefusalCounter::count.load(), linesPerPass);
    // Refused means dark: unbound, nothing reported.
    for (TestProxy *proxy : std::as_const(proxies)) {
        QVERIFY(!proxy->memAPI());
        QVERIFY(proxy->values.isEmpty());
    }
    // The window binds again: another pass, logged again.
    model.bindWidgetTree(&window, 0);
    // The count runs on from the first pass, hence twice the lines: two different faults give 2
    // and then 4. The memory of what was logged must end with each pass.
    QCOMPARE(RefusalCounter::count.load(), 2 * linesPerPass);
}

// Without an address the model has nothing to watch for the proxy, which S_FALSE says. It still
// hands over its pointer, and with the key set by hand the proxy can write. It hears of no change,
// not even of its own write.
void tst_ConsoleMemAPI::proxyWithoutAddressLearnsModel()
{
    CConsoleMemAPI_orbix model;
    TestProxy popup;
    popup.setElementId(136);
    popup.setParameterNumber(15);
    popup.setElementIndex(3);
    QCOMPARE(model.bindProxy(&popup, 0), S_FALSE);
    QCOMPARE(popup.memAPI(), &model);
    QCOMPARE(popup.parameterKey(), (TParameterKey{136, 15, 3}));
    QCOMPARE(popup.writeValue(5), S_OK);
    QCOMPARE(model.getValue(136, 15, 3, 0, 0), 5);
    QVERIFY(popup.values.isEmpty());
    QCOMPARE(model.bindProxy(nullptr, 0), E_INVALIDARG);
}

// Stopping must reach everything that could still call into a closing window: its controls at any
// depth, its name observers, its own notifiers and those that live elsewhere but report to it.
// Another window with the same parameter goes on hearing changes.
void tst_ConsoleMemAPI::stopDeliveryCoversWindowTree()
{
    CConsoleMemAPI_orbix model;
    Receiver closing;
    Receiver staying;
    auto *control = new TestProxy(&closing, QStringLiteral("00kMixFadeTime/kFadeTime"));
    auto *deepControl = new TestProxy(new QObject(&closing), QStringLiteral("00kMixFadeTime/kFadeTime"));
    auto *observer = TNameObserver_orbix::CreateAndConnect(&closing, QStringLiteral("00kNameMixModule/kNameShort"),
                                                          false);
    // Done before the notifiers exist, so each of the two that report to the closing window adds
    // exactly one 0 on creation. Those two zeros are all the window may ever have.
    model.bindWidgetTree(&closing, 0);
    CSimpleNotifier_orbix::Create(model, &closing, QStringLiteral("00kMixFadeTime/kFadeTime"), 0,
                                  "1handle_VerticalChange(int)", nullptr, nullptr);
    CSimpleNotifier_orbix::Create(model, &staying, QStringLiteral("00kMixFadeTime/kFadeTime"), 0,
                                  "1handle_VerticalChange(int)", nullptr, nullptr);
    // A notifier that reports to the window but lives elsewhere.
    QObject elsewhere;
    // This one is not found by walking the closing window's children, as its parent is another
    // object. It can only be found by the receiver of its slot.
    CSimpleNotifier_orbix::Create(model, &closing, QStringLiteral("00kMixFadeTime/kFadeTime"), 0,
                                  "1handle_VerticalChange(int)", new CValueRangeProxy_orbix(&elsewhere), nullptr);

    model.stopDelivery(&closing);
    model.setValue(kMixFade, kFadeTime, 0, 9, IMemAPI::editToken(0), 1);
    // Names take another path to the watchers than values, so the name observer needs a write of
    // its own.
    model.setName(kMixName, 0, 0, QStringLiteral("Vox"), IMemAPI::editToken(0), 1);
    QCOMPARE(closing.values, (QList<int>{0, 0}));
    QCOMPARE(control->values, QList<int>{0});
    QCOMPARE(deepControl->values, QList<int>{0});
    // Stopped proxies also forget the model, so later writes through them cannot reach it either.
    QVERIFY(!control->memAPI());
    QVERIFY(!observer->memAPI());
    QCOMPARE(staying.values, (QList<int>{0, 9}));
}

// Proxies and notifiers can die at any time without a call to the model first, so their
// destructors have to sign them off. The write after the deletions would otherwise follow dead
// pointers.
void tst_ConsoleMemAPI::destroyedProxyGetsNothing()
{
    CConsoleMemAPI_orbix model;
    Receiver window;
    auto *proxy = new TestProxy(nullptr, QStringLiteral("00kMixFadeTime/kFadeTime"));
    model.bindProxy(proxy, 0);
    auto *notifier = CSimpleNotifier_orbix::Create(model, &window, QStringLiteral("00kMixFadeTime/kFadeTime"), 0,
                                                   "1handle_VerticalChange(int)", nullptr, nullptr);
    delete proxy;
    delete notifier;
    // Under the address sanitizer a report to either would be caught here.
    QCOMPARE(model.setValue(kMixFade, kFadeTime, 0, 3, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(window.values, QList<int>{0});
}

// The opposite order: when the model goes first it has to clear its pointer in every proxy that
// learned it. That includes the popup, which has no address and is not watched, but holds the
// pointer all the same.
void tst_ConsoleMemAPI::modelDiesBeforeProxy()
{
    TestProxy proxy(nullptr, QStringLiteral("00kMixFadeTime/kFadeTime"));
    TestProxy popup;
    {
        CConsoleMemAPI_orbix model;
        model.bindProxy(&proxy, 0);
        model.bindProxy(&popup, 0);
    }
    QVERIFY(!proxy.memAPI());
    QVERIFY(!popup.memAPI());
    // A write without a model fails and does not crash, so a window may outlive its console.
    QCOMPARE(proxy.writeValue(1), E_FAIL);
}

// The observer belongs to the label and writes each name into it. It is created without a model,
// so the label stays empty until bindProxy makes the first report.
void tst_ConsoleMemAPI::nameObserverKeepsLabel()
{
    CConsoleMemAPI_orbix model;
    QLabel label;
    TNameObserver_orbix *observer =
        TNameObserver_orbix::CreateAndConnect(&label, QStringLiteral("03kNameMixModule/kNameShort"), false);
    QVERIFY(observer);
    QCOMPARE(observer->parent(), &label);
    QVERIFY(label.text().isEmpty()); // nothing until bound
    QCOMPARE(model.bindProxy(observer, 0), S_OK);
    // Elements count from 0 and names from 1, so element 3 is called MIX4.
    QCOMPARE(label.text(), QStringLiteral("MIX4"));
    // Five characters are more than the packed form can hold, but setName takes the text itself
    // and both label and model give it back whole.
    QCOMPARE(model.setName(kMixName, 0, 3, QStringLiteral("Drums"), IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(label.text(), QStringLiteral("Drums"));
    QCOMPARE(model.name(kMixName, 0, 3), QStringLiteral("Drums"));
    // The 17 characters are refused, and the name before stays in place.
    QCOMPARE(model.setName(kMixName, 0, 3, QString(17, u'x'), IMemAPI::editToken(0), 1), E_INVALIDARG);

    // Deleting the observer ends the updates but does not clear the label: it still shows Drums
    // while the model already says Bass.
    delete observer;
    model.setName(kMixName, 0, 3, QStringLiteral("Bass"), IMemAPI::editToken(0), 1);
    QCOMPARE(label.text(), QStringLiteral("Drums"));
    QVERIFY(!TNameObserver_orbix::CreateAndConnect(nullptr, QStringLiteral("03kNameMixModule/kNameShort"), false));
}

// The three pairs of calls are counted separately but by the same rules, so each gets the same
// rows. In the last row the first false finds depth 0 and counts as imbalance 1, the true and
// false go up and down, and the final false makes it 2.
void tst_ConsoleMemAPI::brackets_data()
{
    QTest::addColumn<int>("which");
    QTest::addColumn<QList<bool>>("calls");
    QTest::addColumn<int>("depth");
    QTest::addColumn<int>("imbalance");

    for (int which : {0, 1, 2}) {
        const QByteArray name = QByteArrayList{"busy", "window closing", "ui removal"}[which];
        QTest::newRow(name + ", balanced") << which << QList<bool>{true, true, false, false} << 0 << 0;
        QTest::newRow(name + ", open") << which << QList<bool>{true, true, false} << 1 << 0;
        QTest::newRow(name + ", extra false") << which << QList<bool>{false, true, false, false} << 0 << 2;
    }
}

void tst_ConsoleMemAPI::brackets()
{
    QFETCH(int, which);
    QFETCH(QList<bool>, calls);
    QFETCH(int, depth);
    QFETCH(int, imbalance);
    CConsoleMemAPI_orbix model;
    for (bool on : calls) {
        const HRESULT result = which == 0   ? model.setBusy(on)
                               : which == 1 ? model.notifyWindowClosing(on)
                                            : model.notifyUiRemoval(on);
        // A false too many is not refused. It is answered like the others and shows only in the
        // imbalance.
        QCOMPARE(result, S_OK);
    }
    const CConsoleMemAPI_orbix::TBracket state = which == 0   ? model.busyBracket()
                                                 : which == 1 ? model.windowClosingBracket()
                                                              : model.uiRemovalBracket();
    // Depth stops at 0 and does not go negative. Otherwise an extra false would swallow the next
    // true, and the bracket would look closed while it is open.
    QCOMPARE(state.depth, depth);
    QCOMPARE(state.imbalance, imbalance);
    // Every call counts, matched or not.
    QCOMPARE(state.calls, int(calls.size()));
}

// Some questions of the editor have no real host behind them in the model, so it gives fixed
// answers that a test can replace. Each replacement affects one question only, and for
// workspaceState only one index.
void tst_ConsoleMemAPI::scriptedAnswers()
{
    CConsoleMemAPI_orbix model;
    QCOMPARE(model.workspaceState(0), S_OK);
    QCOMPARE(model.workspaceState(1), S_OK);
    model.setWorkspaceStateAnswer(0, E_FAIL);
    QCOMPARE(model.workspaceState(0), E_FAIL);
    QCOMPARE(model.workspaceState(1), S_OK);

    int first = -1, third = -1, fifth = -1;
    bool fourth = false;
    unsigned short *choices = nullptr;
    QCOMPARE(model.hostSyncOptions(&first, &choices, &third, &fourth, &fifth), S_OK);
    // The choices come as UTF-16 text that ends with a zero, since no length is passed. The memory
    // is the caller's and has to be released with free, not with delete.
    QCOMPARE(QString::fromUtf16(reinterpret_cast<const char16_t *>(choices)), QStringLiteral("All;Current"));
    std::free(choices);
    QCOMPARE(first, 1);
    QCOMPARE(third, 0);
    QCOMPARE(fourth, true); // offline
    QCOMPARE(fifth, 0);
    // Every out pointer may be null, and only those given are filled.
    QCOMPARE(model.hostSyncOptions(nullptr, nullptr, nullptr, nullptr, nullptr), S_OK);

    // The fields go in the order result, first, choices, third, fourth and fifth. The values are
    // delivered even though the result is an error, so a caller that ignores the result sees 2 and
    // 4.
    model.setHostSyncOptionsAnswer(CConsoleMemAPI_orbix::TSyncOptions{E_NOTIMPL, 2, QStringLiteral("A"), 3, false, 4});
    QCOMPARE(model.hostSyncOptions(&first, nullptr, &third, &fourth, &fifth), E_NOTIMPL);
    QCOMPARE(first, 2);
    QCOMPARE(fifth, 4);
    // An empty optional takes the script away and brings the built-in answer back, here the first
    // value of 1.
    model.setHostSyncOptionsAnswer(std::nullopt);
    QCOMPARE(model.hostSyncOptions(&first, nullptr, nullptr, nullptr, nullptr), S_OK);
    QCOMPARE(first, 1);

    QCOMPARE(model.hostSyncCancel(), S_OK);
    QCOMPARE(model.syncCancelCount(), 1);
    const char notification[16] = {1};
    QCOMPARE(model.hostNotification(notification), S_FALSE);
    QCOMPARE(model.hostNotificationCount(), 1);
    QCOMPARE(model.setEditorShown(2), S_OK);
    QCOMPARE(model.editorState(), 2);
    QWidget workspace;
    QCOMPARE(model.setWorkspace(&workspace), S_OK);
    QCOMPARE(model.workspace(), &workspace);
}

// The model has to copy the texts behind the pointers and not just the entry, because the caller
// releases everything right after registering. The checks below read the copies when the originals
// are gone.
void tst_ConsoleMemAPI::editorEntriesAreCopied()
{
    CConsoleMemAPI_orbix model;
    auto *entry = new TAddOnEntry;
    entry->classId = V_GUID_orbix{0x5F6C011C, 0x83DC, 0x4D07, 0x8B, 0x6C, 0x61, 0x8F, 0xB7, 0x19, 0x22, 0x21};
    entry->caption = new QString(QStringLiteral("Scene"));
    entry->menuPath = new QString(QStringLiteral("&Windows[/]Scene[/]Fade Time"));
    entry->windowId = 1;
    entry->pageId = 4;
    setAddOnEntryTag(*entry, "SCENE___");
    // qstrdup allocates with new[], so the copy goes with delete[]. Freeing it proves that the
    // model does not keep the tag's pointer.
    char *tag = qstrdup(entry->tag);
    QCOMPARE(model.registerEditorEntry(tag, entry, 7), S_OK);
    // The caller frees both at once.
    delete[] tag;
    delete entry->caption;
    delete entry->menuPath;
    delete entry;
    QCOMPARE(model.registerEditorEntry(nullptr, nullptr, 0), E_INVALIDARG);
    QCOMPARE(model.registerEditorEntry("", nullptr, 0), E_INVALIDARG);

    const QList<CConsoleMemAPI_orbix::TEditorEntry> entries = model.editorEntries();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].tag, QByteArray("SCENE___"));
    QCOMPARE(entries[0].tagValue, 7);
    QCOMPARE(entries[0].caption, QStringLiteral("Scene"));
    QCOMPARE(entries[0].menuPath, QStringLiteral("&Windows[/]Scene[/]Fade Time"));
    QCOMPARE(entries[0].windowId, 1);
    QCOMPARE(entries[0].pageId, 4);
    QCOMPARE(entries[0].classId.size(), 16);
    // The class id is kept as 16 bytes with the high byte first: 0x5F6C011C begins with 5F. A raw
    // copy from memory on a little-endian machine would begin with 1C.
    QCOMPARE(quint8(entries[0].classId[0]), quint8(0x5F));

    // The same tag again replaces the entry; a tag longer than eight is cut there.
    QCOMPARE(model.registerEditorEntry("SCENE___LONGER", nullptr, 8), S_OK);
    QCOMPARE(model.editorEntries().size(), 1);
    QCOMPARE(model.editorEntries()[0].tagValue, 8);
}

// The rows mark the borders inside the source table. Mixes follow the empty source directly, so 5
// is MIX5, and 25 is the first matrix. Inputs start at 37: the first 56 end at 92, the second run
// starts at 93 and its 56th is 93 + 55 = 148.
void tst_ConsoleMemAPI::valueTexts_data()
{
    QTest::addColumn<int>("table");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("text");

    QTest::newRow("no source") << 17 << 0 << "----";
    QTest::newRow("mix 5") << 17 << 5 << "MIX5";
    QTest::newRow("matrix 1") << 17 << 25 << "MTRX1";
    QTest::newRow("stereo B right") << 17 << 36 << "ST B R";
    QTest::newRow("input 1, first block") << 17 << 37 << "CH1";
    QTest::newRow("input 56, second block") << 17 << 148 << "CH56'";
    QTest::newRow("last") << 17 << 194 << "MON R";
    // A null QString marks rows where no text is expected. It must not be written as an empty
    // text, because the test asks isNull to choose the expected result.
    QTest::newRow("beyond the table") << 17 << 195 << QString();
    QTest::newRow("negative") << 17 << -1 << QString();
    QTest::newRow("unknown table") << 99 << 0 << QString();
}

void tst_ConsoleMemAPI::valueTexts()
{
    QFETCH(int, table);
    QFETCH(int, index);
    QFETCH(QString, text);
    CConsoleMemAPI_orbix model;
    // Filled in advance to show that a refused lookup leaves the caller's text as it was and does
    // not clear it.
    QString out = QStringLiteral("unchanged");
    const HRESULT result = model.valueText(short(index), table, &out, 0, index, 0, 0, 0);
    QCOMPARE(result, text.isNull() ? S_FALSE : S_OK);
    QCOMPARE(out, text.isNull() ? QStringLiteral("unchanged") : text);
}

// Port and preferences are registered together under a port number, which must lie between 0 and
// the port count. Null for both takes them away again, and the getters then return null.
void tst_ConsoleMemAPI::portsAndPreferences()
{
    CConsoleMemAPI_orbix model;
    FakePort port;
    FakePreferences preferences;
    QCOMPARE(model.midiPortCount(), 1);
    QVERIFY(!model.midiPort(0));
    QVERIFY(!model.preferences());
    // With a count of 1 the only number is 0, so 1 and -1 mark the first refusals on either side.
    QCOMPARE(model.registerMidiPort(&port, &preferences, 1, nullptr), E_INVALIDARG);
    QCOMPARE(model.registerMidiPort(&port, &preferences, -1, nullptr), E_INVALIDARG);
    QCOMPARE(model.registerMidiPort(&port, &preferences, 0, nullptr), S_OK);
    QCOMPARE(model.midiPort(0), &port);
    QVERIFY(!model.midiPort(1));
    QCOMPARE(model.preferences(), &preferences);
    QCOMPARE(model.registerMidiPort(nullptr, nullptr, 0, nullptr), S_OK);
    QVERIFY(!model.midiPort(0));
    QVERIFY(!model.preferences());
    // The count is fixed at construction. With none, even port 0 has to give null.
    CConsoleMemAPI_orbix portless(0);
    QCOMPARE(portless.midiPortCount(), 0);
    QVERIFY(!portless.midiPort(0));
}

void tst_ConsoleMemAPI::consoleInterface()
{
    CConsoleMemAPI_orbix model;
    IConsoleMemAPI *console = model.consoleMemAPI(0);
    // The model serves two interfaces from one object. The cast is needed because the pointer to a
    // second base class need not equal the pointer to the object itself.
    QCOMPARE(console, static_cast<IConsoleMemAPI *>(&model));
    QVERIFY(!model.consoleMemAPI(1));
    QCOMPARE(console->isConnected(), 0);
    QVERIFY(!console->isSceneEdited(0, 0));
    QVERIFY(!console->canUndo());
    QCOMPARE(model.saveToStream(nullptr), E_NOTIMPL);
    QCOMPARE(model.loadFromStream(nullptr), E_NOTIMPL);
    QVERIFY(model.documentObject());
}

// The factory hands out the model without counting a reference, but counts for IUnknown as COM
// does. A caller that releases the model pointer as well would drop the factory too early.
void tst_ConsoleMemAPI::factory()
{
    IUnknown *factory = MemAPI_Factory();
    QVERIFY(factory);
    void *out = nullptr;
    QCOMPARE(factory->QueryInterface(IID_IMemAPI_orbix, &out), S_OK);
    auto *model = static_cast<IMemAPI *>(out);
    QVERIFY(model);
    QCOMPARE(model->setValue(kMixFade, kFadeTime, 0, 10, IMemAPI::editToken(0), 1), S_OK);
    QCOMPARE(factory->QueryInterface(IID_IUnknown_orbix, &out), S_OK);
    // COM identifies an object by its IUnknown pointer, so asking for it has to give back the very
    // same one.
    QCOMPARE(out, static_cast<void *>(factory));
    QCOMPARE(factory->Release(), ULONG(1)); // the model was not counted, IUnknown was
    // Starts as something other than null, so the check after the refused query shows that a
    // failure clears the pointer.
    out = reinterpret_cast<void *>(1);
    QCOMPARE(factory->QueryInterface(V_GUID_orbix{}, &out), E_NOINTERFACE);
    QVERIFY(!out);
    QCOMPARE(factory->QueryInterface(IID_IMemAPI_orbix, nullptr), E_POINTER);
    // This gives back the reference MemAPI_Factory returned. The count falls to 0, and factory and
    // model may not be used after it.
    QCOMPARE(factory->Release(), ULONG(0));
}

// The labels and widgets in these tests need an application object, which the main function made
// here creates before the first test runs.
QTEST_MAIN(tst_ConsoleMemAPI)
#include "tst_consolememapi.moc"
