// The effect editors' own widgets against the real console model: the equalizer's curve
// and its flat and default commands, the tape type pull-down, the meter selector's radio
// buttons, and the tape films.
#include "widgettestsupport.h"

#include <chrngraph_orbix.h>
#include <cmoviewidget_orbix.h>
#include <consolememapi.h>
#include <cpulldownmenu_orbix.h>
#include <cradiobutton_orbix.h>

#include <QButtonGroup>
#include <QDataStream>
#include <QSignalSpy>
#include <QTest>
#include <undorecord.h>

using namespace WidgetTest;

namespace {

const int kEffect = moduleId(u"kEffect");

// Builds the parameter's name from its number, 7 giving "kEffectParam7", and looks it up under
// kEffect. The tests thus use the console's own parameter numbers without assuming they equal n.
int param(int n)
{
    return parameterNumber(u"kEffect", QStringLiteral("kEffectParam%1").arg(n));
}

} // namespace

class tst_EffectWidgets : public QObject
{
    Q_OBJECT

private slots:
    void curveOfTheUnit();
    void flatAndDefaultWithoutUndo();
    void filterTypesAndZoom();
    void pullDownPicksAndFollows();
    void radioReleasedNotifiesFirst();
    void filmPlaysWhileShown();
    void missingFilmShowsStill();
};

// Unit 3's curve: a bell of band 2 raised to +18 dB peaks at its frequency.
void tst_EffectWidgets::curveOfTheUnit()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *graph = new CHRNGraph_orbix(&window);
    graph->resize(511, 178);
    // FE leaves the element open, and the binding below fills it in: element 2 is the third unit.
    graph->setNamedAddress(QStringLiteral("FEkEffect"));
    QCOMPARE(model.bindWidgetTree(&window, 2), S_OK);
    fromConsole(model, {kEffect, param(6), 2}, 64); // band 2 at 20 Hz x 1000^(64/127)
    fromConsole(model, {kEffect, param(7), 2}, 127);
    fromConsole(model, {kEffect, param(8), 2}, 1);
    fromConsole(model, {kEffect, param(5), 2}, 64); // Q 2.8
    // Gain 0 would mean -18 dB. If the graph ignored the element, its parameter 7 would now read 0
    // and the peak would be a dip.
    fromConsole(model, {kEffect, param(7), 0}, 0); // another unit: not this curve
    QCOMPARE(graph->parameter(7), 127);
    const double centre = 20.0 * std::pow(1000.0, 64 / 127.0);
    // Gain 64 is 0 dB, so 127 gives 127 * 18 / 64 - 18, about 17.7 dB. The centre is 20 *
    // 1000^(64/127), about 650 Hz.
    QVERIFY(std::abs(graph->responseAt(centre) - 127 * 18.0 / 64 + 18.0) < 0.5);
    // Sixteen times the centre is four octaves up, about 10.4 kHz, where a bell this narrow has
    // fallen back to nearly flat.
    QVERIFY(graph->responseAt(centre * 16) < 1.0);
    // Its switch off, the band is gone.
    fromConsole(model, {kEffect, param(8), 2}, 0);
    QVERIFY(std::abs(graph->responseAt(centre)) < 0.01);
}

// FLAT's window records one step of every parameter; the curve writes none.
void tst_EffectWidgets::flatAndDefaultWithoutUndo()
{
    CConsoleMemAPI_orbix model;
    QWidget window;
    auto *graph = new CHRNGraph_orbix(&window);
    graph->setNamedAddress(QStringLiteral("FEkEffect"));
    model.bindWidgetTree(&window, 0);
    // These six are the gains that FLAT resets. The frequency set after them shows what FLAT must
    // leave alone.
    for (int n : {3, 7, 11, 15, 19, 23})
        fromConsole(model, {kEffect, param(n), 0}, 100);
    fromConsole(model, {kEffect, param(6), 0}, 12);

    // The record has to be filled before the commands run, because it holds the values to go back
    // to. It is pushed after them. The stream's own scope ends before the record is closed.
    QIODevice *record = model.createUndoRecord();
    {
        QDataStream stream(record);
        graph->writeUndo(stream);
    }
    record->close();
    graph->doFlat();
    for (int n : {3, 7, 11, 15, 19, 23})
        QCOMPARE(valueOf(model, {kEffect, param(n), 0}), 64);
    // FLAT leaves the frequency at 12, and the default command then sets it to the model's
    // default. One undo has to reverse both commands.
    QCOMPARE(valueOf(model, {kEffect, param(6), 0}), 12);
    graph->doDefault();
    QCOMPARE(valueOf(model, {kEffect, param(6), 0}), model.getDefaultValue(kEffect, param(6), 0, 0, 0));
    QCOMPARE(model.pushUndoRecord(record), S_OK);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, {kEffect, param(3), 0}), 100);
    QCOMPARE(valueOf(model, {kEffect, param(6), 0}), 12);
    // The pushed record was the one step there was: neither the two commands nor the console's own
    // changes added another.
    QCOMPARE(model.undoRedo(true), S_FALSE);
}

