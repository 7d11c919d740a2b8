// The five patch change confirmations against a model whose texts name their table and
// value ("15:3"): when they ask, what they ask, whose present user they read, and what
// the answer does.
#include <nspatchcommon.h>

#include <consoletestdoubles.h>
#include <fakememapi.h>
#include <scriptedpromptprovider.h>

#include <cpopup_orbix.h>
#include <csearchablepopup.h>

#include <QTest>

#include <memory>

using namespace NSPatchCommon;

namespace {

constexpr int kInputPatchModule = 0x416;

class ConfirmModel : public TestLib::FakeMemAPI
{
public:
    FakePreferences preferences_;
    bool hasPreferences = true;
    // A key that was not set reads as 0, which the confirmations take for no present user.
    QMap<QList<int>, int> values; // (module, parameter, element) -> value
    // Reads in call order, hits and misses alike, so a row can check which cells were looked up
    // and where the search stopped.
    QList<QList<int>> reads;
    QList<int> tablesWithoutTexts; // the model leaves the text as it is

    IPrefsQuery *preferences() override { return hasPreferences ? &preferences_ : nullptr; }
    int getValue(int module, int parameter, int element, int, int) override
    {
        reads.append({module, parameter, element});
        return values.value({module, parameter, element});
    }
    // The text is built from table and value, 23 and 48 give "23:48", so an expected question
    // shows which table each name came from. A silenced table also returns S_OK but does not touch
    // the text, which leaves the caller's starting text in place.
    HRESULT valueText(short, int table, QString *text, int, int value, int, int, int) override
    {
        if (tablesWithoutTexts.contains(table))
            return S_OK;
        *text = QStringLiteral("%1:%2").arg(table).arg(value);
        return S_OK;
    }
    HRESULT resolveNames(TParamNameEntry *table) override
    {
        for (; table->name; ++table) {
            if (qstrcmp(table->name, "kPatchInInput/kPatchIn") == 0) {
                table->moduleId = kInputPatchModule;
                table->parameterId = 0;
            }
        }
        return S_OK;
    }
};

} // namespace

class tst_PatchConfirmations : public QObject
{
    Q_OBJECT

private slots:
    void fixedDestinationNames();
    void confirm_data();
    void confirm();
    void inputPatchNamesResolvedWithAModel();
    void namesTheModelHasNoTextFor();
};

void tst_PatchConfirmations::fixedDestinationNames()
{
    QCOMPARE(NSPatchCommon::fixedDestinationNames(),
             QStringList({"MONITOR L", "MONITOR R", "MONITOR C", "OSC", "TALKBACK", "CUE L", "CUE R"}));
}

