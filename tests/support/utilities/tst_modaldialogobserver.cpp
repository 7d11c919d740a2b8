/*
 * Checks that open modal widgets are cancelled one after another while their exec() calls are
 * still nested. DisposalPasses asks the observer whether work is left, notes the active modal
 * widget, cancels, and queues its next pass on the event loop. The tests start it with a modal
 * widget open or about to open, wait for finished, and then read seen. The last test calls the
 * observer from another thread and expects the dialog to stay open.
 */
#include <tmodaldialogobserver_orbix.h>

#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <functional>
#include <thread>

// Drives the observer as the disposal does: one pass per turn of the event loop, each
// asking whether a modal widget is open and cancelling it, until none is left.
class DisposalPasses
{
public:
    explicit DisposalPasses(TModalDialogObserver_orbix &observer)
        : m_observer(observer)
    {
    }

    QList<QPointer<QWidget>> seen; // the modal widget each pass found
    bool finished = false;

    // The queued passes hold a plain pointer to this object, so it must live until finished is
    // set.
    void start() { QTimer::singleShot(0, [this] { pass(); }); }

private:
    void pass()
    {
        if (!m_observer.moreProcessingNeeded()) {
            finished = true;
            return;
        }
        // Noted before the cancel, since afterwards another widget, or none, is the active one.
        seen.append(QApplication::activeModalWidget());
        m_observer.cancelAllDialogs();
        // Waiting for the next turn of the loop lets a cancelled exec() return before the question
        // is asked again.
        QTimer::singleShot(0, [this] { pass(); });
    }

    TModalDialogObserver_orbix &m_observer;
};

class tst_ModalDialogObserver : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void nothingOpen()
    {
        TModalDialogObserver_orbix observer;
        QVERIFY(!observer.moreProcessingNeeded());
        observer.cancelAllDialogs();
        QVERIFY(!QApplication::activeModalWidget());
    }

    void nestedDialogsCloseInnermostFirst()
    {
        TModalDialogObserver_orbix observer;
        DisposalPasses passes(observer);
        QDialog dialog;
        QPointer<QMessageBox> box;
        // Starts at a value other than Rejected, which is 0, so a box that never ran cannot pass.
        int boxResult = -1;
        QTimer::singleShot(0, &dialog, [&] {
            QMessageBox message(QMessageBox::Question, QStringLiteral("Confirm"), QStringLiteral("Apply?"),
                                QMessageBox::Yes | QMessageBox::No, &dialog);
            box = &message;
            // Queued before exec() blocks, so the first pass runs inside the box's own loop with
            // both dialogs open.
            passes.start();
            boxResult = message.exec();
        });
        QCOMPARE(dialog.exec(), int(QDialog::Rejected));
        QTRY_VERIFY(passes.finished);
        QCOMPARE(passes.seen.size(), 2);
        QCOMPARE(passes.seen.at(0).data(), box.data());
        QCOMPARE(passes.seen.at(1).data(), &dialog);
        // Cancelled (rejected), not answered with a button.
        QCOMPARE(boxResult, int(QDialog::Rejected));
    }

    void modalWidgetThatIsNoDialogIsClosed()
    {
        TModalDialogObserver_orbix observer;
        QWidget window;
        // Must be set before show() for the window to count as modal.
        window.setWindowModality(Qt::ApplicationModal);
        window.show();
        QVERIFY(observer.moreProcessingNeeded());
        DisposalPasses passes(observer);
        passes.start();
        QTRY_VERIFY(passes.finished);
        QVERIFY(!window.isVisible());
        QCOMPARE(passes.seen.size(), 1);
    }

    void offTheGuiThreadNothingIsScheduled()
    {
        TModalDialogObserver_orbix observer;
        QDialog dialog;
        bool stillOpen = false;
        QTimer::singleShot(0, &dialog, [&] {
            // Joining at once makes sure the call is over before the next timer is queued.
            std::thread([&observer] { observer.cancelAllDialogs(); }).join();
            // A reject scheduled by the call would have fired before this later timer.
            QTimer::singleShot(0, &dialog, [&] {
                stillOpen = dialog.isVisible();
                dialog.accept();
            });
        });
        QCOMPARE(dialog.exec(), int(QDialog::Accepted));
        QVERIFY(stillOpen);
    }
};

QTEST_MAIN(tst_ModalDialogObserver)
#include "tst_modaldialogobserver.moc"
