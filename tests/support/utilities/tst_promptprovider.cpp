/*
 * Drives real modal dialogs through the provider and compares the answers they give. Each test
 * first hands whenModal a function that works the dialog, then makes the provider call, which
 * blocks until that function has closed the dialog. The order matters: with nothing arranged
 * beforehand, the call would wait for a user. What the function sees is kept in local variables,
 * filled while the call blocks and checked after it returns.
 */
#include <ipromptprovider_orbix.h>
#include <whenmodal.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>

using NS_Utilities::IPromptProvider_orbix;

namespace {

using TestLib::whenModal;

// Searches nested children as well and compares the full text, ampersand included, so callers
// write "&No" for the button shown as No. Gives null when there is no match.
QPushButton *buttonWithText(QWidget *box, const QString &text)
{
    for (QPushButton *button : box->findChildren<QPushButton *>()) {
        if (button->text() == text)
            return button;
    }
    return nullptr;
}

} // namespace

// Qt's own dialogs, the provider in use unless a test installs another.
class tst_PromptProvider : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void messageAnswersButtonIndex()
    {
        QString caption;
        whenModal([&caption](QWidget *box) {
            caption = box->windowTitle();
            QVERIFY(qobject_cast<QMessageBox *>(box));
            buttonWithText(box, QStringLiteral("&No"))->click();
        });
        const int answer = NS_Utilities::promptProvider().message(
            nullptr, IPromptProvider_orbix::Question, QStringLiteral("Overwrite File?"), QStringLiteral("Replace?"),
            {QStringLiteral("&Yes"), QStringLiteral("&No")}, 0, 1);
        // The answer is the button's place in the list passed in, counted from 0: "&No" is the
        // second, so 1.
        QCOMPARE(answer, 1);
        QCOMPARE(caption, QStringLiteral("Overwrite File?"));
    }

    void escapeGivesEscapeButton()
    {
        whenModal([](QWidget *box) { QTest::keyClick(box, Qt::Key_Escape); });
        // The last argument is the index Escape stands for, here 2 for "&Cancel". The answer
        // matches it although no button was clicked.
        const int answer = NS_Utilities::promptProvider().message(
            nullptr, IPromptProvider_orbix::Question, QStringLiteral("Save Changes..."), QStringLiteral("Save?"),
            {QStringLiteral("&Yes"), QStringLiteral("&No"), QStringLiteral("&Cancel")}, 0, 2);
        QCOMPARE(answer, 2);
    }

    void plainMessageHasOneOkButton()
    {
        // Called without a button list the box still gets one button; Return presses it and its
        // index is 0.
        int buttons = 0;
        whenModal([&buttons](QWidget *box) {
            buttons = int(box->findChild<QDialogButtonBox *>()->buttons().size());
            QTest::keyClick(box, Qt::Key_Return);
        });
        QCOMPARE(NS_Utilities::promptProvider().message(nullptr, IPromptProvider_orbix::Critical, QStringLiteral("c"),
                                                        QStringLiteral("Document not saved.")),
                 0);
        QCOMPARE(buttons, 1);
    }

    // A short question under a longer caption: the box is wide enough for a window
    // manager's title bar to show the caption whole, in a bold font beside its icon and
    // three buttons.
    void theCaptionFitsTheTitleBar_data()
    {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        QTest::newRow("GEQ flat") << "Confirmation" << "Reset GEQ Gains?";
        QTest::newRow("a long caption") << "Synchronization Confirmation Needed" << "OK?";
    }
    void theCaptionFitsTheTitleBar()
    {
        QFETCH(QString, caption);
        QFETCH(QString, text);
        int width = 0;
        int needed = 0;
        whenModal([&](QWidget *box) {
            // The window manager's own font is not known here, so the box's font in bold stands in
            // for it. The 150 pixels on top allow for the icon and the three buttons.
            QFont title = box->font();
            title.setBold(true);
            needed = QFontMetrics(title).horizontalAdvance(caption) + 150;
            width = box->width();
            // The box closes only after it has been measured.
            QTest::keyClick(box, Qt::Key_Escape);
        });
        NS_Utilities::promptProvider().message(nullptr, IPromptProvider_orbix::Question, caption, text,
                                               {QStringLiteral("&Yes"), QStringLiteral("&No")}, 1, 1);
        QVERIFY2(width >= needed, qPrintable(QStringLiteral("%1 < %2").arg(width).arg(needed)));
    }

    // The save dialog is Qt's own and asks nothing about an existing file: its caller asks
    // after adding the extension.
    void saveDialogDoesNotConfirmOverwrite()
    {
        QTemporaryDir dir;
        const QString existing = dir.filePath(QStringLiteral("Show.ses"));
        // An empty file is enough: its name is taken, which is what would bring up an overwrite
        // question.
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        bool nonNative = false;
        int nestedBoxes = 0;
        whenModal([&](QWidget *modal) {
            auto *dialog = qobject_cast<QFileDialog *>(modal);
            QVERIFY(dialog);
            // Only noted here and checked after the dialog has closed.
            nonNative = dialog->testOption(QFileDialog::DontUseNativeDialog);
            // An overwrite question would open inside the key press below and wait there:
            // count it, answer it and give up on the dialog, so the test fails instead of
            // hanging. The watch goes with the dialog, before anything it refers to.
            auto *watch = new QTimer(dialog);
            // Runs every 5 ms, also inside the event loop a nested box would start, which is how
            // it can act while the key press below is still waiting.
            watch->setInterval(5);
            QObject::connect(watch, &QTimer::timeout, dialog, [&nestedBoxes, dialog] {
                QWidget *modal = QApplication::activeModalWidget();
                // activeModalWidget gives the innermost modal window, so anything other than the
                // dialog itself is a box opened on top of it.
                if (modal && modal != dialog) {
                    ++nestedBoxes;
                    if (auto *box = qobject_cast<QDialog *>(modal))
                        box->reject();
                } else if (nestedBoxes > 0) {
                    // Reached once the nested box is closed. Rejecting the dialog lets the
                    // provider call return, and the count then fails the test.
                    dialog->reject();
                }
            });
            watch->start();
            // The object name Qt gives the name field of its own file dialog; a native dialog has
            // no such child.
            auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
            name->setText(QStringLiteral("Show.ses"));
            QTest::keyClick(name, Qt::Key_Return);
        });
        // Passed by pointer: it names the filter selected at the start and holds the chosen one
        // afterwards. Nothing changes it here, so it must come back the same.
        QString filter = QStringLiteral("Session ( *.ses)");
        const QString answer = NS_Utilities::promptProvider().saveFileName(
            nullptr, QStringLiteral("Choose a filename to save under"), dir.path() + QStringLiteral("/Untitled 1"),
            QStringLiteral("Session ( *.ses);;Layout ( *.lay)"), &filter);
        // The typed name is joined to the dialog's folder and replaces the proposed "Untitled 1".
        QCOMPARE(answer, existing);
        QVERIFY(nonNative);
        QCOMPARE(nestedBoxes, 0);
        QCOMPARE(filter, QStringLiteral("Session ( *.ses)"));
    }

    void openDialogCancelled()
    {
        // Cancelling gives an empty string, by which a caller tells it from a chosen file.
        whenModal([](QWidget *modal) { qobject_cast<QDialog *>(modal)->reject(); });
        QString filter;
        QVERIFY(NS_Utilities::promptProvider()
                    .openFileName(nullptr, QStringLiteral("Choose a document to load"), QDir::homePath(),
                                  QStringLiteral("Session ( *.ses)"), &filter)
                    .isEmpty());
    }
};

QTEST_MAIN(tst_PromptProvider)
#include "tst_promptprovider.moc"