void tst_PatchConfirmations::confirm_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("preferences"); // bit 0: preference 5, bit 1: preference 13; -1: no preferences
    QTest::addColumn<int>("index");
    QTest::addColumn<int>("oldValue");
    QTest::addColumn<int>("newValue");
    QTest::addColumn<QList<int>>("users"); // module, parameter, element, value ...
    QTest::addColumn<QString>("question"); // empty: none asked
    QTest::addColumn<QList<int>>("reads"); // module, parameter, element ...; -1 alone: not checked

    const QList<int> any{-1};
    // Bit masks for the preferences column, not preference numbers: confirm() turns 1 into
    // preference 5 and 2 into preference 13.
    const int p5 = 1;
    const int p13 = 2;

    QTest::newRow("no preferences object") << "in" << -1 << 48 << 3 << 5 << QList<int>{} << "" << QList<int>{};
    QTest::newRow("preferences off") << "in" << 0 << 48 << 3 << 5 << QList<int>{kInputPatchModule, 0, 48, 3} << ""
                                     << QList<int>{};
    // Preference 13 alone looks the channel up first; element 48 reads 0, so there is nothing to
    // replace and no question.
    QTest::newRow("in, 13, channel unpatched")
        << "in" << p13 << 48 << 0 << 5 << QList<int>{} << "" << QList<int>{kInputPatchModule, 0, 48};
    // A new value of 0 ends it before the lookup: no read, although the channel holds 3.
    QTest::newRow("in, 13, to none") << "in" << p13 << 48 << 3 << 0 << QList<int>{kInputPatchModule, 0, 48, 3} << ""
                                     << QList<int>{};
    QTest::newRow("in, 13, replaced") << "in" << p13 << 50 << 3 << 5 << QList<int>{kInputPatchModule, 0, 50, 3}
                                      << "Change Patch?\n[23:50] : 15:3 -> 15:5" << QList<int>{kInputPatchModule, 0, 50};
    QTest::newRow("in, 5, from none") << "in" << p5 << 48 << 0 << 5 << QList<int>{}
                                      << "Change Patch?\n[23:48] : 15:0 -> 15:5" << QList<int>{};
    QTest::newRow("in, 5, to none") << "in" << p5 << 48 << 5 << 0 << QList<int>{}
                                    << "Change Patch?\n[23:48] : 15:5 -> 15:0" << any;

    // Port 5 is looked up at element 4, one less, in module 127 and then 135. Both read 0 and the
    // old value is 0 too, so no question.
    QTest::newRow("out, 13, free port") << "out" << p13 << 3 << 0 << 5 << QList<int>{} << ""
                                        << QList<int>{127, 0, 4, 135, 0, 4};
    // The first hit ends the search: module 127 gives 7 at element 4 and 135 is not read. The user
    // 7 is named by table 17.
    QTest::newRow("out, 13, port in use")
        << "out" << p13 << 3 << 0 << 5 << QList<int>{127, 0, 4, 7}
        << "Change patch?\n[23:3] : 25:0 -> 25:5\n\n17:7 is already patched to 25:5.\n\nYes to cancel the current "
           "23:3 output patches."
        << QList<int>{127, 0, 4};
    // Port 30 falls in another pair, 128 and 136, at parameter 5, element 0. The first reads 0, so
    // the second is asked and gives 9.
    QTest::newRow("out, 13, second module in use")
        << "out" << p13 << 3 << 0 << 30 << QList<int>{136, 5, 0, 9}
        << "Change patch?\n[23:3] : 25:0 -> 25:30\n\n17:9 is already patched to 25:30.\n\nYes to cancel the "
           "current 23:3 output patches."
        << QList<int>{128, 5, 0, 136, 5, 0};
    // Port 5 has no user, but the old value 2 is an output to be replaced, so the question comes
    // without the "already patched" paragraph.
    QTest::newRow("out, 13, had an output")
        << "out" << p13 << 3 << 2 << 5 << QList<int>{}
        << "Change patch?\n[23:3] : 25:2 -> 25:5\n\nYes to cancel the current 23:3 output patches." << any;
    // Port 92 leads to module 129, parameter 1, element 1, and its user is named by table 16 where
    // the rows above use 17.
    QTest::newRow("out, effect inputs table 16")
        << "out" << p13 << 3 << 0 << 92 << QList<int>{129, 1, 1, 4}
        << "Change patch?\n[23:3] : 25:0 -> 25:92\n\n16:4 is already patched to 25:92.\n\nYes to cancel the "
           "current 23:3 output patches."
        << QList<int>{129, 1, 1};
    // 99, 101 and 107 probe the fixed names: the seven of fixedDestinationNames() cover 100 to
    // 106, so 101 is the second, MONITOR R, while 99 just below and 107 just above are named by
    // table 23.
    QTest::newRow("out, destination 99 by table 23")
        << "out" << p5 << 99 << 1 << 2 << QList<int>{}
        << "Change patch?\n[23:99] : 25:1 -> 25:2\n\nYes to cancel the current 23:99 output patches." << any;
    QTest::newRow("out, destination 101 fixed")
        << "out" << p5 << 101 << 1 << 2 << QList<int>{}
        << "Change patch?\n[MONITOR R] : 25:1 -> 25:2\n\nYes to cancel the current MONITOR R output patches." << any;
    QTest::newRow("out, destination 107 by table 23")
        << "out" << p5 << 107 << 1 << 2 << QList<int>{}
        << "Change patch?\n[23:107] : 25:1 -> 25:2\n\nYes to cancel the current 23:107 output patches." << any;
    // For a new value of 0 or 111 no module is read, so the question is the short one that names
    // no present user.
    QTest::newRow("out, new 0 gives text A")
        << "out" << p5 << 3 << 2 << 0 << QList<int>{}
        << "Change patch?\n[23:3] : 25:2 -> 25:0\n\nYes to cancel the current 23:3 output patches." << QList<int>{};
    QTest::newRow("out, new 111 gives text A")
        << "out" << p5 << 3 << 2 << 111 << QList<int>{}
        << "Change patch?\n[23:3] : 25:2 -> 25:111\n\nYes to cancel the current 23:3 output patches."
        << QList<int>{};

    // Port 66 is one cell, module 131, parameter 0, element 1. Values are named by table 24, the
    // user by 17, and the channel name gets "DIR " in front, in the brackets as well as in the
    // closing line.
    QTest::newRow("direct out, in use")
        << "direct" << p13 << 7 << 0 << 66 << QList<int>{131, 0, 1, 3}
        << "Change patch?\n[DIR 23:7] : 24:0 -> 24:66\n\n17:3 is already patched to 24:66.\n\nYes to cancel the "
           "current DIR 23:7 patches."
        << QList<int>{131, 0, 1};
    // Port 83 is searched at element 2 in module 130, which reads 0, and then in 138, which gives
    // 5. The user's text comes from table 18.
    QTest::newRow("insert out, insert points table 18")
        << "insertout" << p13 << 7 << 0 << 83 << QList<int>{138, 0, 2, 5}
        << "Change patch?\n[INS 23:7] : 14:0 -> 14:83\n\n18:5 is already patched to 14:83.\n\nYes to cancel the "
           "current INS 23:7 patches."
        << QList<int>{130, 0, 2, 138, 0, 2};

    // An insert input asks in the shorter form of the input patch, with the user after the values:
    // 140 is searched at element 3 of 130 and 138, and 138 gives 4.
    QTest::newRow("insert in 140, in use")
        << "insertin" << p13 << 9 << 0 << 140 << QList<int>{138, 0, 3, 4}
        << "Change Patch?\n[INS 23:9] : 151:0 -> 151:140\n\n151:140 Already Patched to 18:4"
        << QList<int>{130, 0, 3, 138, 0, 3};
    QTest::newRow("insert in, free, from none") << "insertin" << p13 << 9 << 0 << 140 << QList<int>{} << ""
                                                << QList<int>{130, 0, 3, 138, 0, 3};
    QTest::newRow("insert in, replaced") << "insertin" << p13 << 9 << 138 << 140 << QList<int>{}
                                         << "Change Patch?\n[INS 23:9] : 151:138 -> 151:140" << any;
}

