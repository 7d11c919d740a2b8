#pragma once

// The tests of the two layered strip windows (ST IN, FX RTN), each driven by the window's
// design: the entry, the new window, the sections where the layer table puts them,
// folding, the layer menu, the fixed send rows, the binding, the private data, the source
// popups' confirmations and the watchers per model, the HA gain backgrounds, the pan mode
// and the number label's editor.

#include <recallwindowfixture.h>
#include <scriptedpromptprovider.h>

#include <fakememapi.h>

#include <ccompositeaux_orbix.h>
#include <cheadampcontrols_orbix.h>
#include <chotspotlabel_orbix.h>
#include <clabeldisplay_orbix.h>
#include <clayerdata_orbix.h>
#include <clayerhandler.h>
#include <cpopup_orbix.h>
#include <cselectbutton_orbix.h>
#include <csimplenotifier.h>
#include <cvaluecontrol_orbix.h>
#include <editoropener_orbix.h>
#include <nspatchcommon.h>
#include <nsutilities.h>
#include <taddonentry.h>
#include <teditorwindow_orbix.h>

#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <cstring>
#include <functional>
#include <thread>
#include <type_traits>

namespace StripWindowTest {

// One row of a strip's layer table: the widget's object name, its y and height unfolded,
// and its name in the layer menu (empty: not listed).
struct LayerRow
{
    const char *widget;
    int y;
    int height;
    const char *menuName;
};

struct Design
{
    QString caption;
    QString menuPath;
    QByteArray tag;
    int itemOrder;
    QUuid classId;
    QList<LayerRow> layers;
};

// An editor window of another plug-in.
class ForeignEditorWindow : public TEditorWindow_orbix<QWidget>
{
public:
    ForeignEditorWindow()
        : TEditorWindow_orbix<QWidget>(TEditorWindowContext_orbix{})
    { }
};

inline void checkEntry(IGenericEditorPluginInterface_orbix *addOn, const Design &design)
{
    QCOMPARE(addOn->getEntryCount(nullptr), 1);
    HRESULT result = E_UNEXPECTED;
    TAddOnEntry *entry = addOn->getEntry(1, &result);
    QVERIFY(entry);
    const auto freeEntry = qScopeGuard([&] { addOn->freeEntry(entry); });
    QCOMPARE(result, S_OK);
    QUuid native;
    std::memcpy(static_cast<void *>(&native), &entry->classId, sizeof native);
    QCOMPARE(native, design.classId);
    QCOMPARE(*entry->caption, design.caption);
    QCOMPARE(*entry->menuPath, design.menuPath);
    QCOMPARE(QByteArray(entry->tag), design.tag);
    QCOMPARE(int(entry->flags), int(kEntrySingleInstance | kEntryKeepOnClose));
    QCOMPARE(int(entry->menuOrder), 300);
    QCOMPARE(int(entry->itemOrder), design.itemOrder);
    QCOMPARE(entry->windowId, 0);
    QCOMPARE(entry->pageId, 0);
    QVERIFY(!entry->shortcut || entry->shortcut->isEmpty());
    for (int index : {0, 2}) {
        result = S_OK;
        QVERIFY(!addOn->getEntry(index, &result));
        QCOMPARE(result, E_FAIL);
        result = S_OK;
        QVERIFY(!addOn->createEditor(index, &result));
        QCOMPARE(result, E_FAIL);
    }
    QWidget foreign;
    result = E_UNEXPECTED;
    QCOMPARE(addOn->getEditorExtensions(&foreign, &result), nullptr);
    QCOMPARE(result, S_OK);
    result = E_UNEXPECTED;
    QCOMPARE(addOn->getEditorExtensions(nullptr, &result), nullptr);
    QCOMPARE(result, S_OK);
    ForeignEditorWindow otherPlugInsWindow;
    result = E_UNEXPECTED;
    QCOMPARE(addOn->getEditorExtensions(&otherPlugInsWindow, &result), nullptr);
    QCOMPARE(result, S_OK);
    QCOMPARE(addOn->showEditorPage(&foreign, 1), E_NOTIMPL);
}

// Every layer widget of every strip at (y, height); a hidden one at -1.
template<class Window>
QList<QPair<int, int>> sectionPlaces(Window *window)
{
    QList<QPair<int, int>> places;
    for (auto *strip : window->stripGroup()->strips()) {
        const CLayerData_orbix *data = strip->layerData();
        for (int i = 0; i < data->count(); ++i) {
            const QWidget *w = data->widget(i);
            places.append({w->isHidden() ? -1 : w->y(), w->height()});
        }
    }
    return places;
}

template<class Window>
QList<QPair<int, int>> expectedPlaces(const QList<QPair<int, int>> &oneStrip)
{
    QList<QPair<int, int>> all;
    for (int s = 0; s < Window::kStrips; ++s)
        all += oneStrip;
    return all;
}

// The unfolded strips: every section at the table's place, names and listed mask.
template<class Window>
void checkLayerTable(Window *window, const Design &design)
{
    QList<QPair<int, int>> table;
    unsigned listed = 0;
    int bottom = 0;
    for (int i = 0; i < design.layers.size(); ++i) {
        const LayerRow &row = design.layers[i];
        table.append({row.y, row.height});
        if (*row.menuName)
            listed |= 1u << i;
        bottom = std::max(bottom, row.y + row.height);
    }
    QCOMPARE(bottom, 815);
    QCOMPARE(sectionPlaces(window), expectedPlaces<Window>(table));
    for (auto *strip : window->stripGroup()->strips()) {
        const CLayerData_orbix *data = strip->layerData();
        QCOMPARE(data->count(), design.layers.size());
        QCOMPARE(data->listedMask(), listed);
        for (int i = 0; i < data->count(); ++i)
            QCOMPARE(data->widget(i)->objectName(), QString::fromLatin1(design.layers[i].widget));
    }
    for (int i = 0; i < 32; ++i)
        QCOMPARE(window->isLayerAvailable(i), bool((listed >> i) & 1u));
}

// The layer menu lists the listed layers in order, checked while unfolded.
template<class Window>
void checkLayerMenu(Window *window, const Design &design, unsigned mask)
{
    window->applyLayerMask(mask);
    QMenu menu;
    QVERIFY(window->layerHandler()->populateLayerMenu(&menu, window));
    QStringList texts;
    QList<bool> checks;
    for (QAction *action : menu.actions()) {
        if (action->isSeparator() || !action->isCheckable())
            continue;
        texts.append(action->text());
        checks.append(action->isChecked());
    }
    QStringList expected;
    QList<bool> expectedChecks;
    for (const LayerRow &row : design.layers) {
        if (*row.menuName) {
            expectedChecks.append((mask >> expected.size()) & 1u);
            expected.append(QString::fromLatin1(row.menuName));
        }
    }
    QCOMPARE(texts, expected);
    QCOMPARE(checks, expectedChecks);
    QCOMPARE(menu.actions().at(0)->text(), QStringLiteral("Show All"));
    QCOMPARE(menu.actions().at(1)->text(), QStringLiteral("Hide All"));
}

// Rows 0-15 of every strip's send composite fixed as listed.
template<class Window>
QList<int> fixedRows(Window *window)
{
    QList<int> rows;
    for (auto *strip : window->stripGroup()->strips()) {
        QList<int> own;
        for (int row = 0; row < 24; ++row) {
            if (strip->CompositeAux->isFixed(row))
                own.append(row);
        }
        if (rows.isEmpty())
            rows = own;
        else if (own != rows)
            return {-1};
    }
    return rows;
}

inline QList<int> range(int first, int count)
{
    QList<int> rows;
    for (int r = first; r < first + count; ++r)
        rows.append(r);
    return rows;
}

inline void fixedSendRowsData()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("group");
    QTest::addColumn<QList<int>>("rows");
    QTest::newRow("mode 0, group 0") << 0 << 0 << QList<int>{};
    QTest::newRow("mode 0, group 1") << 0 << 1 << QList<int>{};
    QTest::newRow("mode 1, group 0") << 1 << 0 << range(0, 4);
    QTest::newRow("mode 2, group 1") << 2 << 1 << range(8, 6);
    QTest::newRow("mode 3, group 1") << 3 << 1 << range(8, 7);
    QTest::newRow("mode 7, group 1") << 7 << 1 << QList<int>{};
}

