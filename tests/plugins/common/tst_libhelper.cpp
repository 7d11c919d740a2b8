/*
 * Checks that a click on a library button makes the helper announce itself and then ask the client
 * services for the library window at the helper's page. A recording fake stands in for the
 * services and refuses every window, so the helper also has to cope with getting none. Each helper
 * is created with an owner object as its parent and only refers to the button, which may be null
 * or deleted early. Without services the click does no more than release the button.
 */
#include <fakeclientservices.h>
#include <libhelper.h>

#include <guiduuid.h>

#include <QPushButton>
#include <QTest>

using NSLibraryCommon::libHelper;

namespace {

// Records what the helper asks the editor to open.
class Services : public TestLib::FakeClientServices
{
public:
    QList<QPair<QUuid, int>> opened;
    HRESULT openEditorWindow(const QUuid *classId, int entry, QWidget **out, const QRect *, bool) override
    {
        // The id is copied, as the pointer need not be good after the call.
        opened.append({*classId, entry});
        if (out)
            *out = nullptr;
        return E_FAIL; // no plug-in offers the library window
    }
};

} // namespace

class tst_LibHelper : public QObject
{
    Q_OBJECT

private slots:
    void withoutServicesTheClickOnlyReleasesTheButton()
    {
        QPushButton button;
        QObject owner;
        libHelper *helper = libHelper::create(&owner, nullptr, &button, 3);
        int announced = 0;
        connect(helper, &libHelper::aboutToShowPage, this, [&] { ++announced; });
        // Still drawn down when clicked() comes (Qt's own click releases it first).
        button.setDown(true);
        emit button.clicked();
        QVERIFY(!button.isDown());
        QCOMPARE(announced, 0);
    }

    void aClickOpensTheLibraryAtItsPage_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("first") << 0;
        QTest::newRow("GEQ") << 23;
        // The page is passed as an unsigned char, so 255 is the largest there is. It must come out
        // as 255 and not as -1.
        QTest::newRow("last of eight bits") << 255;
    }
    void aClickOpensTheLibraryAtItsPage()
    {
        QFETCH(int, page);
        Services services;
        QPushButton button;
        QObject owner;
        libHelper *helper = libHelper::create(&owner, &services, &button, static_cast<unsigned char>(page));
        QCOMPARE(helper->parent(), &owner);
        // The announcement comes before the window is asked for, with the helper.
        QObject *announcedHelper = nullptr;
        // -1 means never announced, so the 0 expected below proves both that the signal came and
        // that no window had been asked for by then.
        qsizetype openedWhenAnnounced = -1;
        connect(helper, &libHelper::aboutToShowPage, this, [&](QObject *h) {
            announcedHelper = h;
            openedWhenAnnounced = services.opened.size();
        });
        // Still drawn down when clicked() comes (Qt's own click releases it first).
        button.setDown(true);
        emit button.clicked();
        QCOMPARE(announcedHelper, helper);
        QCOMPARE(openedWhenAnnounced, 0);
        QCOMPARE(services.opened.size(), 1);
        QCOMPARE(services.opened.front().first, uuidFromGuid(NSLibraryCommon::kLibraryWindowClassId));
        // The id is also spelled out, so that a changed constant fails here, although the
        // comparison with the constant itself would still pass.
        QCOMPARE(services.opened.front().first, QUuid(QStringLiteral("{2180E9EA-0D61-4604-BE33-6FCC71E6F521}")));
        QCOMPARE(services.opened.front().second, page);
        QVERIFY(!button.isDown());
    }

    void aMissingButtonIsNeitherConnectedNorTouched()
    {
        Services services;
        QObject owner;
        libHelper *nullButton = libHelper::create(&owner, &services, nullptr, 1);
        nullButton->doLibrary();
        QCOMPARE(services.opened.size(), 1);

        auto *button = new QPushButton;
        libHelper *helper = libHelper::create(&owner, &services, button, 2);
        // The owner is the helper's parent, not the button's, so the helper outlives the button.
        // libraryButton() must then give null, and doLibrary() must still open the window; both
        // helpers share one record, hence the count of 2.
        delete button;
        QVERIFY(!helper->libraryButton());
        helper->doLibrary();
        QCOMPARE(services.opened.size(), 2);
    }
};

QTEST_MAIN(tst_LibHelper)
#include "tst_libhelper.moc"
