// The FX RTN plug-in and its window against the console model and the simulated console:
// the entry, the strips and their sections, folding, the layer menu, the fixed send rows,
// the private data, the source popups' confirmations, the strips' own logic and the
// console's reports from its own thread.
#include <stripwindowtesting.h>

#include <appserveruse.h>

#include <fxrtnaddon.h>
#include <fxrtnieditorextensions.h>

using namespace StripWindowTest;
using Strips = QList<CFxRtn1_4 *>;

namespace {

// Expected layout, addresses and images for the shared strip tests. The sections tile without
// gaps: each top is the previous top plus height, as in Pan at 288 + 214 = 502 and Fader at 502 +
// 54 = 556. The six MIX rows name one frame, so they repeat the same top and height. When a height
// changes, the later tops and the fold results must change too.
const StripDesign<FxrtnIEditorExtensions> kStrip{
    .entry = {QStringLiteral("FX RTN"),
              QStringLiteral("&Windows[/]FX RTN"),
              "FXRTN___",
              205,
              QUuid(QStringLiteral("{1BB3DDF0-1986-4972-9DAA-71C28E495D42}")),
              {
                  {"Source", 0, 17, "Source"},
                  {"switch_48v", 17, 13, "+48V"},
                  {"HA_Gain", 30, 66, "HA Gain"},
                  {"High_Pass_Filter", 96, 26, "HPF"},
                  {"Phase", 122, 13, "Phase"},
                  {"Equalizer", 135, 138, "EQ"},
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
    .numberLabel = &CFxRtn1_4::hotChannel,
    .panLabelL = &CFxRtn1_4::lblPanL,
    .panLabelR = &CFxRtn1_4::lblPanR,
    .haGainDialL = &CFxRtn1_4::dialHaGainL,
    .haGainLabelL = &CFxRtn1_4::lblHaGainL,
    .numberText = QStringLiteral("FX RTN%1"),
    .unboundSource = QString(),
    .unboundPan = QString(),
    .selBaseOffset = 56,
    .sourceAddressL = QStringLiteral("FAkPatchInInput/kPatchIn"),
    .sourceAddressR = QStringLiteral("F9kPatchInInput/kPatchIn"),
    .sendsAddressTemplate = QStringLiteral("FAkInputToMix/kMix%1Level"),
    .firstElement = 0x38,
    .listedFrames = {"Source", "switch_48v", "HA_Gain", "High_Pass_Filter", "Phase", "Equalizer", "Pan"},
    .folds = {
        {"MIX 5-8", 0xFFFFFFFFu & ~(1u << 7), {}, {273, 288, 467, 521}, 179},
        // Everything below the EQ moves up by 138.
        {"EQ", 0xFFFFFFFFu & ~(1u << 5), {"Equalizer"}, {135, 150, 364, 418}, 214},
        {"EQ, MIX 1-4, MIX 21-24, Pan", 0xFFFFFFFFu & ~((1u << 5) | (1u << 6) | (1u << 11) | (1u << 12)),
         {"Equalizer", "Pan"}, {135, 150, -1, 299}, 149},
    },
    .menuMask = 0xFFFFFFFFu & ~((1u << 0) | (1u << 8) | (1u << 12)),
    .haGainBoth = "brev_fxrtn_layr_bak_fxrtn_hagain.png",
    .haGainNone = "brev_fxrtn_layr_bak_fxrtn_hagain_disabled.png",
    .haGainRightOnly = "brev_fxrtn_layr_bak_fxrtn_hagain_R.png",
    .haGainLeftOnly = "brev_fxrtn_layr_bak_fxrtn_hagain_L.png",
    .pan61 = "lumo_fxrtn_layr_knb_center_61.png",
    .pan71 = "brev_fxrtn_layr_knb_center_71plusdisabled.png",
};

} // namespace

// Runs the shared strip tests on the FX RTN design; only layerTable and binding add checks of
// their own. Slots named like a shared function need the StripWindowTest qualifier, because the
// member name hides it and the call would otherwise find the slot itself.
class tst_FxrtnWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    // Qt Test runs this first, and a failure here skips the other tests. The server member already
    // exists by then, being built with the test object.
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void entry() { StripWindowTest::entry(kStrip); }
    void newWindow() { StripWindowTest::newWindow(kStrip); }
    void layerTable();
    // A cleared mask bit folds a section. Channel_No takes no bit, so MIX 1-4 is bit 6, MIX 5-8
    // bit 7 and Pan bit 12. The four numbers are the tops of Channel_No, CompositeAux, Pan and
    // Fader, with -1 for a folded Pan; the last is the CompositeAux height. Folding MIX 5-8
    // shrinks it from 214 to 179, so Pan moves from 502 to 467. In the third case Fader lands at
    // 556 - 138 - 65 - 54 = 299.
    void folding_data() { foldingData(kStrip); }
    void folding() { StripWindowTest::folding(kStrip); }
    // The design's menu mask clears bits 0, 8 and 12, which by the same count are Source, MIX 9-12
    // and Pan.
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

void tst_FxrtnWindow::layerTable()
{
    // The first six sections keep their size.
    StripWindowTest::layerTable(kStrip, [](const Strips &strips) {
        CFxRtn1_4 *strip = strips.first();
        // Equal minimum and maximum sizes mean a fixed size, so a layout cannot stretch or squeeze
        // these frames.
        for (QFrame *frame : {strip->Source, strip->switch_48v, strip->HA_Gain, strip->High_Pass_Filter, strip->Phase,
                              strip->Equalizer})
            QCOMPARE(frame->minimumSize(), frame->maximumSize());
    });
}

void tst_FxrtnWindow::binding()
{
    // The second strip's left source is bound to 58, two past the first element 0x38 (56): a strip
    // takes two elements, so strip n starts at 56 + 2n, counting from 0.
    StripWindowTest::binding(kStrip, [](const Strips &strips) { QCOMPARE(strips[1]->popSourceL->boundIndex(), 58); });
}

QTEST_MAIN(tst_FxrtnWindow)
#include "tst_fxrtnwindow.moc"
