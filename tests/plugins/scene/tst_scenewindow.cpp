// The scene plug-in and its window: the entries, the posted page switch, the pages of
// other plug-ins, the fade time page bound to the console model, the bulk commands with
// their undo step, the pair-mode relabelling and the close warning. Set
// ORBIX_SCENE_WINDOW_PNG to a file name to keep a picture of the fade time page, bound to
// the simulated console:
//   ORBIX_SCENE_WINDOW_PNG=/tmp/scene.png build/debug/tests/tst_scenewindow
#include "scenetestsupport.h"

#include <appserveruse.h>
#include <scriptedpromptprovider.h>

#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <ctextslider_orbix.h>
#include <cthtabwidget_orbix.h>
#include <nsutilities.h>
#include <picturerepository.h>
#include <sceneids.h>

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QImage>
#include <QKeySequence>
#include <QStackedWidget>
#include <QTest>

#include <cstring>

using namespace SceneTest;

namespace {

const QString kPictures = QStringLiteral(":/orbix/scene/pictures");

// Every value parameter of the console, by (module, parameter, element).
using Snapshot = QMap<std::tuple<int, int, int>, int>;

// Reads the model once for each element of each value parameter in the catalogue. The result is a
// sorted map, so two snapshots can be compared whole or key by key, and other kinds of parameter
// are left out.
Snapshot snapshot(IMemAPI &model)
{
    Snapshot values;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks()) {
        for (const TCatalogueParameter &parameter : block.parameters) {
            if (parameter.kind != TParameterKind::Value)
                continue;
            for (int element = 0; element < block.elementCount; ++element)
                values[{block.moduleId, parameter.number, element}]
                    = model.getValue(block.moduleId, parameter.number, element, 0, 0);
        }
    }
    return values;
}

// The parameters whose values differ.
QList<std::tuple<int, int, int>> changed(const Snapshot &before, const Snapshot &after)
{
    // Only the keys of the first snapshot are walked. That is enough because both snapshots are
    // built from the same catalogue and so hold the same keys. The keys come out in ascending
    // order, which lets the caller compare the list directly with a sorted one.
    QList<std::tuple<int, int, int>> keys;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (after.value(it.key()) != it.value())
            keys.append(it.key());
    }
    return keys;
}

// The elements of the fade switches a command changes, per block.
struct TSide
{
    // The catalogue name of the block, which moduleOf() turns into a module number when the keys
    // are built.
    const char *block;
    QList<int> elements;
};

// Counts in steps from the first element: range(0x30, 4, 2) gives 0x30, 0x32, 0x34 and 0x36.
// Blocks whose strips lie two elements apart need the step, since the elements between them must
// stay untouched.
QList<int> range(int first, int count, int step = 1)
{
    QList<int> elements;
    for (int i = 0; i < count; ++i)
        elements.append(first + i * step);
    return elements;
}

// The input block holds 48 inputs, then four stereo inputs and four effect returns at every second
// element, 56 switches in all. With the eight DCA switches the input side has 64.
const QList<TSide> kInputSide = {
    {"kInputFadeTime", range(0x00, 48) + range(0x30, 4, 2) + range(0x38, 4, 2)},
    {"kDCAFadeTime", range(0, 8)},
};
// 24 mixes, 8 matrices and the two stereo switches at elements 0 and 2 make 34 switches.
const QList<TSide> kOutputSide = {
    {"kMixFadeTime", range(0, 24)},
    {"kMatrixFadeTime", range(0, 8)},
    {"kStereoFadeTime", range(0, 2, 2)},
};
// Built from the two lists above, so it has to stay below them: constants in one source file are
// initialised in the order they are written.
const QList<TSide> kBothSides = kInputSide + kOutputSide;

// Expands the sides into (module, parameter, element) keys. Parameter 0 is the fade switch in each
// of these blocks. Sorting is needed because the blocks are listed by name, while changed()
// returns its keys in the numeric order of the map.
QList<std::tuple<int, int, int>> switchesOf(const QList<TSide> &sides)
{
    QList<std::tuple<int, int, int>> keys;
    for (const TSide &side : sides) {
        for (int element : side.elements)
            keys.append({moduleOf(side.block), 0, element});
    }
    std::sort(keys.begin(), keys.end());
    return keys;
}

// Stands in as the parent of the scene window and counts the presses that the window passes up to
// it.
class MousePressRecorder : public QWidget
{
public:
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent *) override { ++presses; }
};

} // namespace

// The bulk command table keeps these lists in a data column, and test data columns take only types
// known to the meta-type system.
Q_DECLARE_METATYPE(QList<TSide>)

class tst_SceneWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test runs init() and cleanup() around each data row as well as each plain test, so no row
    // sees the model, services or window of the one before.
    void init();
    void cleanup();

    void entryTable_data();
    void entryTable();
    void entriesOutsideTheTable();

    void fadeTimeControls_data();
    void fadeTimeControls();
    void buttonGroupsFindEveryButton();
    void everyControlIsBound();

    void pageSwitchWaitsForTheEventLoop();
    void pageSwitchRefused_data();
    void pageSwitchRefused();
    void pageSwitchForAClosedWindow();

    void fadeTimeOpensNoOtherWindow();
    void recallSafeEmbeddedOnce();
    void missingPageAskedAgainWithoutMessage();
    void pageDeletedFromOutsideAskedAgain();
    void noPagesBeforeInitialise();

    void notifierMadeOnce();
    void closeWarning_data();
    void closeWarning();
    void privateDataRoundTrip();
    void privateDataOutOfRange_data();
    void privateDataOutOfRange();

    void pairModeRelabels_data();
    void pairModeRelabels();

    void bulkCommandOneUndoStep_data();
    void bulkCommandOneUndoStep();
    void bulkCommandWithoutModel();
    void panModeChoice();
    void mousePressGoesToTheParent();

    void fadeTimePageOnTheSimulatedConsole();

