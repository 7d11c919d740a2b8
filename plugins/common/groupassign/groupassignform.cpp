/*
 * Builds the parts of a group assign form and handles its grids afterwards. buildPage() comes
 * first and returns the two rows; clearColumn() and rowFiller() then append to a row, and
 * wrapInScrollView() swaps a widget already in a row for a view that scrolls it. The remaining
 * functions serve the running form: redrawing, following the cursor, clearing a row after a
 * question and watching the model. Widgets belong to their Qt parents, so callers keep plain
 * pointers and delete nothing.
 */
#include "groupassignform.h"

#include "formcontrols.h"

#include <cgrid_orbix.h>
#include <conoffbutton_orbix.h>
#include <csimplenotifier.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <nsformcommon.h>
#include <nsutilities.h>

#include <QButtonGroup>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

using namespace NSFormCommon;

namespace NSGroupAssign {

QColor formColour()
{
    return QColor(58, 58, 71);
}

TPage buildPage(QWidget *form, const TPageDesign &design)
{
    form->setMinimumSize(530, 550);
    form->setMaximumSize(1117, 550);
    setBackgroundColour(form, formColour());

    auto *formLayout = new QGridLayout(form);
    formLayout->setObjectName(QString::fromLatin1(design.formLayout));
    formLayout->setContentsMargins(11, 11, 11, 11);
    formLayout->setSpacing(6);

    TPage built;
    built.page = new QWidget(form);
    built.page->setObjectName(QStringLiteral("page"));
    // The width limit and the form's margins add up to the form's own maximum: 1095 + 2 * 11 =
    // 1117. In height the margins leave 550 - 22 = 528, just under the limit of 530.
    built.page->setMaximumSize(1095, 530);
    setBackgroundColour(built.page, formColour());
    formLayout->addWidget(built.page, 0, 0);

    auto *pageLayout = new QGridLayout(built.page);
    pageLayout->setObjectName(QStringLiteral("pageLayout"));
    pageLayout->setContentsMargins(11, 11, 11, 11);
    pageLayout->setSpacing(6);

    const auto logo = [&](const TLabelDesign &label, int row) {
        // The position is a placeholder, since the layout places the label; only the size counts,
        // and pictureLabel() fixes it. Column 0 stays free for the spacer that indents the logos.
        QLabel *shown = pictureLabel(built.page, label.name, QRect(QPoint(0, 0), label.size), label.picture);
        pageLayout->addWidget(shown, row, 1, 1, 2);
        return shown;
    };
    built.inLogo = logo(design.inLogo, 1);
    built.outLogo = logo(design.outLogo, 6);
    // With a minimum width of 0 and a practically unlimited maximum the split follows the page's
    // width, while its height stays 8.
    built.split = pictureLabel(built.page, design.split, QRect(0, 0, 32767, 8), "brev_dcamga_dcag_split_bak.png", 0);
    pageLayout->addWidget(built.split, 4, 0, 1, 5);

    const auto row = [&](const char *name, int at) {
        auto *layout = new QHBoxLayout;
        layout->setObjectName(QString::fromLatin1(name));
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        // Adding the row to the page's layout is what gives it a parent widget; clearColumn() and
        // rowFiller() create their frames under row->parentWidget() and depend on it.
        pageLayout->addLayout(layout, at, 0, 1, 4);
        return layout;
    };
    built.inRow = row(design.inRow, 2);
    built.outRow = row(design.outRow, 7);

    // Gaps above, between and below the two sides: the one at (2, 4) takes the width
    // the rows leave, the one at (6, 0) sets the logos in, and the last one takes the
    // height left.
    const QPoint places[] = {{0, 2}, {2, 4}, {3, 2}, {5, 1}, {6, 0}, {8, 3}};
    const QSizePolicy::Policy policies[][2]
        = {{QSizePolicy::Minimum, QSizePolicy::Fixed}, {QSizePolicy::Expanding, QSizePolicy::Minimum},
           {QSizePolicy::Minimum, QSizePolicy::Fixed}, {QSizePolicy::Minimum, QSizePolicy::Fixed},
           {QSizePolicy::Fixed, QSizePolicy::Minimum}, {QSizePolicy::Minimum, QSizePolicy::Expanding}};
    // Entry i of places, policies and design.spacers describes one gap, so the three must keep the
    // same order. In places x is the grid row and y the column: {2, 4} is row 2, column 4.
    for (std::size_t i = 0; i < design.spacers.size(); ++i) {
        const QSize size = design.spacers[i];
        pageLayout->addItem(new QSpacerItem(size.width(), size.height(), policies[i][0], policies[i][1]), places[i].x(),
                            places[i].y());
    }
    // The logos stand over the grids' left end: what the rows need beyond the first
    // columns goes to the last ones.
    pageLayout->setColumnStretch(3, 1);
    return built;
}

QLabel *pictureLabel(QWidget *parent, const char *name, const QRect &geometry, const char *picture, int minimumWidth)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(geometry);
    // A negative minimum asks for a fixed size; 0 is a real minimum and lets the label shrink away
    // in width. The height is fixed in both cases.
    if (minimumWidth < 0) {
        label->setFixedSize(geometry.size());
    } else {
        label->setMinimumSize(minimumWidth, geometry.height());
        label->setMaximumSize(geometry.size());
    }
    setBackgroundPicture(label, picture);
    return label;
}

