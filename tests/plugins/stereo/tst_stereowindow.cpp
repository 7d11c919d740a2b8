// The ST IN plug-in and its window against the console model and the simulated console:
// the entry, the strips and their sections, folding, the layer menu, the fixed send rows,
// the private data, the source popups' confirmations, the strips' own logic and the
// console's reports from its own thread.
#include <stripwindowtesting.h>

#include <appserveruse.h>

#include <stereoaddon.h>
#include <stereoieditorextensions.h>

using namespace StripWindowTest;
using Strips = QList<CStin1_4 *>;

namespace {

// The values the shared strip tests compare this window with. A section's row gives its name, top,
// height and menu title; each top is the sum of the heights above, up to 815. The six MIX layers
// share one place. Mask bits count the sections that can be folded, passing over Channel_No and
// Fader: EQ is bit 9 and Pan bit 17. A fold lists the tops of Channel_No, CompositeAux, Pan and
// Fader, -1 when folded away, then the height left to CompositeAux: without MIX 5-8 it is 179
// instead of 214, so Pan moves from 502 to 467.
const StripDesign<StereoIEditorExtensions> kStrip{
    .entry = {QStringLiteral("ST IN"),
              QStringLiteral("&Windows[/]ST IN"),
              "STIN____",
              204,
              QUuid(QStringLiteral("{957F37B6-DC40-499B-8D9F-069D930BF602}")),
              {
                  {"Source", 0, 17, "Source"},
                  {"switch_48v", 17, 13, "+48V"},
                  {"HA_Gain", 30, 66, "HA Gain"},
                  {"High_Pass_Filter", 96, 26, "HPF"},
                  {"Phase", 122, 13, "Phase"},
                  {"Insert", 135, 13, "Insert"},
                  {"Direct_Out", 148, 13, "Direct Out"},
                  {"Gate", 161, 21, "Gate"},
                  {"Compressor", 182, 24, "Comp"},
                  {"Equalizer", 206, 44, "EQ"},
                  {"Delay", 250, 23, "Delay"},
                  {"Channel_No", 273, 15, ""},
                  {"CompositeAux", 288, 214, "MIX 1-4"},
                  {"CompositeAux", 288, 214, "MIX 5-8"},
                  {"CompositeAux", 288, 214, "MIX 9-12"},
                  {"CompositeAux", 288, 214, "MIX 13-16"},
                  {"CompositeAux", 288, 214, "MIX 17-20"},
                  {"CompositeAux", 288, 214, "MIX 21-24"},
                  {"Pan", 502, 54, "Pan/Balance"},
                  {"Fader", 556, 259, ""},
              }},
    .numberLabel = &CStin1_4::hotChan,
    .panLabelL = &CStin1_4::labPanL,
    .panLabelR = &CStin1_4::labPanR,
    .haGainDialL = &CStin1_4::dialHAGainL,
    .haGainLabelL = &CStin1_4::labHaGainL,
    .numberText = QStringLiteral("STIN %1"),
    .unboundSource = QStringLiteral("NONE"),
    .unboundPan = QStringLiteral("Centre"),
    .selBaseOffset = 48,
    .sourceAddressL = QStringLiteral("FCkPatchInInput/kPatchIn"),
    .sourceAddressR = QStringLiteral("FBkPatchInInput/kPatchIn"),
    .sendsAddressTemplate = QStringLiteral("FCkInputToMix/kMix%1Level"),
    .firstElement = 0x30,
    .listedFrames = {"Source", "switch_48v", "HA_Gain", "High_Pass_Filter", "Phase", "Insert", "Direct_Out", "Gate",
                     "Compressor", "Equalizer", "Delay", "Pan"},
    .folds = {
        {"MIX 5-8", 0xFFFFFFFFu & ~(1u << 12), {}, {273, 288, 467, 521}, 179},
        {"EQ", 0xFFFFFFFFu & ~(1u << 9), {"Equalizer"}, {229, 244, 458, 512}, 214},
        {"EQ, MIX 1-4, MIX 21-24, Pan", 0xFFFFFFFFu & ~((1u << 9) | (1u << 11) | (1u << 16) | (1u << 17)),
         {"Equalizer", "Pan"}, {229, 244, -1, 393}, 149},
    },
    .menuMask = 0xFFFFFFFFu & ~((1u << 0) | (1u << 13) | (1u << 17)),
    .haGainBoth = "brev_stin_layr_bak_stin_hagain.png",
    .haGainNone = "brev_stin_layr_bak_stin_hagain_disabled.png",
    .haGainRightOnly = "brev_stin_layr_bak_fxrtn_hagain_r.png",
    .haGainLeftOnly = "brev_stin_layr_bak_fxrtn_hagain_l.png",
    .pan61 = "lumo_stin_layr_knb_center_61.png",
    .pan71 = "brev_stin_layr_knb_center_71plusdisabled.png",
};

} // namespace