void tst_PatchConfirmations::confirm()
{
    QFETCH(QString, kind);
    QFETCH(int, preferences);
    QFETCH(int, index);
    QFETCH(int, oldValue);
    QFETCH(int, newValue);
    QFETCH(QList<int>, users);
    QFETCH(QString, question);
    QFETCH(QList<int>, reads);

    ConfirmModel model;
    model.hasPreferences = preferences >= 0;
    // -1 has every bit set, so the test for a positive number keeps both preferences off when
    // there is no preferences object.
    model.preferences_.values[5] = bool(preferences > 0 && (preferences & 1));
    model.preferences_.values[13] = bool(preferences > 0 && (preferences & 2));
    // Four numbers make one user: {127, 0, 4, 7} puts 7 at module 127, parameter 0, element 4. An
    // incomplete group at the end is skipped.
    for (int i = 0; i + 3 < users.size(); i += 4)
        model.values[{users[i], users[i + 1], users[i + 2]}] = users[i + 3];

    QWidget window;
    CPopup_orbix popup(&window);
    popup.setNamedAddress(QStringLiteral("FCkPatchInInput/kPatchIn"));
    const TParameterKey key{kInputPatchModule, 0, index};
    // The row's index goes to both widgets, as the element of the popup's key and as the offset of
    // the searchable popup, because the kind decides which of the two the confirmation is built
    // with.
    popup.attachModel(&model, &key);
    CSearchablePopup searchable(&window);
    searchable.setFixedOffset(static_cast<unsigned char>(index));

    std::unique_ptr<CPatchConfirmBase> confirmation;
    if (kind == QLatin1String("in"))
        confirmation = std::make_unique<InPatchIConfirmUserAction>(&model, &window, &popup);
    else if (kind == QLatin1String("out"))
        confirmation = std::make_unique<OutPatchIConfirmUserAction>(&model, &window, &searchable);
    else if (kind == QLatin1String("direct"))
        confirmation = std::make_unique<DirectOutIConfirmUserAction>(&model, &window, &searchable);
    else if (kind == QLatin1String("insertout"))
        confirmation = std::make_unique<InsertOutIConfirmUserAction>(&model, &window, &searchable);
    else
        confirmation = std::make_unique<InsertInIConfirmUserAction>(&model, &window, &searchable);

    // Answer 0 presses Yes and 1 No, on the same confirmation object, so the first answer must not
    // change the second question.
    for (int answer : {0, 1}) {
        // Cleared for each pass; otherwise the second would compare the reads of both.
        model.reads.clear();
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers = {answer};
        const HRESULT result = confirmation->confirm(&popup, oldValue, newValue);
        if (question.isEmpty()) {
            QCOMPARE(prompts.prompts.size(), 0);
            QCOMPARE(result, S_OK);
        } else {
            QCOMPARE(prompts.prompts.size(), 1);
            const ScriptedPromptProvider::Prompt asked = prompts.prompts.first();
            QCOMPARE(asked.text, question);
            QCOMPARE(asked.caption, QStringLiteral("Confirmation"));
            QCOMPARE(asked.icon, NS_Utilities::IPromptProvider_orbix::Question);
            QCOMPARE(asked.buttons, QStringList({"&Yes", "&No"}));
            // Index 1 is No, so Enter as well as Escape refuses the change.
            QCOMPARE(asked.defaultButton, 1);
            QCOMPARE(asked.escapeButton, 1);
            QCOMPARE(asked.parent.data(), &window);
            // Only Yes applies.
            QCOMPARE(result, answer == 0 ? S_OK : E_FAIL);
        }
        if (reads != QList<int>{-1}) {
            QList<int> flat;
            for (const QList<int> &read : std::as_const(model.reads))
                flat += read;
            QCOMPARE(flat, reads);
        }
        // Without a question the answer plays no part, and a second pass would repeat the first.
        if (question.isEmpty())
            break;
    }
}