private:
    SceneIEditorExtensions *openWindow();

    AppServerUse m_server;
    std::unique_ptr<ConsoleLink> m_link;
    // Points into m_link and is not owned, so it is valid only between init() and cleanup().
    CConsoleMemAPI_orbix *m_model = nullptr;
    std::unique_ptr<PageServices> m_services;
    AddOnPtr m_addOn;
    // A guarded pointer, because many tests delete the window themselves or close it. It then
    // becomes null, and the delete in cleanup() does nothing.
    QPointer<SceneIEditorExtensions> m_window;
};

void tst_SceneWindow::initTestCase()
{
    // A failure here stops Qt Test from running the test functions at all.
    QVERIFY(m_server.isRunning());
}

void tst_SceneWindow::init()
{
    // The console stays silent unless a test connects it.
    m_link = std::make_unique<ConsoleLink>();
    m_model = &m_link->model;
    // The services have to exist before initialise() is called below, which receives their
    // address. The plug-in may use them until cleanup() destroys it.
    m_services = std::make_unique<PageServices>();
    // Two page windows are on offer. Nothing is registered for the scene memory class id, and the
    // test of the missing page depends on that gap.
    m_services->offered.insert(sceneClassUuid(kRecallSafeClassId), QStringLiteral("Recall Safe Editor"));
    m_services->offered.insert(sceneClassUuid(kSelectiveRecallClassId), QStringLiteral("Selective Recall Safe Editor"));
    m_addOn = makeSceneAddOn();
    // The plug-in registers its pictures.
    QCOMPARE(m_addOn->initialise(m_model, m_services.get()), S_OK);
}

void tst_SceneWindow::cleanup()
{
    // The window goes first, while the model, the services and the plug-in it works with are still
    // alive.
    delete m_window;
    // Pending page switches and relabellings find their windows gone.
    QCoreApplication::sendPostedEvents();
    // Deferred deletions are asked for by type, since a plain sendPostedEvents() outside an event
    // loop can leave them in the queue.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_addOn.reset();
    m_services.reset();
    // The model lives inside the link, so the pointer is cleared before the link is destroyed.
    m_model = nullptr;
    m_link.reset();
}

// Creates a window from the plug-in and binds it to the model. The window is kept in m_window so
// that cleanup() deletes it even when a test returns early. The result is null if creation failed,
// which is why the tests wrap the call in QVERIFY.
SceneIEditorExtensions *tst_SceneWindow::openWindow()
{
    m_window = createSceneWindow(*m_addOn);
    if (m_window)
        m_window->setMemAPI(m_model);
    return m_window;
}

void tst_SceneWindow::entryTable_data()
{
    // Entries are numbered from 1, and each item order is 1200 plus the index. Only the first
    // entry has a shortcut.
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("menuPath");
    QTest::addColumn<QKeySequence>("shortcut");
    QTest::addColumn<int>("itemOrder");

    QTest::newRow("scene memory") << 1 << "&Windows[/]Scene[/]Scene Memory"
                                  << QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_3) << 1201;
    QTest::newRow("selective recall") << 2 << "&Windows[/]Scene[/]Selective Recall" << QKeySequence() << 1202;
    QTest::newRow("recall safe") << 3 << "&Windows[/]Scene[/]Recall Safe" << QKeySequence() << 1203;
    QTest::newRow("fade time") << 4 << "&Windows[/]Scene[/]Fade Time" << QKeySequence() << 1204;
}

void tst_SceneWindow::entryTable()
{
    QFETCH(int, index);
    QFETCH(QString, menuPath);
    QFETCH(QKeySequence, shortcut);
    QFETCH(int, itemOrder);

    // Starts at an error value, so the S_OK below shows that the call really wrote its result.
    HRESULT result = E_UNEXPECTED;
    QCOMPARE(m_addOn->getEntryCount(&result), 4);
    QCOMPARE(result, S_OK);
    TAddOnEntry *entry = m_addOn->getEntry(index, &result);
    QVERIFY(entry);
    // A failing QCOMPARE returns from the function at once. The guard hands the entry back to the
    // plug-in on that path too.
    const auto freeEntry = qScopeGuard([&] { m_addOn->freeEntry(entry); });
    QCOMPARE(result, S_OK);

    // The editor copies the 16 bytes into a QUuid.
    QUuid classId;
    std::memcpy(static_cast<void *>(&classId), &entry->classId, sizeof classId);
    QCOMPARE(classId, QUuid(QStringLiteral("{5F6C011C-83DC-4D07-8B6C-618FB7192221}")));
    QVERIFY(entry->caption);
    QCOMPARE(*entry->caption, QStringLiteral("Scene"));
    QVERIFY(entry->menuPath);
    QCOMPARE(*entry->menuPath, menuPath);
    // An entry without a shortcut may carry a null pointer, which counts here as an empty key
    // sequence.
    QCOMPARE(entry->shortcut ? *entry->shortcut : QKeySequence(), shortcut);
    QCOMPARE(int(entry->menuOrder), 300);
    QCOMPARE(int(entry->itemOrder), itemOrder);
    QCOMPARE(int(entry->flags), int(kEntrySingleInstance));
    QCOMPARE(QByteArray(entry->tag), QByteArray("SCENE___"));
    QCOMPARE(entry->tagValue, 0);
    // One window for all four: the entry index chooses the page.
    QCOMPARE(entry->windowId, 1);
    QCOMPARE(entry->pageId, 0);
    QVERIFY(!entry->server);
    QCOMPARE(entry->menuId, -1);
    QCOMPARE(entry->itemId, -1);
}

