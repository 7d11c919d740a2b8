// The controls of the channel strips against the real console model: the head-amp
// switch and knob following the patch, the select button's channel, the lamp column of
// a channel, the number label's hot spot and its editor openers, and the send block's
// layers and sends.
#include "widgettestsupport.h"

#include <ccompositeaux_orbix.h>
#include <ceqcurve_orbix.h>
#include <cheadampcontrols_orbix.h>
#include <chotspotlabel_orbix.h>
#include <consolememapi.h>
#include <cselectbutton_orbix.h>
#include <cstatedisplaymulti_orbix.h>
#include <editoropener_orbix.h>
#include <fakeclientservices.h>
#include <guiduuid.h>

#include <QSignalSpy>
#include <QTest>

using namespace WidgetTest;

namespace {

const int kPatchIn = moduleId(u"kPatchInInput");
const int kHeadAmps = moduleId(u"kRX812");
const int kPhantom = parameterNumber(u"kRX812", u"kRX812Phantom1");
const int kGain = parameterNumber(u"kRX812", u"kRX812Gain1");
const int kMute = moduleId(u"kInputMute");

// Notes what the editor is asked to open.
class OpeningServices : public TestLib::FakeClientServices
{
public:
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        opened.append({*classId, entry});
        return clear(out);
    }
    QList<QPair<QUuid, int>> opened;
};

} // namespace

class tst_StripControls : public QObject
{
    Q_OBJECT

private slots:
    void headAmpControlsFollowThePatch_data();
    void headAmpControlsFollowThePatch();
    void selectButtonStandsForItsChannel();
    void lampColumnOnItsChannel();
    void hotSpotAndOpeners();
    void sendBlockLayers();
    void sendsOfTheChannel();
    void eqCurveOnTheChannelsBlock();
};

void tst_StripControls::headAmpControlsFollowThePatch_data()
{
    QTest::addColumn<int>("patch");
    QTest::addColumn<int>("element");

    QTest::newRow("A/D 5") << 5 << 0x4C;
    QTest::newRow("stereo A/D 1 L") << 49 << 0x78;
    QTest::newRow("no source") << 0 << -1;
    QTest::newRow("effect return") << 121 << -1;
}

// Strip 1's left channel is input 48: its switch and knob reach whichever head amp its
// patch names, and are disabled without one.
void tst_StripControls::headAmpControlsFollowThePatch()
{
    QFETCH(int, patch);
    QFETCH(int, element);

    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *phantom = new C48V_orbix(&strip);
    phantom->setXtraInfo(QStringLiteral("kRX812/kRX812Phantom1"));
    phantom->setNamedAddress(QStringLiteral("FCkPatchInInput"));
    auto *gain = new C48VDial_orbix(&strip);
    gain->setXtraInfo(QStringLiteral("kRX812/kRX812Gain1"));
    gain->setNamedAddress(QStringLiteral("FCkPatchInInput"));
    QSignalSpy phantomEnabled(phantom, &C48V_orbix::enabledUpdate);
    QSignalSpy gainEnabled(gain, &C48VDial_orbix::enabledUpdate);
    fromConsole(model, {kPatchIn, 0, 48}, 1);
    QCOMPARE(model.bindWidgetTree(&strip, 0), S_OK);
    QCOMPARE(phantom->patchAddress(), QStringLiteral("FCkPatchInInput"));
    QCOMPARE(phantom->namedAddress(), QStringLiteral("48kRX812/kRX812Phantom1"));
    QCOMPARE(phantomEnabled.size(), 1);
    QCOMPARE(gainEnabled.size(), 1);

    // The patch changes on the console: both follow.
    fromConsole(model, {kPatchIn, 0, 48}, patch);
    QCOMPARE(phantom->isEnabled(), element >= 0);
    QCOMPARE(gain->isEnabled(), element >= 0);
    QCOMPARE(phantomEnabled.last().at(0).toBool(), element >= 0);
    QCOMPARE(gainEnabled.size(), element >= 0 ? 1 : 2);
    if (element < 0) {
        QCOMPARE(phantom->namedAddress(), QString());
        QVERIFY(!phantom->isBound());
        return;
    }
    QCOMPARE(phantom->parameterKey(), (TParameterKey{kHeadAmps, kPhantom, element}));
    QCOMPARE(gain->parameterKey(), (TParameterKey{kHeadAmps, kGain, element}));
    phantom->click();
    QCOMPARE(valueOf(model, {kHeadAmps, kPhantom, element}), 1);
    // The head amp changed from the console shows.
    fromConsole(model, {kHeadAmps, kPhantom, element}, 0);
    QVERIFY(!phantom->isOn());
    fromConsole(model, {kHeadAmps, kGain, element}, 50);
    QCOMPARE(gain->value(), 50);
}

