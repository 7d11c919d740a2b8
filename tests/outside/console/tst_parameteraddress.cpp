// The address reader and the catalogue behind it: every form the windows write, and
// the texts that must be refused rather than bound to a wrong parameter.
#include <consolecatalogue.h>
#include <parameteraddress.h>

#include <QTest>

#include <climits>

namespace {

// An unknown block gives -1, which no catalogue block has as its number, so a misspelt name in an
// expected text cannot match a real result.
int moduleOf(const char *blockName)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(QString::fromLatin1(blockName));
    return block ? block->moduleId : -1;
}

// "module:parameter:first:count" per part, "module:*:first:count" for a whole block.
QString describe(const QList<TAddressPart> &parts)
{
    // Turning the parts into text lets one string column hold any number of them, and a failed
    // comparison shows both sides readably. Element 10 of parameter 1 in module 5 would read
    // "5:1:10:1".
    QStringList out;
    for (const TAddressPart &part : parts)
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(part.moduleId)
                   .arg(part.allParameters ? QStringLiteral("*") : QString::number(part.parameter))
                   .arg(part.firstElement)
                   .arg(part.elementCount);
    return out.join(u';');
}

// Builds the expected text in the same form as describe, so the two have to change together.
QString part(const char *block, int parameter, int first, int count = 1)
{
    return QStringLiteral("%1:%2:%3:%4").arg(moduleOf(block)).arg(parameter).arg(first).arg(count);
}

} // namespace

// Nearly all tests are tables: a _data function fills the rows and the test of the same name runs
// once for each. The tables call CParameterAddress_orbix::read with an address and the element the
// window is bound with; the last test checks the catalogue that the reader looks names up in.
class tst_ParameterAddress : public QObject
{
    Q_OBJECT

private slots:
    void goodForms_data();
    void goodForms();
    void badForms_data();
    void badForms();
    void numberedBlocks_data();
    void numberedBlocks();
    void formNamesResolve_data();
    void formNamesResolve();
    void windowForms_data();
    void windowForms();
    void catalogueIsConsistent();
};