void tst_PatchConfirmations::inputPatchNamesResolvedWithAModel()
{
    // The table is fetched before a confirmation exists; building one with a model fills its
    // entries in place, seen through this same pointer.
    TParamNameEntry *table = inputPatchNameTable();
    QCOMPARE(QByteArray(table[0].name), QByteArray("kPatchInInput/kPatchIn"));
    QCOMPARE(table[1].name, nullptr);
    ConfirmModel model;
    QWidget window;
    CPopup_orbix popup(&window);
    InPatchIConfirmUserAction withModel(&model, &window, &popup);
    QCOMPARE(table[0].moduleId, kInputPatchModule);
    QCOMPARE(table[0].parameterId, 0);
    // Without model nothing is asked, whatever is picked.
    InPatchIConfirmUserAction withoutModel(nullptr, &window, &popup);
    ScriptedPromptProvider prompts;
    QCOMPARE(withoutModel.confirm(&popup, 3, 5), S_OK);
    QVERIFY(prompts.prompts.isEmpty());
}

void tst_PatchConfirmations::namesTheModelHasNoTextFor()
{
    // The names start empty, the insert point's present user as "NONE".
    ConfirmModel model;
    model.preferences_.values[13] = true;
    // Table 23 names the channel and 18 the present user; table 151 still answers, so the question
    // keeps its values while the channel is blank.
    model.tablesWithoutTexts = {18, 23};
    // Element 3 is where 140 is looked up, so there is a present user, but one whose name has no
    // text.
    model.values[{138, 0, 3}] = 4;
    QWidget window;
    CSearchablePopup searchable(&window);
    searchable.setFixedOffset(9);
    InsertInIConfirmUserAction confirmation(&model, &window, &searchable);
    ScriptedPromptProvider prompts;
    prompts.buttonAnswers = {0};
    QCOMPARE(confirmation.confirm(nullptr, 0, 140), S_OK);
    QCOMPARE(prompts.prompts.size(), 1);
    QCOMPARE(prompts.prompts.first().text,
             QStringLiteral("Change Patch?\n[INS ] : 151:0 -> 151:140\n\n151:140 Already Patched to NONE"));
}

QTEST_MAIN(tst_PatchConfirmations)
#include "tst_patchconfirmations.moc"
