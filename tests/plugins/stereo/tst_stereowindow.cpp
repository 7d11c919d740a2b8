// The ST IN plug-in and its window against the console model and the simulated console:
// the entry, the strips and their sections, folding, the layer menu, the fixed send rows,
// the private data, the source popups' confirmations, the strips' own logic and the
// console's reports from its own thread.
#include <stripwindowtesting.h>

#include <appserveruse.h>
#include <fakememapi.h>

#include <stereoaddon.h>
#include <stereoieditorextensions.h>

#include <cheadampcontrols_orbix.h>
#include <cselectbutton_orbix.h>
#include <chotspotlabel_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cvaluecontrol_orbix.h>
#include <editoropener_orbix.h>
#include <nsutilities.h>

#include <QThread>

using namespace RecallTest;
using namespace StripWindowTest;
using Fixture = TWindowFixture<StereoIEditorExtensions>;

namespace {

const Design kDesign{
    QStringLiteral("ST IN"),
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
    }};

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

bool sameImage(const QPixmap &shown, const char *picture)
{
    return shown.toImage() == NS_Utilities::loadPixmap(QString::fromLatin1(picture)).toImage();
}

QPixmap background(const QWidget *w)
{
    return w->palette().brush(QPalette::Window).texture();
}

} // namespace

class tst_StereoWindow : public QObject
{
    Q_OBJECT

    AppServerUse m_server;

private slots:
    void initTestCase() { QVERIFY(m_server.isRunning()); }

    void entry();
    void newWindow();
    void layerTable();
    void folding_data();
    void folding();
    void layerMenu();
    void fixedSendRows_data() { fixedSendRowsData(); }
    void fixedSendRows();
    void fixedRowsFollowTheConsoleFromItsThread();
    void binding();
    void privateData();
    void privateDataRestoredOnAWorker();
    void sourceQuestions();
    void secondModelReplacesConfirmationsAndWatchers();
    void haGainBackgrounds();
    void panMode();
    void numberLabelOpensTheChannelEditor();
};

void tst_StereoWindow::entry()
{
    Fixture f;
    checkEntry(f.addOn, kDesign);
}

void tst_StereoWindow::newWindow()
{
    Fixture f;
    HRESULT result = E_FAIL;
    QPointer<StereoIEditorExtensions> window = dynamic_cast<StereoIEditorExtensions *>(f.addOn->createEditor(1, &result));
    QVERIFY(window);
    f.window = window;
    QCOMPARE(result, S_OK);
    QCOMPARE(window->windowTitle(), QStringLiteral("ST IN"));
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

    const QList<CStin1_4 *> strips = window->stripGroup()->strips();
    QCOMPARE(strips.size(), 4);
    for (int k = 0; k < 4; ++k) {
        CStin1_4 *strip = strips[k];
        QCOMPARE(strip->objectName(), QStringLiteral("ChannelStrip%1").arg(k + 1));
        QCOMPARE(strip->hotChan->text(), QStringLiteral("STIN %1").arg(k + 1));
        QCOMPARE(strip->size(), QSize(78, 815));
        // Before binding.
        QCOMPARE(strip->popSourceL->text(), QStringLiteral("NONE"));
        QCOMPARE(strip->popSourceR->text(), QStringLiteral("NONE"));
        QCOMPARE(strip->labPanL->text(), QStringLiteral("Centre"));
        QCOMPARE(strip->labPanR->text(), QStringLiteral("Centre"));
        QCOMPARE(strip->popSourceL->userConfirmAction(), nullptr);
    }
    QCOMPARE(strips[0]->onofSelectL->property("selBaseOffset").toInt(), 48);
    QCOMPARE(strips[0]->popSourceL->namedAddress(), QStringLiteral("FCkPatchInInput/kPatchIn"));
    QCOMPARE(strips[0]->popSourceR->namedAddress(), QStringLiteral("FBkPatchInInput/kPatchIn"));
    QCOMPARE(strips[0]->onofDirectRL->namedAddress(), QStringLiteral("FCkInputDirectOut/"));
    QCOMPARE(strips[0]->CompositeAux->addressTemplate(), QStringLiteral("FCkInputToMix/kMix%1Level"));
}

void tst_StereoWindow::layerTable()
{
    Fixture f;
    QVERIFY(f.open());
    checkLayerTable(f.window.data(), kDesign);
    QCOMPARE(f.window->stripGroup()->strips().first()->Compressor->x(), -1);
}