void tst_ParameterAddress::goodForms_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("expected");

    // The two characters in front of the block name are the element in hexadecimal, in either
    // case: 0A is 10.
    QTest::newRow("upper-case element") << "0AkMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 10);
    QTest::newRow("lower-case element") << "0akMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 10);
    QTest::newRow("run-time lower case") << QString::asprintf("%02xkMixFadeTime/kFadeTime", 10) << 0
                                         << part("kMixFadeTime", 1, 10);
    // A blank may stand for the leading zero, as a width without zero padding prints it: " 5" is 5
    // and " b" is 11.
    QTest::newRow("blank-padded element") << " 5kMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 5);
    QTest::newRow("blank-padded hex digit") << " bkMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 11);
    QTest::newRow("zero and %1") << QStringLiteral("0%1kMixFadeTime/kFadeTime").arg(7) << 0
                                 << part("kMixFadeTime", 1, 7);
    // Input 48 is element 47, as elements count from zero.
    QTest::newRow("input 48") << "2FkInputFadeTime/kFadeTime" << 0 << part("kInputFadeTime", 1, 0x2F);
    QTest::newRow("effect return 4") << "3EkInputFadeTime/kFadeLevelOn" << 0 << part("kInputFadeTime", 0, 0x3E);
    QTest::newRow("last output port") << "6EkSetupOutPortAttLevel/kOutPortLevel" << 0
                                      << part("kSetupOutPortAttLevel", 0, 0x6E);
    // An address with its own element wins over the element given by the caller: 02 stays 2
    // although 9 is passed.
    QTest::newRow("element given is ignored") << "02kStereoFadeTime/kFadeLevelOn" << 9 << part("kStereoFadeTime", 0, 2);
    // FE stands for the element the window is bound with.
    QTest::newRow("FE bound with 5") << "FEkInputFadeTime/kFadeLevelOn" << 5 << part("kInputFadeTime", 0, 5);
    QTest::newRow("FE bound with 0") << "FEkInputFadeTime/kFadeLevelOn" << 0 << part("kInputFadeTime", 0, 0);
    QTest::newRow("fe lower case") << "fekInputFadeTime/kFadeLevelOn" << 3 << part("kInputFadeTime", 0, 3);
    // A negative element counts as 0.
    QTest::newRow("FE bound with -1") << "FEkInputFadeTime/kFadeLevelOn" << -1 << part("kInputFadeTime", 0, 0);
    // FD is the bound element plus one: 4 gives 5.
    QTest::newRow("FD") << "FDkInputFadeTime/kFadeTime" << 4 << part("kInputFadeTime", 1, 5);
    // FC counts from element 48: bound with 2 it is 50, or 0x32.
    QTest::newRow("FC") << "FCkInputFadeTime/kFadeTime" << 2 << part("kInputFadeTime", 1, 0x32);
    // FB counts from 49, one above FC, so 2 gives 51, or 0x33.
    QTest::newRow("FB") << "FBkInputFadeTime/kFadeTime" << 2 << part("kInputFadeTime", 1, 0x33);
    // FA counts from 56: 6 gives 62, or 0x3E.
    QTest::newRow("FA") << "FAkInputFadeTime/kFadeTime" << 6 << part("kInputFadeTime", 1, 0x3E);
    // F9 counts from 57: 6 gives 63, the last input element.
    QTest::newRow("F9") << "F9kInputFadeTime/kFadeTime" << 6 << part("kInputFadeTime", 1, 0x3F);
    // Without a slash the part means all parameters of the block, still for one element: FC bound
    // with 0 is 48.
    QTest::newRow("block only") << "FCkInputFadeTime" << 0
                                << QStringLiteral("%1:*:48:1").arg(moduleOf("kInputFadeTime"));
    // An empty parameter is the block's first: the direct out switch is written so.
    QTest::newRow("block and slash") << "00kSceneFadeTimeEnable/" << 0 << part("kSceneFadeTimeEnable", 0, 0);
    // The first part has no count and runs from its element to the end of its block, here all 24
    // mixes. Each later part starts with two more hexadecimal digits, its own number of elements,
    // followed by the usual element: 08FE is eight elements from the bound one.
    QTest::newRow("composite grid")
        << "FEkSetupRecallSafeMix/kRecallSafeMode;08FEkSetupRecallSafeMatrix/kRecallSafeMode;"
           "04FEkSetupRecallSafeStereo/kRecallSafeMode"
        << 0
        << part("kSetupRecallSafeMix", 1, 0, 24) + u';' + part("kSetupRecallSafeMatrix", 1, 0, 8) + u';'
            + part("kSetupRecallSafeStereo", 1, 0, 4);
    // The count is hexadecimal like the element: 18 means 24 mixes.
    QTest::newRow("composite names")
        << "FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;08FEkNameMatrixModule/kNameShort;"
           "04FEkNameStereoOutModule/kNameShort"
        << 0
        << part("kNameInputChannel", 0, 0, 64) + u';' + part("kNameMixModule", 0, 0, 24) + u';'
            + part("kNameMatrixModule", 0, 0, 8) + u';' + part("kNameStereoOutModule", 0, 0, 4);
    // 0100 reads as one element starting at 0, so a composite can join a whole block with single
    // switches.
    QTest::newRow("composite singles")
        << "00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn" << 0
        << part("kInputMute", 0, 0, 64) + u';' + part("kSetupRecallSafeIn", 0, 0) + u';' + part("kMuteSafeInput", 0, 0);
    // The count in front of a later part is a count, never that part's element.
    QTest::newRow("count is not an element")
        << "10kSetupRecallSafeMix/kRecallSafeMode;08FEkSetupRecallSafeMatrix/kRecallSafeMode" << 0
        << part("kSetupRecallSafeMix", 1, 16, 8) + u';' + part("kSetupRecallSafeMatrix", 1, 0, 8);
}

void tst_ParameterAddress::goodForms()
{
    QFETCH(QString, address);
    QFETCH(int, element);
    QFETCH(QString, expected);
    QString error;
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, element, &error);
    // A refused address gives an empty list, and the reader's error text then says why.
    QVERIFY2(!parts.isEmpty(), qPrintable(error));
    QCOMPARE(describe(parts), expected);
}