// Most slots only pass kStrip to a check of the same purpose in StripWindowTest. The three defined
// below the class add something that holds for this window alone, through a function the shared
// check calls with the opened strips.
class tst_StereoWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    // Qt Test runs none of the other slots when this one fails, so a missing server shows up once
    // and not as a failure in each test.
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    // The namespace is spelt out here and below because a slot hides the shared function of the
    // same name inside the class.
    void entry() { StripWindowTest::entry(kStrip); }
    void newWindow();
    void layerTable();
    // Qt Test pairs the slots by name: this one fills the table, and folding() then runs once for
    // each row.
    void folding_data() { foldingData(kStrip); }
    void folding() { StripWindowTest::folding(kStrip); }
    void layerMenu() { StripWindowTest::layerMenu(kStrip); }
    void fixedSendRows_data() { fixedSendRowsData(); }
    void fixedSendRows() { StripWindowTest::fixedSendRows(kStrip); }
    void fixedRowsFollowTheConsoleFromItsThread() { StripWindowTest::fixedRowsFollowTheConsoleFromItsThread(kStrip); }
    void binding();
    void privateData() { StripWindowTest::privateData(kStrip); }
    void privateDataRestoredOnAWorker() { StripWindowTest::privateDataRestoredOnAWorker(kStrip); }
    void sourceQuestions() { StripWindowTest::sourceQuestions(kStrip); }
    void secondModelReplacesConfirmationsAndWatchers()
    {
        StripWindowTest::secondModelReplacesConfirmationsAndWatchers(kStrip);
    }
    void haGainBackgrounds() { StripWindowTest::haGainBackgrounds(kStrip); }
    void panMode() { StripWindowTest::panMode(kStrip); }
    void numberLabelOpensTheChannelEditor() { StripWindowTest::numberLabelOpensTheChannelEditor(kStrip); }
};

void tst_StereoWindow::newWindow()
{
    // The direct-out button is checked here because its address is not among the values in kStrip.
    StripWindowTest::newWindow(kStrip, [](const Strips &strips) {
        QCOMPARE(strips[0]->onofDirectRL->namedAddress(), QStringLiteral("FCkInputDirectOut/"));
    });
}

void tst_StereoWindow::layerTable()
{
    // The compressor section starts one pixel left of the strip's own edge.
    StripWindowTest::layerTable(kStrip, [](const Strips &strips) { QCOMPARE(strips.first()->Compressor->x(), -1); });
}

void tst_StereoWindow::binding()
{
    // A strip covers two channels and the first starts at element 48, so the left source of strip
    // 2 is 48 + 2 * 2 = 52.
    StripWindowTest::binding(kStrip, [](const Strips &strips) { QCOMPARE(strips[2]->popSourceL->boundIndex(), 52); });
}

// The strips are widgets, so the macro that makes a QApplication is needed.
QTEST_MAIN(tst_StereoWindow)
#include "tst_stereowindow.moc"
