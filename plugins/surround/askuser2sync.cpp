/*
 * Builds a fixed-size dialog that asks for the direction of a synchronization and for two options,
 * and ends it with OK or Cancel. The constructor creates the widgets, has languageChange set the
 * translated texts, and calls init last to add the direction labels and fix the size. The caller
 * reads the chosen direction through directionId.
 */
#include "askuser2sync.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const QSize kLeastSize(313, 105);

QString latin1(const char *text)
{
    // Made at run time: Qt's caches may keep a text beyond the plug-in's life.
    return QString::fromLatin1(text);
}

} // namespace

askUser2Sync::askUser2Sync(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name ? latin1(name) : latin1("askUser2Sync"));
    setModal(modal);

    askUser2SyncLayout = new QGridLayout(this);
    askUser2SyncLayout->setObjectName(latin1("askUser2SyncLayout"));
    askUser2SyncLayout->setContentsMargins(11, 11, 11, 11);
    askUser2SyncLayout->setSpacing(6);

    frame4 = new QFrame(this);
    frame4->setObjectName(latin1("frame4"));
    frame4->setFrameShape(QFrame::NoFrame);
    frame4->setFrameShadow(QFrame::Raised);
    frame4Layout = new QHBoxLayout(frame4);
    frame4Layout->setObjectName(latin1("frame4Layout"));
    frame4Layout->setContentsMargins(0, 0, 0, 0);
    frame4Layout->setSpacing(0);

    frame8 = new QFrame(frame4);
    frame8->setObjectName(latin1("frame8"));
    frame8->setFrameShape(QFrame::NoFrame);
    frame8->setFrameShadow(QFrame::Plain);
    frame8->setLineWidth(0);
    frame8Layout = new QVBoxLayout(frame8);
    frame8Layout->setObjectName(latin1("frame8Layout"));
    frame8Layout->setContentsMargins(0, 0, 0, 0);
    frame8Layout->setSpacing(6);
    allLibs_item = new QCheckBox(frame8);
    allLibs_item->setObjectName(latin1("allLibs_item"));
    allLibs_item->setChecked(true);
    frame8Layout->addWidget(allLibs_item);
    fastsync_item = new QCheckBox(frame8);
    fastsync_item->setObjectName(latin1("fastsync_item"));
    fastsync_item->setChecked(false);
    frame8Layout->addWidget(fastsync_item);
    frame4Layout->addWidget(frame8);

    direction_item = new QGroupBox(frame4);
    direction_item->setObjectName(latin1("direction_item"));
    auto *directionLayout = new QHBoxLayout(direction_item);
    directionLayout->setContentsMargins(11, 11, 11, 11);
    directionLayout->setSpacing(6);
    directionLayout->setAlignment(Qt::AlignTop);
    // The group draws nothing; it ties each radio button to a direction id and lets only one be
    // checked at a time.
    directionGroup = new QButtonGroup(direction_item);
    directionGroup->setObjectName(latin1("directionGroup"));
    console2pc_item = new QRadioButton(direction_item);
    console2pc_item->setObjectName(latin1("console2pc_item"));
    directionGroup->addButton(console2pc_item, kConsoleToPc);
    directionLayout->addWidget(console2pc_item);
    pc2console_item = new QRadioButton(direction_item);
    pc2console_item->setObjectName(latin1("pc2console_item"));
    directionGroup->addButton(pc2console_item, kPcToConsole);
    directionLayout->addWidget(pc2console_item);
    // One direction is checked from the start, so directionId never meets an empty choice, for
    // which Qt would return -1.
    console2pc_item->setChecked(true);
    frame4Layout->addWidget(direction_item);

    // Spans both columns, so the options stand above OK and Cancel together.
    askUser2SyncLayout->addWidget(frame4, 0, 0, 1, 2);

    ok_item = new QPushButton(this);
    ok_item->setObjectName(latin1("ok_item"));
    // Enter presses OK unless another push button has the focus.
    ok_item->setDefault(true);
    askUser2SyncLayout->addWidget(ok_item, 1, 0);
    cancel_item = new QPushButton(this);
    cancel_item->setObjectName(latin1("cancel_item"));
    askUser2SyncLayout->addWidget(cancel_item, 1, 1);

    languageChange();

    // Qt runs the slots in the order they were connected: reject stores the result and hides the
    // dialog, and close then finds it hidden and does not reject a second time.
    connect(cancel_item, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(cancel_item, &QAbstractButton::clicked, this, &QWidget::close);
    connect(ok_item, &QAbstractButton::clicked, this, &QDialog::accept);

    // Each call places its second widget right after its first, so the chain holds only if the
    // calls keep this order.
    setTabOrder(allLibs_item, console2pc_item);
    setTabOrder(console2pc_item, cancel_item);
    setTabOrder(cancel_item, ok_item);

    init();
}

askUser2Sync::~askUser2Sync() = default;

// Needs the texts from languageChange, because the size is worked out from them. The two direction
// labels are set here, untranslated, and a later languageChange leaves them alone.
void askUser2Sync::init()
{
    console2pc_item->setText(latin1("ORBIX -> PC"));
    pc2console_item->setText(latin1("PC -> ORBIX"));
    // Takes the larger value in each dimension: a hint of 280 x 120 gives 313 x 120. The result is
    // then fixed, so the user cannot resize the dialog.
    resize(minimumSizeHint().expandedTo(kLeastSize));
    setFixedSize(size());
    recall_selective = 0;
    recall_upload = false;
}

// Returns kConsoleToPc or kPcToConsole, the ids given to the buttons in the constructor, so
// callers do not depend on the button texts.
int askUser2Sync::directionId() const
{
    return directionGroup->checkedId();
}

void askUser2Sync::languageChange()
{
    setWindowTitle(tr("Synchronize"));
    allLibs_item->setText(tr("All Libs"));
    fastsync_item->setText(tr("Fast Sync"));
    direction_item->setTitle(tr("Direction"));
    ok_item->setText(tr("OK"));
    cancel_item->setText(tr("Cancel"));
}

void askUser2Sync::handle_MPProgress()
{ }