QFrame *plainFrame(QWidget *parent, const char *name, const QSize &size)
{
    auto *frame = new QFrame(parent);
    frame->setObjectName(QString::fromLatin1(name));
    frame->setFrameShape(QFrame::NoFrame);
    frame->setLineWidth(0);
    // The default QSize is invalid and counts as empty, which leaves the frame free for
    // gridFrame() to set a width range.
    if (!size.isEmpty())
        frame->setFixedSize(size);
    return frame;
}

QFrame *gridFrame(QWidget *parent, const char *name, int minimumWidth, int maximumWidth, int height)
{
    QFrame *frame = plainFrame(parent, name);
    frame->setMinimumSize(minimumWidth, height);
    frame->setMaximumSize(maximumWidth, height);
    return frame;
}

QButtonGroup *buttonPanel(QWidget *parent, const char *name, const QRect &geometry, const char *picture, QFrame **panel)
{
    QFrame *frame = plainFrame(parent, name, geometry.size());
    frame->setGeometry(geometry);
    setBackgroundPicture(frame, picture);
    // Qt 6: the group is no widget. Every button under an explicit id, and not exclusive,
    // so that a click never turns another button off.
    auto *group = new QButtonGroup(frame);
    group->setObjectName(frame->objectName());
    group->setExclusive(false);
    if (panel)
        *panel = frame;
    return group;
}

QButtonGroup *clearColumn(QBoxLayout *row, const char *frameName, int rowHeight, const char *groupName,
                          const char *picture, const char *prefix, int count, QFrame **frame)
{
    *frame = plainFrame(row->parentWidget(), frameName, QSize(42, rowHeight));
    QFrame *panel = nullptr;
    // Buttons are 15 high with 2 pixels above the first and below the last. For count 8 the panel
    // is 4 + 120 = 124 high, and the eighth button starts at 2 + 105 = 107 and ends at 122.
    QButtonGroup *group = buttonPanel(*frame, groupName, QRect(0, 30, 42, 4 + 15 * count), picture, &panel);
    for (int n = 1; n <= count; ++n) {
        COnOffButton_orbix *button = NSFormControls::pictureButton(
            panel, QString::fromLatin1(prefix) + QString::number(n), QRect(1, 2 + 15 * (n - 1), 40, 15),
            QStringLiteral("brev_dcamga_dcamute_psw_clear.png"));
        // A command: pressed only while the mouse holds it.
        button->setOnStateTrigger(kOnOffTriggerNone);
        // Names count from 1 and ids from 0: the button whose name ends in 3 has id 2.
        group->addButton(button, n - 1);
    }
    row->addWidget(*frame);
    return group;
}

QFrame *rowFiller(QBoxLayout *row, const char *name, int maximumWidth, int height)
{
    QFrame *filler = gridFrame(row->parentWidget(), name, 0, maximumWidth, height);
    // The filler takes spare width up to its maximum and, with a minimum of 0, gives it all back
    // when the row gets narrow.
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setBackgroundColour(filler, formColour());
    row->addWidget(filler);
    return filler;
}

CGrid_orbix *assignGrid(QWidget *parent, const char *name, const QRect &geometry, int minimumWidth, int rows,
                        int columns, const char *ball)
{
    auto *grid = new CGrid_orbix(parent, name);
    grid->setGeometry(geometry);
    grid->setMinimumSize(minimumWidth, geometry.height());
    grid->setMaximumSize(geometry.width(), geometry.height());
    grid->setFocusPolicy(Qt::ClickFocus);
    grid->setBallImg(NS_Utilities::loadPixmap(QString::fromLatin1(ball)));
    // Rows go to setHorCount() and columns to setVerCount(); swapping them would turn the grid on
    // its side.
    grid->setHorCount(rows);
    grid->setVerCount(columns);
    return grid;
}

