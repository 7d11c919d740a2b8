// The address reader and the catalogue behind it: every form the windows write, and
// the texts that must be refused rather than bound to a wrong parameter.
#include <consolecatalogue.h>
#include <parameteraddress.h>

#include <QTest>

#include <climits>

namespace {

int moduleOf(const char *blockName)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(QString::fromLatin1(blockName));
    return block ? block->moduleId : -1;
}

// "module:parameter:first:count" per part, "module:*:first:count" for a whole block.
QString describe(const QList<TAddressPart> &parts)
{
    QStringList out;
    for (const TAddressPart &part : parts)
        out << QStringLiteral("%1:%2:%3:%4")
                   .arg(part.moduleId)
                   .arg(part.allParameters ? QStringLiteral("*") : QString::number(part.parameter))
                   .arg(part.firstElement)
                   .arg(part.elementCount);
    return out.join(u';');
}

QString part(const char *block, int parameter, int first, int count = 1)
{
    return QStringLiteral("%1:%2:%3:%4").arg(moduleOf(block)).arg(parameter).arg(first).arg(count);
}

} // namespace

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
    void catalogueIsConsistent();
};

void tst_ParameterAddress::goodForms_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("element");
    QTest::addColumn<QString>("expected");

    QTest::newRow("upper-case element") << "0AkMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 10);
    QTest::newRow("lower-case element") << "0akMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 10);
    QTest::newRow("run-time lower case")
        << QString::asprintf("%02xkMixFadeTime/kFadeTime", 10) << 0 << part("kMixFadeTime", 1, 10);
    QTest::newRow("blank-padded element") << " 5kMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 5);
    QTest::newRow("blank-padded hex digit") << " bkMixFadeTime/kFadeTime" << 0 << part("kMixFadeTime", 1, 11);
    QTest::newRow("zero and %1") << QStringLiteral("0%1kMixFadeTime/kFadeTime").arg(7) << 0
                                 << part("kMixFadeTime", 1, 7);
    QTest::newRow("input 48") << "2FkInputFadeTime/kFadeTime" << 0 << part("kInputFadeTime", 1, 0x2F);
    QTest::newRow("effect return 4") << "3EkInputFadeTime/kFadeLevelOn" << 0 << part("kInputFadeTime", 0, 0x3E);
    QTest::newRow("last output port") << "6EkSetupOutPortAttLevel/kOutPortLevel" << 0
                                      << part("kSetupOutPortAttLevel", 0, 0x6E);
    QTest::newRow("element given is ignored") << "02kStereoFadeTime/kFadeLevelOn" << 9
                                              << part("kStereoFadeTime", 0, 2);
    QTest::newRow("FE bound with 5") << "FEkInputFadeTime/kFadeLevelOn" << 5 << part("kInputFadeTime", 0, 5);
    QTest::newRow("FE bound with 0") << "FEkInputFadeTime/kFadeLevelOn" << 0 << part("kInputFadeTime", 0, 0);
    QTest::newRow("fe lower case") << "fekInputFadeTime/kFadeLevelOn" << 3 << part("kInputFadeTime", 0, 3);
    QTest::newRow("FE bound with -1") << "FEkInputFadeTime/kFadeLevelOn" << -1 << part("kInputFadeTime", 0, 0);
    QTest::newRow("FD") << "FDkInputFadeTime/kFadeTime" << 4 << part("kInputFadeTime", 1, 5);
    QTest::newRow("FC") << "FCkInputFadeTime/kFadeTime" << 2 << part("kInputFadeTime", 1, 0x32);
    QTest::newRow("FB") << "FBkInputFadeTime/kFadeTime" << 2 << part("kInputFadeTime", 1, 0x33);
    QTest::newRow("FA") << "FAkInputFadeTime/kFadeTime" << 6 << part("kInputFadeTime", 1, 0x3E);
    QTest::newRow("F9") << "F9kInputFadeTime/kFadeTime" << 6 << part("kInputFadeTime", 1, 0x3F);
    QTest::newRow("block only")
        << "FCkInputFadeTime" << 0
        << QStringLiteral("%1:*:48:1").arg(moduleOf("kInputFadeTime"));
    QTest::newRow("block and slash")
        << "00kSceneFadeTimeEnable/" << 0 << QStringLiteral("%1:*:0:1").arg(moduleOf("kSceneFadeTimeEnable"));
    QTest::newRow("composite grid")
        << "FEkSetupRecallSafeMix/kRecallSafeMode;08FEkSetupRecallSafeMatrix/kRecallSafeMode;"
           "04FEkSetupRecallSafeStereo/kRecallSafeMode"
        << 0
        << part("kSetupRecallSafeMix", 1, 0, 24) + u';' + part("kSetupRecallSafeMatrix", 1, 0, 8) + u';'
               + part("kSetupRecallSafeStereo", 1, 0, 4);
    QTest::newRow("composite names")
        << "FEkNameInputChannel/kNameShort;18FEkNameMixModule/kNameShort;08FEkNameMatrixModule/kNameShort;"
           "04FEkNameStereoOutModule/kNameShort"
        << 0
        << part("kNameInputChannel", 0, 0, 64) + u';' + part("kNameMixModule", 0, 0, 24) + u';'
               + part("kNameMatrixModule", 0, 0, 8) + u';' + part("kNameStereoOutModule", 0, 0, 4);
    QTest::newRow("composite singles")
        << "00kInputMute/kMuteAssign;0100kSetupRecallSafeIn/kRecallSafeOn;0100kMuteSafeInput/kMuteSafeOn" << 0
        << part("kInputMute", 0, 0, 64) + u';' + part("kSetupRecallSafeIn", 0, 0) + u';'
               + part("kMuteSafeInput", 0, 0);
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
    QVERIFY2(!parts.isEmpty(), qPrintable(error));
    QCOMPARE(describe(parts), expected);
}