// Strip 2's right select button: entry 3 (FD bound with 2) is channel 51.
void tst_StripControls::selectButtonStandsForItsChannel()
{
    const int keySelect = moduleId(u"kBackupKeySelect");
    const int selected = parameterNumber(u"kBackupKeySelect", u"kKeySelectSelCh");
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *select = new CSelectButton_orbix(&strip);
    select->setProperty("selBaseOffset", 48);
    select->setNamedAddress(QStringLiteral("FDkBackupKeySelect/kKeySelectSelCh"));
    QCOMPARE(select->channel(), -1);
    QCOMPARE(model.bindWidgetTree(&strip, 2), S_OK);
    QCOMPARE(select->channel(), 51);
    QVERIFY(!select->isOn());

    QSignalSpy states(select, &COnOffButton_orbix::stateChanged);
    select->click();
    QCOMPARE(valueOf(model, {keySelect, selected, 3}), 51);
    QVERIFY(select->isOn());
    QCOMPARE(states.size(), 1);
    QCOMPARE(states.at(0).at(0).toInt(), 2);
    // Lit, a click changes nothing; another channel selected turns it off.
    select->click();
    QCOMPARE(valueOf(model, {keySelect, selected, 3}), 51);
    fromConsole(model, {keySelect, selected, 3}, 3);
    QVERIFY(!select->isOn());
    QCOMPARE(states.last().at(0).toInt(), 0);
}

// Strip 2's lamp column: its own parameter and every part of its extra info on channel
// 50, where the column's own address landed.
void tst_StripControls::lampColumnOnItsChannel()
{
    const int muteSafe = moduleId(u"kMuteSafeInput");
    const int recallSafe = moduleId(u"kSetupRecallSafeIn");
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *lamps = new CStateDisplayMulti_orbix(&strip);
    lamps->resize(6, 178);
    lamps->setProperty("iTtlNumber", 18);
    lamps->setProperty("strItemGroups", QStringLiteral("8;16"));
    lamps->setProperty("strItemStarts", QStringLiteral("80;161"));
    lamps->setXtraInfo(QStringLiteral("00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;"
                                      "0100kMuteSafeInput/kMuteSafeOn"));
    lamps->setNamedAddress(QStringLiteral("FCkInputFadeTime/kFadeTime"));
    QCOMPARE(model.bindWidgetTree(&strip, 2), S_OK);

    TParameterKey key;
    QVERIFY(lamps->partKey(0, &key));
    QCOMPARE(key, (TParameterKey{kMute, 0, 50}));
    QVERIFY(lamps->partKey(1, &key));
    QCOMPARE(key, (TParameterKey{recallSafe, 0, 50}));
    QVERIFY(lamps->partKey(2, &key));
    QCOMPARE(key, (TParameterKey{muteSafe, 0, 50}));
    QVERIFY(!lamps->partKey(3, &key));

    fromConsole(model, {moduleId(u"kInputFadeTime"), 1, 50}, 0x81);
    fromConsole(model, {kMute, 0, 50}, 0x02);
    fromConsole(model, {kMute, 0, 2}, 0xFF);
    fromConsole(model, {muteSafe, 0, 50}, 1);
    const QList<int> lit{0, 7, 9, 17};
    for (int item = 0; item < 18; ++item)
        QCOMPARE(lamps->isLit(item), lit.contains(item));
    // Groups share their pixel rows: 8 lamps over 80, 8 over 81, 2 over 17.
    QCOMPARE(lamps->itemRect(0), QRect(0, 0, 6, 10));
    QCOMPARE(lamps->itemRect(8).top(), 80);
    QCOMPARE(lamps->itemRect(16), QRect(0, 161, 6, 8));
    QCOMPARE(lamps->itemRect(17), QRect(0, 169, 6, 9));
}