void tst_SceneWindow::entriesOutsideTheTable()
{
    // The values just below and just above the valid range 1 to 4, and a negative one. The result
    // starts at S_OK, so E_FAIL must come from the call.
    for (int index : {0, 5, -1}) {
        HRESULT result = S_OK;
        QVERIFY(!m_addOn->getEntry(index, &result));
        QCOMPARE(result, E_FAIL);
    }
    HRESULT result = S_OK;
    // Window number 1 is the only one the four entries name, so an editor for number 2 is refused.
    QVERIFY(!m_addOn->createEditor(2, &result));
    QCOMPARE(result, E_FAIL);
}

void tst_SceneWindow::fadeTimeControls_data()
{
    QTest::addColumn<QString>("name");
    // An address is the element as two hexadecimal digits, then the block and the parameter. Input
    // 48 is element 47, written 2F.
    QTest::addColumn<QString>("address");
    QTest::addColumn<QRect>("geometry");
    QTest::addColumn<int>("maximum"); // sliders; 0 for buttons

    QTest::newRow("input 1 switch") << "input_Fade1"
                                    << "00kInputFadeTime/kFadeLevelOn" << QRect(0, 1, 37, 11) << 0;
    QTest::newRow("input 1 time") << "input_Edit1"
                                  << "00kInputFadeTime/kFadeTime" << QRect(1, 14, 35, 13) << 6000;
    // Strips stand eight to a row, 38 pixels apart, with rows 57 pixels apart. Input 6 is the
    // sixth in its row, so x is 5 * 38 = 190. Input 9 starts the second row, so x is 0 again and y
    // is 1 + 57 = 58.
    QTest::newRow("input 6 switch") << "input_Fade6"
                                    << "05kInputFadeTime/kFadeLevelOn" << QRect(190, 1, 37, 11) << 0;
    QTest::newRow("input 9 switch") << "input_Fade9"
                                    << "08kInputFadeTime/kFadeLevelOn" << QRect(0, 58, 37, 11) << 0;
    QTest::newRow("input 48 offset") << "input_Offset48"
                                     << "2FkInputFadeTime/kFadeStartOffset" << QRect(267, 323, 35, 13) << 6000;
    QTest::newRow("stereo input 1 time") << "stin_Edit1"
                                         << "30kInputFadeTime/kFadeTime" << QRect(1, 13, 35, 13) << 6000;
    // Stereo inputs take every second element from 0x30 on, so the fourth has 0x30 + 3 * 2 = 0x36.
    // The effect returns below follow the same step from 0x38, which puts the second at 0x3A.
    QTest::newRow("stereo input 4 offset") << "stin_Offset4"
                                           << "36kInputFadeTime/kFadeStartOffset" << QRect(115, 37, 35, 13) << 6000;
    QTest::newRow("effect return 2 time") << "fxrtn_Edit2"
                                          << "3AkInputFadeTime/kFadeTime" << QRect(39, 13, 35, 13) << 600;
    QTest::newRow("effect return 4 switch") << "fxrtn_Fade4"
                                            << "3EkInputFadeTime/kFadeLevelOn" << QRect(114, 0, 37, 11) << 0;
    QTest::newRow("mix 24 time") << "mix_Edit24"
                                 << "17kMixFadeTime/kFadeTime" << QRect(267, 127, 35, 13) << 6000;
    QTest::newRow("matrix 1 time") << "matrix_Edit1"
                                   << "00kMatrixFadeTime/kFadeTime" << QRect(1, 13, 35, 13) << 600;
    QTest::newRow("stereo B offset") << "stereo_Offset2"
                                     << "02kStereoFadeTime/kFadeStartOffset" << QRect(39, 37, 35, 13) << 600;
    QTest::newRow("DCA 8 switch") << "dca_Fade8"
                                  << "07kDCAFadeTime/kFadeLevelOn" << QRect(266, 0, 37, 11) << 0;
    QTest::newRow("fading") << "fading_Button"
                            << "00kSceneFadeTimeEnable/kFadeLevelOn" << QRect(51, 20, 37, 11) << 0;
    QTest::newRow("panning") << "panning_Button"
                             << "00kSceneFadeTimeEnable/kFadePanOn" << QRect(229, 20, 37, 11) << 0;
    QTest::newRow("set all input") << "setAll_Input"
                                   << "" << QRect(224, 53, 51, 11) << 0;
    QTest::newRow("clear all output") << "clearAll_Output"
                                      << "" << QRect(619, 53, 51, 11) << 0;
}

void tst_SceneWindow::fadeTimeControls()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(QRect, geometry);
    QFETCH(int, maximum);

    QVERIFY(openWindow());
    auto *control = m_window->findChild<QWidget *>(name);
    QVERIFY(control);
    QCOMPARE(control->geometry(), geometry);
    QCOMPARE(control->property("namedAddress").toString(), address);
    // The type of the control decides which checks apply. A control that is not a slider has to be
    // an on-off button, or the test fails.
    if (auto *slider = qobject_cast<CTextSlider_orbix *>(control)) {
        QCOMPARE(slider->maxValue(), maximum);
        QCOMPARE(slider->minValue(), 0);
        // Values are kept in tenths: a maximum of 6000 is shown as 600.0, and one of 600 as 60.0.
        QCOMPARE(slider->rangeDiv(), 10);
        QVERIFY(slider->isEditable());
        QCOMPARE(slider->focusPolicy(), Qt::ClickFocus);
    } else {
        auto *button = qobject_cast<COnOffButton_orbix *>(control);
        QVERIFY(button);
        QCOMPARE(button->nSubImages(), 3);
        // The three states are stacked in one picture, so for a button 11 pixels high the picture
        // must be 33 pixels high.
        QCOMPARE(button->combinedImage().height(), 3 * geometry.height());
        QCOMPARE(button->focusPolicy(), Qt::NoFocus);
    }
}