void tst_ParameterAddress::badForms_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<int>("element");

    QTest::newRow("empty") << "" << 0;
    QTest::newRow("starts with k") << "kPatchOutOMNIOutSrc/kPatchOut" << 0;
    QTest::newRow("template left") << "%02xkMixFadeTime/kFadeTime" << 0;
    QTest::newRow("template in parameter") << "00kPatchOutSlotOutSrc/kSlotOut%d" << 0;
    QTest::newRow("arg left") << "00kMixFadeTime/kFade%1" << 0;
    QTest::newRow("bad digits") << "GGkMixFadeTime/kFadeTime" << 0;
    QTest::newRow("one digit") << "AkMixFadeTime/kFadeTime" << 0;
    QTest::newRow("blank after digit") << "5 kMixFadeTime/kFadeTime" << 0;
    QTest::newRow("too short") << "0" << 0;
    QTest::newRow("unknown block") << "0AkNoSuchBlock/kFadeTime" << 0;
    QTest::newRow("unknown parameter") << "0AkMixFadeTime/kNoSuchParameter" << 0;
    QTest::newRow("parameter of another block") << "00kMixFadeTime/kPhase" << 0;
    QTest::newRow("block without k") << "0AMixFadeTime/kFadeTime" << 0;
    QTest::newRow("parameter without k") << "0AkMixFadeTime/FadeTime" << 0;
    QTest::newRow("blank in a name") << "0AkMixFadeTime/kFade Time" << 0;
    QTest::newRow("second slash") << "0AkMixFadeTime/kFadeTime/kFadeTime" << 0;
    QTest::newRow("element beyond block") << "18kMixFadeTime/kFadeTime" << 0;
    QTest::newRow("FE beyond block") << "FEkMixFadeTime/kFadeTime" << 24;
    QTest::newRow("FB beyond block") << "FBkInputFadeTime/kFadeTime" << 15;
    QTest::newRow("FF is no placeholder") << "FFkMixFadeTime/kFadeTime" << 0;
    QTest::newRow("FD bound with the largest element") << "FDkMixFadeTime/kFadeTime" << INT_MAX;
    QTest::newRow("F9 bound with the largest element") << "F9kInputFadeTime/kFadeTime" << INT_MAX;
    QTest::newRow("count beyond block")
        << "00kSetupRecallSafeMix/kRecallSafeMode;09FEkSetupRecallSafeMatrix/kRecallSafeMode" << 0;
    QTest::newRow("zero count") << "00kInputMute/kMuteAssign;0000kMuteSafeInput/kMuteSafeOn" << 0;
    QTest::newRow("bad count") << "00kInputMute/kMuteAssign;XX00kMuteSafeInput/kMuteSafeOn" << 0;
    QTest::newRow("empty later part") << "00kInputMute/kMuteAssign;" << 0;
    QTest::newRow("bad later part") << "00kInputMute/kMuteAssign;0100kNoSuchBlock/kMuteSafeOn" << 0;
}