void tst_ParameterAddress::badForms_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("element");

    QTest::newRow("empty") << "" << 0;
    // The element is missing, so the block name starts where its two digits should be.
    QTest::newRow("starts with k") << "kPatchOutOMNIOutSrc/kPatchOut" << 0;
    // A format string that was never filled in must be refused, not read as an element.
    QTest::newRow("template left") << "%02xkMixFadeTime/kFadeTime" << 0;
    QTest::newRow("template in parameter") << "00kPatchOutSlotOutSrc/kSlotOut%d" << 0;
    QTest::newRow("arg left") << "00kMixFadeTime/kFade%1" << 0;
    QTest::newRow("bad digits") << "GGkMixFadeTime/kFadeTime" << 0;
    // Both digits are needed: the k of the block name would have to serve as the second, and it is
    // no hexadecimal digit.
    QTest::newRow("one digit") << "AkMixFadeTime/kFadeTime" << 0;
    // A blank pads only on the left; behind a digit it is an error.
    QTest::newRow("blank after digit") << "5 kMixFadeTime/kFadeTime" << 0;
    QTest::newRow("too short") << "0" << 0;
    QTest::newRow("unknown block") << "0AkNoSuchBlock/kFadeTime" << 0;
    QTest::newRow("unknown parameter") << "0AkMixFadeTime/kNoSuchParameter" << 0;
    // The parameter exists, but in other blocks; it is looked up only in the block named.
    QTest::newRow("parameter of another block") << "00kMixFadeTime/kPhase" << 0;
    QTest::newRow("block without k") << "0AMixFadeTime/kFadeTime" << 0;
    QTest::newRow("parameter without k") << "0AkMixFadeTime/FadeTime" << 0;
    QTest::newRow("blank in a name") << "0AkMixFadeTime/kFade Time" << 0;
    QTest::newRow("second slash") << "0AkMixFadeTime/kFadeTime/kFadeTime" << 0;
    // 18 is 24 in decimal, one past the last mix (0 to 23).
    QTest::newRow("element beyond block") << "18kMixFadeTime/kFadeTime" << 0;
    // The range is checked after the placeholder is replaced, so a bound element can be refused
    // too.
    QTest::newRow("FE beyond block") << "FEkMixFadeTime/kFadeTime" << 24;
    // 49 + 15 is 64, one past the last input element.
    QTest::newRow("FB beyond block") << "FBkInputFadeTime/kFadeTime" << 15;
    // The placeholders end at FE; FF is read as element 255, or as nothing at all, and either way
    // is refused.
    QTest::newRow("FF is no placeholder") << "FFkMixFadeTime/kFadeTime" << 0;
    // Adding one to the largest int would overflow, which is undefined in C++. The reader has to
    // refuse such an element and not wrap to one that looks valid.
    QTest::newRow("FD bound with the largest element") << "FDkMixFadeTime/kFadeTime" << INT_MAX;
    // The same for the placeholder with the largest offset, 57.
    QTest::newRow("F9 bound with the largest element") << "F9kInputFadeTime/kFadeTime" << INT_MAX;
    // The matrix block has 8 elements and the count asks for 9.
    QTest::newRow("count beyond block")
        << "00kSetupRecallSafeMix/kRecallSafeMode;09FEkSetupRecallSafeMatrix/kRecallSafeMode" << 0;
    // A part has to cover at least one element.
    QTest::newRow("zero count") << "00kInputMute/kMuteAssign;0000kMuteSafeInput/kMuteSafeOn" << 0;
    QTest::newRow("bad count") << "00kInputMute/kMuteAssign;XX00kMuteSafeInput/kMuteSafeOn" << 0;
    // A semicolon at the end opens a part that has nothing in it.
    QTest::newRow("empty later part") << "00kInputMute/kMuteAssign;" << 0;
    // One bad part refuses the whole address; the good part in front of it must not come back
    // alone.
    QTest::newRow("bad later part") << "00kInputMute/kMuteAssign;0100kNoSuchBlock/kMuteSafeOn" << 0;
    // Forms of the strip, meter, group and effect windows gone wrong.
    QTest::newRow("element only") << "0a" << 0;
    // This prints "05", an element with no block behind it.
    QTest::newRow("meter point outside its list") << QString::asprintf("%02x", 5) << 5;
    // A width of 2 does not cut -1 short: it prints as FFFFFFFF, eight digits in front of the
    // block name where two are allowed.
    QTest::newRow("unknown effect type") << QString::asprintf("%2XkEffectAddOnEnable/kAddOnEnable", -1) << 0;
    QTest::newRow("send template") << "FCkInputToMix/kMix%1Level" << 0;
    // Here the unfilled %1 sits in the element itself, so its second character is a percent sign.
    QTest::newRow("DCA template") << "0%1kDCAName/kNameShort" << 0;
    QTest::newRow("misspelt block") << "FCkInputFadr/kFader" << 0;
    QTest::newRow("misspelt parameter") << "FEkBackupKeySelect/kKeySelectSelCH" << 0;
    // Names are compared with their case: kMeterCueRaw exists, kmeterCueRaw does not.
    QTest::newRow("case of a name") << "00kmeterCueRaw/kMeterCuePreDelay" << 0;
    // The table has elements 0 to 7, and FD turns 7 into 8.
    QTest::newRow("FD past the key table") << "FDkBackupKeySelect/kKeySelectSelCh" << 7;
    // 57 + 7 is 64, past the last input element. The strips bind no higher than 6.
    QTest::newRow("F9 past the inputs") << "F9kInputFader/kFader" << 7;
    // The cue meter block has elements 0 and 1 only.
    QTest::newRow("cue meter 2") << "02kMeterCueRaw/kMeterCuePreDelay" << 0;
    // Units count from zero, so 08 would be the ninth of eight.
    QTest::newRow("unit 9") << "08kEffect/kEffectType" << 0;
}