void tst_SceneWindow::buttonGroupsFindEveryButton()
{
    QVERIFY(openWindow());
    const QList<std::pair<QButtonGroup *, int>> groups = {
        {m_window->input_BGroup, 48}, {m_window->stin_BGroup, 4},   {m_window->fxrtn_BGroup, 4},
        {m_window->mix_BGroup, 24},   {m_window->matrix_BGroup, 8}, {m_window->stereo_BGroup, 2},
        {m_window->dca_BGroup, 8},
    };
    for (const auto &[group, count] : groups) {
        QVERIFY(group);
        // Any number of fade switches can be on together. An exclusive group would switch the
        // others off with each click.
        QVERIFY(!group->exclusive());
        QCOMPARE(group->buttons().size(), count);
        // The part of the group's name before the underscore also starts the names of its buttons.
        // Ids count from 0 and names from 1, so in input_BGroup id 0 must be input_Fade1. The
        // relabelling and the bulk tests find their buttons by these ids.
        const QString prefix = group->objectName().section(QLatin1Char('_'), 0, 0);
        for (int id = 0; id < count; ++id)
            QCOMPARE(group->button(id)->objectName(), QStringLiteral("%1_Fade%2").arg(prefix).arg(id + 1));
    }
    // The groups hold 98 switches (48 + 4 + 4 + 24 + 8 + 2 + 8), and each strip has two sliders,
    // one for the time and one for the offset.
    QCOMPARE(m_window->findChildren<CTextSlider_orbix *>().size(), 196);
}

void tst_SceneWindow::everyControlIsBound()
{
    // Every address of the page names a parameter the model has: each slider shows a
    // value, none the match label.
    QVERIFY(openWindow());
    const QList<CTextSlider_orbix *> sliders = m_window->findChildren<CTextSlider_orbix *>();
    for (const CTextSlider_orbix *slider : sliders) {
        QVERIFY2(slider->hasValue(), qPrintable(slider->objectName()));
        QVERIFY(slider->memAPI() == m_model);
    }
    for (const COnOffButton_orbix *button : m_window->findChildren<COnOffButton_orbix *>()) {
        // The set all and clear all buttons have no parameter of their own, so only buttons with
        // an address are expected to hold the model.
        if (button->hasAddress())
            QVERIFY2(button->memAPI() == m_model, qPrintable(button->objectName()));
    }
}

void tst_SceneWindow::pageSwitchWaitsForTheEventLoop()
{
    QVERIFY(openWindow());
    auto *tabs = m_window->findChild<CTHTabWidget_orbix *>(QStringLiteral("SceneTab"));
    auto *stack = m_window->findChild<QStackedWidget *>(QStringLiteral("widgetStack"));
    QVERIFY(tabs && stack);
    // The call takes the entry index, counted from 1, while currentPage() counts from 0, so entry
    // 4 ends on page 3. The call only posts the switch: until events are handled the page is -1,
    // meaning none chosen yet.
    QCOMPARE(m_addOn->showEditorPage(m_window, 4), S_OK);
    QCOMPARE(m_window->currentPage(), -1);
    QCOMPARE(tabs->currentTab(), 0);
    QTRY_COMPARE(m_window->currentPage(), 3);
    QCOMPARE(tabs->currentTab(), 3);
    QCOMPARE(stack->currentWidget()->objectName(), QStringLiteral("page_FadeTime"));
}

void tst_SceneWindow::pageSwitchRefused_data()
{
    QTest::addColumn<QString>("window"); // "scene", "other", "none"
    QTest::addColumn<int>("pageId");
    QTest::addColumn<HRESULT>("result");

    // The two error codes tell the causes apart: E_FAIL for a wrong or absent window, E_INVALIDARG
    // for a page id outside 1 to 4.
    QTest::newRow("no window") << "none" << 4 << E_FAIL;
    QTest::newRow("another plug-in's window") << "other" << 4 << E_FAIL;
    QTest::newRow("page id 0") << "scene" << 0 << E_INVALIDARG;
    QTest::newRow("page id 5") << "scene" << 5 << E_INVALIDARG;
}

void tst_SceneWindow::pageSwitchRefused()
{
    QFETCH(QString, window);
    QFETCH(int, pageId);
    QFETCH(HRESULT, result);

    QVERIFY(openWindow());
    FixturePageWindow other(TEditorWindowContext_orbix{}, QStringLiteral("other"));
    QWidget *target = window == QLatin1String("scene") ? static_cast<QWidget *>(m_window)
        : window == QLatin1String("other")             ? &other
                                                       : nullptr;
    QCOMPARE(m_addOn->showEditorPage(target, pageId), result);
    // Handling the queue before the check shows that a refused call posted nothing that would
    // switch the page later.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(m_window->currentPage(), -1);
}

void tst_SceneWindow::pageSwitchForAClosedWindow()
{
    QVERIFY(openWindow());
    // Entry 3 is used because its page would ask the services for a window. The empty list of
    // opened windows at the end then proves that the posted switch did not run.
    QCOMPARE(m_addOn->showEditorPage(m_window, 3), S_OK);
    delete m_window;
    QCoreApplication::sendPostedEvents();
    QVERIFY(m_services->opened.isEmpty());
}

