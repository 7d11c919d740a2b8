#pragma once

// What the tests of the two layered strip windows (ST IN, FX RTN) check alike: the entry,
// the new window, the sections where the layer table puts them, folding, the layer menu,
// the fixed send rows, the private data and the confirmations and watchers per model.

#include <recallwindowfixture.h>
#include <scriptedpromptprovider.h>

#include <ccompositeaux_orbix.h>
#include <taddonentry.h>
#include <teditorwindow_orbix.h>
#include <clayerdata_orbix.h>
#include <clayerhandler.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>

#include <QMenu>
#include <QScopeGuard>
#include <QTest>
#include <QUuid>

#include <cstring>
#include <thread>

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

} // namespace StripWindowTest