void tst_ParameterAddress::badForms()
{
    QFETCH(QString, address);
    QFETCH(int, element);
    QString error;
    QVERIFY(CParameterAddress_orbix::read(address, element, &error).isEmpty());
    // A refusal has to come with a reason, since callers see nothing else but an empty list.
    QVERIFY(!error.isEmpty());
}

void tst_ParameterAddress::numberedBlocks_data()
{
    // The windows read and write these by number; the names must be the same parameters.
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("module");
    QTest::addColumn<int>("parameter");
    QTest::addColumn<int>("index");

    QTest::newRow("127") << "05kPatchInOMNIOutSrc/kPatchOut" << 127 << 0 << 5;
    QTest::newRow("135") << "17kPatchOutOMNIOutSrc/kPatchOut" << 135 << 0 << 23;
    // The names count the slot outputs from one and the parameters from zero: kSlotOut16 is
    // parameter 15.
    QTest::newRow("128") << "03kPatchInSlotOutSrc/kSlotOut16" << 128 << 15 << 3;
    QTest::newRow("136") << "00kPatchOutSlotOutSrc/kSlotOut11" << 136 << 10 << 0;
    QTest::newRow("131") << "05kPatchInD2TROutSrc/kPatchOut" << 131 << 0 << 5;
    QTest::newRow("139") << "00kPatchOutD2TROutSrc/kPatchOut" << 139 << 0 << 0;
    QTest::newRow("146") << "0BkSetupPreferences/kPreference" << 146 << 0 << 11;
    // These parameter numbers are not the places of the names in this table; 8 and 7 are what the
    // windows pass as numbers.
    QTest::newRow("197 machine") << "00kSetupDIOCascade/kDIOMachineID" << 197 << 8 << 0;
    QTest::newRow("197 type") << "00kSetupDIOCascade/kDIOCascadeType" << 197 << 7 << 0;
    QTest::newRow("354") << "00kKVQSetup/kKVQOutPort" << 354 << 8 << 0;
}

void tst_ParameterAddress::numberedBlocks()
{
    QFETCH(QString, address);
    QFETCH(int, module);
    QFETCH(int, parameter);
    QFETCH(int, index);
    // The error text is optional and can be left out.
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, 0);
    // QCOMPARE leaves the test when it fails, so parts[0] below is not reached with an empty list.
    QCOMPARE(parts.size(), 1);
    QCOMPARE(parts[0].moduleId, module);
    QCOMPARE(parts[0].parameter, parameter);
    QCOMPARE(parts[0].firstElement, index);
}