void tst_SceneWindow::fadeTimeOpensNoOtherWindow()
{
    QVERIFY(openWindow());
    QCOMPARE(m_addOn->showEditorPage(m_window, 4), S_OK);
    QTRY_COMPARE(m_window->currentPage(), 3);
    // The fade time page is part of the scene window itself, so showing it asks the services for
    // nothing.
    QVERIFY(m_services->opened.isEmpty());
    QVERIFY(m_services->reparented.isEmpty());
}

void tst_SceneWindow::recallSafeEmbeddedOnce()
{
    QVERIFY(openWindow());
    m_window->show();
    const QUuid recallSafe = sceneClassUuid(kRecallSafeClassId);
    QCOMPARE(m_addOn->showEditorPage(m_window, 3), S_OK);
    QTRY_COMPARE(m_window->currentPage(), 2);

    QCOMPARE(m_services->opened.size(), 1);
    QCOMPARE(m_services->opened[0].classId, recallSafe);
    QCOMPARE(m_services->opened[0].entry, 1);
    // The page window is opened hidden and shown only by the later reparenting, so it does not
    // appear on its own first.
    QVERIFY(!m_services->opened[0].show);
    QVERIFY(!m_services->opened[0].geometry);

    auto *page = m_window->findChild<QWidget *>(QStringLiteral("page_RecallSafe"));
    QWidget *embedded = m_services->made.value(0);
    QVERIFY(page && embedded);
    // Moved in through the services, so the editor knows it is embedded.
    QCOMPARE(m_services->reparented.size(), 1);
    QCOMPARE(m_services->reparented[0].window.data(), embedded);
    QCOMPARE(m_services->reparented[0].parent.data(), page);
    QCOMPARE(m_services->reparented[0].position, QPoint(0, 0));
    QVERIFY(m_services->reparented[0].show);
    QCOMPARE(embedded->parentWidget(), page);
    auto *layout = qobject_cast<QGridLayout *>(page->layout());
    QVERIFY(layout);
    QCOMPARE(layout->indexOf(embedded), 0);
    // The layout sizes the embedded window while events are handled, so the comparison has to wait
    // for it.
    QTRY_COMPARE(embedded->geometry(), page->rect());

    // Other pages and back: the page keeps its window.
    m_window->findChild<CTHTabWidget_orbix *>()->changeTab(3);
    m_window->findChild<CTHTabWidget_orbix *>()->changeTab(2);
    // Coming back to the page must not ask for a second window, or two copies would share one
    // page.
    QCOMPARE(m_services->openCount(recallSafe), 1);
    QCOMPARE(embedded->parentWidget(), page);

    // The page windows die with the scene window.
    QPointer<QWidget> guard(embedded);
    delete m_window;
    QVERIFY(!guard);
}

void tst_SceneWindow::missingPageAskedAgainWithoutMessage()
{
    ScriptedPromptProvider prompts;
    QVERIFY(openWindow());
    auto *tabs = m_window->findChild<CTHTabWidget_orbix *>();
    const QUuid sceneMemory = sceneClassUuid(kSceneMemoryClassId);
    tabs->changeTab(0);
    tabs->changeTab(3);
    tabs->changeTab(0);
    // Page 0 was visited twice and asked both times: a failed request is not remembered, so the
    // window can still arrive on a later visit. Page 3 between them asks for nothing.
    QCOMPARE(m_services->openCount(sceneMemory), 2);
    QCOMPARE(m_window->currentPage(), 0);
    QVERIFY(m_window->findChild<QWidget *>(QStringLiteral("page_SceneMemory"))->children().isEmpty());
    QVERIFY(prompts.prompts.isEmpty());
}

void tst_SceneWindow::pageDeletedFromOutsideAskedAgain()
{
    QVERIFY(openWindow());
    auto *tabs = m_window->findChild<CTHTabWidget_orbix *>();
    auto *page = m_window->findChild<QWidget *>(QStringLiteral("page_SelectiveRecall"));
    tabs->changeTab(1);
    QCOMPARE(m_services->made.size(), 1);
    // "Close All" deletes it.
    delete m_services->made.value(0);
    // The page has to be left and entered again, since a missing window is asked for when its tab
    // is chosen.
    tabs->changeTab(3);
    tabs->changeTab(1);
    QCOMPARE(m_services->openCount(sceneClassUuid(kSelectiveRecallClassId)), 2);
    QWidget *second = m_services->made.value(1);
    QVERIFY(second);
    QCOMPARE(second->parentWidget(), page);
    // Index 0 shows that the deleted window left no item behind in the layout.
    QCOMPARE(qobject_cast<QGridLayout *>(page->layout())->indexOf(second), 0);
}

void tst_SceneWindow::noPagesBeforeInitialise()
{
    // This plug-in object never gets initialise(), so it has no services to pass on to its window.
    AddOnPtr fresh = makeSceneAddOn();
    m_window = createSceneWindow(*fresh);
    QVERIFY(m_window);
    QWidget *window = nullptr;
    QCOMPARE(m_window->createPageWidget(sceneClassUuid(kRecallSafeClassId), 1, &window), E_FAIL);
    QVERIFY(!window);
    // The tab still turns although its page stays empty: choosing a page does not depend on
    // getting a window for it.
    m_window->findChild<CTHTabWidget_orbix *>()->changeTab(2);
    QCOMPARE(m_window->currentPage(), 2);
    // Deleted here, while the local plug-in object that made it is still alive.
    delete m_window;

    // A window that no scene plug-in object made has no services either.
    SceneIEditorExtensions orphan{TEditorWindowContext_orbix{}};
    QCOMPARE(orphan.createPageWidget(sceneClassUuid(kRecallSafeClassId), 1, &window), E_FAIL);
    QVERIFY(m_services->opened.isEmpty());
}