// The strip class of a strip window.
template<class Window>
using StripOf
    = std::remove_pointer_t<typename decltype(std::declval<Window &>().stripGroup()->strips())::value_type>;

// One row of the folding table: the layer mask, the sections hidden, the y of Channel_No,
// CompositeAux, Pan (-1: not checked) and Fader, and the height of the sends.
struct FoldCase
{
    const char *name;
    unsigned mask;
    QStringList hidden;
    QList<int> ys;
    int sendsHeight;
};

// One strip window as its tests see it: the entry and layer table, the strip's members
// that each strip class names its own way, its console elements, texts, addresses and
// pictures.
template<class Window>
struct StripDesign
{
    using Strip = StripOf<Window>;

    Design entry;
    CHotspotLabel_orbix *Strip::*numberLabel;
    CLabelDisplay_orbix *Strip::*panLabelL;
    CLabelDisplay_orbix *Strip::*panLabelR;
    C48VDial_orbix *Strip::*haGainDialL;
    CLabelDisplay_orbix *Strip::*haGainLabelL;
    // The number label of strip n: this with %1 replaced by n.
    QString numberText;
    // The source popups' and the pan labels' texts before binding.
    QString unboundSource;
    QString unboundPan;
    // Of the first strip.
    int selBaseOffset;
    QString sourceAddressL;
    QString sourceAddressR;
    QString sendsAddressTemplate;
    // The console element of the first strip's left channel; strip k's is 2k higher.
    int firstElement;
    // The sections hidden when every layer is folded.
    QStringList listedFrames;
    QList<FoldCase> folds;
    // A mask with a few listed layers folded, for the layer menu.
    unsigned menuMask;
    // The HA gain backgrounds: both dials enabled, none, only the right, only the left.
    const char *haGainBoth;
    const char *haGainNone;
    const char *haGainRightOnly;
    const char *haGainLeftOnly;
    // The pan knobs in 61 steps, and in 71 steps (pan mode 3).
    const char *pan61;
    const char *pan71;
};

