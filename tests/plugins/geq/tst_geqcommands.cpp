/*
 * Works the window through its buttons, faders, dials and insert popup, then compares what the
 * widgets show with what the model and the simulated console hold. A test puts its starting values
 * on the console, pumps them into the model, opens a window and waits until that window is bound
 * to the unit under test. Button commands reach model and console before the click returns, while
 * much of the display follows later, so widgets are often read with QTRY macros and the stored
 * values directly. Table-driven tests get their cases from the function of the same name ending in
 * _data, and every row runs with a Fixture of its own.
 */
#include "geqtestsupport.h"

#include <scriptedpromptprovider.h>

#include <ceqcurve_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <conoffbutton_orbix.h>
#include <consolememapi.h>
#include <cpopup_orbix.h>
#include <csimplenotifier.h>
#include <cvaluecontrol_orbix.h>
#include <guiduuid.h>
#include <libhelper.h>
#include <statedisplaywidget_orbix.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QMenu>
#include <QPainter>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

using namespace GEQTest;

// The GEQ window's commands against the model and the simulated console: flat, limit,
// gain display, band types, insert patch and library button.
class tst_GEQCommands : public QObject
{
    Q_OBJECT

private:
    // A locked window on unit, the console's gains of it shaped away from the centre.
    static GEQIEditorExtensions *shapedUnit(Fixture &f, int unit)
    {
        // The ramp runs from 20 for band 0 to 80 for band 30. Gains count half decibels with 48
        // for 0 dB, so this is -14 dB to +16 dB: cuts and boosts are both there for a flat or a
        // limit to change. A limit type must be on the console before this call, as the ramp is
        // read back under it.
        for (int band = 0; band < kGains; ++band)
            f.link.console.setValue(geqBlock(), kFirstGain + band, unit, 20 + 2 * band);
        f.link.console.setValue(geqBlock(), kGeqOn, unit, 1);
        f.link.pump();
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(unit);
        // The window binds to the unit some time after selectUnit() returns. A null result reports
        // the timeout, because the QVERIFY macros cannot be used in a function that returns a
        // value; callers check it with QVERIFY(window).
        if (!QTest::qWaitFor([&] { return Fixture::boundUnit(window) == unit; }))
            return nullptr;
        // Empties the history after the setup, so that undoSteps() counts only what the tested
        // command records.
        f.link.model.clearUndoHistory();
        return window;
    }

    // Reads the 31 gains from the model, not from the faders, so the result does not depend on
    // whether the display has caught up.
    static QList<int> gains(Fixture &f, int unit)
    {
        QList<int> values;
        for (int band = 0; band < kGains; ++band)
            values.append(f.link.model.getValue(geqBlock(), kFirstGain + band, unit, 0, 0));
        return values;
    }