void tst_SceneWindow::notifierMadeOnce()
{
    QVERIFY(openWindow());
    QCOMPARE(m_window->findChildren<CSimpleNotifier_orbix *>().size(), 1);
    // Setting the same model again must not add a second notifier, which would deliver each change
    // twice.
    QCOMPARE(m_window->setMemAPI(m_model), S_OK);
    QCOMPARE(m_window->findChildren<CSimpleNotifier_orbix *>().size(), 1);

    // Another model in place of the first: its notifier replaces the old one.
    CConsoleMemAPI_orbix other;
    QCOMPARE(m_window->setMemAPI(&other), S_OK);
    const QList<CSimpleNotifier_orbix *> notifiers = m_window->findChildren<CSimpleNotifier_orbix *>();
    QCOMPARE(notifiers.size(), 1);
    QVERIFY(notifiers[0]->memAPI() == &other);
    // The second model is a local variable and m_window outlives this function, so the window has
    // to go before the model does.
    delete m_window;
}

void tst_SceneWindow::closeWarning_data()
{
    QTest::addColumn<bool>("model");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<int>("warnings");

    // A warning needs all three: a model, a connected console and an edited scene. The other rows
    // each take something away and expect silence.
    QTest::newRow("connected, edited") << true << true << true << 1;
    QTest::newRow("connected, not edited") << true << true << false << 0;
    QTest::newRow("not connected, edited") << true << false << true << 0;
    QTest::newRow("no model") << false << false << false << 0;
}

void tst_SceneWindow::closeWarning()
{
    QFETCH(bool, model);
    QFETCH(bool, connected);
    QFETCH(bool, edited);
    QFETCH(int, warnings);

    ScriptedPromptProvider prompts;
    prompts.buttonAnswers = {0, 0};
    if (connected) {
        m_link->connect();
        QCOMPARE(m_model->isConnected(), 1);
    }
    if (edited) {
        const int status = moduleOf("kSceneStatus");
        // With a console the edited flag travels the real way, from the console through the link
        // into the model. Without one it is written straight into the model. In both cases the
        // model must report the edit before the window is opened.
        if (connected) {
            m_link->console.setValue(status, 0, 0, 1);
            m_link->pump();
            QVERIFY(m_model->isSceneEdited(0, 0));
        } else {
            m_model->setValue(status, 0, 0, 1, IMemAPI::editToken(1), 0);
            QVERIFY(m_model->isSceneEdited(0, 0));
        }
    }
    m_window = createSceneWindow(*m_addOn);
    QVERIFY(m_window);
    if (model)
        m_window->setMemAPI(m_model);
    m_window->show();

    QVERIFY(m_window->close());
    QCOMPARE(prompts.messages().size(), warnings);
    if (warnings) {
        const ScriptedPromptProvider::Prompt warning = prompts.messages().first();
        QCOMPARE(warning.icon, NS_Utilities::IPromptProvider_orbix::Warning);
        QCOMPARE(warning.caption, QStringLiteral("ORBIX"));
        QCOMPARE(warning.text, QStringLiteral("Scene is not saved yet !"));
        QVERIFY(warning.buttons.isEmpty());
    }
    // It always closes, and is deleted.
    QTRY_VERIFY(!m_window);
    // Counted again after the deletion, since destroying the window must not repeat the warning.
    QCOMPARE(prompts.messages().size(), warnings);
}

void tst_SceneWindow::privateDataRoundTrip()
{
    QVERIFY(openWindow());
    QCOMPARE(m_addOn->showEditorPage(m_window, 4), S_OK);
    QTRY_COMPARE(m_window->currentPage(), 3);
    QVariant saved;
    QCOMPARE(m_window->savePrivateData(&saved), S_OK);
    // What is saved is the page index counted from 0, as an unsigned number: entry 4 is stored as
    // 3.
    QCOMPARE(saved.typeId(), QMetaType::UInt);
    QCOMPARE(saved.toUInt(), 3u);

    const QVariant recallSafe(2u);
    QCOMPARE(m_window->restorePrivateData(&recallSafe), S_OK);
    // Restoring switches at once, unlike showEditorPage(), so no event handling is needed before
    // the check. It also fetches the page's window, as a click on the tab would.
    QCOMPARE(m_window->currentPage(), 2);
    QCOMPARE(m_window->findChild<CTHTabWidget_orbix *>()->currentTab(), 2);
    QCOMPARE(m_window->findChild<QStackedWidget *>()->currentIndex(), 2);
    QCOMPARE(m_services->openCount(sceneClassUuid(kRecallSafeClassId)), 1);

    QCOMPARE(m_window->restorePrivateData(&saved), S_OK);
    QCOMPARE(m_window->currentPage(), 3);
    QCOMPARE(m_window->savePrivateData(nullptr), E_INVALIDARG);
    QCOMPARE(m_window->restorePrivateData(nullptr), E_INVALIDARG);
}

void tst_SceneWindow::privateDataOutOfRange_data()
{
    QTest::addColumn<QVariant>("data");

    // Valid pages are 0 to 3. The huge value would become -1 if it were narrowed to an int, and
    // the text converts to 0, which looks like a valid page unless the conversion's success is
    // checked.
    QTest::newRow("page 4") << QVariant(4u);
    QTest::newRow("huge") << QVariant(0xFFFFFFFFu);
    QTest::newRow("negative") << QVariant(-1);
    QTest::newRow("text") << QVariant(QStringLiteral("fade"));
    QTest::newRow("invalid") << QVariant();
}