// The editor's services as the number label's openers ask them.
class OpenRecorder : public TestLib::FakeClientServices
{
public:
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **, const QRect *, bool) override
    {
        opened.append({*classId, entry});
        return S_OK;
    }
    QList<QPair<QUuid, int>> opened;
};

// A model whose bound controls ask these services.
class ServicesModel : public TestLib::FakeMemAPI
{
public:
    explicit ServicesModel(IClientServices *services) : m_services(services) {}
    IClientServices *clientServices() override { return m_services; }

private:
    IClientServices *m_services;
};

inline bool sameImage(const QPixmap &shown, const char *picture)
{
    return shown.toImage() == NS_Utilities::loadPixmap(QString::fromLatin1(picture)).toImage();
}

inline QPixmap background(const QWidget *w)
{
    return w->palette().brush(QPalette::Window).texture();
}

template<class Window>
void entry(const StripDesign<Window> &design)
{
    RecallTest::TWindowFixture<Window> f;
    checkEntry(f.addOn, design.entry);
}

// More checks of one window on its strips.
template<class Window>
using StripChecks = std::function<void(const QList<StripOf<Window> *> &)>;

// A new window before binding, with more checks of its strips.
template<class Window>
void newWindow(const StripDesign<Window> &design, const StripChecks<Window> &more = {})
{
    using Strip = StripOf<Window>;
    RecallTest::TWindowFixture<Window> f;
    HRESULT result = E_FAIL;
    QPointer<Window> window = dynamic_cast<Window *>(f.addOn->createEditor(1, &result));
    QVERIFY(window);
    f.window = window;
    QCOMPARE(result, S_OK);
    QCOMPARE(window->windowTitle(), design.entry.caption);
    QCOMPARE(window->layerWindowName(), QString());
    QCOMPARE(window->size(), QSize(314, 817));
    QCOMPARE(window->maximumSize(), QSize(314, 817));
    QCOMPARE(window->layerMask(), 0xFFFFFFFFu);
    QCOMPARE(window->getMemAPI(), nullptr);
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    QCOMPARE(window->getAddOn(&owner), S_OK);
    QCOMPARE(owner, f.addOn);
    QCOMPARE(window->execute(), E_NOTIMPL);
    result = E_UNEXPECTED;
    QCOMPARE(f.addOn->getEditorExtensions(window, &result), static_cast<IEditorExtensions_orbix *>(window.data()));
    QCOMPARE(result, S_OK);

    const QList<Strip *> strips = window->stripGroup()->strips();
    QCOMPARE(strips.size(), 4);
    for (int k = 0; k < 4; ++k) {
        Strip *strip = strips[k];
        QCOMPARE(strip->objectName(), QStringLiteral("ChannelStrip%1").arg(k + 1));
        QCOMPARE((strip->*design.numberLabel)->text(), design.numberText.arg(k + 1));
        QCOMPARE(strip->size(), QSize(78, 815));
        // Before binding.
        QCOMPARE(strip->popSourceL->text(), design.unboundSource);
        QCOMPARE(strip->popSourceR->text(), design.unboundSource);
        QCOMPARE((strip->*design.panLabelL)->text(), design.unboundPan);
        QCOMPARE((strip->*design.panLabelR)->text(), design.unboundPan);
        QCOMPARE(strip->popSourceL->userConfirmAction(), nullptr);
    }
    QCOMPARE(strips[0]->onofSelectL->property("selBaseOffset").toInt(), design.selBaseOffset);
    QCOMPARE(strips[0]->popSourceL->namedAddress(), design.sourceAddressL);
    QCOMPARE(strips[0]->popSourceR->namedAddress(), design.sourceAddressR);
    QCOMPARE(strips[0]->CompositeAux->addressTemplate(), design.sendsAddressTemplate);
    if (more)
        more(strips);
}