void tst_StripControls::hotSpotAndOpeners()
{
    const int keySelect = moduleId(u"kBackupKeySelect");
    const int selected = parameterNumber(u"kBackupKeySelect", u"kKeySelectSelCh");
    const V_GUID_orbix editor(0x95304B36, 0x33F5, 0x4803, 0xB8, 0xD7, 0x8D, 0xFF, 0xC9, 0xE2, 0xC2, 0x2B);
    CConsoleMemAPI_orbix model;
    OpeningServices services;
    QCOMPARE(model.registerMidiPort(nullptr, nullptr, 0, &services), S_OK);
    QWidget strip;
    auto *number = new CHotspotLabel_orbix(&strip);
    number->setGeometry(0, 0, 77, 14);
    number->setHotSpot(1, 1, 60, 13);
    auto *fader = new COnOffButton_orbix(&strip);
    fader->setNamedAddress(QStringLiteral("FCkInputFadeTime/kFadeTime"));
    new EditorOpener_orbix(number, fader, editor, 2, EditorOpener_orbix::kControlButton, 0);
    new EditorOpener_orbix(number, fader, editor, 1, 0, 0);
    QCOMPARE(model.bindWidgetTree(&strip, 4), S_OK);
    QSignalSpy clicked(number, &CHotspotLabel_orbix::hotspotClicked);

    QTest::mouseClick(number, Qt::LeftButton, Qt::NoModifier, QPoint(70, 5));
    QCOMPARE(clicked.size(), 0);
    QVERIFY(services.opened.isEmpty());

    QTest::mouseClick(number, Qt::LeftButton, Qt::NoModifier, QPoint(10, 5));
    QCOMPARE(clicked.size(), 1);
    QCOMPARE(services.opened, (QList<QPair<QUuid, int>>{{uuidFromGuid(editor), 1}}));
    // Every entry of the table holds the selected channel: the strip's select button lights.
    QCOMPARE(valueOf(model, {keySelect, selected, 0}), 52);
    QCOMPARE(valueOf(model, {keySelect, selected, 5}), 52);

    QTest::mouseClick(number, Qt::LeftButton, Qt::ControlModifier, QPoint(10, 5));
    QCOMPARE(services.opened.size(), 2);
    QCOMPARE(services.opened.last().second, 2);
    QCOMPARE(model.registerMidiPort(nullptr, nullptr, 0, nullptr), S_OK);
}

// Six layers of four sends under a header: folding a layer closes the block up and
// shortens it; with every layer folded it takes no room.
void tst_StripControls::sendBlockLayers()
{
    CCompositeAux_orbix sends;
    sends.resize(77, 214);
    sends.setMargin(29);
    sends.setHeaderHeight(9);
    QVERIFY(!sends.hasLayering());
    sends.setHeaderList(QStringLiteral("1;3;3;3;3;3"));
    sends.setLayerList(QStringLiteral("33;35;35;35;35;32"));
    QVERIFY(sends.hasLayering());
    QCOMPARE(sends.layerCount(), 6);
    QCOMPARE(sends.height(), 214);
    QCOMPARE(sends.sendRect(0).top(), 10);
    QCOMPARE(sends.sendRect(4).top(), 45);
    QCOMPARE(sends.sendRect(8).left(), 29);

    sends.setLayerCollapsed(0b111101);
    QCOMPARE(sends.height(), 179);
    QVERIFY(sends.sendRect(4).isEmpty());
    QCOMPARE(sends.sendRect(8).top(), 45);
    sends.setLayerMoved(288);
    QCOMPARE(sends.y(), 288);

    sends.setLayerCollapsed(0);
    QCOMPARE(sends.height(), 0);
    QVERIFY(sends.sendRect(0).isEmpty());
    sends.setLayerCollapsed(0xFF);
    QCOMPARE(sends.height(), 214);

    // A list that does not read keeps the old one.
    sends.setLayerList(QStringLiteral("33;x"));
    QCOMPARE(sends.layerCount(), 6);
    sends.setFixed(true, 8, 6);
    QVERIFY(sends.isFixed(13));
    QVERIFY(!sends.isFixed(14));
    sends.setFixed(false, 8, 6);
    QVERIFY(!sends.isFixed(8));
}

