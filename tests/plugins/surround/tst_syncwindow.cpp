// The Sync tool window: its form, the scene label from the console's last scene and
// library edit flags, the online button against the model's online state, and the
// re-sync button opening the re-synchronise dialog.
#include "synctestsupport.h"

#include <consolelink.h>

#include <conoffbutton_orbix.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QLabel>
#include <QTest>

using namespace SurroundTest;
using namespace SyncTest;

namespace {

// The scene is written as (302, 1, 0, scene) and an edit flag as (302, 13, library, 0 or 1), so
// the third argument is a library number only for the flags.
constexpr int kBackupLibrary = 302;
constexpr int kLibLast = 1;
constexpr int kLibEditFlagAll = 13;

// Compares pixels through QImage, as QPixmap has no comparison of its own. The null check matters:
// if the picture failed to load, two null images would compare equal and the test would pass for
// nothing.
bool samePicture(const QPixmap &shown, const char *name)
{
    const QPixmap expected = NS_Utilities::loadPixmap(QString::fromLatin1(name));
    return !expected.isNull() && shown.toImage() == expected.toImage();
}

} // namespace

// Tests of the button states use FakeConsoleModel, whose state is set by hand and whose
// connections are recorded. Tests of the label use ConsoleLink, where a value set on the simulated
// console reaches the window only with pump().
class tst_SyncWindow : public QObject
{
    Q_OBJECT

private slots:
    void form();
    void sceneLabel_data();
    void sceneLabel();
    void onlineButtonShowsTheState_data();
    void onlineButtonShowsTheState();
    void onlineButtonClicked_data();
    void onlineButtonClicked();
    void reSyncButton_data();
    void reSyncButton();
    void aSecondModelIsIgnored();
};