// The bound window's sections where the table puts them, with more checks of its strips.
template<class Window>
void layerTable(const StripDesign<Window> &design, const StripChecks<Window> &more = {})
{
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    checkLayerTable(f.window.data(), design.entry);
    if (more && !QTest::currentTestFailed())
        more(f.window->stripGroup()->strips());
}

template<class Window>
void foldingData(const StripDesign<Window> &design)
{
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QList<int>>("ys"); // Channel_No, CompositeAux, Pan, Fader
    QTest::addColumn<int>("sendsHeight");

    QTest::newRow("Hide All") << 0u << design.listedFrames << QList<int>{0, 15, -1, 15} << 0;
    for (const FoldCase &c : design.folds)
        QTest::newRow(c.name) << c.mask << c.hidden << c.ys << c.sendsHeight;
}

template<class Window>
void folding(const StripDesign<Window> &design)
{
    QFETCH(unsigned, mask);
    QFETCH(QStringList, hidden);
    QFETCH(QList<int>, ys);
    QFETCH(int, sendsHeight);

    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    f.window->applyLayerMask(mask);
    const int stacked = ys[3] + 259;
    for (auto *strip : f.window->stripGroup()->strips()) {
        for (QFrame *frame : strip->frmMainOutline->template findChildren<QFrame *>(Qt::FindDirectChildrenOnly)) {
            QCOMPARE(frame->isHidden(), hidden.contains(frame->objectName()));
        }
        QCOMPARE(strip->Channel_No->y(), ys[0]);
        QCOMPARE(strip->CompositeAux->y(), ys[1]);
        QCOMPARE(strip->CompositeAux->height(), sendsHeight);
        if (ys[2] >= 0)
            QCOMPARE(strip->Pan->y(), ys[2]);
        QCOMPARE(strip->Fader->y(), ys[3]);
    }
    QCOMPARE(f.window->maximumHeight(), stacked + 2);
    QCOMPARE(f.window->size(), QSize(314, stacked + 2));
    // Everything back where the table puts it.
    f.window->layerHandler()->showAll();
    checkLayerTable(f.window.data(), design.entry);
    QCOMPARE(f.window->size(), QSize(314, 817));
}

// The index of the layer whose widget is named so.
inline int layerIndex(const Design &design, const char *widget)
{
    for (int i = 0; i < design.layers.size(); ++i) {
        if (std::strcmp(design.layers[i].widget, widget) == 0)
            return i;
    }
    return -1;
}