void tst_EffectWidgets::filterTypesAndZoom()
{
    CHRNGraph_orbix graph;
    QSignalSpy disabled(&graph, &CHRNGraph_orbix::setEq1SelDisabled);
    graph.setG1Status(1);
    graph.setG1Status(2);
    graph.setG6Status(0);
    // Three calls give two signals, the first carrying true and the second false.
    QCOMPARE(disabled.size(), 2);
    QCOMPARE(disabled.at(0).at(0).toBool(), true);
    QCOMPARE(disabled.at(1).at(0).toBool(), false);
    QCOMPARE(graph.zoomRange(), 18.0);
    graph.doZoomIn();
    graph.doZoomIn();
    graph.doZoomIn();
    // The range goes down in steps of 6, from 18 through 12 to 6. The third zoom-in stays at 6
    // instead of reaching 0, so one zoom-out is enough to get back to 12.
    QCOMPARE(graph.zoomRange(), 6.0);
    graph.doZoomOut();
    QCOMPARE(graph.zoomRange(), 12.0);
}

void tst_EffectWidgets::pullDownPicksAndFollows()
{
    CConsoleMemAPI_orbix model;
    CPullDownMenu_orbix menu;
    menu.setMenuItemList(QStringLiteral("Swiss 70;Swiss 78;Swiss 85;America 70"));
    // The leading 04 fixes the element, so the value is found at element 4 although the tree is
    // bound with 0.
    menu.setNamedAddress(QStringLiteral("04kEffect/kEffectParam1"));
    model.bindWidgetTree(&menu, 0);
    QSignalSpy picked(&menu, &CPullDownMenu_orbix::valueChanged);

    menu.pick(3);
    QCOMPARE(valueOf(model, {kEffect, param(1), 4}), 3);
    QCOMPARE(picked.size(), 1);
    QCOMPARE(picked.at(0).at(0).toInt(), 3);
    // Undo changes the value in the model, and the menu follows: it shows index 0 again and
    // announces it, which is the second signal.
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(menu.currentIndex(), 0);
    QCOMPARE(picked.size(), 2);
    // The window shows an index without writing or announcing it.
    menu.indexChanged(2);
    QCOMPARE(menu.currentIndex(), 2);
    QCOMPARE(valueOf(model, {kEffect, param(1), 4}), 0);
    QCOMPARE(picked.size(), 2);
    // The list has four entries, 0 to 3. An index past them is ignored and emits nothing.
    menu.pick(7);
    QCOMPARE(picked.size(), 2);
}

// In an exclusive group a new choice notifies the released button, then the chosen one.
void tst_EffectWidgets::radioReleasedNotifiesFirst()
{
    QWidget window;
    QButtonGroup group;
    QList<CRadioButton_orbix *> buttons;
    QStringList order;
    for (int i = 0; i < 4; ++i) {
        auto *button = new CRadioButton_orbix(&window);
        group.addButton(button, i);
        buttons.append(button);
        // Each entry reads "button:state", with 2 for checked and 0 for released, so one list
        // records both who notified and in which order.
        QObject::connect(button, &CRadioButton_orbix::stateChanged, &window,
                         [&order, i](int state) { order.append(QStringLiteral("%1:%2").arg(i).arg(state)); });
    }
    buttons[0]->click();
    buttons[2]->click();
    buttons[2]->click();
    // Clicking button 2 while it is already checked adds no entry, so three clicks leave three
    // notifications rather than five.
    QCOMPARE(order, (QStringList{"0:2", "0:0", "2:2"}));
    QVERIFY(buttons[2]->isChecked());
}

void tst_EffectWidgets::filmPlaysWhileShown()
{
    QWidget window;
    auto *film = new CMovieWidget_orbix(&window);
    film->resize(530, 37);
    film->setImageFileNameList(QStringLiteral("tapeAnimOld.mng;tapeAnimNew.mng"));
    // A folder without its closing "/".
    film->setPathPrefix(QStringLiteral(ORBIX_FILMS));
    QCOMPARE(film->currentFile(), QStringLiteral(ORBIX_FILMS "/tapeAnimOld.mng"));
    QVERIFY(!film->isPlaying());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(film->isPlaying());
    const int first = film->frameNumber();
    // Frames advance through the event loop, so the number is polled until it differs from the
    // first one.
    QTRY_VERIFY(film->frameNumber() != first);

    film->toggleMovie(true);
    // The argument true selects the second name of the list. A film that was playing goes on with
    // the new file without a further call.
    QCOMPARE(film->currentFile(), QStringLiteral(ORBIX_FILMS "/tapeAnimNew.mng"));
    QVERIFY(film->isPlaying());
    film->playBackSpeed(true);
    QVERIFY(film->isFast());
    window.hide();
    QVERIFY(!film->isPlaying());
}

void tst_EffectWidgets::missingFilmShowsStill()
{
    CMovieWidget_orbix film;
    film.resize(530, 37);
    film.setImageFileNameList(QStringLiteral("tapeAnimOld.mng;tapeAnimNew.mng"));
    film.setPathPrefix(QStringLiteral(ORBIX_FILMS "/nowhere/"));
    film.show();
    QVERIFY(!film.isPlaying());
    // Without a film the frame number is -1. The widget still has to paint, and grabbing it gives
    // a picture of its full size.
    QCOMPARE(film.frameNumber(), -1);
    const QImage still = film.grab().toImage();
    QCOMPARE(still.size(), QSize(530, 37));
    // Not a film either: a picture under the film's name.
    film.setPathPrefix(QStringLiteral(ORBIX_FILMS));
    film.setImageFileNameList(QStringLiteral("../CMakeFiles;tapeAnimNew.mng"));
    QVERIFY(!film.isPlaying());
}

QTEST_MAIN(tst_EffectWidgets)
#include "tst_effectwidgets.moc"