// Checks the window as createEditor() returns it, before any model is attached through
// setMemAPI(), so texts and pictures are those of the form itself.
void tst_SyncWindow::form()
{
    FakeConsoleModel model;
    AddOnOn addOn(model);
    HRESULT result = E_FAIL;
    // A QPointer, not an owner: the window deletes itself when closed at the end of the test.
    QPointer<SyncIEditorExtensions> window
        = dynamic_cast<SyncIEditorExtensions *>(addOn.object->createEditor(SurroundAddOn::kSyncEntry, &result));
    QVERIFY(window);
    QCOMPARE(result, S_OK);
    QCOMPARE(window->objectName(), QStringLiteral("Sync"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Sync"));
    QVERIFY(!window->parentWidget());
    QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
    QCOMPARE(window->size(), QSize(136, 75));
    // Equal minimum and maximum sizes mean that the window cannot be resized.
    QCOMPARE(window->minimumSize(), window->maximumSize());
    QCOMPARE(window->container->geometry(), QRect(0, 0, 136, 75));
    QCOMPARE(window->container->frameShape(), QFrame::NoFrame);
    QVERIFY(samePicture(window->container->palette().brush(QPalette::Window).texture(), "brev_sync_bak.png"));

    QCOMPARE(window->online_offline_button->geometry(), QRect(3, 2, 64, 15));
    QCOMPARE(window->online_offline_button->nSubImages(), 3);
    QVERIFY(window->online_offline_button->isLatching());
    QCOMPARE(window->online_offline_button->focusPolicy(), Qt::NoFocus);
    QVERIFY(samePicture(window->online_offline_button->combinedImage(), "brev_sync_psw_on_offline.png"));
    QCOMPARE(window->resync_button->geometry(), QRect(69, 2, 64, 15));
    QCOMPARE(window->resync_button->nSubImages(), 2);
    QVERIFY(!window->resync_button->isLatching());
    QVERIFY(window->resync_button->imagesSwapped());
    QVERIFY(samePicture(window->resync_button->combinedImage(), "brev_sync_psw_re_sync.png"));
    QVERIFY(window->online_offline_button->text().isEmpty() && window->resync_button->text().isEmpty());

    QCOMPARE(window->scene_label->geometry(), QRect(39, 24, 53, 28));
    // Still the form's own text. With a model attached it would follow the scene, as in " 005 ".
    QCOMPARE(window->scene_label->text(), QStringLiteral("456."));
    QCOMPARE(window->scene_label->alignment(), Qt::AlignCenter);
    QCOMPARE(window->scene_label->palette().color(QPalette::WindowText), QColor(255, 85, 0));
    QCOMPARE(window->scene_label->font().pointSize(), 13);
    QCOMPARE(window->dispVsc->geometry(), QRect(18, 57, 99, 15));
    QCOMPARE(window->dispVsc->nSubImages(), 2);
    QCOMPARE(window->dispVsc->namedAddress(), QStringLiteral("00kSetupVSCOn/kVSCOn"));

    QVariant data;
    QCOMPARE(window->savePrivateData(&data), S_OK);
    QCOMPARE(window->restorePrivateData(&data), S_OK);
    // This is a tool window that is shown, not a dialog that is run, so execute() is refused while
    // saving and restoring private data are accepted.
    QCOMPARE(window->execute(), E_NOTIMPL);
    IGenericEditorPluginInterface_orbix *owner = nullptr;
    QCOMPARE(window->getAddOn(&owner), S_OK);
    QCOMPARE(owner, addOn.object);
    QCOMPARE(window->getAddOn(nullptr), E_FAIL);
    // Closing leads to a deferred delete through WA_DeleteOnClose, so the check that follows has
    // to let the event loop turn.
    window->close();
    QTRY_VERIFY(!window);
}

// The label is a space, the scene in three digits or "Ud" for -1, and then a point if a watched
// library is edited, else a space. Scene 99 with library 0 edited gives " 099."; library 3 is not
// watched, so its flag leaves " 007 " without a point.
void tst_SyncWindow::sceneLabel_data()
{
    QTest::addColumn<int>("scene");
    QTest::addColumn<QList<int>>("editedLibraries");
    QTest::addColumn<QString>("text");
    QTest::newRow("scene 5") << 5 << QList<int>{} << " 005 ";
    QTest::newRow("scene 5, library 11 edited") << 5 << QList<int>{11} << " 005.";
    QTest::newRow("scene 99, library 0 edited") << 99 << QList<int>{0} << " 099.";
    QTest::newRow("scene 0, libraries 1 and 2 edited") << 0 << QList<int>{1, 2} << " 000.";
    QTest::newRow("no scene") << -1 << QList<int>{} << " Ud ";
    QTest::newRow("no scene, library 2 edited") << -1 << QList<int>{2} << " Ud.";
    QTest::newRow("a library not watched") << 7 << QList<int>{3} << " 007 ";
}

// Sets the flags, checks the label, then clears them and checks it again, so the point has to
// disappear as well as appear.
void tst_SyncWindow::sceneLabel()
{
    QFETCH(int, scene);
    QFETCH(QList<int>, editedLibraries);
    QFETCH(QString, text);
    ConsoleLink link;
    link.connect();
    AddOnOn addOn(link.model);
    std::unique_ptr<SyncIEditorExtensions> window(addOn.syncWindow(link.model));
    // The window is already open and attached here, so the label changes through the watchers and
    // not through the reading done at opening.
    link.console.setValue(kBackupLibrary, kLibLast, 0, scene);
    for (int library : std::as_const(editedLibraries))
        link.console.setValue(kBackupLibrary, kLibEditFlagAll, library, 1);
    link.pump();
    QCOMPARE(window->scene_label->text(), text);
    // Every watched report reads the whole state again.
    for (int library : std::as_const(editedLibraries))
        link.console.setValue(kBackupLibrary, kLibEditFlagAll, library, 0);
    link.pump();
    // With all flags cleared the expected text comes from the window's own sceneText(), for
    // example " 005 " for scene 5.
    QCOMPARE(window->scene_label->text(), SyncIEditorExtensions::sceneText(scene, false));
}

// The button is on only if the signal says online and the model's state is 3. Either one alone is
// not enough: state 3 reported as offline gives off, and so do states 1 and 2 reported as online.
void tst_SyncWindow::onlineButtonShowsTheState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("online");
    QTest::addColumn<bool>("on");
    QTest::newRow("online with a console") << 3 << true << true;
    QTest::newRow("online, no console") << 1 << true << false;
    QTest::newRow("reported offline") << 3 << false << false;
    QTest::newRow("offline editing") << 2 << true << false;
}

// Covers three links in the chain: the connection is made, the state is read when a window opens,
// and the slot combines its argument with the state.
void tst_SyncWindow::onlineButtonShowsTheState()
{
    QFETCH(int, state);
    QFETCH(bool, online);
    QFETCH(bool, on);
    FakeConsoleModel model;
    AddOnOn addOn(model);
    std::unique_ptr<SyncIEditorExtensions> window(addOn.syncWindow(model));
    // The model's onlineChanged(bool) reaches the window's slot.
    const auto connected
        = std::find_if(model.connections.cbegin(), model.connections.cend(), [&](const auto &connection) {
              return connection.signal == SIGNAL(onlineChanged(bool)) && connection.receiver == window.get();
          });
    QVERIFY(connected != model.connections.cend());
    QCOMPARE(connected->slot, QByteArray(SLOT(handle_onlineChanged(bool))));
    QVERIFY(connected->connect);
    // A window opened in that state shows it at once.
    FakeConsoleModel stated;
    // No signal has arrived for this window, so the state alone decides. The row "reported
    // offline" therefore opens with the button on, although the slot later turns the other
    // window's button off.
    stated.state = state;
    std::unique_ptr<SyncIEditorExtensions> opened(addOn.syncWindow(stated));
    QCOMPARE(opened->online_offline_button->isOn(), state == 3);
    // Starts from the opposite of the expected result, so a slot that does nothing fails the test.
    window->online_offline_button->setOn(!on);
    model.state = state;
    // Called by name, as a connection made with SLOT() would do it, since the fake model's signal
    // is not emitted here.
    QVERIFY(QMetaObject::invokeMethod(window.get(), "handle_onlineChanged", Q_ARG(bool, online)));
    QCOMPARE(window->online_offline_button->isOn(), on);
}

// A click toggles the latching button, and the window then either writes the new state or takes
// the toggle back. In state 2 a click turns it on and writes 3; in state 3 it turns off and writes
// 2; in states 0 and 1, or without a model, it falls back to off and nothing is written.
void tst_SyncWindow::onlineButtonClicked_data()
{
    QTest::addColumn<bool>("withModel");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("onBefore");
    QTest::addColumn<bool>("onAfter");
    QTest::addColumn<int>("written"); // -1: nothing written
    QTest::newRow("offline editing, clicked on") << true << 2 << false << true << 3;
    QTest::newRow("online, clicked off") << true << 3 << true << false << 2;
    QTest::newRow("no console, clicked") << true << 1 << false << false << -1;
    QTest::newRow("no console at all, clicked") << true << 0 << false << false << -1;
    QTest::newRow("no model") << false << 3 << false << false << -1;
}

void tst_SyncWindow::onlineButtonClicked()
{
    QFETCH(bool, withModel);
    QFETCH(int, state);
    QFETCH(bool, onBefore);
    QFETCH(bool, onAfter);
    QFETCH(int, written);
    FakeConsoleModel model;
    AddOnOn addOn(model);
    // Without a model the window comes straight from createEditor() and setMemAPI() is not called.
    std::unique_ptr<SyncIEditorExtensions> window(
        withModel
            ? addOn.syncWindow(model)
            : dynamic_cast<SyncIEditorExtensions *>(addOn.object->createEditor(SurroundAddOn::kSyncEntry, nullptr)));
    // Changed after the window was opened and without a signal, so the button does not follow by
    // itself and is set by hand on the next line.
    model.state = state;
    window->online_offline_button->setOn(onBefore);
    window->show();
    QTest::mouseClick(window->online_offline_button, Qt::LeftButton);
    QCOMPARE(window->online_offline_button->isOn(), onAfter);
    // For -1 the state must be the one the row started with; otherwise it must be the written one.
    QCOMPARE(model.state, written < 0 ? state : written);
}

void tst_SyncWindow::reSyncButton_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("shown");
    QTest::newRow("online with a console") << 3 << true;
    QTest::newRow("online, no console") << 1 << false;
    QTest::newRow("offline editing") << 2 << false;
}