template<class Window>
void layerMenu(const StripDesign<Window> &design)
{
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    checkLayerMenu(f.window.data(), design.entry, 0xFFFFFFFFu);
    checkLayerMenu(f.window.data(), design.entry, design.menuMask);
    // Past the last listed layer there is no name: neither "Channel_No" nor "Fader".
    int index = layerIndex(design.entry, "Fader");
    QCOMPARE(f.window->layerName(&index), nullptr);
    index = layerIndex(design.entry, "Channel_No");
    QCOMPARE(QByteArray(f.window->layerName(&index)), QByteArray("MIX 1-4"));
    QCOMPARE(index, layerIndex(design.entry, "Channel_No") + 1);
}

template<class Window>
void fixedSendRows(const StripDesign<Window> &)
{
    QFETCH(int, mode);
    QFETCH(int, group);
    QFETCH(QList<int>, rows);
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    f.window->applyFixedSendRows(1, 0);
    f.window->applyFixedSendRows(mode, group);
    QCOMPARE(fixedRows(f.window.data()), rows);
}

template<class Window>
void fixedRowsFollowTheConsoleFromItsThread(const StripDesign<Window> &)
{
    using RecallTest::block;
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    QCOMPARE(fixedRows(f.window.data()), QList<int>{});
    f.link.console.setValue(block("kSetupSurrBusGroup"), 0, 0, 1);
    f.link.console.setValue(block("kSceneSurroundMode"), 0, 0, 2);
    f.link.pumpOnAnotherThread();
    // Nothing of the window changed on the console's thread; the GUI thread catches up.
    QTRY_COMPARE(fixedRows(f.window.data()), range(8, 6));
    QCOMPARE(f.window->surroundModeNotifier()->currentValue(), 2);
    QCOMPARE(f.window->busGroupNotifier()->currentValue(), 1);
}

// The bound strips' elements and a console move, with more checks of the strips.
template<class Window>
void binding(const StripDesign<Window> &design, const StripChecks<Window> &more = {})
{
    using RecallTest::block;
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    const auto strips = f.window->stripGroup()->strips();
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(strips[k]->popSourceL->boundIndex(), design.firstElement + 2 * k);
        QCOMPARE(strips[k]->popSourceR->boundIndex(), design.firstElement + 1 + 2 * k);
        QCOMPARE(int(strips[k]->fadFader->elementIndex()), design.firstElement + 2 * k);
        QCOMPARE(int(strips[k]->onofSelectR->elementIndex()), 2 * k + 1);
        // Started: the GEQ sources are left out of the source lists.
        QCOMPARE(strips[k]->popSourceL->positionOf(140), -1);
        QCOMPARE(strips[k]->popSourceR->positionOf(166), -1);
        QVERIFY(strips[k]->popSourceL->positionOf(136) >= 0);
    }
    if (more)
        more(strips);
    // A console fader move reaches strip 3's fader.
    f.fromConsole(block("kInputFader"), 0, design.firstElement + 4, 40);
    QCOMPARE(strips[2]->fadFader->value(), 40);
}

template<class Window>
void privateData(const StripDesign<Window> &)
{
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    f.window->applyLayerMask(0xF00FFFF7u);
    QVariant saved;
    QCOMPARE(f.window->savePrivateData(&saved), S_OK);
    QCOMPARE(saved.typeId(), QMetaType::UInt);
    QCOMPARE(saved.toUInt(), 0xF00FFFF7u);

    RecallTest::TWindowFixture<Window> g;
    QVERIFY(g.open());
    QCOMPARE(g.window->restorePrivateData(&saved), S_OK);
    QCOMPARE(g.window->layerMask(), 0xF00FFFF7u);
    QVERIFY(g.window->stripGroup()->strips().first()->High_Pass_Filter->isHidden());

    // A datum that holds no number changes nothing.
    const QVariant text(QStringLiteral("no mask"));
    QCOMPARE(g.window->restorePrivateData(&text), E_FAIL);
    const QVariant none;
    QCOMPARE(g.window->restorePrivateData(&none), E_FAIL);
    QCOMPARE(g.window->layerMask(), 0xF00FFFF7u);
    QVERIFY(FAILED(g.window->restorePrivateData(nullptr)));
    QVERIFY(FAILED(g.window->savePrivateData(nullptr)));
}