void tst_StereoWindow::folding_data()
{
    QTest::addColumn<unsigned>("mask");
    QTest::addColumn<QStringList>("hidden");
    QTest::addColumn<QList<int>>("ys"); // Channel_No, CompositeAux, Pan, Fader
    QTest::addColumn<int>("sendsHeight");

    const QStringList listedFrames{"Source", "switch_48v", "HA_Gain", "High_Pass_Filter", "Phase", "Insert",
                                   "Direct_Out", "Gate", "Compressor", "Equalizer", "Delay", "Pan"};
    QTest::newRow("Hide All") << 0u << listedFrames << QList<int>{0, 15, -1, 15} << 0;
    QTest::newRow("MIX 5-8") << (0xFFFFFFFFu & ~(1u << 12)) << QStringList() << QList<int>{273, 288, 467, 521}
                             << 179;
    QTest::newRow("EQ") << (0xFFFFFFFFu & ~(1u << 9)) << QStringList{"Equalizer"} << QList<int>{229, 244, 458, 512}
                        << 214;
    QTest::newRow("EQ, MIX 1-4, MIX 21-24, Pan")
        << (0xFFFFFFFFu & ~((1u << 9) | (1u << 11) | (1u << 16) | (1u << 17))) << QStringList{"Equalizer", "Pan"}
        << QList<int>{229, 244, -1, 393} << 149;
}

