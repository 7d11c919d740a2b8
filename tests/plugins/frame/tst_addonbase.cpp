// The frame's plug-in object in process: what each variant keeps, the guards around the
// plug-in's own code, the companion object, the defaults, and the entry record helpers.
#include <addonentry.h>
#include <caddonbase_orbix.h>

#include <fakeclientservices.h>
#include <fakememapi.h>

#include <QKeySequence>
#include <QObject>
#include <QTest>
#include <QWidget>

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

struct FakeServices : TestLib::FakeClientServices
{
};


// ProbeAddOn throws in one override for each value but None. Entry and EntryMemory both strike in
// fillEntry and differ in the exception: std::runtime_error for the first, std::bad_alloc for the
// second.
enum class Fault { None, Initialise, State, Count, Entry, EntryMemory, Editor, Page, Object };

// ~ProbeAddOn writes here whichever test made the object, so a test that compares the log has to
// clear it first.
QStringList lifeLog;

// Rows 1 and 2 both open window 4, which gives the search for a window's entry two candidates.
// creatorLearnsWindowAndEntry compares by address, so the definitions have to refer to this array
// and not to a copy.
constexpr TAddOnEntryRow_orbix kRows[] = {
    {.caption = "One", .menuPath = "&Windows[/]One", .shortcut = Qt::CTRL | Qt::Key_1},
    {.caption = "Two", .windowId = 4},
    {.caption = "Two, second page", .windowId = 4, .pageId = 2},
};

// What the window table's creator was told last.
TEditorWindowContext_orbix lastContext;

// The context is copied so that a test can read it after the call, whatever becomes of the
// caller's object. The widget gets no parent, so whoever asked for the window owns it.
QWidget *recordingCreator(const TEditorWindowContext_orbix &context)
{
    lastContext = context;
    return new QWidget;
}

// Windows 4 and 5 exist and window 1 does not, which is why createEditor(1) fails in
// frameDefaults.
constexpr TAddOnWindowRow_orbix kWindows[] = {
    {4, &recordingCreator},
    {5, &recordingCreator}, // no entry opens it
};

// The definitions differ in the variant alone, so a difference in behaviour between two of them
// comes from the variant.
constexpr TAddOnDefinition_orbix definitionOf(TAddOnVariant_orbix variant)
{
    return {.className = "ProbeAddOn", .variant = variant, .entries = kRows, .windows = kWindows};
}
constexpr TAddOnDefinition_orbix kServicesDefinition = definitionOf(TAddOnVariant_orbix::Services);
constexpr TAddOnDefinition_orbix kSmallDefinition = definitionOf(TAddOnVariant_orbix::Small);
constexpr TAddOnDefinition_orbix kModelDefinition = definitionOf(TAddOnVariant_orbix::Model);
constexpr TAddOnDefinition_orbix kBothDefinition = definitionOf(TAddOnVariant_orbix::ModelAndServices);
constexpr TAddOnDefinition_orbix kBareDefinition = definitionOf(TAddOnVariant_orbix::Bare);

// Returns a reference to a constant with static storage, because the plug-in object keeps the
// reference for its whole life. Without a default label the compiler can warn when an enumerator
// has no case; ModelAndServices breaks out and is served by the closing return.
const TAddOnDefinition_orbix &definitionFor(TAddOnVariant_orbix variant)
{
    switch (variant) {
    case TAddOnVariant_orbix::Services:
        return kServicesDefinition;
    case TAddOnVariant_orbix::Small:
        return kSmallDefinition;
    case TAddOnVariant_orbix::Model:
        return kModelDefinition;
    case TAddOnVariant_orbix::Bare:
        return kBareDefinition;
    case TAddOnVariant_orbix::ModelAndServices:
        break;
    }
    return kBothDefinition;
}

// The definition is kept by reference: only one that outlives the object is taken.
template <class Definition>
concept MakesAddOnFrom = requires(Definition &&definition) {
    // std::forward keeps the value category: for const TAddOnDefinition_orbix & the constructor is
    // asked about an lvalue, for the plain type about a temporary. Without it both questions would
    // be about an lvalue, and the second assertion would fail.
    new CAddOnBase_orbix(std::forward<Definition>(definition));
};
static_assert(MakesAddOnFrom<const TAddOnDefinition_orbix &>);
static_assert(!MakesAddOnFrom<TAddOnDefinition_orbix>, "a temporary definition would dangle");