template<class Window>
void privateDataRestoredOnAWorker(const StripDesign<Window> &)
{
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    const QVariant saved(0xFFFFFFFEu);
    HRESULT result = E_UNEXPECTED;
    std::thread worker([&] { result = f.window->restorePrivateData(&saved); });
    worker.join();
    QCOMPARE(result, S_OK);
    QCOMPARE(f.window->layerMask(), 0xFFFFFFFFu);
    QTRY_COMPARE(f.window->layerMask(), 0xFFFFFFFEu);
    QVERIFY(f.window->stripGroup()->strips().first()->Source->isHidden());

    // A window closed before delivery takes the call with it.
    std::thread late([&] { f.window->restorePrivateData(&saved); });
    late.join();
    delete f.window.data();
    QCoreApplication::sendPostedEvents();
}

template<class Window>
void sourceQuestions(const StripDesign<Window> &design)
{
    using RecallTest::block;
    using Confirmation = NSPatchCommon::InPatchIConfirmUserAction;
    RecallTest::TWindowFixture<Window> f;
    f.link.preferences.values[13] = true;
    QVERIFY(f.open());
    auto *strip = f.window->stripGroup()->strips().at(2);
    const int element = design.firstElement + 4;
    QVERIFY(dynamic_cast<Confirmation *>(strip->popSourceL->userConfirmAction()));
    QVERIFY(dynamic_cast<Confirmation *>(strip->popSourceR->userConfirmAction()));
    QCOMPARE(static_cast<QObject *>(dynamic_cast<Confirmation *>(strip->popSourceL->userConfirmAction()))->parent(),
             f.window.data());

    const int patch = block("kPatchInInput");
    {
        // An unpatched channel takes its first patch without a question.
        ScriptedPromptProvider prompts;
        strip->popSourceL->setFocus();
        QTest::keyClick(strip->popSourceL, Qt::Key_Down);
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(f.value("kPatchInInput", 0, element), 1);
        QCOMPARE(f.link.console.value(patch, 0, element), 1);
    }
    {
        // A patched one is asked; No keeps the patch.
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers = {1};
        QTest::keyClick(strip->popSourceL, Qt::Key_Down);
        QCOMPARE(prompts.prompts.size(), 1);
        QVERIFY(prompts.prompts.first().text.startsWith(QStringLiteral("Change Patch?\n[")));
        QCOMPARE(f.value("kPatchInInput", 0, element), 1);
        prompts.buttonAnswers = {0};
        QTest::keyClick(strip->popSourceL, Qt::Key_Down);
        QCOMPARE(prompts.prompts.size(), 2);
        QCOMPARE(f.value("kPatchInInput", 0, element), 2);
        QCOMPARE(f.link.console.value(patch, 0, element), 2);
    }
}

template<class Window>
void secondModelReplacesConfirmationsAndWatchers(const StripDesign<Window> &)
{
    using Confirmation = NSPatchCommon::InPatchIConfirmUserAction;
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    const auto count = [&f] {
        return QPair<int, int>(
            int(f.window->template findChildren<CSimpleNotifier_orbix *>(Qt::FindDirectChildrenOnly).size()),
            int(f.window->template findChildren<Confirmation *>(Qt::FindDirectChildrenOnly).size()));
    };
    QCOMPARE(count(), qMakePair(2, 8));
    ConsoleLink second;
    second.connect();
    QCOMPARE(f.window->setMemAPI(&second.model), S_OK);
    QCOMPARE(count(), qMakePair(2, 8));
    QCOMPARE(f.window->getMemAPI(), static_cast<IMemAPI *>(&second.model));
    auto *strip = f.window->stripGroup()->strips().first();
    QCOMPARE(strip->popSourceL->memAPI(), static_cast<IMemAPI *>(&second.model));
    QCOMPARE(static_cast<QObject *>(dynamic_cast<Confirmation *>(strip->popSourceL->userConfirmAction()))->parent(),
             f.window.data());
    QCOMPARE(dynamic_cast<Confirmation *>(strip->popSourceL->userConfirmAction())->model(),
             static_cast<IMemAPI *>(&second.model));
    // The same model again changes nothing.
    QCOMPARE(f.window->setMemAPI(&second.model), S_OK);
    QCOMPARE(count(), qMakePair(2, 8));
    delete f.window.data();
}