void tst_ParameterAddress::badForms()
{
    QFETCH(QString, address);
    QFETCH(int, element);
    QString error;
    QVERIFY(CParameterAddress_orbix::read(address, element, &error).isEmpty());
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
    QTest::newRow("128") << "03kPatchInSlotOutSrc/kSlotOut16" << 128 << 15 << 3;
    QTest::newRow("136") << "00kPatchOutSlotOutSrc/kSlotOut11" << 136 << 10 << 0;
    QTest::newRow("131") << "05kPatchInD2TROutSrc/kPatchOut" << 131 << 0 << 5;
    QTest::newRow("139") << "00kPatchOutD2TROutSrc/kPatchOut" << 139 << 0 << 0;
    QTest::newRow("146") << "0BkSetupPreferences/kPreference" << 146 << 0 << 11;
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
    const QList<TAddressPart> parts = CParameterAddress_orbix::read(address, 0);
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
    for (const char *address : addresses)
        QTest::newRow(address) << QString::fromLatin1(address);
}

void tst_ParameterAddress::formNamesResolve()
{
    QFETCH(QString, address);
    QString error;
    QVERIFY2(!CParameterAddress_orbix::read(address, 0, &error).isEmpty(), qPrintable(error));
}

void tst_ParameterAddress::catalogueIsConsistent()
{
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    QSet<int> ids;
    QSet<QString> names;
    for (const TCatalogueBlock &block : catalogue.blocks()) {
        QVERIFY2(!ids.contains(block.moduleId), block.name);
        QVERIFY2(!names.contains(QLatin1StringView(block.name)), block.name);
        ids.insert(block.moduleId);
        names.insert(QLatin1StringView(block.name));
        QVERIFY(block.moduleId > 0 && block.moduleId <= 0xFFFF);
        QVERIFY(block.elementCount > 0 && block.elementCount < 0xF9);
        QVERIFY(!block.parameters.empty());
        if (block.partnerModule) {
            const TCatalogueBlock *partner = catalogue.block(block.partnerModule);
            QVERIFY(partner);
            QCOMPARE(partner->partnerModule, block.moduleId);
            QCOMPARE(partner->elementCount, block.elementCount);
        }
        for (const TCatalogueParameter &parameter : block.parameters) {
            QVERIFY(parameter.name[0] == 'k');
            if (parameter.kind == TParameterKind::Value) {
                QVERIFY(parameter.minimum <= parameter.defaultValue);
                QVERIFY(parameter.defaultValue <= parameter.maximum);
            } else {
                QVERIFY(CConsoleCatalogue_orbix::defaultName(parameter, block.elementCount - 1).size()
                        <= CConsoleCatalogue_orbix::kMaxNameLength);
            }
        }
    }
}

QTEST_APPLESS_MAIN(tst_ParameterAddress)
#include "tst_parameteraddress.moc"
