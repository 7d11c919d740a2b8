// The parent of the plug-ins' modal dialogs: the window that holds the editor's workspace.
#include <fakeclientservices.h>
#include <parentwidgetof.h>

#include <QMainWindow>
#include <QTest>

namespace {

class WorkspaceServices : public TestLib::FakeClientServices
{
public:
    HRESULT getWorkspace(QWidget **out) override
    {
        if (!out)
            return E_FAIL;
        *out = workspace;
        // The pointer is handed out even when result is a failure, so the row with E_FAIL offers a
        // usable workspace and parentWidgetOf() has to look at the HRESULT to come back with null.
        return result;
    }
    QWidget *workspace = nullptr;
    HRESULT result = S_OK;
};

} // namespace

class tst_ParentWidgetOf : public QObject
{
    Q_OBJECT

private slots:
    void parentOfTheWorkspace_data();
    void parentOfTheWorkspace();
};

void tst_ParentWidgetOf::parentOfTheWorkspace_data()
{
    QTest::addColumn<bool>("withServices");
    QTest::addColumn<bool>("withWorkspace");
    QTest::addColumn<bool>("inWindow");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("found");
    QTest::newRow("no services") << false << true << true << int(S_OK) << false;
    QTest::newRow("no workspace yet") << true << false << false << int(S_OK) << false;
    QTest::newRow("workspace refused") << true << true << true << int(E_FAIL) << false;
    QTest::newRow("parked workspace") << true << true << false << int(S_OK) << false;
    QTest::newRow("workspace in its window") << true << true << true << int(S_OK) << true;
}

void tst_ParentWidgetOf::parentOfTheWorkspace()
{
    QFETCH(bool, withServices);
    QFETCH(bool, withWorkspace);
    QFETCH(bool, inWindow);
    QFETCH(int, result);
    QFETCH(bool, found);
    QMainWindow window;
    // Declared after the window, so the child dies first and leaves its parent; the other way
    // round the window would delete an object on the stack. Without inWindow the workspace is a
    // top-level widget and has no QMainWindow above it.
    QWidget workspace(inWindow ? &window : nullptr);
    WorkspaceServices services;
    // Without a workspace the services answer S_OK with a null pointer: success alone does not
    // promise a widget.
    services.workspace = withWorkspace ? &workspace : nullptr;
    services.result = result;
    QCOMPARE(parentWidgetOf(withServices ? &services : nullptr), found ? &window : nullptr);
}

QTEST_MAIN(tst_ParentWidgetOf)
#include "tst_parentwidgetof.moc"