// A plug-in object whose own code fails where it is told to.
class ProbeAddOn final : public CAddOnBase_orbix
{
public:
    explicit ProbeAddOn(TAddOnVariant_orbix variant = TAddOnVariant_orbix::Services, Fault fault = Fault::None)
        : CAddOnBase_orbix(definitionFor(variant))
        , m_fault(fault)
    {
    }
    // This body runs before the base class destructor. A companion deleted only down there would
    // be logged after this line, so the order in the log shows which of the two went first.
    ~ProbeAddOn() override { lifeLog.append(QStringLiteral("~ProbeAddOn")); }

    using CAddOnBase_orbix::companion;
    using CAddOnBase_orbix::model;
    using CAddOnBase_orbix::services;
    using CAddOnBase_orbix::setCompanion;

protected:
    // The comma operator runs failAt first: it either throws or, being void, leaves the result to
    // the right operand. The other overrides use the same form.
    HRESULT afterInitialise() override { return failAt(Fault::Initialise), S_OK; }
    HRESULT stateChanged(int state) override { return failAt(Fault::State), CAddOnBase_orbix::stateChanged(state); }
    int entryCount() const override { return failAt(Fault::Count), CAddOnBase_orbix::entryCount(); }
    bool fillEntry(int index, TAddOnEntry &entry) override
    {
        // Fails after the record owns its strings: they must not leak.
        const bool filled = CAddOnBase_orbix::fillEntry(index, entry);
        failAt(Fault::Entry);
        if (m_fault == Fault::EntryMemory)
            throw std::bad_alloc();
        return filled;
    }
    QWidget *newEditor(int windowId, HRESULT &result) override
    {
        // Nothing here writes to result before the probe throws, so the failure code has to come
        // from the guard around this call.
        return failAt(Fault::Editor), CAddOnBase_orbix::newEditor(windowId, result);
    }
    HRESULT showPage(QWidget *window, int pageId) override
    {
        return failAt(Fault::Page), CAddOnBase_orbix::showPage(window, pageId);
    }
    void *newObject(const V_GUID_orbix &classId) override
    {
        return failAt(Fault::Object), CAddOnBase_orbix::newObject(classId);
    }

private:
    // Const because entryCount is const and calls it too.
    void failAt(Fault where) const
    {
        if (m_fault == where)
            throw std::runtime_error("probe");
    }
    Fault m_fault;
};

// Keeps the interface's own answer to the state broadcast.
class QuietAddOn final : public CAddOnBase_orbix
{
public:
    QuietAddOn()
        : CAddOnBase_orbix(kServicesDefinition)
    {
    }

protected:
    HRESULT stateChanged(int state) override
    {
        // The qualified name turns off virtual dispatch. An unqualified call would enter the
        // frame's override, which calls stateChanged again, and so on without end.
        return IGenericEditorPluginInterface_orbix::editorStateChanged(state);
    }
};

// The throw comes after the base class is complete, so unwinding runs the base destructor and the
// new expression gives the memory back before a caller can catch anything. The class's own
// destructor does not run.
class FailingAddOn final : public CAddOnBase_orbix
{
public:
    FailingAddOn()
        : CAddOnBase_orbix(kServicesDefinition)
    {
        throw std::runtime_error("cannot be made");
    }
};

} // namespace

class tst_AddOnBase : public QObject
{
    Q_OBJECT

private slots:
    void variantKeeps_data();
    void variantKeeps();
    void faultsBecomeResults_data();
    void faultsBecomeResults();
    void companionGoesFirst();
    void frameDefaults();
    void smallVariantShowsAnyPage();
    void creatorLearnsWindowAndEntry_data();
    void creatorLearnsWindowAndEntry();
    void factoryCatches();
    void freshRecord();
    void freeMembers();
    void fillFromRow();
};

void tst_AddOnBase::variantKeeps_data()
{
    QTest::addColumn<TAddOnVariant_orbix>("variant");
    QTest::addColumn<bool>("keepsServices");
    QTest::addColumn<bool>("keepsModel");
    // The result code of getEditorExtensions for a widget that has no extensions. The pointer is
    // null for each variant; Small is the one that also reports the miss as a failure.
    QTest::addColumn<HRESULT>("nothingFound");
    QTest::newRow("services") << TAddOnVariant_orbix::Services << true << false << S_OK;
    QTest::newRow("small") << TAddOnVariant_orbix::Small << false << false << E_FAIL;
    QTest::newRow("model") << TAddOnVariant_orbix::Model << false << true << S_OK;
    QTest::newRow("model and services") << TAddOnVariant_orbix::ModelAndServices << true << true << S_OK;
    QTest::newRow("bare") << TAddOnVariant_orbix::Bare << false << false << S_OK;
}

