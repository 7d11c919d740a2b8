// The console's reports to the patch pages, made on the MIDI pump's thread, reach the
// pages' widgets on the GUI thread only (also run under ThreadSanitizer).
#include "patchpagetestsupport.h"

#include <appserveruse.h>
#include <patchgrid.h>

#include <clabeldisplay_orbix.h>

#include <thread>

using namespace PatchPageTest;

class tst_PatchPageThreads : public QObject
{
    Q_OBJECT

    // The GUI thread's dispatcher, to which the pages' hops post.
    AppServerUse m_server;

    static void pumpOnAnotherThread(Fixture &f)
    {
        std::thread pump([&f] { f.link.pump(); });
        pump.join();
    }

    static int moduleOf(Fixture &f, const char *name)
    {
        TParamNameEntry names[] = {{name, 0xFFFF, 0xFFFF}, {nullptr, 0, 0}};
        f.link.model.resolveNames(names);
        return names[0].moduleId;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_server.isRunning());
        registerPictures();
    }

    void aPatchAndTheEffectsFromTheConsole()
    {
        Fixture f;
        f.link.console.setValue(moduleOf(f, "kNumActiveFx/kActiveFx"), 0, 0, 0);
        f.link.pump();
        auto *window = f.open<InputPatchIEditorExtensions>();
        QVERIFY(window->grid()->isCellMasked(0, 120));
        f.link.console.setValue(moduleOf(f, "kPatchInInput/kPatchIn"), 0, 5, 121);
        f.link.console.setValue(moduleOf(f, "kNumActiveFx/kActiveFx"), 0, 0, 3);
        pumpOnAnotherThread(f);
        // Nothing of the window was touched on the pump's thread: the GUI thread shows it.
        QVERIFY(window->grid()->isCellMasked(0, 125));
        QTRY_VERIFY(!window->grid()->isCellMasked(0, 125));
        QVERIFY(window->grid()->isCellMasked(0, 126));
        QCOMPARE(window->grid()->getValue(5, false), 121);
    }

    void thePairModeFromTheConsole()
    {
        Fixture f;
        auto *window = f.open<DirectOutPatchIEditorExtensions>();
        f.link.console.setValue(moduleOf(f, "kSetupPairMode/kPairMode"), 0, 0, 1);
        auto *label = window->rowCells()[49]->findChild<CLabelDisplay_orbix *>();
        const QString single = label->text();
        pumpOnAnotherThread(f);
        QCOMPARE(label->text(), single);
        const QString paired = NSPatchGrid::rowDisplayName(&f.link.model, true, 50, true);
        QVERIFY(paired != single);
        QTRY_COMPARE(window->rowCells()[49]->findChild<CLabelDisplay_orbix *>()->text(), paired);
    }
};

QTEST_MAIN(tst_PatchPageThreads)
#include "tst_patchpagethreads.moc"