// Follows the click through the services to the dialog, which is answered with Cancel so that no
// synchronisation starts.
void tst_SyncWindow::reSyncButton()
{
    QFETCH(int, state);
    QFETCH(bool, shown);
    FakeConsoleModel model;
    AddOnOn addOn(model);
    model.services = &addOn.services;
    std::unique_ptr<SyncIEditorExtensions> window(addOn.syncWindow(model));
    model.state = state;
    QPointer<QWidget> dialog;
    if (shown) {
        // Set up before the click, because the click does not return until the modal dialog is
        // closed.
        whenModal([&dialog](QWidget *modal) {
            dialog = modal;
            modal->findChild<QAbstractButton *>(QStringLiteral("cancel_item"))->click();
        });
    }
    window->show();
    QTest::mouseClick(window->resync_button, Qt::LeftButton);
    // The request to open is recorded in every row, also where no dialog appears, so the button
    // passes it on regardless of the state.
    QCOMPARE(addOn.services.opened, QList<int>{SurroundAddOn::kReSynchronizeEntry});
    // The dialog's deletion is deferred, so it still exists just after the click and its type can
    // be checked.
    QCOMPARE(dialog != nullptr, shown);
    if (shown) {
        QVERIFY(dynamic_cast<AskUser2SyncIEditorExtensions *>(dialog.data()));
        QTRY_VERIFY(!dialog); // the dialog deleted itself
    }
    QVERIFY(model.runs.isEmpty());
    // The button does not latch, so it must have sprung back.
    QVERIFY(!window->resync_button->isOn());
}

// The first model given stays for good. A later one, or null, is answered with S_OK but neither
// replaces nor detaches it.
void tst_SyncWindow::aSecondModelIsIgnored()
{
    ConsoleLink link;
    link.connect();
    AddOnOn addOn(link.model);
    std::unique_ptr<SyncIEditorExtensions> window(addOn.syncWindow(link.model));
    link.console.setValue(kBackupLibrary, kLibLast, 0, 12);
    link.pump();
    QCOMPARE(window->scene_label->text(), QStringLiteral(" 012 "));
    FakeConsoleModel other;
    QCOMPARE(window->setMemAPI(&other), S_OK);
    QCOMPARE(window->setMemAPI(nullptr), S_OK);
    QCOMPARE(window->getMemAPI(), &link.model);
    // No connection was asked of the second model, so its signals cannot reach the window.
    QVERIFY(other.connections.isEmpty());
    // The first model's watchers still report.
    link.console.setValue(kBackupLibrary, kLibLast, 0, 13);
    link.pump();
    // A move from 12 to 13 after the ignored calls shows that the watchers on the first model were
    // left in place.
    QCOMPARE(window->scene_label->text(), QStringLiteral(" 013 "));
}

QTEST_MAIN(tst_SyncWindow)
#include "tst_syncwindow.moc"