void tst_ParameterAddress::formNamesResolve_data()
{
    QTest::addColumn<QString>("address");
    // Every block and parameter the scene and output port windows name.
    const char *addresses[] = {
        "00kSetupPairMode/kPairMode",
        "00kInputFadeTime/kFadeLevelOn",
        "2FkInputFadeTime/kFadeTime",
        "36kInputFadeTime/kFadeStartOffset",
        "17kMixFadeTime/kFadeTime",
        "07kMatrixFadeTime/kFadeStartOffset",
        "02kStereoFadeTime/kFadeLevelOn",
        "07kDCAFadeTime/kFadeTime",
        "00kSceneFadeTimeEnable/kFadeLevelOn",
        "00kSceneFadeTimeEnable/kFadePanOn",
        "00kSceneFadeTimeEnable/kFadePanMode",
        "69kSetupOutPortPhase/kPhase",
        "20kSetupOutPortAttLevel/kOutPortLevel",
        "37kNameInputChannel/kNameShort",
        "17kNameMixModule/kNameShort",
        "07kNameMatrixModule/kNameShort",
        "03kNameStereoOutModule/kNameShort",
        "01kBackupDIOSlot/kSlotCardID",
        "00kSetupDIOCascade/kDIOMachineID",
        "00kSetupDIOCascade/kDIOCascadeType",
        "00kKVQSetup/kKVQOutPort",
    };
    // The address is also the name of its row, so a failure names the address that no longer
    // resolves.
    for (const char *address : addresses)
        QTest::newRow(address) << QString::fromLatin1(address);
}

void tst_ParameterAddress::formNamesResolve()
{
    QFETCH(QString, address);
    QString error;
    // Only that the names are known is checked here; which parameter they reach is the matter of
    // the other tables.
    QVERIFY2(!CParameterAddress_orbix::read(address, 0, &error).isEmpty(), qPrintable(error));
}

