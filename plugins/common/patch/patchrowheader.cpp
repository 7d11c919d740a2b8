/*
 * Builds the label and the name editor of each row in a patch grid's header and binds the editors
 * to the console's short names. With a model at hand createCell binds an editor at once; otherwise
 * the editor joins a waiting list, and attachModel binds the whole list later. The two subclasses
 * differ only in the side they pass on, which decides colours, labels and name numbers.
 */
#include "patchrowheader.h"

#include "nsformcommon.h"
#include "patchgrid.h"

#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>

#include <QFrame>

namespace {
const QColor kLabelBackground(31, 32, 42);
const QColor kInputLabelColour(167, 207, 211);
const QColor kBusLabelColour(255, 150, 0);
const QColor kMonitorLabelColour(255, 255, 255);
const QColor kNameColour(0, 255, 0);
const QColor kNameBackground(30, 20, 49);
// Output rows from this one on (1-based) are monitor, talkback, oscillator and cue.
constexpr int kFirstMonitorRow = 37;
} // namespace

CPatchRowHeader::CPatchRowHeader(bool input, IMemAPI *model, QObject *parent, const QPoint &origin, int firstIndex,
                                 int count, int perLine, int hSpacing, int vSpacing, bool rowMajor, const QPoint &start)
    : NS_Utilities::CGridLayout_orbix(parent, origin, firstIndex, count, perLine, hSpacing, vSpacing, rowMajor, start)
    , m_input(input)
    , m_memAPI(model)
{ }

// An editor destroyed in the meantime appears as null, so the other entries keep their positions.
// attachModel does not empty the list.
QList<CNameEditor_orbix *> CPatchRowHeader::pendingNameEditors() const
{
    QList<CNameEditor_orbix *> editors;
    for (const QPointer<CNameEditor_orbix> &editor : m_pendingNameEditors)
        editors.append(editor);
    return editors;
}

// row counts from 0 on its own side: output row 0 is name number 64, the first mix bus.
int CPatchRowHeader::nameNumber(int row) const
{
    return m_input ? row : row + NSPatchGrid::kFirstOutputNameNumber;
}

void CPatchRowHeader::attachModel(IMemAPI *model)
{
    if (!model || model == m_memAPI)
        return;
    m_memAPI = model;
    // The position in the list serves as the row number, so the cells must have been created in
    // order from index 1 on. Destroyed editors are null here and bindRowNameEditor skips them.
    for (int row = 0; row < m_pendingNameEditors.size(); ++row)
        NSPatchGrid::bindRowNameEditor(m_pendingNameEditors[row], nameNumber(row), model);
}

// index counts from 1. The cursor belongs to the caller, so moving it here shifts the cells that
// follow, not this one.
QWidget *CPatchRowHeader::createCell(QWidget *group, QPoint *cursor, int index, int)
{
    auto *cell = new QFrame(group);
    cell->setObjectName(QString::fromLatin1(m_input ? "baseFrameIn" : "baseFrameOut"));
    cell->setGeometry(cursor->x(), cursor->y(), 120, 13);
    cell->setFrameShape(QFrame::NoFrame);
    cell->setFrameShadow(QFrame::Plain);
    cell->setLineWidth(0);

    auto *label = new CLabelDisplay_orbix(cell, "chDisplay");
    label->setGeometry(0, 0, 57, 13);
    QColor labelColour = kInputLabelColour;
    // Row 36 is "ST BR" and still a bus; row 37 is "MONITOR L", the first in the monitor colour.
    if (!m_input)
        labelColour = index < kFirstMonitorRow ? kBusLabelColour : kMonitorLabelColour;
    NSFormCommon::setColours(label, labelColour, kLabelBackground);
    label->setAlignment(Qt::AlignCenter);
    // Without a model an input label starts out empty and gets its text from a later relabelling,
    // while output labels are fixed texts and complete at once.
    label->setText(NSPatchGrid::rowDisplayName(nullptr, m_input, static_cast<signed char>(index), false));

    auto *editor = new CNameEditor_orbix(cell, "nameEditor");
    editor->setGeometry(59, 0, 63, 12);
    editor->setColours(kNameColour, kNameBackground);
    editor->setMaxLength(CNameEditor_orbix::kMaxNameLength);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignCenter);
    editor->setFocusPolicy(Qt::ClickFocus);
    if (m_memAPI)
        NSPatchGrid::bindRowNameEditor(editor, nameNumber(index - 1), m_memAPI);
    else
        m_pendingNameEditors.append(editor);

    // Every fourth row is followed by a wider gap, as in the grid.
    if (index % 4 == 0)
        cursor->ry() += 2;
    return cell;
}

// The side is fixed for the header's lifetime, and attachModelToRowHeaders picks headers by it.
inputPatchRowHeader::inputPatchRowHeader(IMemAPI *model, QObject *parent, const QPoint &origin, int firstIndex,
                                         int count, int perLine, int hSpacing, int vSpacing, bool rowMajor,
                                         const QPoint &start)
    : CPatchRowHeader(true, model, parent, origin, firstIndex, count, perLine, hSpacing, vSpacing, rowMajor, start)
{ }

outputPatchRowHeader::outputPatchRowHeader(IMemAPI *model, QObject *parent, const QPoint &origin, int firstIndex,
                                           int count, int perLine, int hSpacing, int vSpacing, bool rowMajor,
                                           const QPoint &start)
    : CPatchRowHeader(false, model, parent, origin, firstIndex, count, perLine, hSpacing, vSpacing, rowMajor, start)
{ }