void tst_SceneWindow::privateDataOutOfRange()
{
    QFETCH(QVariant, data);

    QVERIFY(openWindow());
    // Starts on page 3, so a wrong fall back to page 0 would be seen.
    m_window->findChild<CTHTabWidget_orbix *>()->changeTab(3);
    QCOMPARE(m_window->restorePrivateData(&data), E_INVALIDARG);
    QCOMPARE(m_window->currentPage(), 3);
    QCOMPARE(m_window->findChild<CTHTabWidget_orbix *>()->currentTab(), 3);
}

void tst_SceneWindow::pairModeRelabels_data()
{
    QTest::addColumn<int>("pairMode");
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("number");

    QTest::newRow("horizontal, id 0") << 0 << 0 << 1;
    QTest::newRow("horizontal, id 1") << 0 << 1 << 2;
    QTest::newRow("horizontal, id 47") << 0 << 47 << 48;
    // Vertical pairs put the two halves of the inputs together: an even id shows id / 2 + 1 and an
    // odd id shows (id - 1) / 2 + 25. Id 2 gives 2, id 46 gives 24 and id 47 gives 48.
    QTest::newRow("vertical, id 0") << 1 << 0 << 1;
    QTest::newRow("vertical, id 1") << 1 << 1 << 25;
    QTest::newRow("vertical, id 2") << 1 << 2 << 2;
    QTest::newRow("vertical, id 46") << 1 << 46 << 24;
    QTest::newRow("vertical, id 47") << 1 << 47 << 48;
}

void tst_SceneWindow::pairModeRelabels()
{
    QFETCH(int, pairMode);
    QFETCH(int, id);
    QFETCH(int, number);

    QVERIFY(openWindow());
    // Through the notifier: the console's value reaches the slot.
    const int setup = moduleOf("kSetupPairMode");
    // The opposite mode is set first, so the second call is a real change whatever the model held
    // before. Setting an equal value might notify nobody.
    m_model->setValue(setup, 0, 0, 1 - pairMode, IMemAPI::editToken(1), 0);
    m_model->setValue(setup, 0, 0, pairMode, IMemAPI::editToken(1), 0);

    auto *button = qobject_cast<COnOffButton_orbix *>(m_window->input_BGroup->button(id));
    QVERIFY(button);
    QCOMPARE(pictureOf(button), picture(QStringLiteral("fade_nsw_%1.png").arg(number)));
    // Only the picture follows the pair mode.
    QCOMPARE(button->namedAddress(), QString::asprintf("%02XkInputFadeTime/kFadeLevelOn", id));
    QCOMPARE(pictureOf(qobject_cast<COnOffButton_orbix *>(m_window->stin_BGroup->button(1))),
             picture(QStringLiteral("fade_nsw_2.png")));
}

void tst_SceneWindow::bulkCommandOneUndoStep_data()
{
    QTest::addColumn<QString>("command"); // the button clicked
    QTest::addColumn<int>("value");
    QTest::addColumn<QList<TSide>>("side");

    QTest::newRow("set all input") << "setAll_Input" << 1 << kInputSide;
    QTest::newRow("clear all input") << "clearAll_Input" << 0 << kInputSide;
    QTest::newRow("set all output") << "setAll_Output" << 1 << kOutputSide;
    QTest::newRow("clear all output") << "clearAll_Output" << 0 << kOutputSide;
}

void tst_SceneWindow::bulkCommandOneUndoStep()
{
    QFETCH(QString, command);
    QFETCH(int, value);
    QFETCH(QList<TSide>, side);

    // Every fade switch starts at the other value.
    for (const auto &[module, parameter, element] : switchesOf(kBothSides))
        QVERIFY(SUCCEEDED(m_model->setValue(module, parameter, element, 1 - value, IMemAPI::editToken(1), 0)));
    QVERIFY(openWindow());
    // The preparing writes above must leave no undo step, or the undo below could take back one of
    // them instead of the command.
    QVERIFY(!m_model->canUndo());
    const Snapshot before = snapshot(*m_model);

    auto *button = m_window->findChild<COnOffButton_orbix *>(command);
    QVERIFY(button);
    QTest::mouseClick(button, Qt::LeftButton);

    const Snapshot after = snapshot(*m_model);
    const QList<std::tuple<int, int, int>> expected = switchesOf(side);
    // The input side is made of two blocks and has 64 switches, the output side of three blocks
    // and has 34. The count guards the expected list itself against a mistake in the tables.
    QCOMPARE(expected.size(), side.size() == 2 ? 64 : 34);
    // Comparing the whole list finds a missed switch as well as any parameter changed outside the
    // side.
    QCOMPARE(changed(before, after), expected);
    for (const auto &key : expected)
        QCOMPARE(after.value(key), value);
    // The command button itself does not latch.
    QVERIFY(!button->isOn());

    // One step restores them all.
    QCOMPARE(m_model->undoRedo(true), S_OK);
    QCOMPARE(snapshot(*m_model), before);
    // A second undo finds nothing, so the command made one step and not one for each switch.
    QCOMPARE(m_model->undoRedo(true), S_FALSE);
    // The button follows the undo on screen. Each switch started at 1 - value, so after a clear
    // command the first input is on again. The output commands leave it at that same start value.
    QCOMPARE(qobject_cast<COnOffButton_orbix *>(m_window->input_BGroup->button(0))->isOn(), value == 0);
}