void tst_ParameterAddress::windowForms_data()
{
    // The addresses of the group, strip, meter, patch, effect and setup windows, each as
    // the window binds it: the block and parameter it must reach ("*": the whole block)
    // and the element.
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("block");
    QTest::addColumn<QString>("parameter");
    QTest::addColumn<int>("index");

    // The row name includes the bound element because the same address occurs with several of
    // them, as FDkBackupKeySelect does with 0 and 6.
    const auto row = [](const char *address, int element, const char *block, const char *parameter, int index) {
        QTest::addRow("%s @%d", address, element)
            << QString::fromLatin1(address) << element << QString::fromLatin1(block) << QString::fromLatin1(parameter)
            << index;
    };
    // Groups.
    row("FEkInputMute/kMuteAssign", 63, "kInputMute", "kMuteAssign", 63);
    row("07kSceneMuteMaster/kMuteMaster", 0, "kSceneMuteMaster", "kMuteMaster", 7);
    row("17kMuteSafeMix/kMuteSafeOn", 0, "kMuteSafeMix", "kMuteSafeOn", 23);
    row("02kMuteSafeStereo/kMuteSafeOn", 0, "kMuteSafeStereo", "kMuteSafeOn", 2);
    row("07kMuteSafeMatrix/kMuteSafeOn", 0, "kMuteSafeMatrix", "kMuteSafeOn", 7);
    // Blank-padded and lower-case digits as a run-time format prints them: " a" is 10, " f" is 15
    // and "3f" is 63.
    row(" akMuteSafeInput/kMuteSafeOn", 0, "kMuteSafeInput", "kMuteSafeOn", 10);
    row(" fkMuteSafeInput/kMuteSafeOn", 0, "kMuteSafeInput", "kMuteSafeOn", 15);
    row("3fkMuteSafeInput/kMuteSafeOn", 0, "kMuteSafeInput", "kMuteSafeOn", 63);
    row("FEkInputDCA/kDCAAssign", 0, "kInputDCA", "kDCAAssign", 0);
    row("FEkMixDCA/kDCAAssign", 23, "kMixDCA", "kDCAAssign", 23);
    row("FEkStereoDCA/kDCAAssign", 3, "kStereoDCA", "kDCAAssign", 3);
    row("07kDCAName/kNameShort", 0, "kDCAName", "kNameShort", 7);
    // Stereo input strips (elements 0, 2, 4, 6) and effect returns.
    row("FCkPatchInInput/kPatchIn", 0, "kPatchInInput", "kPatchIn", 0x30);
    row("FBkPatchInInput/kPatchIn", 6, "kPatchInInput", "kPatchIn", 0x37);
    // The effect returns do the same with FA and F9, which start at 0x38 and 0x39.
    row("FAkPatchInInput/kPatchIn", 2, "kPatchInInput", "kPatchIn", 0x3A);
    row("F9kPatchInInput/kPatchIn", 6, "kPatchInInput", "kPatchIn", 0x3F);
    // No parameter is named, so the strip gets every parameter of its one element, here 0x34.
    row("FCkPatchInInput", 4, "kPatchInInput", "*", 0x34);
    row("FCkInputHPF/kEQHPFFreq", 2, "kInputHPF", "kEQHPFFreq", 0x32);
    row("FAkInputHPF/kEQHPFOn", 0, "kInputHPF", "kEQHPFOn", 0x38);
    row("FBkInputPhase/kPhase", 0, "kInputPhase", "kPhase", 0x31);
    row("FCkInputInsert/kInsertOn", 0, "kInputInsert", "kInsertOn", 0x30);
    // The empty parameter after the slash resolves to the block's first one, kDirectOutOn.
    row("FCkInputDirectOut/", 0, "kInputDirectOut", "kDirectOutOn", 0x30);
    row("FCkInputGate/kGateOn", 0, "kInputGate", "kGateOn", 0x30);
    row("FEkInputGate/kGateThreshold", 4, "kInputGate", "kGateThreshold", 4);
    row("FEkInputComp/kCompThreshold", 6, "kInputComp", "kCompThreshold", 6);
    row("FCkMeterInputRaw/kMeterInCompGR", 6, "kMeterInputRaw", "kMeterInCompGR", 0x36);
    row("FBkMeterInputRaw/kMeterInGateGR", 0, "kMeterInputRaw", "kMeterInGateGR", 0x31);
    row("FCkInputEQ", 0, "kInputEQ", "*", 0x30);
    row("FCkInputDelay/kDelayTime", 2, "kInputDelay", "kDelayTime", 0x32);
    row("FCkInputPan/kChannelPan", 0, "kInputPan", "kChannelPan", 0x30);
    row("FAkInputPan/kPanMode", 6, "kInputPan", "kPanMode", 0x3E);
    row("FEkBackupKeySelect/kKeySelectSelCh", 6, "kBackupKeySelect", "kKeySelectSelCh", 6);
    // FD reaches the odd neighbour of the bound element: 0 gives 1 and 6 gives 7.
    row("FDkBackupKeySelect/kKeySelectSelCh", 0, "kBackupKeySelect", "kKeySelectSelCh", 1);
    row("FDkBackupKeySelect/kKeySelectSelCh", 6, "kBackupKeySelect", "kKeySelectSelCh", 7);
    row("FCkInputOn/kChannelOn", 0, "kInputOn", "kChannelOn", 0x30);
    row("FCkInputFader/kFader", 6, "kInputFader", "kFader", 0x36);
    row("F9kMeterInputRaw", 0, "kMeterInputRaw", "*", 0x39);
    row("FAkInputDCA/kDCAAssign", 0, "kInputDCA", "kDCAAssign", 0x38);
    row("FCkSetupCueInput/kCueOn", 0, "kSetupCueInput", "kCueOn", 0x30);
    row("F9kNameInputChannel/kNameShort", 6, "kNameInputChannel", "kNameShort", 0x3F);
    row("00kSceneSurroundMode/kSurroundMode", 0, "kSceneSurroundMode", "kSurroundMode", 0);
    row("00kSetupSurrBusGroup/kSurrBusGroup", 0, "kSetupSurrBusGroup", "kSurrBusGroup", 0);
    // Meter pages.
    row("00kSetupMeterSetup/kMeterSetupPeakHold", 0, "kSetupMeterSetup", "kMeterSetupPeakHold", 0);
    row("00kSetupMeterSetup/kMeterSetupInpPoint", 0, "kSetupMeterSetup", "kMeterSetupInpPoint", 0);
    row("00kSetupMeterSetup/kMeterSetupOutPoint", 0, "kSetupMeterSetup", "kMeterSetupOutPoint", 0);
    row("00kSetupMeterSetup/kMeterSetupCuePoint", 0, "kSetupMeterSetup", "kMeterSetupCuePoint", 0);
    row("3fkMeterInputRaw/kMeterInPreAtt", 63, "kMeterInputRaw", "kMeterInPreAtt", 63);
    // The digits in the address are hexadecimal and the bound element is decimal, so 32 and 50 are
    // the same input.
    row("32kMeterInputRaw/kMeterInPostOn", 50, "kMeterInputRaw", "kMeterInPostOn", 0x32);
    row("17kMeterMixRaw/kMeterOutPreEQ", 23, "kMeterMixRaw", "kMeterOutPreEQ", 23);
    // The page binds with its own running number, 30, but the 06 in the address decides. The same
    // goes for 35 and 37 in the next two rows.
    row("06kMeterMatrixRaw/kMeterOutPostDelay", 30, "kMeterMatrixRaw", "kMeterOutPostDelay", 6);
    row("03kMeterStereoRaw/kMeterOutPostFader", 35, "kMeterStereoRaw", "kMeterOutPostFader", 3);
    row("01kMeterCueRaw/kMeterCuePostDelay", 37, "kMeterCueRaw", "kMeterCuePostDelay", 1);
    row("0fkMeterSigmaClip/kMeterStIn_FxRtn", 15, "kMeterSigmaClip", "kMeterStIn_FxRtn", 15);
    row("09kMeterSigmaClip/kMeterMatrix_Stereo", 9, "kMeterSigmaClip", "kMeterMatrix_Stereo", 9);
    row("17kMeterSigmaClip/kMeterInput25_48", 0, "kMeterSigmaClip", "kMeterInput25_48", 23);
    row("2ekInputPair/kPair", 0, "kInputPair", "kPair", 46);
    row("06kMatrixPair/kPair", 0, "kMatrixPair", "kPair", 6);
    row("28kInputFader/kFader", 40, "kInputFader", "kFader", 40);
    row("07kMatrixFader/kFader", 31, "kMatrixFader", "kFader", 7);
    row("03kStereoFader/kFader", 35, "kStereoFader", "kFader", 3);
    row("17kMixFader/kFader", 23, "kMixFader", "kFader", 23);
    // Patch pages and setup.
    row("00kSetupVSCOn/kVSCOn", 0, "kSetupVSCOn", "kVSCOn", 0);
    row("00kNumActiveFx/kActiveFx", 0, "kNumActiveFx", "kActiveFx", 0);
    row("00kKVQSetup/kKVQInPort", 0, "kKVQSetup", "kKVQInPort", 0);
    row("03kPatchOutEffectSrc/kEffectIn1", 0, "kPatchOutEffectSrc", "kEffectIn1", 3);
    // This spelling is not the catalogue's own: the reader takes it as another name of
    // kPatchInD2TROutSrc and its parameter kPatchOut.
    row("05kPatchInD2trSrc/kD2trOut", 0, "kPatchInD2TROutSrc", "kPatchOut", 5);
    // Likewise the singular form has to reach kSetupPreferences.
    row("FEkSetupPreference/kPreference", 10, "kSetupPreferences", "kPreference", 10);
    // Effect editors: the unit is the element.
    row("FEkEffect/kEffectType", 7, "kEffect", "kEffectType", 7);
    row("FEkEffect/kEffectUtility", 0, "kEffect", "kEffectUtility", 0);
    row("FEkEffect/kEffectParam27", 3, "kEffect", "kEffectParam27", 3);
    // The whole block of one unit, here the third.
    row("FEkEffect", 2, "kEffect", "*", 2);
    // 34 is hexadecimal for 52; these addresses carry a fixed element and no placeholder.
    row("34kEffectAddOnEnable/kAddOnEnable", 0, "kEffectAddOnEnable", "kAddOnEnable", 52);
    row("FEkBackupEffect/kEffectVUAdjust", 5, "kBackupEffect", "kEffectVUAdjust", 5);
    row("FEkMeterEffectRaw/kMeterVU6", 7, "kMeterEffectRaw", "kMeterVU6", 7);
    row("FEkMeterEffectRaw/kMeterGR2", 0, "kMeterEffectRaw", "kMeterGR2", 0);
}

