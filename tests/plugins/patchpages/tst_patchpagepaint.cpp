// A dump from the console, delivered on the MIDI pump's thread, repaints the patch grid
// once on the GUI thread, not once per report. Painting stays out of ThreadSanitizer's
// runs (Qt's painting uses its own pool threads there).
#include "patchpagetestsupport.h"

#include <appserveruse.h>

#include <QPaintEvent>
#include <QThread>

#include <atomic>

using namespace PatchPageTest;

namespace {

// Counts the paints of a widget, and those off the GUI thread.
class PaintCounter : public QObject
{
public:
    std::atomic<int> paints{0};
    std::atomic<int> offGuiThread{0};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++paints;
            if (QThread::currentThread() != qApp->thread())
                ++offGuiThread;
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class tst_PatchPagePaint : public QObject
{
    Q_OBJECT

    // The GUI thread's dispatcher, to which the pages' hops post.
    AppServerUse m_server;

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.isRunning());
        registerPictures();
    }

    void aDumpRepaintsTheGridOnce()
    {
        Fixture f;
        auto *window = f.open<InputPatchIEditorExtensions>();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        CGrid_orbix *grid = window->grid();
        PaintCounter counter;
        grid->installEventFilter(&counter);
        QCoreApplication::processEvents();

        // Every channel repatched at the console, then dumped to the model as a
        // synchronisation receives it.
        TParamNameEntry names[] = {{"kPatchInInput/kPatchIn", 0xFFFF, 0xFFFF}, {nullptr, 0, 0}};
        f.link.model.resolveNames(names);
        const auto source = [](int channel) { return 1 + (channel + 7) % 48; };
        for (int channel = 0; channel < 64; ++channel)
            QCOMPARE(f.link.console.setValue(names[0].moduleId, names[0].parameterId, channel, source(channel)), S_OK);
        f.link.toModel.clear();
        QCOMPARE(f.link.model.hostSyncRequest(0, true, 0, 0, 0), S_OK);
        counter.paints = 0;
        QVERIFY(f.link.pumpOnAnotherThread() > 0);
        // Nothing was painted on the pump's thread.
        QCOMPARE(counter.paints.load(), 0);

        QTRY_VERIFY(counter.paints.load() > 0);
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QCOMPARE(counter.paints.load(), 1);
        QCOMPARE(counter.offGuiThread.load(), 0);
        for (int channel : {0, 5, 40, 63})
            QCOMPARE(grid->getValue(channel, false), source(channel));
    }
};

QTEST_MAIN(tst_PatchPagePaint)
#include "tst_patchpagepaint.moc"