QScrollArea *wrapInScrollView(QBoxLayout *layout, int width, int height, QWidget *widget,
                              const QList<QWidget *> &followers)
{
    auto *view = new QScrollArea(widget->parentWidget());
    view->setFrameShape(QFrame::NoFrame);
    view->setLineWidth(0);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The bar only while the grid is wider than the view; its room is kept either way.
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setBackgroundColour(view->viewport(), formColour());

    // Position, minimum width and policy are read before anything changes: removal loses the
    // index, and setFixedSize() below overwrites the minimum. The followers must stand after
    // widget in the layout, or taking them out would shift the index. A widget that is not in the
    // layout gives -1, and the view is then appended.
    const int index = layout->indexOf(widget);
    const int minimumWidth = widget->minimumWidth();
    QSizePolicy policy = widget->sizePolicy();
    for (QWidget *follower : followers)
        layout->removeWidget(follower);
    layout->removeWidget(widget);
    // The view takes the widget's place in its row; what followed it comes after again.
    layout->insertWidget(index < 0 ? layout->count() : index, view);
    for (QWidget *follower : followers)
        layout->addWidget(follower);

    widget->setFixedSize(width, height);
    // The view takes ownership of the widget and reparents it. Not being resizable, the widget
    // keeps its full width, which is what leaves something to scroll.
    view->setWidget(widget);
    view->setWidgetResizable(false);
    // The minimum must not exceed the maximum set next: an old minimum of 900 with a width of 800
    // becomes 800.
    view->setMinimumWidth(std::min(minimumWidth, width));
    view->setMaximumWidth(width);
    // The scroll bar's height is added so that it never covers the grid's lowest row: a grid of
    // 200 with a bar of 14 gives a view of 214.
    view->setFixedHeight(height + view->horizontalScrollBar()->sizeHint().height());
    // Sideways the view behaves in the row as the widget did; only the height is pinned.
    policy.setVerticalPolicy(QSizePolicy::Fixed);
    view->setSizePolicy(policy);
    return view;
}

void redrawGrid(CGrid_orbix *grid)
{
    grid->clearBG();
    grid->update();
}

void followKeyboardCursor(CGrid_orbix *grid, QScrollArea *view, int column, int row)
{
    QRect cell;
    // The rectangle starts out empty, so a cell the grid gives no area for ends the call without
    // scrolling. The view may be null, the grid may not.
    grid->index2PixelRect(QPoint(column, row), cell);
    if (!view || cell.isEmpty())
        return;
    // The cell in the coordinates of what the view scrolls, whatever lies above the grid.
    QWidget *contents = view->widget();
    const QPoint centre = contents ? grid->mapTo(contents, cell.center()) : cell.center();
    // The margins are measured from the cell's centre: for a cell 20 wide centred at x 310, the
    // range 270 to 350 is brought into view where the view is wide enough.
    view->ensureVisible(centre.x(), centre.y(), 2 * cell.width(), 2 * cell.height());
}

void confirmClearRow(QWidget *parent, CGrid_orbix *grid, int row, const QString &question)
{
    // The window may close while the question runs.
    const QPointer<CGrid_orbix> alive(grid);
    const int answer = NS_Utilities::promptProvider().message(
        parent, NS_Utilities::IPromptProvider_orbix::Question,
        QCoreApplication::translate("NSGroupAssign", "CONFIRMATION"), question,
        {QCoreApplication::translate("NSGroupAssign", "&Yes"), QCoreApplication::translate("NSGroupAssign", "&No")}, 1,
        1);
    // The answer is the index in the button list, so 0 is Yes. The pointer is tested after the
    // question because it turns null if the grid was deleted meanwhile.
    if (answer == 0 && alive)
        grid->clearRow(row);
}

void watchAssignWords(IMemAPI &model, QObject *window, QObject *&holder, std::span<const TAssignWatch> watches)
{
    // Deleting the old holder also deletes the notifiers parented to it. On entry holder must be
    // null or a live holder from an earlier call; it is a plain pointer and does not notice when
    // the window deletes its children.
    delete holder;
    holder = new QObject(window);
    holder->setObjectName(QStringLiteral("assignWatchers"));
    for (const TAssignWatch &watch : watches) {
        const QString address = QString::fromLatin1(watch.address);
        for (int element = 0; element < watch.count; ++element) {
            // An element for which no notifier is created is skipped and the others are still
            // watched. Reports go to the window, while the holder owns the notifier so that the
            // next call can remove it.
            if (CSimpleNotifier_orbix *notifier
                = CSimpleNotifier_orbix::Create(model, window, address, element, watch.slot, nullptr, nullptr))
                notifier->setParent(holder);
        }
    }
}

} // namespace NSGroupAssign
