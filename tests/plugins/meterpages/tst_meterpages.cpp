// The meter pages: the address of every meter for each meter point, the cells' places,
// the fader level texts, the pair indicators, the GATE/COMP pair and the meters following
// the console.
#include "meterpagetestsupport.h"

#include <clabeldisplay_orbix.h>
#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <statedisplaywidget_orbix.h>

#include <QSignalSpy>
#include <QTest>

using namespace MeterPageTest;
using NSMeterCommon::CMeterPage;

namespace {

// Counts the paints a widget gets.
class PaintCounter : public QObject
{
public:
    // The filter ends with this object, so a counter on the stack may go before the widget it
    // watches.
    explicit PaintCounter(QWidget *widget) { widget->installEventFilter(this); }
    int paints = 0;

protected:
    // Adds one for a paint event and zero for another kind. Returning false lets the event go on,
    // so the widget still paints as usual.
    bool eventFilter(QObject *, QEvent *event) override
    {
        paints += event->type() == QEvent::Paint;
        return false;
    }
};

} // namespace

// Each test builds its own Fixture, which deletes the windows it opened. Where a RecordingModel is
// used it is declared before the fixture, so that it is destroyed after those windows. The gate or
// comp mode is static and shared between tests, which is why init() resets it.
class tst_MeterPages : public QObject
{
    Q_OBJECT

    // A page of the kind ("input", "output", "gr") attached to model.
    CMeterPage *openPage(Fixture &f, const QString &page, IMemAPI *model)
    {
        // Any name other than "input" and "output" gives the gain-reduction page. The fixture
        // keeps the window for deletion, and a null model leaves the page unattached.
        if (page == QLatin1String("input"))
            return f.open<inputMeterIEditorExtensions>(model);
        if (page == QLatin1String("output"))
            return f.open<outputMeterIEditorExtensions>(model);
        return f.open<inputGRMeterIEditorExtensions>(model);
    }

    // Calls the handler of the page directly, without a popup or a model. The kind matters on the
    // output page alone, where anything but kCueMeters means the output point; the input page
    // ignores it, and the gain-reduction page does nothing.
    static void choosePoint(CMeterPage *page, int kind, int point)
    {
        if (auto *input = qobject_cast<inputMeter *>(page))
            input->handle_meterModeInputChange(point);
        else if (auto *output = qobject_cast<outputMeter *>(page))
            kind == NSMeterCommon::kCueMeters ? output->handle_meterModeCueChange(point)
                                              : output->handle_meterModeOutputChange(point);
    }

private slots:
    void initTestCase() { registerPictures(); }
    // The mode outlives the windows, so a test that ended in COMP would otherwise make the next
    // one open in COMP too.
    void init() { inputGRMeter::s_compGRMode = false; }