void tst_StereoWindow::folding()
{
    QFETCH(unsigned, mask);
    QFETCH(QStringList, hidden);
    QFETCH(QList<int>, ys);
    QFETCH(int, sendsHeight);

    Fixture f;
    QVERIFY(f.open());
    f.window->applyLayerMask(mask);
    const int stacked = ys[3] + 259;
    for (CStin1_4 *strip : f.window->stripGroup()->strips()) {
        for (QFrame *frame : strip->frmMainOutline->findChildren<QFrame *>(Qt::FindDirectChildrenOnly)) {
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
    checkLayerTable(f.window.data(), kDesign);
    QCOMPARE(f.window->size(), QSize(314, 817));
}

void tst_StereoWindow::layerMenu()
{
    Fixture f;
    QVERIFY(f.open());
    checkLayerMenu(f.window.data(), kDesign, 0xFFFFFFFFu);
    checkLayerMenu(f.window.data(), kDesign, 0xFFFFFFFFu & ~((1u << 0) | (1u << 13) | (1u << 17)));
    // Past the last listed layer there is no name: neither "Channel_No" nor "Fader".
    int index = 19;
    QCOMPARE(f.window->layerName(&index), nullptr);
    index = 11;
    QCOMPARE(QByteArray(f.window->layerName(&index)), QByteArray("MIX 1-4"));
    QCOMPARE(index, 12);
}

void tst_StereoWindow::fixedSendRows()
{
    QFETCH(int, mode);
    QFETCH(int, group);
    QFETCH(QList<int>, rows);
    Fixture f;
    QVERIFY(f.open());
    f.window->applyFixedSendRows(1, 0);
    f.window->applyFixedSendRows(mode, group);
    QCOMPARE(fixedRows(f.window.data()), rows);
}

void tst_StereoWindow::fixedRowsFollowTheConsoleFromItsThread()
{
    Fixture f;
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

void tst_StereoWindow::binding()
{
    Fixture f;
    QVERIFY(f.open());
    const QList<CStin1_4 *> strips = f.window->stripGroup()->strips();
    for (int k = 0; k < 4; ++k) {
        QCOMPARE(strips[k]->popSourceL->boundIndex(), 0x30 + 2 * k);
        QCOMPARE(strips[k]->popSourceR->boundIndex(), 0x31 + 2 * k);
        QCOMPARE(int(strips[k]->fadFader->elementIndex()), 0x30 + 2 * k);
        QCOMPARE(int(strips[k]->onofSelectR->elementIndex()), 2 * k + 1);
        // Started: the GEQ sources are left out of the source lists.
        QCOMPARE(strips[k]->popSourceL->positionOf(140), -1);
        QCOMPARE(strips[k]->popSourceR->positionOf(166), -1);
        QVERIFY(strips[k]->popSourceL->positionOf(136) >= 0);
    }
    QCOMPARE(strips[2]->popSourceL->boundIndex(), 52);
    // A console fader move reaches strip 3's fader.
    f.fromConsole(block("kInputFader"), 0, 52, 40);
    QCOMPARE(strips[2]->fadFader->value(), 40);
}

void tst_StereoWindow::privateData()
{
    Fixture f;
    QVERIFY(f.open());
    f.window->applyLayerMask(0xF00FFFF7u);
    QVariant saved;
    QCOMPARE(f.window->savePrivateData(&saved), S_OK);
    QCOMPARE(saved.typeId(), QMetaType::UInt);
    QCOMPARE(saved.toUInt(), 0xF00FFFF7u);

    Fixture g;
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

void tst_StereoWindow::privateDataRestoredOnAWorker()
{
    Fixture f;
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

void tst_StereoWindow::sourceQuestions()
{
    Fixture f;
    f.link.preferences.values[13] = true;
    QVERIFY(f.open());
    CStin1_4 *strip = f.window->stripGroup()->strips().at(2);
    QVERIFY(dynamic_cast<NSPatchCommon::InPatchIConfirmUserAction *>(strip->popSourceL->userConfirmAction()));
    QVERIFY(dynamic_cast<NSPatchCommon::InPatchIConfirmUserAction *>(strip->popSourceR->userConfirmAction()));
    QCOMPARE(static_cast<QObject *>(dynamic_cast<NSPatchCommon::InPatchIConfirmUserAction *>(
                 strip->popSourceL->userConfirmAction()))
                 ->parent(),
             f.window.data());

    const int patch = block("kPatchInInput");
    {
        // An unpatched channel takes its first patch without a question.
        ScriptedPromptProvider prompts;
        strip->popSourceL->setFocus();
        QTest::keyClick(strip->popSourceL, Qt::Key_Down);
        QVERIFY(prompts.prompts.isEmpty());
        QCOMPARE(f.value("kPatchInInput", 0, 52), 1);
        QCOMPARE(f.link.console.value(patch, 0, 52), 1);
    }
    {
        // A patched one is asked; No keeps the patch.
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers = {1};
        QTest::keyClick(strip->popSourceL, Qt::Key_Down);
        QCOMPARE(prompts.prompts.size(), 1);
        QVERIFY(prompts.prompts.first().text.startsWith(QStringLiteral("Change Patch?\n[")));
        QCOMPARE(f.value("kPatchInInput", 0, 52), 1);
        prompts.buttonAnswers = {0};
        QTest::keyClick(strip->popSourceL, Qt::Key_Down);
        QCOMPARE(prompts.prompts.size(), 2);
        QCOMPARE(f.value("kPatchInInput", 0, 52), 2);
        QCOMPARE(f.link.console.value(patch, 0, 52), 2);
    }
}

void tst_StereoWindow::secondModelReplacesConfirmationsAndWatchers()
{
    Fixture f;
    QVERIFY(f.open());
    const auto count = [&f] {
        return QPair<int, int>(
            int(f.window->findChildren<CSimpleNotifier_orbix *>(Qt::FindDirectChildrenOnly).size()),
            int(f.window->findChildren<NSPatchCommon::InPatchIConfirmUserAction *>(Qt::FindDirectChildrenOnly)
                    .size()));
    };
    QCOMPARE(count(), qMakePair(2, 8));
    ConsoleLink second;
    second.connect();
    QCOMPARE(f.window->setMemAPI(&second.model), S_OK);
    QCOMPARE(count(), qMakePair(2, 8));
    QCOMPARE(f.window->getMemAPI(), static_cast<IMemAPI *>(&second.model));
    CStin1_4 *strip = f.window->stripGroup()->strips().first();
    QCOMPARE(strip->popSourceL->memAPI(), static_cast<IMemAPI *>(&second.model));
    QCOMPARE(static_cast<QObject *>(dynamic_cast<NSPatchCommon::InPatchIConfirmUserAction *>(
                 strip->popSourceL->userConfirmAction()))
                 ->parent(),
             f.window.data());
    QCOMPARE(dynamic_cast<NSPatchCommon::InPatchIConfirmUserAction *>(strip->popSourceL->userConfirmAction())->model(),
             static_cast<IMemAPI *>(&second.model));
    // The same model again changes nothing.
    QCOMPARE(f.window->setMemAPI(&second.model), S_OK);
    QCOMPARE(count(), qMakePair(2, 8));
    delete f.window.data();
}

void tst_StereoWindow::haGainBackgrounds()
{
    Fixture f;
    HRESULT result = E_FAIL;
    f.window = dynamic_cast<StereoIEditorExtensions *>(f.addOn->createEditor(1, &result));
    CStin1_4 *strip = f.window->stripGroup()->strips().first();
    QVERIFY(sameImage(background(strip->HA_Gain), "brev_stin_layr_bak_stin_hagain.png"));
    struct Case
    {
        bool left, right, argument;
        const char *picture;
    };
    const Case cases[] = {
        {false, false, true, "brev_stin_layr_bak_stin_hagain_disabled.png"},
        {false, true, false, "brev_stin_layr_bak_fxrtn_hagain_r.png"},
        {true, false, false, "brev_stin_layr_bak_fxrtn_hagain_l.png"},
        {true, true, false, "brev_stin_layr_bak_stin_hagain.png"},
    };
    for (const Case &c : cases) {
        strip->dialHAGainL->setEnabled(c.left);
        strip->dialHaGainR->setEnabled(c.right);
        strip->changeEnabledStatus4gain(c.argument);
        QVERIFY2(sameImage(background(strip->HA_Gain), c.picture), c.picture);
    }
    // Bound to a channel without head amp, both dials report themselves disabled.
    delete f.window.data();
    QVERIFY(f.open());
    strip = f.window->stripGroup()->strips().first();
    QVERIFY(!strip->dialHAGainL->isEnabled());
    QVERIFY(!strip->labHaGainL->isEnabled());
    QVERIFY(sameImage(background(strip->HA_Gain), "brev_stin_layr_bak_stin_hagain_disabled.png"));
}

void tst_StereoWindow::panMode()
{
    Fixture f;
    QVERIFY(f.open());
    CStin1_4 *strip = f.window->stripGroup()->strips().at(1);
    QVERIFY(sameImage(strip->dialPanL->combinedImage(), "lumo_stin_layr_knb_center_61.png"));
    for (int mode : {3, 0, 3, 2}) {
        strip->slotInputPanModeChanged(mode);
        const char *picture
            = mode == 3 ? "brev_stin_layr_knb_center_71plusdisabled.png" : "lumo_stin_layr_knb_center_61.png";
        QVERIFY(sameImage(strip->dialPanL->combinedImage(), picture));
        QVERIFY(sameImage(strip->dialPanR->combinedImage(), picture));
        QCOMPARE(strip->dialPanL->nSubImages(), 61);
    }
    // The console's change, on its own thread, reaches the knobs on the GUI thread.
    strip->slotInputPanModeChanged(0);
    f.link.console.setValue(block("kInputPan"), 1, 0x32, 3);
    f.link.pumpOnAnotherThread();
    QTRY_VERIFY(sameImage(strip->dialPanL->combinedImage(), "brev_stin_layr_knb_center_71plusdisabled.png"));
    QVERIFY(sameImage(f.window->stripGroup()->strips().at(0)->dialPanL->combinedImage(),
                      "lumo_stin_layr_knb_center_61.png"));
}

void tst_StereoWindow::numberLabelOpensTheChannelEditor()
{
    Fixture f;
    HRESULT result = E_FAIL;
    f.window = dynamic_cast<StereoIEditorExtensions *>(f.addOn->createEditor(1, &result));
    CStin1_4 *strip = f.window->stripGroup()->strips().at(1);
    OpenRecorder services;
    ServicesModel model(&services);
    const TParameterKey key{block("kInputFader"), 0, 0x32};
    strip->fadFader->attachModel(&model, &key);
    const QUuid editor(QStringLiteral("{95304B36-33F5-4803-B8D7-8DFFC9E2C22B}"));
    QTest::mouseClick(strip->hotChan, Qt::LeftButton, Qt::NoModifier, QPoint(20, 7));
    QTest::mouseClick(strip->hotChan, Qt::LeftButton, Qt::ControlModifier, QPoint(20, 7));
    QCOMPARE(services.opened, (QList<QPair<QUuid, int>>{{editor, 1}, {editor, 2}}));
    strip->fadFader->detachModel();
}

QTEST_MAIN(tst_StereoWindow)
#include "tst_stereowindow.moc"