void tst_AddOnBase::variantKeeps()
{
    QFETCH(TAddOnVariant_orbix, variant);
    QFETCH(bool, keepsServices);
    QFETCH(bool, keepsModel);
    QFETCH(HRESULT, nothingFound);
    // Both fakes are declared before the object is made and outlive its release below, since the
    // object may hold pointers to them until then.
    FakeServices services;
    TestLib::FakeMemAPI model;
    auto *addOn = new ProbeAddOn(variant);
    QCOMPARE(addOn->services(), nullptr);
    QCOMPARE(addOn->model(), nullptr);
    QCOMPARE(addOn->initialise(&model, &services), S_OK);
    QCOMPARE(addOn->services(), keepsServices ? &services : nullptr);
    // The cast gives the address of the IMemAPI part of the fake, which need not be the address of
    // the fake itself.
    QCOMPARE(addOn->model(), keepsModel ? static_cast<IMemAPI *>(&model) : nullptr);
    // No row expects E_UNEXPECTED, so a call that leaves hr untouched fails the comparison.
    HRESULT hr = E_UNEXPECTED;
    QWidget plain;
    QCOMPARE(addOn->getEditorExtensions(&plain, &hr), nullptr);
    QCOMPARE(hr, nothingFound);
    QCOMPARE(addOn->Release(), 0ul);
}

void tst_AddOnBase::faultsBecomeResults_data()
{
    QTest::addColumn<Fault>("fault");
    QTest::addColumn<HRESULT>("expected");
    QTest::newRow("initialise") << Fault::Initialise << E_FAIL;
    QTest::newRow("state") << Fault::State << E_FAIL;
    QTest::newRow("count") << Fault::Count << E_FAIL;
    QTest::newRow("entry") << Fault::Entry << E_FAIL;
    // std::bad_alloc derives from std::exception: a guard that caught the base class first would
    // report E_FAIL here.
    QTest::newRow("entry memory") << Fault::EntryMemory << E_OUTOFMEMORY;
    QTest::newRow("editor") << Fault::Editor << E_FAIL;
    QTest::newRow("page") << Fault::Page << E_FAIL;
    QTest::newRow("object") << Fault::Object << S_OK; // no result to report: null alone
}

void tst_AddOnBase::faultsBecomeResults()
{
    // Whatever a plug-in's code throws ends at the interface as a result code.
    QFETCH(Fault, fault);
    QFETCH(HRESULT, expected);
    auto *addOn = new ProbeAddOn(TAddOnVariant_orbix::Services, fault);
    // Rows that expect a failure start from success, so a guard that swallowed the exception
    // without writing a code would be noticed.
    HRESULT hr = S_OK;
    switch (fault) {
    case Fault::Initialise:
        hr = addOn->initialise(nullptr, nullptr);
        break;
    case Fault::State:
        hr = addOn->editorStateChanged(0);
        break;
    case Fault::Count:
        // The fault shows twice: as a count of zero in the return value and as a failure in hr.
        QCOMPARE(addOn->getEntryCount(&hr), 0);
        // getEntry asks for the count too.
        QCOMPARE(addOn->getEntry(1, nullptr), nullptr);
        break;
    case Fault::Entry:
    case Fault::EntryMemory:
        QCOMPARE(addOn->getEntry(1, &hr), nullptr);
        // With no result pointer the guard still has to catch the fault, and must not write a code
        // through null.
        QCOMPARE(addOn->getMenuEntry(1, nullptr), nullptr);
        break;
    case Fault::Editor:
        QCOMPARE(addOn->createEditor(1, &hr), nullptr);
        break;
    case Fault::Page:
        // The probe throws before the frame's own showPage sees the null window.
        hr = addOn->showEditorPage(nullptr, 1);
        break;
    case Fault::Object:
        // No result pointer: the fault shows as a null object, and the call returns.
        hr = addOn->createObject(&IID_IUnknown_orbix) ? E_UNEXPECTED : S_OK;
        break;
    // No row uses None; the case keeps the switch complete.
    case Fault::None:
        break;
    }
    QCOMPARE(hr, expected);
    QCOMPARE(addOn->Release(), 0ul);
}