// The sends of strip 1's left channel (48): a drag is one undo step and shows its text
// in the borrowed display; a double click switches a send; locked rows take nothing.
void tst_StripControls::sendsOfTheChannel()
{
    const int toMix = moduleId(u"kInputToMix");
    const int level3 = parameterNumber(u"kInputToMix", u"kMix3Level");
    const int on3 = parameterNumber(u"kInputToMix", u"kMix3On");
    const int pre3 = parameterNumber(u"kInputToMix", u"kMix3Pre");
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *sends = new CCompositeAux_orbix(&strip);
    sends->resize(77, 214);
    sends->setMargin(29);
    sends->setHeaderHeight(9);
    sends->setHeaderList(QStringLiteral("1;3;3;3;3;3"));
    sends->setLayerList(QStringLiteral("33;35;35;35;35;32"));
    sends->setAddressingMode(1);
    sends->setNamedAddress(QStringLiteral("FCkInputToMix/kMix%1Level"));
    QCOMPARE(model.bindWidgetTree(&strip, 0), S_OK);
    TParameterKey key;
    QVERIFY(sends->sendKey(2, &key));
    QCOMPARE(key, (TParameterKey{toMix, level3, 48}));
    fromConsole(model, {toMix, pre3, 48}, 1);
    QVERIFY(sends->sendPre(2));

    QSignalSpy begun(sends, &CCompositeAux_orbix::alternativeDisplayBegin);
    QSignalSpy texts(sends, &CCompositeAux_orbix::textualValueChange);
    QSignalSpy ended(sends, &CCompositeAux_orbix::alternativeDisplayEnd);
    const QRect row = sends->sendRect(2);
    QTest::mousePress(sends, Qt::LeftButton, Qt::NoModifier, QPoint(row.left() + 5, row.center().y()));
    QTest::mouseMove(sends, QPoint(row.center().x(), row.center().y()));
    QTest::mouseMove(sends, QPoint(row.right(), row.center().y()));
    QTest::mouseRelease(sends, Qt::LeftButton, Qt::NoModifier, QPoint(row.right(), row.center().y()));
    QCOMPARE(valueOf(model, {toMix, level3, 48}), 70);
    QCOMPARE(begun.size(), 1);
    QCOMPARE(ended.size(), 1);
    QVERIFY(texts.size() >= 2);
    QCOMPARE(model.undoRedo(true), S_OK);
    QCOMPARE(valueOf(model, {toMix, level3, 48}), 0);

    QTest::mouseDClick(sends, Qt::LeftButton, Qt::NoModifier, row.center());
    QVERIFY(sends->sendOn(2));
    QCOMPARE(model.undoRedo(true), S_OK);
    QVERIFY(!valueOf(model, {toMix, on3, 48}));

    // Locked, the row takes neither drag nor switch.
    sends->setFixed(true, 0, 4);
    QTest::mouseClick(sends, Qt::LeftButton, Qt::NoModifier, QPoint(row.right(), row.center().y()));
    QTest::mouseDClick(sends, Qt::LeftButton, Qt::NoModifier, row.center());
    QCOMPARE(valueOf(model, {toMix, level3, 48}), 0);
    QCOMPARE(valueOf(model, {toMix, on3, 48}), 0);
}

// The strip's EQ curve on a block address: strip 2's left channel, its four bands.
void tst_StripControls::eqCurveOnTheChannelsBlock()
{
    const int eq = moduleId(u"kInputEQ");
    CConsoleMemAPI_orbix model;
    QWidget strip;
    auto *curve = new CEqCurve_orbix(&strip);
    curve->resize(36, 31);
    curve->setNamedAddress(QStringLiteral("FCkInputEQ"));
    QCOMPARE(model.bindWidgetTree(&strip, 2), S_OK);
    fromConsole(model, {eq, parameterNumber(u"kInputEQ", u"kEQ2G"), 50}, 300);
    fromConsole(model, {eq, parameterNumber(u"kInputEQ", u"kEQ2G"), 48}, 20);
    const auto bands = curve->bands();
    QVERIFY(bands[0].present && bands[3].present);
    QVERIFY(!bands[4].present);
    QCOMPARE(bands[1].gain, 300);
}

QTEST_MAIN(tst_StripControls)
#include "tst_stripcontrols.moc"