void tst_ParameterAddress::windowForms()
{
    QFETCH(QString, address);
    QFETCH(int, element);
    QFETCH(QString, block);
    QFETCH(QString, parameter);
    QFETCH(int, index);
    QString error;
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, element, &error);
    // The size is checked first because everything below looks at parts[0]. None of these
    // addresses is a composite.
    QVERIFY2(parts.size() == 1, qPrintable(error));
    const TCatalogueBlock *expected = CConsoleCatalogue_orbix::instance().block(block);
    // A block name missing from the catalogue stops here, before the pointer is used.
    QVERIFY(expected);
    QCOMPARE(parts[0].moduleId, int(expected->moduleId));
    QCOMPARE(parts[0].allParameters, parameter == u"*");
    // For a whole block there is no single parameter to compare, so only the flag above is
    // checked.
    if (parameter != u"*")
        QCOMPARE(parts[0].parameter, int(CConsoleCatalogue_orbix::parameter(*expected, parameter)->number));
    QCOMPARE(parts[0].firstElement, index);
}

void tst_ParameterAddress::catalogueIsConsistent()
{
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    QSet<int> ids;
    QSet<QString> names;
    for (const TCatalogueBlock &block : catalogue.blocks()) {
        // Blocks are found by number as well as by name, so a duplicate of either would make one
        // of the two blocks unreachable or ambiguous.
        QVERIFY2(!ids.contains(block.moduleId), block.name);
        QVERIFY2(!names.contains(QLatin1StringView(block.name)), block.name);
        ids.insert(block.moduleId);
        names.insert(QLatin1StringView(block.name));
        // Zero stays free because partnerModule uses it for "no partner". The upper bound keeps
        // the number within sixteen bits, the width it has in an undo record's name entry.
        QVERIFY(block.moduleId > 0 && block.moduleId <= 0xFFFF);
        // Elements from F9 upwards would be mistaken for the placeholders F9 to FE in an address.
        QVERIFY(block.elementCount > 0 && block.elementCount < 0xF9);
        // An address with an empty parameter takes the block's first one, so there has to be one.
        QVERIFY(!block.parameters.empty());
        if (block.partnerModule) {
            const TCatalogueBlock *partner = catalogue.block(block.partnerModule);
            QVERIFY(partner);
            // Partners have to name each other and be of equal size, so that each element of one
            // has its counterpart in the other, whichever side is written.
            QCOMPARE(partner->partnerModule, block.moduleId);
            QCOMPARE(partner->elementCount, block.elementCount);
        }
        for (const TCatalogueParameter &parameter : block.parameters) {
            // The reader refuses a parameter without the leading k, so such an entry could never
            // be addressed.
            QVERIFY(parameter.name[0] == 'k');
            // The range is checked for numeric parameters only; a name has default texts instead,
            // which are checked for length.
            if (parameter.kind != TParameterKind::Name) {
                QVERIFY(parameter.minimum <= parameter.defaultValue);
                QVERIFY(parameter.defaultValue <= parameter.maximum);
            } else {
                // A short name holds four characters, so every default short name fits them
                // (an editor of four characters would show "MIX10" as "MIX1").
                const bool shortName = qstrcmp(parameter.name, "kNameShort") == 0;
                // Every element is tried because the default name contains its number and gets
                // longer with it: MIX9 has four characters, MIX10 five.
                for (int element = 0; element < block.elementCount; ++element) {
                    const QString name = CConsoleCatalogue_orbix::defaultName(parameter, element);
                    QVERIFY2(name.size() <= (shortName ? CConsoleCatalogue_orbix::kShortNameLength
                                                       : CConsoleCatalogue_orbix::kMaxNameLength),
                             qPrintable(name));
                }
            }
        }
    }
}

// The reader and the catalogue need no application object, so none is created.
QTEST_APPLESS_MAIN(tst_ParameterAddress)
#include "tst_parameteraddress.moc"