void tst_AddOnBase::companionGoesFirst()
{
    lifeLog.clear();
    auto *addOn = new ProbeAddOn(TAddOnVariant_orbix::ModelAndServices);
    auto *companion = new QObject;
    // The destroyed signal comes from the destructor of QObject and the lambda is called directly,
    // so the entry lands in the log while the companion is going.
    QObject::connect(companion, &QObject::destroyed, [] { lifeLog.append(QStringLiteral("companion")); });
    addOn->setCompanion(companion);
    QCOMPARE(addOn->companion(), companion);
    addOn->AddRef();
    // The count goes 1, 2, 1: a release that is not the last must leave companion and object
    // alone, hence the empty log on the next line.
    QCOMPARE(addOn->Release(), 1ul);
    QCOMPARE(lifeLog, QStringList());
    QCOMPARE(addOn->Release(), 0ul);
    // The outer parentheses keep the preprocessor from splitting the braced list at its comma into
    // another macro argument.
    QCOMPARE(lifeLog, (QStringList{"companion", "~ProbeAddOn"}));

    // A replaced companion goes at once.
    lifeLog.clear();
    addOn = new ProbeAddOn(TAddOnVariant_orbix::ModelAndServices);
    auto *old = new QObject;
    QObject::connect(old, &QObject::destroyed, [] { lifeLog.append(QStringLiteral("old")); });
    addOn->setCompanion(old);
    addOn->setCompanion(new QObject);
    // Only the first companion is connected to the log. The second stays with the object and goes
    // with it at the release below.
    QCOMPARE(lifeLog, QStringList{"old"});
    addOn->Release();
}

void tst_AddOnBase::frameDefaults()
{
    auto *addOn = new ProbeAddOn;
    QCOMPARE(addOn->reserved(), S_OK);
    QCOMPARE(addOn->editorStateChanged(1), S_OK);
    QWidget window;
    // The Services variant refuses pages unless the plug-in overrides showPage;
    // smallVariantShowsAnyPage has the variant that accepts them.
    QCOMPARE(addOn->showEditorPage(&window, 1), E_NOTIMPL);
    QCOMPARE(addOn->createObject(&IID_IUnknown_orbix), nullptr);
    // No row of the window table: no window.
    HRESULT hr = S_OK;
    QCOMPARE(addOn->createEditor(1, &hr), nullptr);
    QCOMPARE(hr, E_FAIL);
    QCOMPARE(addOn->Release(), 0ul);

    auto *quiet = new QuietAddOn;
    // ProbeAddOn answers S_OK to the same call through the frame's stateChanged; QuietAddOn
    // bypasses that and hands out the interface's answer.
    QCOMPARE(quiet->editorStateChanged(0), E_NOTIMPL);
    quiet->Release();
}

void tst_AddOnBase::smallVariantShowsAnyPage()
{
    auto *addOn = new ProbeAddOn(TAddOnVariant_orbix::Small);
    QWidget window;
    QCOMPARE(addOn->showEditorPage(&window, 3), S_OK);
    QCOMPARE(addOn->Release(), 0ul);
}

void tst_AddOnBase::creatorLearnsWindowAndEntry_data()
{
    QTest::addColumn<int>("windowId");
    QTest::addColumn<int>("entryRow"); // -1: none
    // Rows 1 and 2 of kRows name window 4 and the first match wins, so row 1 is expected although
    // row 2 fits as well.
    QTest::newRow("first entry of two") << 4 << 1;
    QTest::newRow("no entry") << 5 << -1;
}

void tst_AddOnBase::creatorLearnsWindowAndEntry()
{
    QFETCH(int, windowId);
    QFETCH(int, entryRow);
    FakeServices services;
    auto *addOn = new ProbeAddOn(TAddOnVariant_orbix::Services);
    QCOMPARE(addOn->initialise(nullptr, &services), S_OK);
    // The context is shared by all rows of the table; without the reset a creator that was not
    // called would leave the values of an earlier row.
    lastContext = {};
    HRESULT hr = E_UNEXPECTED;
    std::unique_ptr<QWidget> window(addOn->createEditor(windowId, &hr));
    QVERIFY(window);
    QCOMPARE(hr, S_OK);
    QCOMPARE(lastContext.windowId, windowId);
    // An address is compared, not contents: the creator gets the table's own row, or null for
    // window 5, which no row names.
    QCOMPARE(lastContext.entry, entryRow < 0 ? nullptr : &kRows[entryRow]);
    // The window reaches the plug-in object and its services through the owner.
    QVERIFY(lastContext.owner);
    QCOMPARE(lastContext.owner->addOnInterface(), static_cast<IGenericEditorPluginInterface_orbix *>(addOn));
    QCOMPARE(lastContext.owner->clientServices(), &services);
    QCOMPARE(addOn->Release(), 0ul);
}

void tst_AddOnBase::factoryCatches()
{
    // The constructor's exception must end inside createAddOn and come out as a null pointer.
    QCOMPARE(NSAddOnFrame::createAddOn<FailingAddOn>(), nullptr);
    IGenericEditorPluginInterface_orbix *made = NSAddOnFrame::createAddOn<QuietAddOn>();
    QVERIFY(made);
    QCOMPARE(made->Release(), 0ul);
}