    // Counts the undoable steps by undoing until nothing is left, then redoes as many, so the
    // values stand as before the call and the caller can still undo the command itself. The count
    // stops at 10, which keeps a history that never empties from hanging the test.
    static int undoSteps(Fixture &f)
    {
        int steps = 0;
        while (f.link.model.canUndo() && steps < 10) {
            f.link.model.undoRedo(true);
            ++steps;
        }
        for (int n = 0; n < steps; ++n)
            f.link.model.undoRedo(false);
        return steps;
    }

private slots:
    // The answer is the index of the button pressed: 0 is yes, 1 is no. The flat column is the
    // flat parameter expected afterwards, and steps the undo steps. Flattening the GEQ is one
    // step, while flattening the PEQ is carried out but leaves nothing to undo.
    void flat_data()
    {
        QTest::addColumn<bool>("peq");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("unitChanges");
        QTest::addColumn<int>("flat");
        QTest::addColumn<int>("steps");
        QTest::newRow("GEQ, yes") << false << 0 << false << 1 << 1;
        QTest::newRow("GEQ, no") << false << 1 << false << 0 << 0;
        QTest::newRow("GEQ, a unit change answers") << false << 0 << true << 0 << 0;
        QTest::newRow("PEQ, yes") << true << 0 << false << 1 << 0;
        QTest::newRow("PEQ, a unit change answers") << true << 0 << true << 0 << 0;
    }
    void flat()
    {
        QFETCH(bool, peq);
        QFETCH(int, answer);
        QFETCH(bool, unitChanges);
        QFETCH(int, flat);
        QFETCH(int, steps);
        Fixture f;
        const int unit = 2;
        f.link.console.setValue(kPeq, 4, unit, 250); // band 1 gain
        GEQIEditorExtensions *window = shapedUnit(f, unit);
        QVERIFY(window);
        const QList<int> shaped = gains(f, unit);
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers.append(answer);
        // The console selects unit 7 while the question is still open. These rows queue the answer
        // yes, yet expect nothing flattened: a question that a unit change has overtaken must not
        // act on either unit's gains.
        if (unitChanges)
            prompts.whileAsking = [&f] {
                f.fromConsole(kKeySelect, kKeySelectGEQ, 0, 7);
            };

        // The scripted provider answers within the click, so the whole command, question included,
        // is over when this returns.
        QTest::mouseClick(peq ? window->peqflat : window->eqflat, Qt::LeftButton);

        QCOMPARE(prompts.messages().size(), 1);
        const ScriptedPromptProvider::Prompt asked = prompts.messages().front();
        QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
        QCOMPARE(asked.text, peq ? QStringLiteral("Reset PEQ Gains?") : QStringLiteral("Reset GEQ Gains?"));
        QCOMPARE(asked.icon, NS_Utilities::IPromptProvider_orbix::Question);
        QCOMPARE(asked.buttons.size(), 2);
        // Button 1 is No, and it is both the default and the escape button, so neither Return nor
        // Escape can reset the gains by accident.
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.escapeButton, 1);
        // Neither button lights from the click itself, not even after a yes. The GEQ button's
        // state is waited for further down, once it can have followed the parameter.
        QVERIFY(!window->eqflat->isOn());
        QVERIFY(!window->peqflat->isOn());
        QCOMPARE(peq ? f.link.model.getValue(kPeq, 0, unit, 0, 0)
                     : f.link.model.getValue(geqBlock(), kGeqFlat, unit, 0, 0),
                 flat);
        // The console is read without a pump, so the command must have sent its value already. A
        // flat of 0 likewise shows that a refused command sent none.
        QCOMPARE(f.link.console.value(peq ? kPeq : geqBlock(), peq ? 0 : kGeqFlat, unit), flat);
        QCOMPARE(undoSteps(f), steps);
        if (peq)
            return;
        // The flat button shows the console's flat state.
        QTRY_COMPARE(window->eqflat->isOn(), flat == 1);
        if (steps == 0) {
            QCOMPARE(gains(f, unit), shaped);
            return;
        }
        // undoSteps() has redone the flat by now, so the gains are still the flattened ones. A
        // single undo must then bring back the whole ramp, on the console as well (band 0 is 20
        // again), and put out the button.
        QVERIFY(gains(f, unit) != shaped);
        QCOMPARE(f.link.model.undoRedo(true), S_OK);
        QCOMPARE(gains(f, unit), shaped);
        QCOMPARE(f.link.console.value(geqBlock(), kFirstGain, unit), shaped.first());
        QTRY_VERIFY(!window->eqflat->isOn());
    }

    // Escape on the real question box is No: nothing is flattened, nothing is undoable.
    void flatEscapedOnARealBox_data()
    {
        QTest::addColumn<bool>("peq");
        QTest::newRow("GEQ") << false;
        QTest::newRow("PEQ") << true;
    }
    void flatEscapedOnARealBox()
    {
        QFETCH(bool, peq);
        Fixture f;
        const int unit = 2;
        f.link.console.setValue(kPeq, 4, unit, 250); // band 1 gain
        GEQIEditorExtensions *window = shapedUnit(f, unit);
        QVERIFY(window);
        const QList<int> shaped = gains(f, unit);
        // Drops the traffic of the setup, so that the check for an empty list after the click
        // covers only what the escaped question sent.
        f.link.port.takeSent();
        QString asked;
        // The click below does not return while the box is open, so the key has to come from a
        // timer that runs inside the box's own event loop. It must be set up before the click.
        NextModal escape([&asked](QDialog *box) {
            if (auto *message = qobject_cast<QMessageBox *>(box))
                asked = message->text();
            QTest::keyClick(box, Qt::Key_Escape);
        });

        QTest::mouseClick(peq ? window->peqflat : window->eqflat, Qt::LeftButton);

        QCOMPARE(escape.seen, 1);
        QCOMPARE(asked, peq ? QStringLiteral("Reset PEQ Gains?") : QStringLiteral("Reset GEQ Gains?"));
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(!window->eqflat->isOn());
        QVERIFY(!window->peqflat->isOn());
        QVERIFY(f.link.port.takeSent().isEmpty());
        QCOMPARE(f.link.model.getValue(kPeq, 0, unit, 0, 0), 0);
        QCOMPARE(f.link.model.getValue(geqBlock(), kGeqFlat, unit, 0, 0), 0);
        QCOMPARE(f.link.console.value(kPeq, 4, unit), 250);
        QCOMPARE(gains(f, unit), shaped);
        QCOMPARE(undoSteps(f), 0);
    }

    // The before and after columns are limit types: 0 for b_15, 1 for b_12, 2 for b_6 and 3 for
    // b_24. Pressing the button of the type already in force must neither switch it off nor record
    // an undo step, hence the two rows with 0 steps.
    void limit_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("before");
        QTest::addColumn<int>("after");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("scale"); // 0: +20 to -20, 1: 0 to -40
        QTest::addColumn<bool>("clamps");
        QTest::newRow("b_6 from 15 dB") << "b_6" << 0 << 2 << 1 << 0 << true;
        // -24 dB cuts only: it takes the boosts away; the gains it held fit +-15 dB.
        QTest::newRow("b_24 from 12 dB") << "b_24" << 1 << 3 << 1 << 1 << true;
        // Under type 3 the ramp is held to 0 to 48, so it starts at 20 and ends at 48. That lies
        // within the 18 to 78 of type 0, and only the type changes.
        QTest::newRow("b_15 from 24 dB") << "b_15" << 3 << 0 << 1 << 0 << false;
        QTest::newRow("the active b_6 again") << "b_6" << 2 << 2 << 0 << 0 << false;
        QTest::newRow("the active b_24 again") << "b_24" << 3 << 3 << 0 << 1 << false;
    }
    void limit()
    {
        QFETCH(QString, button);
        QFETCH(int, before);
        QFETCH(int, after);
        QFETCH(int, steps);
        QFETCH(int, scale);
        QFETCH(bool, clamps);
        Fixture f;
        const int unit = 5;
        // Set before shapedUnit() writes the ramp, so that the gains at the press already fit the
        // old limit. Any difference after the click then comes from the new limit alone.
        f.link.console.setValue(geqBlock(), kGeqLimit, unit, before);
        GEQIEditorExtensions *window = shapedUnit(f, unit);
        QVERIFY(window);
        const QList<int> atPress = gains(f, unit);
        auto *limit = window->findChild<COnOffButton_orbix *>(button);
        QVERIFY(limit);
        // The button must show the starting type before it is pressed: lit in the rows that press
        // the active type again, dark in the others.
        QTRY_VERIFY(limit->isOn() == (before == after));

        QTest::mouseClick(limit, Qt::LeftButton);

        QCOMPARE(f.link.model.getValue(geqBlock(), kGeqLimit, unit, 0, 0), after);
        QCOMPARE(f.link.console.value(geqBlock(), kGeqLimit, unit), after);
        QVERIFY(limit->isOn());
        QTRY_COMPARE(window->fader_scale_bgnd->value(), after);
        // Cache keys tell whether the label holds the very pixmap of the wanted scale, without
        // comparing pixels. The wait on the background above comes first, since the scales change
        // with that update.
        QCOMPARE(window->top_left_scale->combinedImage().cacheKey(), window->leftScalePixmaps[scale].cacheKey());
        QCOMPARE(window->top_right_scale->combinedImage().cacheKey(), window->rightScalePixmaps[scale].cacheKey());
        // The curve spans what its scale reads: +20 to -20 dB, or 0 to -40 dB.
        QCOMPARE(window->the_curve->gainMaximum(), scale ? 48 : 88);
        // In half decibels around 48, the wide scale is 48 + 40 = 88 down to 48 - 40 = 8. The
        // cut-only scale goes from 48, which is 0 dB, down to 48 - 80 = -32, which is -40 dB.
        QCOMPARE(window->the_curve->gainMinimum(), scale ? -32 : 8);
        QCOMPARE(undoSteps(f), steps);
        if (steps == 0)
            return;
        // One step: the type and the gains the new limit clamped.
        QCOMPARE(gains(f, unit) != atPress, clamps);
        // One undo has to restore type and gains together; were they separate steps, the gains
        // could stay clamped under the old type.
        QCOMPARE(f.link.model.undoRedo(true), S_OK);
        QCOMPARE(f.link.model.getValue(geqBlock(), kGeqLimit, unit, 0, 0), before);
        QCOMPARE(gains(f, unit), atPress);
        QTRY_COMPARE(window->fader_scale_bgnd->value(), before);
    }

    // What the limit buttons say is what a fader reaches, by drag, key or a typed number,
    // and what the console keeps: 15, 12 and 6 dB either side of 0 dB, or -24 to 0 dB.
    void aFaderReachesTheLimit_data()
    {
        // The bounds are 48 plus or minus twice the decibels: 15 dB gives 18 to 78, 6 dB gives 36
        // to 60. The last row is one-sided, from 48 - 48 = 0 up to 48.
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("lowest"); // half decibels, 48 for 0 dB
        QTest::addColumn<int>("highest");
        QTest::addColumn<QString>("topText");
        QTest::newRow("15DB") << "b_15" << 18 << 78 << "+15.0";
        QTest::newRow("12DB after 15DB") << "b_12" << 24 << 72 << "+12.0";
        QTest::newRow("6DB") << "b_6" << 36 << 60 << "+6.0";
        QTest::newRow("-24DB") << "b_24" << 0 << 48 << "0.0";
    }
    void aFaderReachesTheLimit()
    {
        QFETCH(QString, button);
        QFETCH(int, lowest);
        QFETCH(int, highest);
        QFETCH(QString, topText);
        Fixture f;
        const int unit = 1;
        // Each row starts from type 1, the 12 dB limit, so the b_12 row has its limit in force
        // without a change of type.
        f.link.console.setValue(geqBlock(), kGeqLimit, unit, 1);
        GEQIEditorExtensions *window = shapedUnit(f, unit);
        QVERIFY(window);
        auto *limit = window->findChild<COnOffButton_orbix *>(button);
        QVERIFY(limit);
        if (!limit->isOn())
            QTest::mouseClick(limit, Qt::LeftButton);
        CFader_orbix *first = window->gainFaders.first();
        CFader_orbix *last = window->gainFaders.last();
        // The faders take their new range after the click has returned. Input sent earlier would
        // be measured against the old limit.
        QTRY_COMPARE(first->maximum(), highest);
        QCOMPARE(first->minimum(), lowest);

        // A drag far past the top, the End key and a number past the scale.
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        const QPoint thumb = first->thumbRect().center();
        QTest::mousePress(first, Qt::LeftButton, Qt::NoModifier, thumb);
        // The move is built by hand so that it carries the held left button, which makes it a
        // drag. Its target lies 400 pixels above the thumb, far beyond the top of the range.
        QMouseEvent move(QEvent::MouseMove, thumb - QPoint(0, 400), first->mapToGlobal(thumb - QPoint(0, 400)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(first, &move);
        QTest::mouseRelease(first, Qt::LeftButton, Qt::NoModifier, thumb - QPoint(0, 400));
        QTest::keyClick(window->gainFaders.at(1), Qt::Key_End);
        // acceptNum() takes decibels, not half decibels. Typed as 24.0 it would be 96, above the
        // highest bound of any row, and -24.0 would be 0, which only the b_24 row can reach; the
        // other rows must stop at their lowest value.
        last->acceptNum(24.0);
        window->gainFaders.at(2)->acceptNum(-24.0);
        f.link.pump();
        for (const int band : {0, 1, 30}) {
            QCOMPARE(f.link.model.getValue(geqBlock(), kFirstGain + band, unit, 0, 0), highest);
            QCOMPARE(f.link.console.value(geqBlock(), kFirstGain + band, unit), highest);
        }
        QCOMPARE(window->gainLabels.first()->text(), topText);
        QCOMPARE(f.link.console.value(geqBlock(), kFirstGain + 2, unit), lowest);
        // The thumb at the top of the scale, not below it.
        QCOMPARE(first->thumbRect().top(), 0);
        // A change at the console past the limit is kept within it too.
        f.fromConsole(geqBlock(), kFirstGain + 5, unit, 96);
        // The console sends 96, or +24 dB. In the 6 dB row, for example, the model must hold 60
        // instead.
        QCOMPARE(f.link.model.getValue(geqBlock(), kFirstGain + 5, unit, 0, 0), highest);
    }

    void aLimitTypeOffTheScaleShowsTheWidestScale()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        // A model that reports a type the console does not have.
        window->limitTypeNotifier->setElementId(kKeySelect);
        // Points the notifier at the key-select parameter, which can take a value such as 19. The
        // window then receives 19 as its limit type, something the real limit parameter would not
        // deliver.
        window->limitTypeNotifier->setParameterNumber(kKeySelectGEQ);
        window->limitTypeNotifier->setElementIndex(0);
        f.fromConsole(kKeySelect, kKeySelectGEQ, 0, 19);
        // Called directly, so the result can be checked without waiting for the deferred update.
        // The unknown type is shown as type 3, with the 0 to -40 scale.
        window->doUpdateGainFaders();
        QCOMPARE(window->fader_scale_bgnd->value(), 3);
        QCOMPARE(window->top_left_scale->combinedImage().cacheKey(), window->leftScalePixmaps[1].cacheKey());
    }

    void theOnSwitchDisablesTheFaders()
    {
        Fixture f;
        const int unit = 4;
        GEQIEditorExtensions *window = shapedUnit(f, unit);
        QVERIFY(window);
        // Counts the faders drawn with the disabled image, so a partial update shows up as a
        // number between 0 and 31.
        const auto disabledCount = [window] {
            return std::count_if(window->gainFaders.cbegin(), window->gainFaders.cend(),
                                 [](const CFader_orbix *fader) { return fader->usesDisabledImage(); });
        };
        QTRY_COMPARE(disabledCount(), 0);
        f.fromConsole(geqBlock(), kGeqOn, unit, 0);
        QTRY_COMPARE(disabledCount(), kGains);
        // gainUpdateCount must be back at 0 once the faders have changed.
        QCOMPARE(window->gainUpdateCount, 0);
        QTest::mouseClick(window->geq_on_off_switch, Qt::LeftButton);
        QCOMPARE(f.link.console.value(geqBlock(), kGeqOn, unit), 1);
        QTRY_COMPARE(disabledCount(), 0);
    }

    // Types are 0 for peaking, 1 for shelf and 2 for filter. Q is enabled only for peaking. A
    // filter puts the gain dial on the band's on/off switch with altAddressMode() set; the other
    // two put it on the band's gain. Bands 1 and 5 take a high-pass filter, 4 and 8 a low-pass.
    void bandTypes_data()
    {
        QTest::addColumn<int>("band");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("type");
        QTest::addColumn<bool>("qEnabled");
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("switchMode");
        QTest::newRow("band 1 filter") << 1 << 0 << 2 << false << "FEkPEQ/kEQ1HPFOn" << true;
        QTest::newRow("band 4 filter") << 4 << 0 << 2 << false << "FEkPEQ/kEQ4LPFOn" << true;
        QTest::newRow("band 5 filter") << 5 << 1 << 2 << false << "FEkPEQ/kEQ5HPFOn" << true;
        QTest::newRow("band 8 filter") << 8 << 0 << 2 << false << "FEkPEQ/kEQ8LPFOn" << true;
        QTest::newRow("band 1 shelf") << 1 << 0 << 1 << false << "FEkPEQ/kEQ1G" << false;
        QTest::newRow("band 4 filter to peaking") << 4 << 2 << 0 << true << "FEkPEQ/kEQ4G" << false;
        QTest::newRow("band 8 filter to shelf") << 8 << 2 << 1 << false << "FEkPEQ/kEQ8G" << false;
        // A type the console has not: the dial is left without parameter.
        QTest::newRow("band 5 type 3") << 5 << 2 << 3 << false << "" << true;
    }
    void bandTypes()
    {
        QFETCH(int, band);
        QFETCH(int, from);
        QFETCH(int, type);
        QFETCH(bool, qEnabled);
        QFETCH(QString, address);
        QFETCH(bool, switchMode);
        Fixture f;
        const int unit = 6;
        // Bands 1, 4, 5 and 8 are the ones with a type, stored in parameters 27, 28, 29 and 30 in
        // that order.
        const int typeParameter = 27 + (band == 1 ? 0 : band == 4 ? 1 : band == 5 ? 2 : 3);
        f.link.console.setValue(kGeqPeq, 0, unit, 1);
        f.link.console.setValue(kPeq, typeParameter, unit, from);
        f.link.pump();
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(unit);
        QTRY_COMPARE(window->pages->currentWidget(), window->page_peq);
        CDial_orbix *gain = window->dialG[band - 1];
        // A type above 2 cannot come by way of the console, so the window's slot is called by
        // name, eq5TypeChanged for band 5.
        if (type <= 2)
            f.fromConsole(kPeq, typeParameter, unit, type);
        else
            QMetaObject::invokeMethod(window, QString::asprintf("eq%dTypeChanged", band).toLatin1().constData(),
                                      Q_ARG(int, type));

        QTRY_COMPARE(gain->namedAddress(), address);
        QCOMPARE(window->dialQ[band - 1]->isEnabled(), qEnabled);
        QCOMPARE(window->labelQ[band - 1]->isEnabled(), qEnabled);
        QCOMPARE(gain->altAddressMode(), switchMode);
        // Without an address the dial has no parameter to work, so the key press below does not
        // apply.
        if (address.isEmpty()) {
            QVERIFY(!gain->isBound());
            return;
        }
        // The dial works the unit's parameter: the filter's switch, or the band's gain.
        const TParameterKey key = gain->parameterKey();
        QCOMPARE(int(key.index), unit);
        const int value = f.link.model.getValue(key.moduleId, key.parameter, unit, 0, 0);
        QTest::keyClick(gain, Qt::Key_Up);
        QVERIFY(f.link.model.getValue(key.moduleId, key.parameter, unit, 0, 0) != value);
        QCOMPARE(f.link.console.value(key.moduleId, key.parameter, unit),
                 f.link.model.getValue(key.moduleId, key.parameter, unit, 0, 0));
    }

    // An insert is held in two patches, one for inputs and one for outputs, and at most one of
    // them is set. The popup uses one numbering for both: 12 is an input, 60 a mix, 81 a matrix,
    // and 93 to 95 are the monitors. Choosing on one side must therefore clear the other.
    void insert_data()
    {
        QTest::addColumn<int>("consoleIn");
        QTest::addColumn<int>("consoleOut");
        QTest::addColumn<int>("pick"); // -1: none
        QTest::addColumn<int>("in");
        QTest::addColumn<int>("out");
        QTest::addColumn<QColor>("popupText");
        QTest::addColumn<QString>("name"); // empty: hidden
        QTest::addColumn<QColor>("nameText");
        const QColor plain(165, 207, 211), output(255, 150, 0), green(0, 255, 0), pink(255, 165, 165);
        QTest::newRow("input 12") << 12 << 0 << -1 << 12 << 0 << plain << "CH12" << green;
        QTest::newRow("mix 4") << 0 << 60 << -1 << 0 << 60 << output << "MIX4" << pink;
        QTest::newRow("stereo B R") << 0 << 92 << -1 << 0 << 92 << output << "ST4" << pink;
        QTest::newRow("user picks none") << 0 << 60 << 0 << 0 << 0 << plain << "" << QColor();
        QTest::newRow("user picks an input while on mix 4") << 0 << 60 << 12 << 12 << 0 << plain << "CH12" << green;
        QTest::newRow("user picks a matrix while on input 3") << 3 << 0 << 81 << 0 << 81 << output << "MTX1" << pink;
        const QColor monitor(255, 255, 255);
        QTest::newRow("user picks MON ST while on input 3") << 3 << 0 << 95 << 0 << 95 << monitor << "" << QColor();
        QTest::newRow("user picks CUE while on mix 4") << 0 << 60 << 93 << 0 << 93 << monitor << "" << QColor();
        QTest::newRow("MON on the console") << 0 << 94 << -1 << 0 << 94 << monitor << "" << QColor();
    }
    void insert()
    {
        QFETCH(int, consoleIn);
        QFETCH(int, consoleOut);
        QFETCH(int, pick);
        QFETCH(int, in);
        QFETCH(int, out);
        QFETCH(QColor, popupText);
        QFETCH(QString, name);
        QFETCH(QColor, nameText);
        Fixture f;
        const int unit = 3;
        const int inPatch = moduleOf("kPatchInGEQSrc"), outPatch = moduleOf("kPatchOutGEQSrc");
        GEQIEditorExtensions *window = f.open(22);
        window->selectUnit(unit);
        QTRY_COMPARE(Fixture::boundUnit(window), unit);
        if (consoleIn)
            f.fromConsole(inPatch, 0, unit, consoleIn);
        if (consoleOut)
            f.fromConsole(outPatch, 0, unit, consoleOut);
        // One of the two is always 0, so their sum is the popup's raw number whichever side is
        // patched.
        QTRY_COMPARE(window->insert->currentRawSelection(), consoleIn + consoleOut);
        QCOMPARE(window->insertTimerCount, 0);
        f.link.model.clearUndoHistory();
        // 0 is a real choice, none, so only -1 skips the pick.
        if (pick >= 0)
            emit window->insert->rawSelectionChanged(pick); // as the popup does after its question

        QCOMPARE(f.link.model.getValue(inPatch, 0, unit, 0, 0), in);
        QCOMPARE(f.link.model.getValue(outPatch, 0, unit, 0, 0), out);
        QCOMPARE(f.link.console.value(inPatch, 0, unit), in);
        QCOMPARE(f.link.console.value(outPatch, 0, unit), out);
        QTRY_COMPARE(window->insert->currentRawSelection(), in + out);
        QTRY_COMPARE(window->insertTimerCount, 0);
        QCOMPARE(window->selectedInsert, in + out);
        QCOMPARE(window->insert->buttonTextColor(), popupText);
        QCOMPARE(window->insertName->isHidden(), name.isEmpty());
        if (!name.isEmpty()) {
            QCOMPARE(window->insertName->text(), name);
            QCOMPARE(window->insertName->palette().color(QPalette::Text), nameText);
        }
        // The history was cleared just before the pick, so this shows that changing the insert is
        // not undoable.
        QVERIFY(!f.link.model.canUndo());
    }

    void thePairModeRemakesTheInsertList()
    {
        Fixture f;
        GEQIEditorExtensions *window = f.open(22);
        const auto offered = [window] {
            QList<int> values;
            for (const auto &entry : window->insert->entries())
                values.append(entry.first);
            return values;
        };
        QCOMPARE(offered().size(), 96); // none and the 95 insert points, the monitors' last
        f.fromConsole(moduleOf("kSetupPairMode"), 0, 0, 1);
        // The length must stay the same: a rebuild that added to the old list instead of replacing
        // it would give more than 96 entries.
        QCOMPARE(offered().size(), 96);
        QCOMPARE(offered().last(), 95);
    }

    // The page is the entry the library window is opened with, 10 for the GEQ and 6 for the PEQ.
    // The last column is the library the console is asked to show; -1 means none, so only the PEQ
    // row moves the console.
    void library_data()
    {
        QTest::addColumn<bool>("peq");
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("consoleLibrary");
        QTest::newRow("GEQ") << false << 10 << -1;
        QTest::newRow("PEQ") << true << 6 << 1;
    }
    void library()
    {
        QFETCH(bool, peq);
        QFETCH(int, page);
        QFETCH(int, consoleLibrary);
        Fixture f;
        const int unit = 9;
        // The window must be a following one here, as the loop changes units by the console's key
        // select.
        CountingGEQ *window = f.openCounting();
        // Helpers made and replaced many times over.
        for (int u : {1, 2, 3, 4, unit}) {
            f.fromConsole(kKeySelect, kKeySelectGEQ, 0, u);
            QTRY_COMPARE(Fixture::boundUnit(window), u);
        }
        // Both rows go to the PEQ page first, and the GEQ row then returns, so each library is
        // opened after an actual page change.
        f.fromConsole(kGeqPeq, 0, unit, 1);
        QTRY_COMPARE(window->pages->currentWidget(), window->page_peq);
        if (!peq) {
            f.fromConsole(kGeqPeq, 0, unit, 0);
            QTRY_COMPARE(window->pages->currentWidget(), window->page_geq);
        }

        // Still drawn down when clicked() comes (Qt's own click releases it first).
        window->library->setDown(true);
        emit window->library->clicked();

        // Exactly one click and one window, even after five unit changes: a connection added again
        // at each change would open the library several times. The services double refuses to open
        // the window, and the button must come up all the same.
        QCOMPARE(window->libraryClicks, 1);
        QCOMPARE(f.services.opened.size(), 1);
        QCOMPARE(f.services.opened.front().classId, uuidFromGuid(NSLibraryCommon::kLibraryWindowClassId));
        QCOMPARE(f.services.opened.front().entry, page);
        QCOMPARE(f.link.model.libraryShown(), consoleLibrary);
        QVERIFY(!window->library->isDown());
    }

    // The Active Unit window bound to the simulated console, as a user meets the commands:
    // the GEQ page after a limit change, the flat question over it, the PEQ page with
    // band 4 as a low-pass filter, and the open insert list. Written only when
    // ORBIX_GEQ_COMMANDS_PNG names a file: <name>-limit.png, -flat.png, -peq-lpf.png,
    // -insert.png.
    void screenshotsBoundToTheConsole()
    {
        Fixture f;
        const int unit = 0;
        // A sawtooth that repeats every 8 bands, from 48 - 24 = 24 (-12 dB) to 48 + 18 = 66 (+9
        // dB). It exceeds 6 dB both ways, so pressing b_6 visibly clamps it.
        for (int band = 0; band < kGains; ++band)
            f.link.console.setValue(geqBlock(), kFirstGain + band, unit, 48 + (band % 8 - 4) * 6);
        f.link.console.setValue(geqBlock(), kGeqOn, unit, 1);
        f.link.console.setValue(moduleOf("kPatchOutGEQSrc"), 0, unit, 60);
        f.link.console.setValue(kPeq, 1, 1, 1); // the PEQ of unit 1 on
        f.link.console.setValue(kGeqPeq, 0, 1, 1);
        f.link.pump();
        GEQIEditorExtensions *window = f.open(21);
        window->show();
        // The first unit change must have run out, or it could redraw the window between the click
        // and the picture.
        QTRY_VERIFY(!window->unitChangeTimer->isActive());

        QTest::mouseClick(window->b_6, Qt::LeftButton);
        QTRY_COMPARE(window->fader_scale_bgnd->value(), 2);
        const QImage limit = window->grab().toImage();

        // The real question, grabbed and answered No from the loop it runs.
        QImage question;
        // The box exists only while the click below is running, so its picture is taken here,
        // before reject() closes it.
        NextModal answer([&](QDialog *box) {
            question = overlaid(window, box);
            box->reject();
        });
        QTest::mouseClick(window->eqflat, Qt::LeftButton);
        QVERIFY(!question.isNull());
        QCOMPARE(f.link.model.getValue(geqBlock(), kGeqFlat, unit, 0, 0), 0);

        window->insert->showMenu();
        QTRY_VERIFY(window->insert->openMenu() && window->insert->openMenu()->isVisible());
        const QImage insertList = overlaid(window, window->insert->openMenu());
        window->insert->openMenu()->close();

        window->selectUnit(1);
        QTRY_COMPARE(window->pages->currentWidget(), window->page_peq);
        QTest::mouseClick(window->eqLPF, Qt::LeftButton);
        // Parameter 28 is the type of band 4, and 2 is the filter. The dial, dialG[3] for band 4,
        // moves to the filter's switch afterwards and is waited for.
        QCOMPARE(f.link.console.value(kPeq, 28, 1), 2);
        QTRY_COMPARE(window->dialG[3]->namedAddress(), QStringLiteral("FEkPEQ/kEQ4LPFOn"));
        // Unit 1 has no insert while unit 0 had 60. Waiting for 0 keeps the previous unit's insert
        // out of the PEQ picture.
        QTRY_COMPARE(window->insert->currentRawSelection(), 0);
        const QImage peq = window->grab().toImage();

        QVERIFY(saveScreenshots("ORBIX_GEQ_COMMANDS_PNG",
                                {{"limit", limit}, {"flat", question}, {"peq-lpf", peq}, {"insert", insertList}}));
    }
};

// Supplies a main() with a QApplication, which the widgets need. The moc include after it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_MAIN(tst_GEQCommands)
#include "tst_geqcommands.moc"
