// The System Setup dialog's preference watchers report on the console model's thread: the
// switches follow on the GUI thread only.
#include "systemsetupfixture.h"

#include <appserveruse.h>

#include <csimplenotifier.h>

#include <QCheckBox>
#include <QThread>

#include <atomic>
#include <thread>

class tst_SystemSetupThreads : public QObject
{
    Q_OBJECT

private slots:
    void aPreferenceReportedElsewhereReloadsOnTheGuiThread();

private:
    AppServerUse m_server;
};

void tst_SystemSetupThreads::aPreferenceReportedElsewhereReloadsOnTheGuiThread()
{
    QVERIFY(m_server.isRunning());
    Fixture f;
    HRESULT result = E_UNEXPECTED;
    std::unique_ptr<QWidget> dialog(f.addOn->createEditor(1, &result));
    QVERIFY(dialog);
    IEditorExtensions_orbix *extensions = f.addOn->getEditorExtensions(dialog.get(), &result);
    QVERIFY(extensions);
    QCOMPARE(extensions->setMemAPI(&f.model), S_OK);
    const QList<CSimpleNotifier_orbix *> watchers = dialog->findChildren<CSimpleNotifier_orbix *>();
    QVERIFY(!watchers.isEmpty());

    auto *levelMeter = dialog->findChild<QCheckBox *>("level_meter_mode");
    auto *fastSync = dialog->findChild<QCheckBox *>("sync_fast_mode");
    QVERIFY(levelMeter && fastSync);
    // Switches set by hand first: the reload shows the preferences again.
    levelMeter->setChecked(false);
    fastSync->setChecked(false);
    QThread *const gui = QThread::currentThread();
    std::atomic<int> offGuiThread{0};
    for (QCheckBox *box : {levelMeter, fastSync}) {
        connect(box, &QCheckBox::toggled, box, [&] {
            if (QThread::currentThread() != gui)
                ++offGuiThread;
        });
    }

    // Every watcher reports at once from another thread.
    std::thread console([&watchers] {
        for (CSimpleNotifier_orbix *watcher : watchers)
            watcher->parameterChanged(TParameterKey{0, 0, 0}, 1);
    });
    console.join();
    // Nothing was touched on the way.
    QVERIFY(!levelMeter->isChecked());
    QVERIFY(!fastSync->isChecked());

    QTRY_VERIFY(levelMeter->isChecked() && fastSync->isChecked());
    QCOMPARE(offGuiThread.load(), 0);
}

QTEST_MAIN(tst_SystemSetupThreads)
#include "tst_systemsetupthreads.moc"