template<class Window>
void haGainBackgrounds(const StripDesign<Window> &design)
{
    RecallTest::TWindowFixture<Window> f;
    HRESULT result = E_FAIL;
    f.window = dynamic_cast<Window *>(f.addOn->createEditor(1, &result));
    auto *strip = f.window->stripGroup()->strips().first();
    QVERIFY(sameImage(background(strip->HA_Gain), design.haGainBoth));
    struct Case
    {
        bool left, right, argument;
        const char *picture;
    };
    const Case cases[] = {
        {false, false, true, design.haGainNone},
        {false, true, false, design.haGainRightOnly},
        {true, false, false, design.haGainLeftOnly},
        {true, true, false, design.haGainBoth},
    };
    for (const Case &c : cases) {
        (strip->*design.haGainDialL)->setEnabled(c.left);
        strip->dialHaGainR->setEnabled(c.right);
        strip->changeEnabledStatus4gain(c.argument);
        QVERIFY2(sameImage(background(strip->HA_Gain), c.picture), c.picture);
    }
    // Bound to a channel without head amp, both dials report themselves disabled.
    delete f.window.data();
    QVERIFY(f.open());
    strip = f.window->stripGroup()->strips().first();
    QVERIFY(!(strip->*design.haGainDialL)->isEnabled());
    QVERIFY(!(strip->*design.haGainLabelL)->isEnabled());
    QVERIFY(sameImage(background(strip->HA_Gain), design.haGainNone));
}

template<class Window>
void panMode(const StripDesign<Window> &design)
{
    using RecallTest::block;
    RecallTest::TWindowFixture<Window> f;
    QVERIFY(f.open());
    auto *strip = f.window->stripGroup()->strips().at(1);
    QVERIFY(sameImage(strip->dialPanL->combinedImage(), design.pan61));
    for (int mode : {3, 0, 3, 2}) {
        strip->slotInputPanModeChanged(mode);
        const char *picture = mode == 3 ? design.pan71 : design.pan61;
        QVERIFY(sameImage(strip->dialPanL->combinedImage(), picture));
        QVERIFY(sameImage(strip->dialPanR->combinedImage(), picture));
        QCOMPARE(strip->dialPanL->nSubImages(), 61);
    }
    // The console's change, on its own thread, reaches the knobs on the GUI thread.
    strip->slotInputPanModeChanged(0);
    f.link.console.setValue(block("kInputPan"), 1, design.firstElement + 2, 3);
    f.link.pumpOnAnotherThread();
    QTRY_VERIFY(sameImage(strip->dialPanL->combinedImage(), design.pan71));
    QVERIFY(sameImage(f.window->stripGroup()->strips().at(0)->dialPanL->combinedImage(), design.pan61));
}

template<class Window>
void numberLabelOpensTheChannelEditor(const StripDesign<Window> &design)
{
    using RecallTest::block;
    RecallTest::TWindowFixture<Window> f;
    HRESULT result = E_FAIL;
    f.window = dynamic_cast<Window *>(f.addOn->createEditor(1, &result));
    auto *strip = f.window->stripGroup()->strips().at(1);
    OpenRecorder services;
    ServicesModel model(&services);
    const TParameterKey key{block("kInputFader"), 0, design.firstElement + 2};
    strip->fadFader->attachModel(&model, &key);
    const QUuid editor(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
    QTest::mouseClick(strip->*design.numberLabel, Qt::LeftButton, Qt::NoModifier, QPoint(20, 7));
    QTest::mouseClick(strip->*design.numberLabel, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 7));
    QCOMPARE(services.opened, (QList<QPair<QUuid, int>>{{editor, 1}, {editor, 2}}));
    strip->fadFader->detachModel();
}

} // namespace StripWindowTest
