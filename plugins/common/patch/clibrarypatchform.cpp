/*
 * Lays out the shared form of a patch page: a picture group with the Library button, and under it
 * the frame that receives the patch editor. The constructor places the parts; finishForm then sets
 * the caption and the size, measuring what the layout holds by that time.
 */
#include "clibrarypatchform.h"

#include "nsformcommon.h"

#include <conoffbutton_orbix.h>

#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

CLibraryPatchForm::CLibraryPatchForm(QWidget *parent, const char *name, const char *formClass, Qt::WindowFlags flags)
    : CPatchPage(parent, formClass)
{
    setWindowFlags(windowFlags() | flags);
    setObjectName(QString::fromLatin1(name ? name : formClass));
    NSFormCommon::setBackgroundColour(this, QColor(67, 68, 78));
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QString::fromLatin1(formClass) + QLatin1String("Layout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    setupGroup = pictureGroup(this, "setupGroup", QSize(73, 31), "brev_ptch_bak_output_setup.png");
    libraryButton = setupButton(setupGroup, "libraryButton", 11, "brev_ptch_nsw_library.png");
    patchSite = newPatchSite(this);

    layout->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 1);
    // The expanding spacer takes the spare width of this row, so the setup group stays on the
    // right.
    layout->addItem(new QSpacerItem(380, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 0);
    layout->addWidget(setupGroup, 1, 1);
    layout->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 2);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 1);
    layout->addWidget(patchSite, 3, 0, 1, 3);
}

void CLibraryPatchForm::finishForm(const QString &caption)
{
    setWindowTitle(caption);
    libraryButton->setText(QString());
    // 685 by 521 is a floor for each side: a minimum hint of 700 by 400 gives 700 by 521.
    resize(minimumSizeHint().expandedTo(QSize(685, 521)));
}
