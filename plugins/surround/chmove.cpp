/*
 * Builds a fixed-size dialog of two bordered channel popups side by side, with an arrow between
 * them and OK and Cancel buttons below. The helpers create the labels, frames and popups at set
 * pixel positions, the constructor wires and orders them, and one method supplies the visible
 * texts. The buttons only end the dialog with accept or reject; reading the chosen channels and
 * moving them is left to the code that runs it.
 */
#include "chmove.h"

#include <cpopup_orbix.h>
#include <nsformcommon.h>

#include <QFrame>
#include <QLabel>
#include <QPushButton>

using namespace NSFormCommon;

namespace {

// The console's channel table of the move dialog: entries 0 to 99.
constexpr int kMoveTable = 123;
const QColor kFocusColour(240, 240, 255);

QString latin1(const char *text)
{
    // Made at run time: Qt's caches may keep a text beyond the plug-in's life.
    return QString::fromLatin1(text);
}

QLabel *centredLabel(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *label = new QLabel(parent);
    label->setObjectName(latin1(name));
    label->setGeometry(geometry);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QFrame *popupFrame(QWidget *parent, const char *name, const QRect &geometry)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(latin1(name));
    frame->setGeometry(geometry);
    frame->setFrameShape(QFrame::Box);
    frame->setFrameShadow(QFrame::Plain);
    return frame;
}

CPopup_orbix *channelPopup(QFrame *frame, const char *name)
{
    auto *popup = new CPopup_orbix(frame, name);
    // One pixel in on each side of the 100 by 20 frame, so the frame's box line stays visible
    // around the popup.
    popup->setGeometry(1, 1, 98, 18);
    setBackgroundColour(popup, Qt::white);
    popup->setFocusPolicy(Qt::StrongFocus);
    popup->setFocusColor(kFocusColour);
    popup->setColumnsCount(8);
    popup->setLabelSize(QSize(55, 16));
    popup->setTableId(kMoveTable);
    popup->setButtonTextColor(Qt::black);
    return popup;
}

} // namespace

ChMove::ChMove(QWidget *parent, const char *name, bool modal, Qt::WindowFlags flags)
    : QDialog(parent, flags)
{
    setObjectName(name ? latin1(name) : latin1("ChMove"));
    setModal(modal);
    setMinimumSize(kLeastWidth, kLeastHeight);

    textLabel2 = centredLabel(this, "textLabel2", QRect(50, 20, 100, 20));
    srcFrame = popupFrame(this, "srcFrame", QRect(50, 39, 100, 20));
    src_popup = channelPopup(srcFrame, "src_popup");
    textLabel1 = centredLabel(this, "textLabel1", QRect(150, 40, 30, 21));
    textLabel2_2 = centredLabel(this, "textLabel2_2", QRect(180, 20, 100, 20));
    dstFrame = popupFrame(this, "dstFrame", QRect(180, 40, 100, 20));
    dst_popup = channelPopup(dstFrame, "dst_popup");

    ok_item = new QPushButton(this);
    ok_item->setObjectName(latin1("ok_item"));
    ok_item->setGeometry(50, 80, 90, 28);
    ok_item->setDefault(true);
    cancel_item = new QPushButton(this);
    cancel_item->setObjectName(latin1("cancel_item"));
    cancel_item->setGeometry(190, 80, 80, 28);

    // Must follow the creation of the labels and buttons, since it writes through their pointers.
    languageChange();
    // Without a layout the size hint is invalid (-1, -1), so the expansion gives the least size,
    // 330 by 120.
    resize(sizeHint().expandedTo(QSize(kLeastWidth, kLeastHeight)));

    connect(cancel_item, &QAbstractButton::clicked, this, &QDialog::reject);
    connect(ok_item, &QAbstractButton::clicked, this, &QDialog::accept);

    // Each call links one pair, so the chain is built in sequence: OK, Cancel, source,
    // destination.
    setTabOrder(ok_item, cancel_item);
    setTabOrder(cancel_item, src_popup);
    setTabOrder(src_popup, dst_popup);
}

ChMove::~ChMove() = default;

void ChMove::languageChange()
{
    setWindowTitle(tr("Ch Move"));
    textLabel2->setText(tr("Source"));
    textLabel1->setText(latin1("-->"));
    textLabel2_2->setText(tr("Destination"));
    ok_item->setText(tr("OK"));
    cancel_item->setText(tr("Cancel"));
}