void tst_AddOnBase::freshRecord()
{
    TAddOnEntry entry;
    // Filling the record with junk makes a member that initAddOnEntry forgets show up as a wrong
    // value. The cast to void * tells the compiler that writing raw bytes over the class is
    // intended.
    std::memset(static_cast<void *>(&entry), 0xA5, sizeof entry);
    initAddOnEntry(&entry);
    QCOMPARE(entry.classId, V_GUID_orbix());
    QCOMPARE(entry.server, nullptr);
    QCOMPARE(entry.pageId, 0);
    QCOMPARE(entry.caption, nullptr);
    QCOMPARE(entry.shortcut, nullptr);
    QCOMPARE(entry.menuPath, nullptr);
    QCOMPARE(entry.menuOrder, 2900);
    QCOMPARE(entry.itemOrder, 2900);
    QCOMPARE(entry.flags, 0x0001);
    QCOMPARE(entry.tag[0], '\0');
    QCOMPARE(entry.reserved, 0);
    QCOMPARE(entry.tagValue, 0);
    QCOMPARE(entry.windowId, 0);
    // The unset value of these two ids is -1, while windowId and pageId start at 0.
    QCOMPARE(entry.menuId, -1);
    QCOMPARE(entry.itemId, -1);
    initAddOnEntry(nullptr);
}

void tst_AddOnBase::freeMembers()
{
    TAddOnEntry entry;
    // The members come from new because the helper deletes them. The record itself is on the stack
    // here, so the helper must free the members alone.
    entry.caption = new QString(QStringLiteral("caption"));
    entry.shortcut = new QKeySequence(Qt::CTRL | Qt::Key_W);
    entry.menuPath = new QString(QStringLiteral("&Windows[/]Close"));
    freeAddOnEntryMembers(&entry);
    QCOMPARE(entry.caption, nullptr);
    QCOMPARE(entry.shortcut, nullptr);
    QCOMPARE(entry.menuPath, nullptr);
    // Twice is harmless: the pointers were nulled.
    freeAddOnEntryMembers(&entry);
    freeAddOnEntryMembers(nullptr);
}

void tst_AddOnBase::fillFromRow()
{
    const V_GUID_orbix id{0xA4CFC8D9, 0x71E5, 0x469F, 0xBC, 0xB9, 0x77, 0xAC, 0xEA, 0xE8, 0xD7, 0x36};
    // The caption literal is split before its last letter because a hex escape takes in every hex
    // digit that follows: e is one, so the escape would read 9Fe and not fit a char.
    const TAddOnEntryRow_orbix row{.classId = id,
                                   .caption = "Gr\xC3\xB6\xC3\x9F" "e",
                                   .menuPath = "&Windows[/]Size",
                                   .shortcut = Qt::CTRL | Qt::SHIFT | Qt::Key_S,
                                   .flags = kEntryToolWindow,
                                   .tag = "ABCDEFGHIJKLMNOP",
                                   .reserved = 3,
                                   .tagValue = 9,
                                   .windowId = 4,
                                   .pageId = 5,
                                   .menuId = 6,
                                   .itemId = 7};
    TAddOnEntry entry;
    fillAddOnEntry(entry, row);
    // The row holds the id in textual byte order and the record in native order, so the plain id
    // would not compare equal.
    QCOMPARE(entry.classId, swapGuidByteOrder(id));
    QCOMPARE(*entry.caption, QStringLiteral(u"Gr\u00F6\u00DFe"));
    QCOMPARE(*entry.menuPath, QStringLiteral("&Windows[/]Size"));
    QCOMPARE(*entry.shortcut, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S));
    QCOMPARE(entry.flags, kEntryToolWindow);
    // Sixteen letters go in and eight come out. QByteArray reads up to the first zero byte, so the
    // comparison also needs the terminator right after the H.
    QCOMPARE(QByteArray(entry.tag), QByteArray("ABCDEFGH"));
    QCOMPARE(entry.reserved, 3);
    QCOMPARE(entry.tagValue, 9);
    QCOMPARE(entry.windowId, 4);
    QCOMPARE(entry.pageId, 5);
    QCOMPARE(entry.menuId, 6);
    QCOMPARE(entry.itemId, 7);
    freeAddOnEntryMembers(&entry);
}

// Widgets are made in these tests, so the main function has to create a QApplication. The moc
// output is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(tst_AddOnBase)
#include "tst_addonbase.moc"