void tst_SceneWindow::bulkCommandWithoutModel()
{
    // The window is made without setMemAPI(), so the commands can only act on the buttons
    // themselves. The DCA buttons follow the input command, while the mix buttons stay off.
    m_window = createSceneWindow(*m_addOn);
    QVERIFY(m_window);
    m_window->setAllInput();
    for (QAbstractButton *button : m_window->dca_BGroup->buttons())
        QVERIFY(qobject_cast<COnOffButton_orbix *>(button)->isOn());
    QVERIFY(!qobject_cast<COnOffButton_orbix *>(m_window->mix_BGroup->button(0))->isOn());
    m_window->clearAllInput();
    for (QAbstractButton *button : m_window->input_BGroup->buttons())
        QVERIFY(!qobject_cast<COnOffButton_orbix *>(button)->isOn());
}

void tst_SceneWindow::panModeChoice()
{
    QVERIFY(openWindow());
    auto *allInputs = m_window->findChild<COnOffButton_orbix *>(QStringLiteral("allinput_Button"));
    auto *sameAsFading = m_window->findChild<COnOffButton_orbix *>(QStringLiteral("allinput_Button_2"));
    QVERIFY(allInputs && sameAsFading);
    const int scene = moduleOf("kSceneFadeTimeEnable");

    QTest::mouseClick(allInputs, Qt::LeftButton);
    // Both buttons stand for values of one parameter, number 2: the first writes 2 and the second
    // writes 1. Since it holds a single value, choosing one button has to release the other.
    QCOMPARE(m_model->getValue(scene, 2, 0, 0, 0), 2);
    QVERIFY(allInputs->isOn());
    QVERIFY(!sameAsFading->isOn());

    QTest::mouseClick(sameAsFading, Qt::LeftButton);
    QCOMPARE(m_model->getValue(scene, 2, 0, 0, 0), 1);
    QVERIFY(!allInputs->isOn());
    QVERIFY(sameAsFading->isOn());

    // A second click on the chosen one keeps the choice.
    QTest::mouseClick(sameAsFading, Qt::LeftButton);
    QCOMPARE(m_model->getValue(scene, 2, 0, 0, 0), 1);
    QVERIFY(sameAsFading->isOn());
}

void tst_SceneWindow::mousePressGoesToTheParent()
{
    MousePressRecorder parent;
    m_window = createSceneWindow(*m_addOn);
    QVERIFY(m_window);
    // The window becomes a child of the recorder. The press lands on the window's own surface, and
    // Qt hands it to the parent only if the window leaves it unaccepted.
    m_window->setParent(&parent);
    QTest::mousePress(m_window, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(parent.presses, 1);
    delete m_window;
}

void tst_SceneWindow::fadeTimePageOnTheSimulatedConsole()
{
    ConsoleLink &link = *m_link;
    const int input = moduleOf("kInputFadeTime");
    const int mix = moduleOf("kMixFadeTime");
    link.console.setValue(moduleOf("kSetupPairMode"), 0, 0, 1);
    for (int channel = 0; channel < 48; ++channel) {
        // Times rise by half a second per channel: channel 2, which is input 3, gets 10 and must
        // read 1.0. Every third switch is on from channel 0, so input 4, channel 3, is lit.
        link.console.setValue(input, 1, channel, 5 * channel);
        link.console.setValue(input, 0, channel, channel % 3 == 0 ? 1 : 0);
    }
    link.console.setValue(mix, 1, 3, 600);
    link.console.setValue(moduleOf("kSceneFadeTimeEnable"), 0, 0, 1);
    link.console.setValue(moduleOf("kSceneFadeTimeEnable"), 2, 0, 2);
    // The console is filled before the link connects, so the page shows values that came over the
    // link and not defaults of the model.
    link.connect();

    QVERIFY(openWindow());
    // As the editor opens it: its font at 8 points, adjusted.
    QFont font = m_window->font();
    font.setPointSize(NS_Utilities::adjustFontSizeForMac(8));
    m_window->setFont(font);
    m_window->show();
    QCOMPARE(m_addOn->showEditorPage(m_window, 4), S_OK);
    QTRY_COMPARE(m_window->currentPage(), 3);

    auto *mix4 = m_window->findChild<CTextSlider_orbix *>(QStringLiteral("mix_Edit4"));
    auto *input3 = m_window->findChild<CTextSlider_orbix *>(QStringLiteral("input_Edit3"));
    QCOMPARE(mix4->displayText(), QStringLiteral("60.0"));
    QCOMPARE(input3->displayText(), QStringLiteral("1.0"));
    QVERIFY(m_window->findChild<COnOffButton_orbix *>(QStringLiteral("input_Fade4"))->isOn());
    QVERIFY(m_window->findChild<COnOffButton_orbix *>(QStringLiteral("allinput_Button"))->isOn());
    QCOMPARE(pictureOf(qobject_cast<COnOffButton_orbix *>(m_window->input_BGroup->button(1))),
             picture(QStringLiteral("fade_nsw_25.png")));

    // A change at the console shows on the page.
    link.console.setValue(input, 1, 2, 1234);
    // One change at the console must arrive as one message. The raw value 1234 is in tenths and
    // reads 123.4.
    QCOMPARE(link.pump(), 1);
    QCOMPARE(input3->displayText(), QStringLiteral("123.4"));

    const QImage grab = m_window->grab().toImage();
    QCOMPARE(grab.size(), m_window->size());
    const QString file = qEnvironmentVariable("ORBIX_SCENE_WINDOW_PNG");
    // Without the variable no file is written, and the grab only has to match the window's size.
    if (!file.isEmpty())
        QVERIFY(grab.save(file));
}

QTEST_MAIN(tst_SceneWindow)
#include "tst_scenewindow.moc"