    // An address is the element in two lower-case hexadecimal digits, followed by module and
    // parameter. Cells count through the whole page: on the output page the mixes start at 0, the
    // matrices at 24, the stereo outputs at 32 and the cues at 36.
    void meterAddresses_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("point");
        QTest::addColumn<int>("cell");
        QTest::addColumn<QString>("level");
        QTest::addColumn<QString>("clip"); // empty: the cell has none
        QTest::addColumn<int>("clipElement");
        // Matrix 7 is cell 24 + 6 = 30, so both its level and its clip meter take element 6.
        QTest::newRow("output POST DELAY, matrix 7")
            << "output" << 1 << 4 << 30 << "06kMeterMatrixRaw/kMeterOutPostDelay"
            << "06kMeterSigmaClip/kMeterMatrix_Stereo" << 6;
        // Stereo 2 is cell 33. Its level element restarts within the stereo group (33 - 32 = 1),
        // but the clip parameter is shared with the eight matrices, so the clip element is 33 - 24
        // = 9.
        QTest::newRow("output POST DELAY, stereo 2")
            << "output" << 1 << 4 << 33 << "01kMeterStereoRaw/kMeterOutPostDelay"
            << "09kMeterSigmaClip/kMeterMatrix_Stereo" << 9;
        QTest::newRow("output POST FADER, mix 1") << "output" << 1 << 2 << 0 << "00kMeterMixRaw/kMeterOutPostFader"
                                                  << "00kMeterSigmaClip/kMeterMix" << 0;
        QTest::newRow("output POST FADER, matrix 1")
            << "output" << 1 << 2 << 24 << "00kMeterMatrixRaw/kMeterOutPostFader"
            << "00kMeterSigmaClip/kMeterMatrix_Stereo" << 0;
        // Cell 35 gives level element 3 and clip element 35 - 24 = 11, written 0b.
        QTest::newRow("output POST FADER, stereo 4")
            << "output" << 1 << 2 << 35 << "03kMeterStereoRaw/kMeterOutPostFader"
            << "0bkMeterSigmaClip/kMeterMatrix_Stereo" << 11;
        // Cue cells have a level meter but no clip meter, shown by the empty clip address; the
        // clip element in the row is then not looked at.
        QTest::newRow("cue PRE DELAY, cue 1") << "output" << 2 << 0 << 36 << "00kMeterCueRaw/kMeterCuePreDelay"
                                              << "" << 0;
        QTest::newRow("cue POST DELAY, cue 2") << "output" << 2 << 1 << 37 << "01kMeterCueRaw/kMeterCuePostDelay"
                                               << "" << 0;
        QTest::newRow("input PRE ATT, channel 1") << "input" << 0 << 0 << 0 << "00kMeterInputRaw/kMeterInPreAtt"
                                                  << "00kMeterSigmaClip/kMeterInput1_24" << 0;
        // Input levels use the cell number itself (63 is 3f). The clip parameters change by block
        // and count afresh in each: here 63 - 48 = 15, or 0f.
        QTest::newRow("input PRE ATT, last cell") << "input" << 0 << 0 << 63 << "3fkMeterInputRaw/kMeterInPreAtt"
                                                  << "0fkMeterSigmaClip/kMeterStIn_FxRtn" << 15;
        // Channel 31 is cell 30, or 1e. It falls in the second clip block, which begins at cell
        // 24, so its clip element is 6.
        QTest::newRow("input POST FADER, channel 31") << "input" << 0 << 3 << 30 << "1ekMeterInputRaw/kMeterInPostFader"
                                                      << "06kMeterSigmaClip/kMeterInput25_48" << 6;
        // Cell 50 is 32 in hexadecimal, and 50 - 48 gives clip element 2.
        QTest::newRow("input POST ON, cell 50") << "input" << 0 << 4 << 50 << "32kMeterInputRaw/kMeterInPostOn"
                                                << "02kMeterSigmaClip/kMeterStIn_FxRtn" << 2;
        // Outside the list: no parameter name, the clip meters as ever.
        QTest::newRow("input point 7") << "input" << 0 << 7 << 5 << "05"
                                       << "05kMeterSigmaClip/kMeterInput1_24" << 5;
        QTest::newRow("output point -1") << "output" << 1 << -1 << 0 << "00"
                                         << "00kMeterSigmaClip/kMeterMix" << 0;
        QTest::newRow("cue point 2") << "output" << 2 << 2 << 37 << "01"
                                     << "" << 0;
    }
    void meterAddresses()
    {
        QFETCH(QString, page);
        QFETCH(int, kind);
        QFETCH(int, point);
        QFETCH(int, cell);
        QFETCH(QString, level);
        QFETCH(QString, clip);
        QFETCH(int, clipElement);
        RecordingModel model; // outlives the windows
        Fixture f;
        CMeterPage *window = openPage(f, page, &model);
        // The point is chosen after attaching, so the address and the binding read below come from
        // this change.
        choosePoint(window, kind, point);
        QWidget *frame = window->meterCells.at(cell);
        CMeter_orbix *levelMeter = meterOf(frame, 0);
        QCOMPARE(levelMeter->givenAddress(), level);
        // Level meters are bound with the cell index, whatever their element.
        QCOMPARE(model.boundWith.value(levelMeter, -1), cell);
        // The level meter is the first child meter and the clip meter the second. meterOf() gives
        // null when there is no second, which is how a cue cell is told apart.
        CMeter_orbix *clipMeter = meterOf(frame, 1);
        QCOMPARE(clipMeter != nullptr, !clip.isEmpty());
        if (clipMeter) {
            QCOMPARE(clipMeter->givenAddress(), clip);
            QCOMPARE(clipMeter->meterSelector(), CMeter_orbix::kSelectorClip);
            // Unlike the level meter, the clip meter is bound with its element. The default of -1
            // makes a meter that was never bound fail here.
            QCOMPARE(model.boundWith.value(clipMeter, -1), clipElement);
        }
    }

    // A point change binds every meter of its kind once and leaves the other kind alone.
    void aPointChangeRebindsItsKindOnly_data()
    {
        // The counts come from the cells: 36 output cells with a level and a clip meter give 72,
        // two cue cells with a level meter give 2, and 64 input cells with two meters each give
        // 128.
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("bindings");
        QTest::newRow("output") << "output" << 1 << 72;
        QTest::newRow("cue") << "output" << 2 << 2;
        QTest::newRow("input") << "input" << 0 << 128;
    }
    void aPointChangeRebindsItsKindOnly()
    {
        QFETCH(QString, page);
        QFETCH(int, kind);
        QFETCH(int, bindings);
        RecordingModel model; // outlives the windows
        Fixture f;
        CMeterPage *window = openPage(f, page, &model);
        // Puts both kinds at point 0 first, so that moving to point 1 is a real change. On the
        // input page the three calls do the same thing. The counter is cleared afterwards to leave
        // these bindings out.
        choosePoint(window, 1, 0);
        choosePoint(window, 2, 0);
        choosePoint(window, 0, 0);
        const QString cue = meterOf(window->meterCells.last(), 0)->givenAddress();
        const QString first = meterOf(window->meterCells.first(), 0)->givenAddress();
        model.bindings = 0;
        choosePoint(window, kind, 1);
        QCOMPARE(model.bindings, bindings);
        if (page == QLatin1String("output")) {
            // The last cell is a cue and the first a mix. The address must change in the cell of
            // the chosen kind and stay equal in the other, so each comparison is tied to the kind.
            QCOMPARE(meterOf(window->meterCells.last(), 0)->givenAddress() == cue, kind != 2);
            QCOMPARE(meterOf(window->meterCells.first(), 0)->givenAddress() == first, kind == 2);
        }
    }

    void cellsAndPlaces()
    {
        // No model is given, so the cells and their places must come from building the window
        // alone.
        Fixture f;
        auto *input = f.open<inputMeterIEditorExtensions>(nullptr);
        auto *output = f.open<outputMeterIEditorExtensions>(nullptr);
        auto *gr = f.open<inputGRMeterIEditorExtensions>(nullptr);
        QCOMPARE(input->meterCells.size(), 64);
        QCOMPARE(output->meterCells.size(), 38);
        // The gain-reduction page has 56 cells against the 64 of the input page.
        QCOMPARE(gr->meterCells.size(), 56);
        QCOMPARE(input->stateCells.size(), 2);
        QCOMPARE(output->stateCells.size(), 16);
        QCOMPARE(gr->stateCells.size(), 2);
        // Cells lie inside group widgets, so pos() alone is relative to the group. This converts
        // the top left corner into the coordinates of the page base.
        auto on = [](QWidget *cell, QWidget *base) {
            return cell->mapTo(base, QPoint(0, 0));
        };
        // The third input row: pairs of channels, the effect returns further right.
        const QList<int> thirdRow{59, 89, 129, 159};
        // A row holds 24 cells, so the third starts at cell 48; its cells stand 30 pixels apart.
        for (int k = 0; k < thirdRow.size(); ++k)
            QCOMPARE(on(input->meterCells.at(48 + k), input->input_base), QPoint(thirdRow.at(k), 401));
        // Cell 56 is the ninth of the third row. An even step of 30 would put it at 59 + 240 =
        // 299, so 410 shows the extra gap.
        QCOMPARE(on(input->meterCells.at(56), input->input_base).x(), 410);
        QCOMPARE(on(input->meterCells.at(24), input->input_base), QPoint(59, 236));
        QCOMPARE(input->meterCells.at(0)->size(), QSize(20, 137));
        // Cue meters after the stereo outputs, in the matrix row.
        QCOMPARE(output->meterCells.at(36)->pos().x(), 566);
        // Relative to their group the two cues stand 25 pixels apart. The group begins at x 59, so
        // 566 here and 625 on the base below are the same place.
        QCOMPARE(output->meterCells.at(37)->pos().x(), 591);
        QCOMPARE(on(output->meterCells.at(36), output->output_base), QPoint(625, 236));
        QCOMPARE(on(output->meterCells.at(32), output->output_base), QPoint(341, 236));
        QCOMPARE(on(output->stateCells.at(12), output->output_base), QPoint(78, 376));
        QCOMPARE(on(output->stateCells.at(1), output->output_base), QPoint(128, 211));
        QCOMPARE(on(gr->meterCells.at(48), gr->ingr_base), QPoint(59, 409));
        QCOMPARE(gr->meterCells.at(0)->size(), QSize(20, 121));
        // Object names count from one, so cell 55 carries number 56.
        QCOMPARE(gr->meterCells.at(55)->objectName(), QStringLiteral("ingr_meterFrame56"));
        QCOMPARE(on(gr->stateCells.at(1), gr->ingr_base), QPoint(59, 368));
        QCOMPARE(input->objectName(), QStringLiteral("InputMeter"));
        QCOMPARE(output->objectName(), QStringLiteral("OutputMeter"));
        QCOMPARE(gr->objectName(), QStringLiteral("InputGRMeter"));
    }

    // Builds a layout of 41 numbers of which 38 get a cell. Numbers 36 to 38 are left as a gap, so
    // cue cells 36 and 37 come from numbers 39 and 40; code that counts cells must therefore not
    // use the layout number.
    void outputNumbersWithoutCellSignalNothing()
    {
        QWidget base;
        NSMeterCommon::meterLayout2 layout(nullptr, QPoint(59, 71), 0, 41, 24, 5, 28, true, QPoint(0, 0));
        // Both spies have to exist before createGroup(), because the signals are sent while it
        // runs.
        QSignalSpy cells(&layout, &NSMeterCommon::meterLayout2::outputCreated);
        QSignalSpy numbers(&layout, &NS_Utilities::CGridLayout_orbix::widgetCreated);
        layout.createGroup(&base);
        QCOMPARE(cells.size(), 38);
        // The general signal is sent for each number, the empty ones included, and then carries a
        // null widget. A receiver must check for that.
        QCOMPARE(numbers.size(), 41);
        for (int n = 36; n <= 38; ++n)
            QCOMPARE(numbers.at(n).at(0).value<QWidget *>(), nullptr);
    }

    void pairIndicators_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("stateCell");
        QTest::addColumn<int>("heart");
        QTest::addColumn<QString>("address");
        QTest::addColumn<int>("x"); // on its pair row: 19 + 50k + 8 (k div 4)
        // A pair is addressed by its first channel. A row holds 12 pairs, so the second row at k
        // 11 gives 2 * (12 + 11) = 46, or 2e; its place is 19 + 550 + 16 = 585.
        QTest::newRow("input row 2, k 11") << "input" << 1 << 11 << "2ekInputPair/kPair" << 585;
        QTest::newRow("input row 1, k 0") << "input" << 0 << 0 << "00kInputPair/kPair" << 19;
        // The same sum on the gain-reduction page: 2 * (12 + 1) = 26, or 1a, at 19 + 50 = 69.
        QTest::newRow("gain reduction row 2, k 1") << "gr" << 1 << 1 << "1akInputPair/kPair" << 69;
        // The first pair after a gap of 8 pixels: 19 + 200 + 8 = 227.
        QTest::newRow("input row 1, k 4") << "input" << 0 << 4 << "08kInputPair/kPair" << 227;
        // On the output page each pair has a state cell of its own, so the cell number picks the
        // pair and the heart is 0. The x column is not checked there.
        QTest::newRow("mix k 5") << "output" << 5 << 0 << "0akMixPair/kPair" << 0;
        // The matrix pairs follow the 12 mix pairs: cell 15 is matrix pair 3, whose first element
        // is 6.
        QTest::newRow("matrix k 3") << "output" << 15 << 0 << "06kMatrixPair/kPair" << 0;
    }
    void pairIndicators()
    {
        QFETCH(QString, page);
        QFETCH(int, stateCell);
        QFETCH(int, heart);
        QFETCH(QString, address);
        QFETCH(int, x);
        Fixture f;
        CMeterPage *window = openPage(f, page, nullptr);
        QWidget *cell = window->stateCells.at(stateCell);
        // Only direct children are taken, in the order they were added, so the list index is the k
        // of the pair within its row.
        const QList<StateDisplayWidget_orbix *> hearts
            = cell->findChildren<StateDisplayWidget_orbix *>(Qt::FindDirectChildrenOnly);
        // value() gives null for an index past the end, so a missing heart fails the check below
        // instead of crashing.
        StateDisplayWidget_orbix *shown = hearts.value(heart);
        QVERIFY(shown);
        QCOMPARE(shown->namedAddress(), address);
        QCOMPARE(shown->size(), QSize(8, 7));
        QCOMPARE(shown->nSubImages(), 2);
        // On the input and gain-reduction pages the row is itself a state display, bound to the
        // element for the pair mode, with the hearts as its children. The cast relies on that and
        // is not made for the output page.
        if (page != QLatin1String("output")) {
            auto *row = qobject_cast<StateDisplayWidget_orbix *>(cell);
            QCOMPARE(row->namedAddress(), QStringLiteral("00kSetupPairMode/kPairMode"));
            QCOMPARE(row->size(), QSize(612, 7));
            QCOMPARE(shown->pos().x(), x);
        }
    }

    void faderText_data()
    {
        // The number of characters taken off depends on the length: four characters lose two,
        // while the rows of three, five and eight lose three. So "-138.0dB" keeps five characters
        // and "0dB" none. A text of two characters stays whole.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("4 characters") << "-6dB"
                                      << "-6";
        QTest::newRow("5 characters") << "-10dB"
                                      << "-1";
        QTest::newRow("8 characters") << "-138.0dB"
                                      << "-138.";
        QTest::newRow("3 characters") << "0dB"
                                      << "";
        QTest::newRow("2 characters") << "-∞"
                                      << "-∞";
    }
    void faderText()
    {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(NSMeterCommon::levelLabelText(text), shown);
        // Through a notifier's report, on the label it carries.
        RecordingModel model; // outlives the windows
        Fixture f;
        // The recording model answers by value alone, so report 7 brings this text whatever the
        // element.
        model.texts.insert(7, text);
        auto *window = f.open<inputMeterIEditorExtensions>(&model);
        CSimpleNotifier_orbix notifier;
        // The leading 1 is the code that Qt's SLOT() macro puts before a slot signature. The last
        // argument is the label that the notifier carries to the handler.
        CSimpleNotifier_orbix::Create(model, window, QStringLiteral("00kInputFader/kFader"), 0,
                                      "1handle_faderValueChange(int,CSimpleNotifier*)", &notifier,
                                      window->meterCells.at(3)->findChild<CLabelDisplay_orbix *>());
        // The handler is called by hand with value 7. The notifier is addressed to element 0 but
        // carries the label of cell 3, and it is that label which must change: the handler finds
        // its target through the notifier, not through the element.
        window->handle_faderValueChange(7, &notifier);
        QCOMPARE(window->meterCells.at(3)->findChild<CLabelDisplay_orbix *>()->text(), shown);
    }

    void faderReportsWithoutTargetDoNothing()
    {
        RecordingModel model; // outlives the windows
        Fixture f;
        // Value 1 has a text, so only the missing target or model can keep the label empty.
        model.texts.insert(1, QStringLiteral("-10dB"));
        auto *attached = f.open<inputMeterIEditorExtensions>(&model);
        auto *detached = f.open<inputMeterIEditorExtensions>(nullptr);
        auto *label = detached->meterCells.at(0)->findChild<CLabelDisplay_orbix *>();
        CSimpleNotifier_orbix withLabel;
        CSimpleNotifier_orbix::Create(model, detached, QStringLiteral("00kInputFader/kFader"), 0,
                                      "1handle_faderValueChange(int,CSimpleNotifier*)", &withLabel, label);
        CSimpleNotifier_orbix withoutLabel;
        // A null notifier and then one without a label: the handler has to return before it uses
        // either.
        attached->handle_faderValueChange(1, nullptr);
        attached->handle_faderValueChange(1, &withoutLabel);
        detached->handle_faderValueChange(1, &withLabel); // no model
        QCOMPARE(label->text(), QString());
    }

    // Attached to the console model: labels from the faders, meters from the points, peak
    // hold and points round-trip through the bound controls.
    void attachedToTheConsole()
    {
        Fixture f;
        // Both faders are set before the pages open, so the labels must be filled by attaching and
        // not by a later edit. Matrix element 7 is output cell 24 + 7 = 31.
        f.set("kInputFader/kFader", 40, 30);
        f.set("kMatrixFader/kFader", 7, 65);
        auto *input = f.open<inputMeterIEditorExtensions>(&f.link.model);
        auto *output = f.open<outputMeterIEditorExtensions>(&f.link.model);
        QString text;
        f.link.model.valueText(0, 3, &text, 0, 30, 0, 0, 0);
        QCOMPARE(text, QStringLiteral("-30.00"));
        // The expected label goes through the same shortening as the page uses, so this checks the
        // delivery to the right cell; the shortening has its own test.
        QCOMPARE(input->meterCells.at(40)->findChild<CLabelDisplay_orbix *>()->text(),
                 NSMeterCommon::levelLabelText(text));
        f.link.model.valueText(0, 3, &text, 0, 65, 0, 0, 0);
        QCOMPARE(output->meterCells.at(31)->findChild<CLabelDisplay_orbix *>()->text(),
                 NSMeterCommon::levelLabelText(text));
        // The cue cells have labels but no fader.
        QCOMPARE(output->meterCells.at(36)->findChild<CLabelDisplay_orbix *>()->text(), QString());
        QCOMPARE(output->meterCells.at(37)->findChild<CLabelDisplay_orbix *>()->text(), QString());

        // The first report addressed the meters for the console's points.
        const int inPoint = f.link.model.getValue(f.key("kSetupMeterSetup/kMeterSetupInpPoint", 0).moduleId,
                                                  f.key("kSetupMeterSetup/kMeterSetupInpPoint", 0).parameter, 0, 0, 0);
        // The input point is whatever the console starts with, so only the element and module are
        // compared.
        QVERIFY(meterOf(input->meterCells.at(0), 0)->givenAddress().startsWith(QLatin1String("00kMeterInputRaw/")));
        QVERIFY(meterOf(input->meterCells.at(0), 0)->isBound());
        // A point written as the popup writes it comes back through the notifier.
        f.set("kSetupMeterSetup/kMeterSetupInpPoint", 0, inPoint == 1 ? 2 : 1);
        // The value written differs from the starting point, so a meter that missed the report
        // would keep its old address. Point 1 stands for kMeterInPreGate and point 2 for
        // kMeterInPreFader; cell 63 is element 3f.
        QCOMPARE(meterOf(input->meterCells.at(63), 0)->givenAddress(),
                 QStringLiteral("3fkMeterInputRaw/") + (inPoint == 1 ? "kMeterInPreFader" : "kMeterInPreGate"));
        f.set("kSetupMeterSetup/kMeterSetupCuePoint", 0, 1);
        // Cue point 1 reaches cell 37, which is cue element 1 and has to be bound again under the
        // new name.
        QCOMPARE(meterOf(output->meterCells.at(37), 0)->givenAddress(),
                 QStringLiteral("01kMeterCueRaw/kMeterCuePostDelay"));
        QVERIFY(meterOf(output->meterCells.at(37), 0)->isBound());

        // Peak hold shown and written by the bound buttons of both pages.
        f.set("kSetupMeterSetup/kMeterSetupPeakHold", 0, 1);
        // One edit in the model must light the buttons of both pages, as they show the same
        // parameter.
        QVERIFY(input->onoff_peakhold->isOn());
        QVERIFY(output->onoff_peakhold2->isOn());
        // The way back: a click on one page writes 0 to the model, and the button of the other
        // page goes dark without being touched.
        QTest::mouseClick(output->onoff_peakhold2, Qt::LeftButton);
        const TParameterKey hold = f.key("kSetupMeterSetup/kMeterSetupPeakHold", 0);
        QCOMPARE(f.link.model.getValue(hold.moduleId, hold.parameter, 0, 0, 0), 0);
        QVERIFY(!input->onoff_peakhold->isOn());
    }

    // A meter shows its reports with one paint per burst; a point outside the list leaves
    // it unbound and dark.
    void metersFollowTheirReports()
    {
        Fixture f;
        // Set before the page opens, so the meter starts on the parameter for point 3.
        f.set("kSetupMeterSetup/kMeterSetupInpPoint", 0, 3);
        auto *input = f.open<inputMeterIEditorExtensions>(&f.link.model);
        input->show();
        // A widget that is not shown gets no paint events, so the count below would stay at zero
        // without this wait.
        QVERIFY(QTest::qWaitForWindowExposed(input));
        CMeter_orbix *meter = meterOf(input->meterCells.at(2), 0);
        QVERIFY(meter->isBound());
        QCOMPARE(meter->parameterKey(), f.key("kMeterInputRaw/kMeterInPostFader", 2));
        // Put on after the window is exposed, to leave out the paints that came before.
        PaintCounter paints(meter);
        // As the model delivers a burst of frames.
        for (int value = 1; value <= 1000; ++value)
            meter->parameterChanged(meter->parameterKey(), value * 4);
        // The loop sends 4, 8 and so on up to 4000 without returning to the event loop, so only
        // the last value may be left to show. The check retries because it may arrive later.
        QTRY_COMPARE(meter->value(), 4000);
        QTRY_COMPARE(paints.paints, 1);
        // Runs the event loop once more, so that a second paint still waiting would be counted.
        QCoreApplication::processEvents();
        QCOMPARE(paints.paints, 1);

        // Point 7 has no parameter name, so the address shrinks to the element, the meter is
        // unbound and its value falls from 4000 to the minimum. Otherwise the last level would
        // stay on display.
        input->handle_meterModeInputChange(7);
        QCOMPARE(meter->givenAddress(), QStringLiteral("02"));
        QVERIFY(!meter->isBound());
        QCOMPARE(meter->value(), meter->minimum());
        // The clip meters keep theirs.
        QVERIFY(meterOf(input->meterCells.at(2), 1)->isBound());
    }

    void gainReductionModes()
    {
        Fixture f;
        auto *first = f.open<inputGRMeterIEditorExtensions>(&f.link.model);
        // init() left the mode at GATE, so the first window opens with that button lit. The label
        // shows value 1 for GATE and 0 for COMP.
        QVERIFY(first->onoff_gate->isOn());
        QVERIFY(!first->onoff_comp->isOn());
        QCOMPARE(first->label_CompGr->value(), 1);
        CMeter_orbix *last = meterOf(first->meterCells.at(55), 0);
        // Cell 55 is element 37 in hexadecimal. It must also be set to draw gain reduction rather
        // than a level.
        QCOMPARE(last->givenAddress(), QStringLiteral("37kMeterInputRaw/kMeterInGateGR"));
        QCOMPARE(last->meterSelector(), CMeter_orbix::kSelectorGainReduction);
        QVERIFY(last->isBound());

        // One click has to change the static mode, both buttons, the label and the address of each
        // meter together.
        QTest::mouseClick(first->onoff_comp, Qt::LeftButton);
        QVERIFY(inputGRMeter::s_compGRMode);
        QVERIFY(first->onoff_comp->isOn());
        QVERIFY(!first->onoff_gate->isOn());
        QCOMPARE(first->label_CompGr->value(), 0);
        for (QWidget *cell : std::as_const(first->meterCells))
            QVERIFY(meterOf(cell, 0)->givenAddress().endsWith(QLatin1String("kMeterInputRaw/kMeterInCompGR")));
        // The lit one clicked again stays lit.
        QTest::mouseClick(first->onoff_comp, Qt::LeftButton);
        QVERIFY(inputGRMeter::s_compGRMode);
        QVERIFY(first->onoff_comp->isOn());
        QVERIFY(!first->onoff_gate->isOn());
        QCOMPARE(first->label_CompGr->value(), 0);

        // A window made after the first went opens in COMP.
        delete first;
        auto *second = f.open<inputGRMeterIEditorExtensions>(&f.link.model);
        // No click was made in this window: its state comes from the static mode that the first
        // window left behind.
        QVERIFY(second->onoff_comp->isOn());
        QVERIFY(!second->onoff_gate->isOn());
        QCOMPARE(second->label_CompGr->value(), 0);
        QCOMPARE(meterOf(second->meterCells.at(0), 0)->givenAddress(),
                 QStringLiteral("00kMeterInputRaw/kMeterInCompGR"));
        // And GATE goes back.
        QTest::mouseClick(second->onoff_gate, Qt::LeftButton);
        QVERIFY(!inputGRMeter::s_compGRMode);
        QVERIFY(second->onoff_gate->isOn());
        QVERIFY(!second->onoff_comp->isOn());
    }

    // Attaching never relies on a button reporting its own change.
    void attachKeepsTheModeWithQuietButtons_data()
    {
        // Both modes are needed, since code that fell back to a fixed mode on attaching would pass
        // one of them.
        QTest::addColumn<bool>("comp");
        QTest::newRow("gate") << false;
        QTest::newRow("comp") << true;
    }
    void attachKeepsTheModeWithQuietButtons()
    {
        QFETCH(bool, comp);
        inputGRMeter::s_compGRMode = comp;
        RecordingModel model; // outlives the windows
        Fixture f;
        // Opened without a model so that the buttons can be silenced before attaching. With their
        // signals blocked, a page that waited for a button to announce its change would leave the
        // label or the meters behind.
        auto *window = f.open<inputGRMeterIEditorExtensions>(nullptr);
        window->onoff_gate->blockSignals(true);
        window->onoff_comp->blockSignals(true);
        window->setMemAPI(&model);
        QCOMPARE(inputGRMeter::s_compGRMode, comp);
        QCOMPARE(window->onoff_comp->isOn(), comp);
        QCOMPARE(window->onoff_gate->isOn(), !comp);
        QCOMPARE(window->label_CompGr->value(), comp ? 0 : 1);
        // Attaching binds 57 times in total: once for the window tree and once for each of the 56
        // meters. A second pass over the meters would show up here.
        QCOMPARE(model.bindings - 1, 56); // the window, then every meter
        QVERIFY(meterOf(window->meterCells.at(9), 0)->givenAddress().endsWith(comp ? "InCompGR" : "InGateGR"));
    }

    void privateDataAndEntries()
    {
        Fixture f;
        QVariant data;
        // Read through the extensions interface, the way a host holds a page. The pages save no
        // private data, but the codes differ: the input page answers E_NOTIMPL and the calls tried
        // on the other two give E_FAIL, so a caller should test for failure in general and not for
        // one code.
        IEditorExtensions_orbix *input = f.open<inputMeterIEditorExtensions>(nullptr);
        IEditorExtensions_orbix *output = f.open<outputMeterIEditorExtensions>(nullptr);
        IEditorExtensions_orbix *gr = f.open<inputGRMeterIEditorExtensions>(nullptr);
        QCOMPARE(input->savePrivateData(&data), E_NOTIMPL);
        QCOMPARE(input->restorePrivateData(&data), E_NOTIMPL);
        QCOMPARE(output->savePrivateData(&data), E_FAIL);
        QCOMPARE(gr->restorePrivateData(&data), E_FAIL);
        QCOMPARE(input->execute(), E_NOTIMPL);
    }
};

QTEST_MAIN(tst_MeterPages)
#include "tst_meterpages.moc"
