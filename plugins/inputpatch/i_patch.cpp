/*
 * Lays out the input patch form in a five-column grid, with the indicator and the setup buttons in
 * one row and the patch site below. Widgets are created first, then placed, and languageChange()
 * comes near the end because it uses the buttons and the indicator. The patch site is left for the
 * derived window to fill.
 */
#include "i_patch.h"

#include <conoffbutton_orbix.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>

#include <QFrame>
#include <QGridLayout>
#include <QSpacerItem>

I_Patch::I_Patch(QWidget *parent, const char *name, Qt::WindowFlags flags)
    : CPatchPage(parent, "I_Patch")
{
    // The base constructor receives neither the flags nor the caller's name, so both are applied
    // here.
    setWindowFlags(windowFlags() | flags);
    setObjectName(QString::fromLatin1(name ? name : "I_Patch"));
    NSFormCommon::setBackgroundColour(this, QColor(67, 68, 78));
    auto *layout = new QGridLayout(this);
    layout->setObjectName(QStringLiteral("I_PatchLayout"));
    layout->setContentsMargins(11, 11, 11, 11);
    layout->setSpacing(6);

    vscGroup = pictureGroup(this, "vscGroup", QSize(99, 31), nullptr);
    dispVscOn = new StateDisplayWidget_orbix(vscGroup, "dispVscOn");
    dispVscOn->setGeometry(0, 15, 99, 15);
    dispVscOn->setnSubImages(2);
    dispVscOn->setCombinedImage(NS_Utilities::loadPixmap(QStringLiteral("lumo_iptch_vsc.png")));

    setupGroup = pictureGroup(this, "setupGroup", QSize(271, 31), "brev_ptch_bak_autosetup.png");
    presetButton = setupButton(setupGroup, "presetButton", 75, "brev_ptch_nsw_preset.png");
    clearAllButton = setupButton(setupGroup, "clearAllButton", 131, "brev_ptch_nsw_clearall.png");
    libraryButton = setupButton(setupGroup, "libraryButton", 209, "brev_ptch_nsw_library.png");
    patchSite = newPatchSite(this);

    layout->addItem(new QSpacerItem(20, 12, QSizePolicy::Minimum, QSizePolicy::Fixed), 0, 3);
    layout->addItem(new QSpacerItem(190, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 0);
    layout->addWidget(vscGroup, 1, 1);
    // The outer spacers of this row are fixed and this one expands, so spare width goes between
    // the indicator and the setup group.
    layout->addItem(new QSpacerItem(60, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    layout->addWidget(setupGroup, 1, 3);
    layout->addItem(new QSpacerItem(12, 20, QSizePolicy::Fixed, QSizePolicy::Minimum), 1, 4);
    layout->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Fixed), 2, 3);
    // Spans columns 0 to 4, the full width of the row above.
    layout->addWidget(patchSite, 3, 0, 1, 5);

    languageChange();
    // The form opens at 685 x 521 or larger, if its contents need more.
    resize(minimumSizeHint().expandedTo(QSize(685, 521)));
}

void I_Patch::languageChange()
{
    setWindowTitle(tr("Input Patch"));
    presetButton->setText(QString());
    clearAllButton->setText(QString());
    libraryButton->setText(QString());
    dispVscOn->setNamedAddress(tr("00kSetupVSCOn/kVSCOn"));
}
