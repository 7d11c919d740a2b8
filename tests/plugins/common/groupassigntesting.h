#pragma once

// What the tests of the mute and DCA group assign windows share: the plug-in's entry as
// the editor reads it, the clear question and the views the grids scroll in.
#include <scriptedpromptprovider.h>

#include <cgrid_orbix.h>
#include <conoffbutton_orbix.h>
#include <igenericeditorplugininterface_orbix.h>
#include <statedisplaywidget_orbix.h>
#include <taddonentry.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QUuid>

#include <cstring>
#include <functional>

namespace GroupAssignTest {

// Entry 1 only: the caption, the class id in the native layout, nothing else set.
inline void checkEntries(IGenericEditorPluginInterface_orbix *addOn, const QString &caption, const QUuid &classId)
{
    QCOMPARE(addOn->getEntryCount(nullptr), 1);
    HRESULT result = E_UNEXPECTED;
    TAddOnEntry *entry = addOn->getEntry(1, &result);
    QVERIFY(entry);
    const auto freeEntry = qScopeGuard([&] { addOn->freeEntry(entry); });
    QCOMPARE(result, S_OK);
    QUuid native;
    std::memcpy(static_cast<void *>(&native), &entry->classId, sizeof native);
    QCOMPARE(native, classId);
    QCOMPARE(*entry->caption, caption);
    QVERIFY(!entry->menuPath);
    QVERIFY(!entry->shortcut || entry->shortcut->isEmpty());
    QCOMPARE(entry->tag[0], '\0');
    QCOMPARE(int(entry->flags), int(kEntrySingleInstance));
    QCOMPARE(int(entry->menuOrder), 2900);
    QCOMPARE(int(entry->itemOrder), 2900);

    for (int index : {0, 2}) {
        result = S_OK;
        QVERIFY(!addOn->getEntry(index, &result));
        QCOMPARE(result, E_FAIL);
        result = S_OK;
        QVERIFY(!addOn->createEditor(index, &result));
        QCOMPARE(result, E_FAIL);
    }
    // A widget of no plug-in: nothing, and no failure.
    QWidget foreign;
    result = E_UNEXPECTED;
    QCOMPARE(addOn->getEditorExtensions(&foreign, &result), nullptr);
    QCOMPARE(result, S_OK);
    QCOMPARE(addOn->showEditorPage(&foreign, 1), E_NOTIMPL);
}

// How a clear question is answered.
enum class Answer { Yes, No, Return, Escape };

// Clicks a clear button as a person does and answers its question: Yes and No through
// the prompt provider, Return and Escape pressed in the real question box.
inline void clickClear(QWidget *window, const QString &button, Answer answer, const QString &question)
{
    auto *clear = window->findChild<COnOffButton_orbix *>(button);
    QVERIFY(clear);
    if (answer == Answer::Yes || answer == Answer::No) {
        ScriptedPromptProvider prompts;
        prompts.buttonAnswers << (answer == Answer::Yes ? 0 : 1);
        QTest::mouseClick(clear, Qt::LeftButton);
        QCOMPARE(prompts.messages().size(), 1);
        const ScriptedPromptProvider::Prompt asked = prompts.messages().constFirst();
        QCOMPARE(asked.text, question);
        QCOMPARE(asked.caption, QStringLiteral("CONFIRMATION"));
        QCOMPARE(asked.buttons.size(), 2);
        QCOMPARE(QString(asked.buttons[1]).remove(QLatin1Char('&')), QStringLiteral("No"));
        QCOMPARE(asked.defaultButton, 1);
        QCOMPARE(asked.escapeButton, 1);
        QCOMPARE(asked.parent.data(), window);
    } else {
        QString shown;
        QTimer press;
        press.setInterval(1);
        QObject::connect(&press, &QTimer::timeout, [&] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                press.stop();
                shown = box->text();
                QTest::keyClick(box, answer == Answer::Return ? Qt::Key_Return : Qt::Key_Escape);
            }
        });
        press.start();
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(!press.isActive());
        QCOMPARE(shown, question);
    }
    // A command button never stays down.
    QVERIFY(!clear->isOn());
}

// The grid frames the views scroll have their design's sizes, a view shows its scroll bar
// only while its grid is wider than it, and a cursor moved by keys to the last column
// scrolls the view of that grid only.
inline void checkScrolling(QWidget *window, QScrollArea *in, QScrollArea *out, CGrid_orbix *inGrid,
                           CGrid_orbix *outGrid, const QSize &inSize, const QSize &outSize)
{
    QVERIFY(in && out);
    QCOMPARE(in->widget()->size(), inSize);
    QCOMPARE(out->widget()->size(), outSize);
    QVERIFY(in->widget()->isAncestorOf(inGrid));
    QVERIFY(out->widget()->isAncestorOf(outGrid));
    // At its widest the window shows every column: no scroll bars.
    window->resize(window->maximumWidth(), window->height());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(in->width(), inSize.width());
    QCOMPARE(out->width(), outSize.width());
    QVERIFY(!in->horizontalScrollBar()->isVisible());
    QVERIFY(!out->horizontalScrollBar()->isVisible());
    // Narrower, the views scroll.
    window->resize(600, window->height());
    QTRY_VERIFY(out->horizontalScrollBar()->isVisible());
    QVERIFY(in->horizontalScrollBar()->isVisible());
    QCOMPARE(in->horizontalScrollBar()->value(), 0);
    QVERIFY(out->horizontalScrollBar()->maximum() > 0);

    outGrid->setFocus();
    for (int column = 0; column < outGrid->verCount(); ++column)
        QTest::keyClick(outGrid, Qt::Key_Right);
    QTRY_COMPARE(out->horizontalScrollBar()->value(), out->horizontalScrollBar()->maximum());
    QCOMPARE(in->horizontalScrollBar()->value(), 0);

    // From any other grid the window's slot moves nothing.
    out->horizontalScrollBar()->setValue(0);
    CGrid_orbix stranger;
    stranger.setHorCount(2);
    stranger.setVerCount(outGrid->verCount());
    stranger.resize(outGrid->size());
    QVERIFY(QObject::connect(&stranger, SIGNAL(kbCursorMoved(int, int)), window, SLOT(kbCursorMoved(int, int))));
    QSignalSpy moved(&stranger, &CGrid_orbix::kbCursorMoved);
    for (int column = 0; column < stranger.verCount(); ++column)
        QTest::keyClick(&stranger, Qt::Key_Right);
    QVERIFY(!moved.isEmpty());
    QCOMPARE(out->horizontalScrollBar()->value(), 0);
    QCOMPARE(in->horizontalScrollBar()->value(), 0);
}

// The window at its widest in pair mode 0 and 1 (given on the console by setPairMode): the
// IN heading shows the mode, and the pictures differ; kept as STEM-pair0.png and
// STEM-pair1.png when stem is given.
inline void pairModeScreenshots(QWidget *window, const QString &headerName, const QString &stem,
                                const std::function<void(int)> &setPairMode)
{
    window->resize(1117, 550);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    auto *header = window->findChild<StateDisplayWidget_orbix *>(headerName);
    QVERIFY(header);
    QImage pictures[2];
    for (int pairMode : {0, 1}) {
        setPairMode(pairMode);
        QTRY_COMPARE(header->value(), pairMode);
        QCoreApplication::processEvents();
        pictures[pairMode] = window->grab().toImage();
        if (!stem.isEmpty())
            QVERIFY(pictures[pairMode].save(stem + QStringLiteral("-pair%1.png").arg(pairMode)));
    }
    QVERIFY(pictures[0] != pictures[1]);
}

} // namespace GroupAssignTest
