/*
 * Tests the GEQ window, the add-on entries that create it and the objects that confirm or convert
 * what the user enters. Most window cases open entry 21, which follows the console's selected
 * unit, or entry 22, which is locked to its own, and then change the unit from the window or from
 * the console. The current unit changes at once, but the controls are bound to it later, by a
 * timer, so the checks on the bound unit wait while those on the current unit do not. The question
 * cases replace the prompts with scripted answers and compare both the text asked and the result
 * returned.
 */
#include "geqtestsupport.h"

#include <scriptedpromptprovider.h>

#include <csearchablepopup.h>
#include <geqaddon.h>
#include <geqconfirm.h>
#include <geqieditorextensions.h>

#include <ceqcurve_orbix.h>
#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <cvaluerangeproxy.h>
#include <igenericeditorplugininterface_orbix.h>
#include <statedisplaywidget_orbix.h>
#include <tmemproxy.h>

#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>
#include <QtMath>

using namespace GEQTest;

// Holds no members: each case builds its own fixture, so no model or console state carries over
// from one to the next.
class tst_GEQWindow : public QObject
{
    Q_OBJECT

private slots:
    void entries_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("menuPath");
        QTest::addColumn<QKeySequence>("shortcut");
        QTest::addColumn<int>("flags");
        QTest::addColumn<QString>("tag");
        // Entries count from one: 1 to 20 are the single units, 21 the following window, 22 the
        // additional view and 23 the linking dialog.
        QTest::newRow("unit 1") << 1 << "GEQ Editor" << QString() << QKeySequence() << 0x01 << "GEQ_EDIT";
        QTest::newRow("unit 20") << 20 << "GEQ Editor" << QString() << QKeySequence() << 0x01 << "GEQ_EDIT";
        QTest::newRow("active unit") << 21 << "GEQ Editor"
                                     << "&Windows[/]GEQ Editor[/]Active Unit" << QKeySequence(Qt::CTRL | Qt::Key_0)
                                     << 0x01 << QString();
        QTest::newRow("additional view") << 22 << "GEQ Editor"
                                         << "&Windows[/]GEQ Editor[/]Additional View" << QKeySequence() << 0x02
                                         << QString();
        QTest::newRow("linking") << 23 << "GEQ LINKING" << QString() << QKeySequence() << 0x29 << QString();
    }
    void entries()
    {
        QFETCH(int, index);
        QFETCH(QString, caption);
        QFETCH(QString, menuPath);
        QFETCH(QKeySequence, shortcut);
        QFETCH(int, flags);
        QFETCH(QString, tag);
        Fixture f;
        HRESULT result = E_FAIL;
        // The entry belongs to the caller until it is handed back through freeEntry at the end.
        TAddOnEntry *entry = f.addOn->getEntry(index, &result);
        QVERIFY(entry);
        QCOMPARE(result, S_OK);
        // The entry carries the class id in swapped byte order, so the constant is swapped before
        // the two are compared.
        QCOMPARE(QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char *>(entry->classId.bytes), 16)),
                 QUuid::fromRfc4122(
                     QByteArrayView(reinterpret_cast<const char *>(swapGuidByteOrder(kGEQClassId).bytes), 16)));
        QCOMPARE(*entry->caption, caption);
        // The menu path and the shortcut are optional: a null pointer means the entry has none,
        // and is compared here as an empty value.
        QCOMPARE(entry->menuPath ? *entry->menuPath : QString(), menuPath);
        QCOMPARE(entry->shortcut ? *entry->shortcut : QKeySequence(), shortcut);
        QCOMPARE(entry->menuOrder, 300);
        // The order follows the index, so entry 21 has 1021 and the menu keeps the sequence of the
        // table.
        QCOMPARE(entry->itemOrder, 1000 + index);
        QCOMPARE(int(entry->flags), flags);
        QCOMPARE(QString::fromLatin1(entry->tag), tag);
        QCOMPARE(entry->windowId, 0);
        // Comes last because the checks above read strings through the entry's pointers.
        QCOMPARE(f.addOn->freeEntry(entry), S_OK);
    }

    void entriesOutsideTheTable()
    {
        Fixture f;
        QCOMPARE(f.addOn->getEntryCount(nullptr), 23);
        // Just below the first entry, just past the last of the 23, and a negative index.
        for (int index : {0, 24, -1}) {
            // Starts as a success, so the failure has to be written by the call itself.
            HRESULT result = S_OK;
            QVERIFY(!f.addOn->getEntry(index, &result));
            QCOMPARE(result, E_FAIL);
        }
    }

    void windowsByEntry_data()
    {
        // The linking entry, 23, has no row, since it makes a dialog that is not a
        // GEQIEditorExtensions and the cast below would fail.
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("made");
        QTest::addColumn<bool>("locked");
        QTest::newRow("unit 1") << 1 << true << true;
        QTest::newRow("unit 20") << 20 << true << true;
        QTest::newRow("active unit") << 21 << true << false;
        QTest::newRow("additional view") << 22 << true << true;
        QTest::newRow("none") << 0 << false << false;
        QTest::newRow("past the table") << 24 << false << false;
    }
    void windowsByEntry()
    {
        QFETCH(int, entry);
        QFETCH(bool, made);
        QFETCH(bool, locked);
        Fixture f;
        HRESULT result = S_OK;
        QPointer<QWidget> window = f.addOn->createEditor(entry, &result);
        QCOMPARE(bool(window), made);
        QCOMPARE(result, made ? S_OK : E_FAIL);
        if (!made)
            return;
        auto *geq = dynamic_cast<GEQIEditorExtensions *>(window.data());
        QVERIFY(geq);
        // This window was made straight from the add-on and not through f.open, so it is entered
        // in the fixture's list by hand.
        f.windows.append(geq);
        QVERIFY(geq->testAttribute(Qt::WA_DeleteOnClose));
        QCOMPARE(geq->isLocked(), locked);
        QCOMPARE(geq->windowTitle(), locked ? QStringLiteral("GEQ Editor [Locked]") : QStringLiteral("GEQ Editor"));
        QCOMPARE(geq->size(), QSize(701, 389));
        geq->setMemAPI(&f.link.model);
        // Only the window that follows the console has its library enabled. The model is attached
        // first, so that the state checked is that of a bound window.
        QCOMPARE(geq->library->isEnabled(), !locked);
        // Opening and binding leave no unit change waiting for the timer.
        QCOMPARE(geq->unitChangeCount, 0);
    }

    void pagesSelectUnits_data()
    {
        QTest::addColumn<int>("page");
        QTest::addColumn<HRESULT>("expected");
        QTest::addColumn<int>("unit");
        // Page n selects unit n - 1, so page 1 gives unit 0 and page 20 gives unit 19. Pages 0 and
        // 21 are refused and leave the window on unit 3.
        QTest::newRow("unit 1") << 1 << S_OK << 0;
        QTest::newRow("unit 20") << 20 << S_OK << 19;
        QTest::newRow("active unit's page") << 21 << E_FAIL << 3;
        QTest::newRow("page 0") << 0 << E_FAIL << 3;
    }
    void pagesSelectUnits()
    {
        QFETCH(int, page);
        QFETCH(HRESULT, expected);
        QFETCH(int, unit);
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        // A starting unit other than 0 makes a refused page distinguishable from one that fell
        // back to the first unit.
        window->selectUnit(3);
        QCOMPARE(window->currentUnit(), 3);
        QCOMPARE(f.addOn->showEditorPage(window, page), expected);
        QCOMPARE(window->currentUnit(), unit);
        QTRY_COMPARE(Fixture::boundUnit(window), unit);
    }

    void pagesOfOtherWindows()
    {
        Fixture f;
        // Neither a null window nor a widget of another class may be treated as a GEQ window, even
        // though page 5 itself is valid.
        QCOMPARE(f.addOn->showEditorPage(nullptr, 5), E_FAIL);
        QWidget other;
        QCOMPARE(f.addOn->showEditorPage(&other, 5), E_FAIL);
    }

    void theActiveUnitWindowOpensOnTheConsolesUnit()
    {
        Fixture f;
        // The selection is reported before the window exists, so the window has to read it from
        // the model when it opens instead of relying on a later report.
        f.fromConsole(kKeySelect, kKeySelectGEQ, 0, 6);
        GEQIEditorExtensions *window = f.open(21);
        QCOMPARE(window->currentUnit(), 6);
        // Compared without waiting, because opening binds at once and only later unit changes go
        // through the timer.
        QCOMPARE(Fixture::boundUnit(window), 6);
        QCOMPARE(window->unitChangeCount, 0);
        QVERIFY(window->module[6]->isOn());
        QVERIFY(!window->module[0]->isOn());
        // Its own rebinding is no change of unit: nothing more is pending.
        QTRY_VERIFY(!window->unitChangeTimer->isActive());
        QCOMPARE(window->unitChangeCount, 0);
    }

    void unitChangesWithin100msRebindOnce()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(21);
        // No event loop runs between these calls and the checks on the count and the binding, so
        // the timer cannot fire and the window is still bound to unit 0.
        window->selectUnit(3);
        window->selectUnit(5);
        window->selectUnit(7);
        // One timer for the three: the count only grows.
        QCOMPARE(window->unitChangeCount, 3);
        QCOMPARE(Fixture::boundUnit(window), 0);
        // Waiting runs the event loop. The timer then fires, clears the count and binds the window
        // to the last unit chosen, 7.
        QTRY_COMPARE(window->unitChangeCount, 0);
        QCOMPARE(Fixture::boundUnit(window), 7);
        // The following window moved the console's selection.
        QCOMPARE(f.link.model.getValue(kKeySelect, kKeySelectGEQ, 0, 0, 0), 7);
    }

    void aUnitButtonSelectsItsUnit()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(21);
        window->module[4]->click();
        // The window's unit and the console's selection change within the click itself, while the
        // controls follow with the timer.
        QCOMPARE(window->currentUnit(), 4);
        QCOMPARE(f.link.model.getValue(kKeySelect, kKeySelectGEQ, 0, 0, 0), 4);
        QTRY_COMPARE(Fixture::boundUnit(window), 4);
        QVERIFY(window->module[4]->isOn());
        QVERIFY(!window->module[0]->isOn());
    }

    void aLockedWindowKeepsItsUnit()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(1);
        window->selectUnit(2);
        QTRY_COMPARE(Fixture::boundUnit(window), 2);
        // A locked window ignores the console's selection, so the report of unit 9 must leave it
        // on unit 2.
        f.fromConsole(kKeySelect, kKeySelectGEQ, 0, 9);
        QCOMPARE(window->currentUnit(), 2);
        // Its own choice stays its own.
        QCOMPARE(f.link.model.getValue(kKeySelect, kKeySelectGEQ, 0, 0, 0), 9);
    }

    void privateData_data()
    {
        QTest::addColumn<int>("entry");
        QTest::addColumn<QVariant>("restored");
        QTest::addColumn<int>("unit");
        QTest::newRow("locked, a unit") << 22 << QVariant(5) << 5;
        // The last unit is 19, so 20 is the first value to be ignored, and the window keeps the
        // unit 2 it had.
        QTest::newRow("locked, past the units") << 22 << QVariant(20) << 2;
        QTest::newRow("locked, negative") << 22 << QVariant(-1) << 2;
        // A text of "5" would convert to the number 5, so this shows that the stored type is
        // checked and not merely converted.
        QTest::newRow("locked, text") << 22 << QVariant(QStringLiteral("5")) << 2;
        QTest::newRow("locked, nothing") << 22 << QVariant() << 2;
        // A following window ignores even a valid unit, since its unit comes from the console.
        QTest::newRow("following") << 21 << QVariant(5) << 2;
    }
    void privateData()
    {
        QFETCH(int, entry);
        QFETCH(QVariant, restored);
        QFETCH(int, unit);
        Fixture f;
        GEQIEditorExtensions *window = f.open(entry);
        window->selectUnit(2);
        QVariant saved;
        QCOMPARE(window->savePrivateData(&saved), S_OK);
        // A locked window saves its unit as a number, while a following one saves an invalid
        // QVariant.
        QCOMPARE(saved, entry == 21 ? QVariant() : QVariant(2));
        // Restoring reports S_OK even when the value is ignored, so the unit is the only sign of
        // whether it was taken.
        QCOMPARE(window->restorePrivateData(&restored), S_OK);
        QCOMPARE(window->currentUnit(), unit);
        QTRY_COMPARE(Fixture::boundUnit(window), unit);
    }

    void theUnitRoundTripsTheLayout()
    {
        Fixture f;
        GEQIEditorExtensions *first = f.open(22);
        first->selectUnit(13);
        QVariant saved;
        first->savePrivateData(&saved);
        GEQIEditorExtensions *second = f.open(22);
        // Opening entry 22 again makes a second window, so the unit read below can only have come
        // from the saved data.
        QVERIFY(second != first);
        second->restorePrivateData(&saved);
        QCOMPARE(second->currentUnit(), 13);
    }

    void availability_data()
    {
        QTest::addColumn<int>("effects");
        QTest::addColumn<int>("unit");
        QTest::addColumn<bool>("available");
        QTest::newRow("no effects, last unit") << 0 << 19 << true;
        // Effects take units from the end: with 8 in use, 20 - 8 leaves units 0 to 11 free and
        // takes 12 to 19. The rows check both sides of that boundary.
        QTest::newRow("8 effects, unit 12 of them") << 8 << 11 << true;
        QTest::newRow("8 effects, first taken") << 8 << 12 << false;
        QTest::newRow("8 effects, last taken") << 8 << 19 << false;
    }
    void availability()
    {
        QFETCH(int, effects);
        QFETCH(int, unit);
        QFETCH(bool, available);
        Fixture f;
        f.fromConsole(kActiveFx, 0, 0, effects);
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(unit);
        QTRY_COMPARE(Fixture::boundUnit(window), unit);
        QCOMPARE(window->isUnitAvailable(), available);
        // The window is never shown here, so isVisible would be false in each row. Asking relative
        // to the parent tells whether the note itself is hidden.
        QCOMPARE(window->labelNotAvailable->isVisibleTo(window->labelNotAvailable->parentWidget()), !available);
    }

    void theNoteFollowsTheEffectCountAlone()
    {
        Fixture f;
        f.fromConsole(kActiveFx, 0, 0, 0);
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(15);
        QTRY_COMPARE(Fixture::boundUnit(window), 15);
        QVERIFY(window->labelNotAvailable->isHidden());
        // Eight effects take units 12 to 19, which include 15. Lowering the count to 4 further
        // down leaves only 16 to 19 taken and frees it again, without any change of unit.
        f.fromConsole(kActiveFx, 0, 0, 8);
        QTRY_VERIFY(!window->labelNotAvailable->isHidden());
        QCOMPARE(window->labelNotAvailable->text(),
                 QStringLiteral("This GEQ is not available.\nBecause Effect is used."));
        f.fromConsole(kActiveFx, 0, 0, 4);
        QTRY_VERIFY(window->labelNotAvailable->isHidden());
    }

    void theLinkButtonShowsTheLink()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(3);
        QTRY_COMPARE(Fixture::boundUnit(window), 3);
        // The parameter that holds the link number. A positive value shows as linked and 0 as
        // unlinked.
        const int link = 35;
        f.fromConsole(geqBlock(), link, 3, 1);
        QTRY_VERIFY(window->link_button->isOn());
        f.fromConsole(geqBlock(), link, 3, 0);
        QTRY_VERIFY(!window->link_button->isOn());
    }

    void peqModeRaisesItsPageAndMovesTheOnSwitch()
    {
        Fixture f;
        f.fromConsole(kGeqPeq, 0, 4, 1);
        GEQIEditorExtensions *window = f.open(22);
        // The window opens on unit 0, which is still in GEQ mode, so the page must change when
        // unit 4 is bound and not before.
        QCOMPARE(window->pages->currentWidget(), window->page_geq);
        window->selectUnit(4);
        QTRY_COMPARE(window->pages->currentWidget(), window->page_peq);
        // Both modes share one switch widget, which is given a new address when the page changes.
        QCOMPARE(window->geq_on_off_switch->namedAddress(), QStringLiteral("FEkPEQ/kEQOn"));
        // The note moves onto the curve, as a child of the page left behind would be hidden along
        // with it.
        QCOMPARE(window->labelNotAvailable->parentWidget(), static_cast<QWidget *>(window->the_eqCurve));
        f.fromConsole(kGeqPeq, 0, 4, 0);
        QTRY_COMPARE(window->pages->currentWidget(), window->page_geq);
        QCOMPARE(window->geq_on_off_switch->namedAddress(), QStringLiteral("FEkGEQ/kGEQOn"));
        // Moving the switch back must leave it attached to the model, or it would carry the right
        // address but control nothing.
        QVERIFY(window->geq_on_off_switch->memAPI());
    }

    void layout()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        QCOMPARE(window->gainFaders.size(), 31);
        QCOMPARE(window->gainFaders.first()->parentWidget(), static_cast<QWidget *>(window->fader_scale_bgnd));
        QCOMPARE(window->gainFaders.first()->geometry(), QRect(25, 22, 16, 79));
        // The faders stand 19 pixels apart: 25 + 30 * 19 = 595 for the last of the 31.
        QCOMPARE(window->gainFaders.last()->pos(), QPoint(595, 22));
        QCOMPARE(window->gainFaders.last()->namedAddress(), QStringLiteral("FEkGEQ/kGEQGain31"));
        QCOMPARE(window->gainLabels.first()->pos(), QPoint(15, 156));
        QCOMPARE(window->gainLabels.last()->pos(), QPoint(585, 156));
        // Labels share the 19 pixel step, but every second one sits 16 pixels lower, so that
        // neighbours do not overlap. The first and last have even positions and stay on the upper
        // line.
        QCOMPARE(window->gainLabels.at(1)->pos(), QPoint(34, 172));
        QCOMPARE(window->module[0]->geometry(), QRect(82, 9, 16, 16));
        // The unit buttons form two rows of ten, 19 pixels apart across and 20 down: 82 + 9 * 19 =
        // 253 and 9 + 20 = 29.
        QCOMPARE(window->module[19]->geometry(), QRect(253, 29, 16, 16));
        QCOMPARE(window->dialG[0]->pos(), QPoint(110, 158));
        QCOMPARE(window->dialG[4]->pos(), QPoint(361, 157));
        QCOMPARE(window->findChild<COnOffButton_orbix *>(QStringLiteral("eqShelfHigh_2"))->pos(), QPoint(560, 37));
        QCOMPARE(window->pages->count(), 2);
        QCOMPARE(window->pages->widget(1), window->page_peq);
    }

    void aFaderReachesTheConsole()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(2);
        QTRY_COMPARE(Fixture::boundUnit(window), 2);
        CFader_orbix *band1 = window->gainFaders.first();
        // Band n is parameter 3 + n of the block, so the first band is 4.
        const int gain1 = 3 + 1;
        QTest::keyClick(band1, Qt::Key_Home);
        const int lowest = f.link.model.getValue(geqBlock(), gain1, 2, 0, 0);
        // The console is compared with the value the model now holds, so the end of the fader's
        // range is not repeated here.
        QCOMPARE(f.link.console.value(geqBlock(), gain1, 2), lowest);
        // The console's change reaches the fader's label.
        f.fromConsole(geqBlock(), gain1, 2, 48);
        QTRY_COMPARE(f.link.model.getValue(geqBlock(), gain1, 2, 0, 0), 48);
        QTRY_VERIFY(!window->gainLabels.first()->text().isEmpty());
    }

    void insertQuestion_data()
    {
        QTest::addColumn<bool>("everyChange");
        QTest::addColumn<bool>("pointToPoint");
        QTest::addColumn<int>("oldValue");
        QTest::addColumn<int>("newValue");
        // Buttons are numbered from zero, so 0 is Yes and 1 is No.
        QTest::addColumn<int>("answer"); // -1: not asked
        QTest::addColumn<HRESULT>("expected");
        QTest::addColumn<bool>("holderParagraph");

        // Preference 5 asks about every change. Preference 13 asks when one point replaces
        // another, or when the new point is already held by some unit. With neither set, nothing
        // is asked. A value of 0 stands for no insert point.
        QTest::newRow("no preference") << false << false << 0 << 3 << -1 << S_OK << false;
        QTest::newRow("13: none to a free point") << false << true << 0 << 3 << -1 << S_OK << false;
        QTest::newRow("13: point to none") << false << true << 3 << 0 << -1 << S_OK << false;
        QTest::newRow("13: point to point, yes") << false << true << 3 << 5 << 0 << S_OK << false;
        QTest::newRow("13: point to point, no") << false << true << 3 << 5 << 1 << E_FAIL << false;
        QTest::newRow("13: none to a held input, escape") << false << true << 0 << 4 << 1 << E_FAIL << true;
        // A negative value lies outside the insert points, so no holder may be looked up for it,
        // and it counts as free.
        QTest::newRow("13: negative reads no holder") << false << true << 0 << -1 << -1 << S_OK << false;
        QTest::newRow("5: every change") << true << false << 0 << 3 << 0 << S_OK << false;
        QTest::newRow("5: a held mix bus") << true << false << 0 << 60 << 0 << S_OK << true;
        QTest::newRow("13: none to a held matrix, escape") << false << true << 0 << 82 << 1 << E_FAIL << true;
        // Point 80 is output element 23, as 80 - 57 = 23. It lies just before the matrices and is
        // held by nobody in the setup below.
        QTest::newRow("13: none to the free last mix bus") << false << true << 0 << 80 << -1 << S_OK << false;
        QTest::newRow("13: none to the held last output") << false << true << 0 << 92 << 0 << S_OK << true;
        QTest::newRow("13: none to the free CUE") << false << true << 0 << 93 << -1 << S_OK << false;
        QTest::newRow("13: none to a held MON") << false << true << 0 << 94 << 0 << S_OK << true;
        QTest::newRow("13: none to the held MON ST") << false << true << 0 << 95 << 0 << S_OK << true;
    }
    void insertQuestion()
    {
        QFETCH(bool, everyChange);
        QFETCH(bool, pointToPoint);
        QFETCH(int, oldValue);
        QFETCH(int, newValue);
        QFETCH(int, answer);
        QFETCH(HRESULT, expected);
        QFETCH(bool, holderParagraph);
        Fixture f;
        f.link.preferences.values[5] = everyChange;
        f.link.preferences.values[13] = pointToPoint;
        // Input 4, mix bus 4, matrix 2, ST B R, MON and MON ST hold GEQ 4, 5, 7, 8, 9 and 10;
        // each insert point's holder is where the console keeps it.
        f.fromConsole(kInputInserts, 0, 3, 137 + 3);
        // Insert value 137 stands for the first GEQ, so 137 + 4 is GEQ5. The output points start
        // at 57, which makes element 3 point 60, the mix bus used in the data.
        f.fromConsole(kOutputInserts, 0, 3, 137 + 4);
        f.fromConsole(kOutputInserts, 0, 25, 137 + 6); // matrix 2, point 82
        f.fromConsole(kOutputInserts, 0, 35, 137 + 7); // ST B R, point 92
        f.fromConsole(kMonitorInserts, 0, 1, 137 + 8); // MON, point 94
        f.fromConsole(kMonitorInserts, 0, 2, 137 + 9); // MON ST, point 95
        // Makes sure the last of these reports has reached the model, since the holder is looked
        // up there and a lost report would make a point appear free.
        QCOMPARE(f.link.model.getValue(kMonitorInserts, 0, 2, 0, 0), 137 + 9);
        GEQIEditorExtensions *window = f.open(22);
        CSearchablePopup units(window);
        // The fixed offset picks the unit named in the question: index 2 appears as GEQ3 in the
        // text checked below.
        units.setFixedOffset(2);
        GEQPatchIConfirmUserAction confirm(&f.link.model, window, &units);
        ScriptedPromptProvider prompts;
        if (answer >= 0)
            prompts.buttonAnswers.append(answer);
        // S_OK lets the change go ahead and E_FAIL refuses it. Where no question is needed the
        // answer is S_OK straight away.
        QCOMPARE(confirm.confirm(nullptr, oldValue, newValue), expected);
        QCOMPARE(prompts.unexpected, 0);
        QCOMPARE(prompts.messages().size(), answer >= 0 ? 1 : 0);
        if (answer < 0)
            return;
        const ScriptedPromptProvider::Prompt asked = prompts.messages().front();
        QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
        // No is both the default and the escape button, so a careless key press cannot change the
        // patch.
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.escapeButton, 1);
        QCOMPARE(asked.parent.data(), static_cast<QWidget *>(window));
        QVERIFY2(asked.text.startsWith(QStringLiteral("Change Patch?\n[GEQ3] : ")), qPrintable(asked.text));
        // The paragraph about the holder appears only when a unit already occupies the new point.
        // A plain change between free points leaves it out.
        QCOMPARE(asked.text.contains(QStringLiteral(" Already Patched to ")), holderParagraph);
        if (holderParagraph)
            QVERIFY2(asked.text.contains(QStringLiteral("IN ")), qPrintable(asked.text));
    }

    // Every insert point finds its holder where the console keeps it: first and last of
    // the inputs and outputs, the cue and monitor inserts.
    void insertHolderOfEveryPoint_data()
    {
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("module");
        QTest::addColumn<int>("element");
        // The points fall into three runs: 1 to 56 are input elements 0 to 55, 57 to 92 are output
        // elements 0 to 35, and 93 to 95 are monitor elements 0 to 2.
        QTest::newRow("first input") << 1 << kInputInserts << 0;
        QTest::newRow("last input") << 56 << kInputInserts << 55;
        QTest::newRow("first mix bus") << 57 << kOutputInserts << 0;
        QTest::newRow("first matrix") << 81 << kOutputInserts << 24;
        QTest::newRow("last output") << 92 << kOutputInserts << 35;
        QTest::newRow("CUE") << 93 << kMonitorInserts << 0;
        QTest::newRow("MON ST") << 95 << kMonitorInserts << 2;
    }
    void insertHolderOfEveryPoint()
    {
        QFETCH(int, point);
        QFETCH(int, module);
        QFETCH(int, element);
        Fixture f;
        // Under this preference a change from none asks only if the point is held, so the single
        // question expected below proves that the holder was found.
        f.link.preferences.values[13] = true;
        // Stores GEQ7 as the holder, 137 being GEQ1. A lookup in the wrong block or element would
        // find nothing and ask nothing.
        f.fromConsole(module, 0, element, 137 + 6);
        GEQIEditorExtensions *window = f.open(22);
        CSearchablePopup units(window);
        units.setFixedOffset(2);
        GEQPatchIConfirmUserAction confirm(&f.link.model, window, &units);
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers.append(0);
        QCOMPARE(confirm.confirm(nullptr, 0, point), S_OK);
        QCOMPARE(prompts.messages().size(), 1);
        QVERIFY2(prompts.messages().front().text.contains(QStringLiteral("GEQ7 Already Patched to ")),
                 qPrintable(prompts.messages().front().text));
    }

    void insertedNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("inserted");
        // "IN " goes in after the fourth character, so the fifth of a longer name ends up behind
        // it: "MIX1" + "IN " + "2".
        QTest::newRow("long") << "MIX12"
                              << "MIX1IN 2";
        QTest::newRow("four") << "CH12"
                              << "CH12IN ";
        // A name shorter than four characters is padded with spaces first, so "ST" becomes "ST  "
        // before "IN " is added.
        QTest::newRow("short") << "ST"
                               << "ST  IN ";
    }
    void insertedNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, inserted);
        QCOMPARE(GEQPatchIConfirmUserAction::insertedName(name), inserted);
    }

    void aUnitChangeRefusesTheOpenInsertQuestion()
    {
        // Answers Yes, but the window's unit changes while the question is open.
        Fixture f;
        // With this preference a change from none to a free point is enough to bring up the
        // question.
        f.link.preferences.values[5] = true;
        GEQIEditorExtensions *window = f.open(21);
        GEQPatchIConfirmUserAction confirm(&f.link.model, window, nullptr);
        // A provider of its own is needed because it has to change the unit before it answers.
        struct UnitChangingPrompts final : NS_Utilities::IPromptProvider_orbix
        {
            GEQ *window = nullptr;
            int asked = 0;
            int message(QWidget *, MessageIcon, const QString &, const QString &, const QStringList &, int,
                        int) override
            {
                ++asked;
                window->selectUnit(window->currentUnit() + 1);
                // Delivers whatever the unit change has queued while the question is still open,
                // as a real dialog's loop would.
                QCoreApplication::processEvents();
                // Yes is returned on purpose, so the refusal checked below can come only from the
                // change of unit.
                return 0;
            }
            QString saveFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
            {
                return QString();
            }
            QString openFileName(QWidget *, const QString &, const QString &, const QString &, QString *) override
            {
                return QString();
            }
        } prompts;
        prompts.window = window;
        NS_Utilities::IPromptProvider_orbix *previous = NS_Utilities::setPromptProvider(&prompts);
        const HRESULT result = confirm.confirm(nullptr, 0, 3);
        // The previous provider is put back before any check, because a failing QCOMPARE leaves
        // the function at once and would keep a pointer to this local object installed.
        NS_Utilities::setPromptProvider(previous);
        QCOMPARE(prompts.asked, 1);
        QCOMPARE(result, E_FAIL);
    }

    void eqTypeQuestion_data()
    {
        QTest::addColumn<bool>("peqButton");
        QTest::addColumn<int>("answer"); // -1: not asked
        QTest::addColumn<int>("mode");
        QTest::newRow("the active type asks nothing") << false << -1 << 0;
        QTest::newRow("the other, cancelled") << true << 1 << 0;
        QTest::newRow("the other, confirmed") << true << 0 << 1;
    }
    void eqTypeQuestion()
    {
        QFETCH(bool, peqButton);
        QFETCH(int, answer);
        QFETCH(int, mode);
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(1);
        QTRY_COMPARE(Fixture::boundUnit(window), 1);
        // The unit starts in GEQ mode, so the GEQ button is the active type and the PEQ button the
        // other one.
        QVERIFY(window->geq->isOn());
        ScriptedPromptProvider prompts;
        if (answer >= 0)
            prompts.buttonAnswers.append(answer);
        QTest::mouseClick(peqButton ? window->peq : window->geq, Qt::LeftButton);
        QCOMPARE(prompts.messages().size(), answer >= 0 ? 1 : 0);
        QCOMPARE(prompts.unexpected, 0);
        if (answer >= 0) {
            QCOMPARE(prompts.messages().front().text, QStringLiteral("Change to PEQ?"));
            QCOMPARE(prompts.messages().front().buttons.size(), 2);
        }
        // The mode is 0 for GEQ and 1 for PEQ, and it may change only after the question has been
        // confirmed.
        QCOMPARE(f.link.model.getValue(kGeqPeq, 0, 1, 0, 0), mode);
        // After a cancel the clicked PEQ button must not stay selected: the GEQ button is on
        // again, in line with the model.
        QCOMPARE(window->geq->isOn(), mode == 0);
    }

    // The Active Unit window bound to the simulated console: a unit in GEQ mode with its
    // gains shaped, one in PEQ mode, and one that the effects take. Written only when
    // ORBIX_GEQ_PNG names a file: <name>-geq.png, <name>-peq.png, <name>-taken.png.
    void screenshotBoundToTheConsole()
    {
        Fixture f;
        // The gains follow a sine around 48, cut to whole numbers toward zero: band 1 gives 48 + 7
        // = 55, band 6 peaks at 77 and band 19 reaches 19.
        for (int band = 1; band <= 31; ++band)
            f.link.console.setValue(geqBlock(), 3 + band, 0, 48 + int(30 * qSin(band / 4.0)));
        f.link.console.setValue(kGeqPeq, 0, 1, 1);
        f.link.console.setValue(moduleOf("kPEQ"), 1, 1, 1); // PEQ on
        // Eight effects take units 12 to 19, so unit 15 provides the third picture while units 0
        // and 1 stay available.
        f.link.console.setValue(kActiveFx, 0, 0, 8);
        f.link.console.setValue(kKeySelect, kKeySelectGEQ, 0, 0);
        f.link.pump();
        GEQIEditorExtensions *window = f.open(21);
        window->show();
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window->pages->currentWidget(), window->page_geq);
        QVERIFY(window->labelNotAvailable->isHidden());
        // Each page is grabbed before the next unit is selected, as the same window shows all
        // three in turn.
        const QImage geqPage = window->grab().toImage();
        window->selectUnit(1);
        QTRY_COMPARE(window->pages->currentWidget(), window->page_peq);
        const QImage peqPage = window->grab().toImage();
        window->selectUnit(15);
        QTRY_COMPARE(Fixture::boundUnit(window), 15);
        QVERIFY(!window->labelNotAvailable->isHidden());
        const QImage taken = window->grab().toImage();
        // Guards against a page change that the model reports but that never reaches the screen.
        QVERIFY(geqPage != peqPage);

        QVERIFY(saveScreenshots("ORBIX_GEQ_PNG", {{"geq", geqPage}, {"peq", peqPage}, {"taken", taken}}));
    }

    void frequencyEntry_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("format");
        QTest::newRow("kilohertz") << "1.2kHz"
                                   << "1200"
                                   << "%.0f";
        // 2.0004 * 1000 is 2000.4, which is rounded to whole hertz because the format then has no
        // decimals.
        QTest::newRow("rounded") << "2.0004kHz"
                                 << "2000"
                                 << "%.0f";
        // Without the kHz ending neither the text nor the format is touched, so the value keeps
        // its one decimal.
        QTest::newRow("hertz") << "800"
                               << "800"
                               << "%.1f";
        // The unit is matched with its exact capitals, so this text passes through unchanged.
        QTest::newRow("capitals") << "1.2KHZ"
                                  << "1.2KHZ"
                                  << "%.1f";
        // Letters, or nothing, before the unit read as 0.
        QTest::newRow("letters") << "abkHz"
                                 << "0"
                                 << "%.0f";
        QTest::newRow("unit alone") << "kHz"
                                    << "0"
                                    << "%.0f";
    }
    void frequencyEntry()
    {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, format);
        EqFreqEditTextPreprocessor preprocessor;
        // Set to the format that the untouched rows expect, so a "%.0f" afterwards shows that the
        // kilohertz branch was taken. Both arguments are changed in place.
        QString format0 = QStringLiteral("%.1f");
        preprocessor.preprocess(typed, format0);
        QCOMPARE(typed, text);
        QCOMPARE(format0, format);
    }
};

QTEST_MAIN(tst_GEQWindow)
#include "tst_geqwindow.moc"
