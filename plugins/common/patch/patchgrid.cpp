/*
 * Gives the patch pages their row labels, name editors, slot display state, grid columns and
 * undoable writes. The functions keep no state of their own: each takes the model and the widgets
 * it works on, and most do nothing when one of these is null. Row numbers come in two forms,
 * 1-based for labels and 0-based across both sides for short names, so callers convert between
 * them. The cascade functions reduce console settings to a case number first and then look up the
 * picture for the side.
 */
#include "patchgrid.h"

#include "cpatcheditor.h"
#include "patchrowheader.h"
#include "recallrows.h"

#include <cgrid_orbix.h>
#include <clabeldisplay_orbix.h>
#include <cnameeditor_orbix.h>
#include <imemapi.h>
#include <nsutilities.h>
#include <statedisplaywidget_orbix.h>
#include <tnameobserver.h>
#include <undorecord.h>

#include <QDataStream>
#include <QFrame>
#include <QIODevice>
#include <QPalette>

namespace NSPatchGrid {

const std::array<const char *, 19> outputRowLabels{
    "MTRX 1", "MTRX 2", "MTRX 3",    "MTRX 4",    "MTRX 5",    "MTRX 6",   "MTRX 7", "MTRX 8", "ST AL", "ST AR",
    "ST BL",  "ST BR",  "MONITOR L", "MONITOR R", "MONITOR C", "TALKBACK", "OSC",    "CUE L",  "CUE R"};

// Rows are the results of cascadeCase, columns the input and output side. Only row 4 and the later
// rows lead to state 2 on the input side as well as rows 2 and 3, which differ from them by
// showing 1 on the output side.
const int cascadeStateTable[8][2] = {{0, 0}, {1, 1}, {2, 1}, {2, 1}, {2, 2}, {2, 2}, {1, 1}, {2, 2}};
const int kvqPortStateTable[4][2] = {{0, 0}, {1, 1}, {0, 0}, {2, 2}};

// Each active effect frees two columns from the left while the right edge stays at 136: three
// effects give x = 120 + 6 = 126 and width 16 - 6 = 10. The output masks follow the same steps
// from 88, with their right edge at 104.
const std::array<const char *, 9> inputEffectMaskRects{"(120, 0, 16, 64)", "(122, 0, 14, 64)", "(124, 0, 12, 64)",
                                                       "(126, 0, 10, 64)", "(128, 0, 8, 64)",  "(130, 0, 6, 64)",
                                                       "(132, 0, 4, 64)",  "(134, 0, 2, 64)",  ""};
const std::array<const char *, 9> outputEffectMaskRects{"(88, 0, 16, 24)", "(90, 0, 14, 24)", "(92, 0, 12, 24)",
                                                        "(94, 0, 10, 24)", "(96, 0, 8, 24)",  "(98, 0, 6, 24)",
                                                        "(100, 0, 4, 24)", "(102, 0, 2, 24)", ""};

namespace {

constexpr int kMixRows = 24;
constexpr int kFirstMatrixRow = 25; // 1-based
// 25 - 1 + 19 labels = 43, the last output row with a label; it grows with outputRowLabels.
constexpr int kOutputRows = kFirstMatrixRow - 1 + int(outputRowLabels.size());

const QColor kInputNameColour(0, 255, 0);
const QColor kOutputNameColour(255, 165, 165);

// The short-name parameter of a row number, or an empty text for one without a name.
QString nameAddress(int number)
{
    struct Range
    {
        int first;
        int last;
        const char *parameter;
    };
    static constexpr Range kRanges[] = {
        {0, 63, "kNameInputChannel/kNameShort"},
        {64, 87, "kNameMixModule/kNameShort"},
        {88, 95, "kNameMatrixModule/kNameShort"},
        {96, 99, "kNameStereoOutModule/kNameShort"},
    };
    for (const Range &range : kRanges) {
        // The index is counted from the start of the range and written as two hex digits: number
        // 90 is matrix 90 - 88 = 2 and gives "02kNameMatrixModule/kNameShort". Numbers 100 to 106
        // match no range and reach the empty return.
        if (number >= range.first && number <= range.last)
            return QString::asprintf("%02x", number - range.first) + QLatin1String(range.parameter);
    }
    return QString();
}

// Chooses the row of cascadeStateTable, so the results must stay within 0-7. Machine 1 maps types
// 2-6 to rows 0-4, machine 2 maps types 4 and 5 to row 5 and type 6 to row 6. Every other pair
// ends in row 7, plain slots on both sides. Machine 1 with type 3, for example, gives row 1 and
// state 1.
int cascadeCase(int machineId, int cascadeType)
{
    if (machineId == 1 && cascadeType >= 2 && cascadeType <= 6)
        return cascadeType - 2;
    if (machineId == 2 && (cascadeType == 4 || cascadeType == 5))
        return 5;
    if (machineId == 2 && cascadeType == 6)
        return 6;
    return 7;
}

// Chooses the row of kvqPortStateTable. Ports 1, 2 and 6 all end in state 0, port 5 in state 1,
// and any other number, 0 included, in row 3 with state 2.
int kvqPortCase(int port)
{
    switch (port) {
    case 1:
    case 2:
        return 0;
    case 5:
        return 1;
    case 6:
        return 2;
    default:
        return 3;
    }
}

void colourLabel(CLabelDisplay_orbix *label, const QColor &foreground, const QColor &background)
{
    // The palette is a copy, so the changes show only once it is set back on the label.
    QPalette pal = label->palette();
    pal.setColor(QPalette::Window, background);
    pal.setColor(QPalette::WindowText, foreground);
    label->setPalette(pal);
    label->update();
}

} // namespace

QString rowDisplayName(IMemAPI *model, bool input, signed char row, bool pairFlag)
{
    // Rows count from 1 here, while inputChannelLabel is given the channel from 0.
    if (input)
        return NSRecallRows::inputChannelLabel(model, row - 1, pairFlag);
    // The space before one-digit numbers keeps all mix labels five characters long: "MIX 9",
    // "MIX10".
    if (row >= 1 && row <= kMixRows)
        return QString::asprintf(row < 10 ? "MIX %d" : "MIX%d", row);
    if (row >= kFirstMatrixRow && row <= kOutputRows)
        return QString::fromLatin1(outputRowLabels[size_t(row - kFirstMatrixRow)]);
    return QString();
}

QString valueText(IMemAPI *model, int row, int table, int value)
{
    QString text;
    if (model)
        model->valueText(short(row), table, &text, 0, value, 0, 0, 0);
    return text;
}

// The editor and the model's name are joined through an observer. Return and acceptEdit both store
// the text, abortEdit loads the stored name again, and nameChange puts a name from the model into
// the editor.
void bindRowNameEditor(QWidget *widget, int number, IMemAPI *model)
{
    auto *editor = qobject_cast<CNameEditor_orbix *>(widget);
    if (!editor || !model || number < 0 || number > kLastNameNumber)
        return;
    const QString address = nameAddress(number);
    // Returns before an observer is made, so a row without a name is never bound and its editor
    // cannot be typed in.
    if (address.isEmpty()) {
        editor->setReadOnly(true);
        return;
    }
    editor->setMaxLength(CNameEditor_orbix::kMaxNameLength);
    // Only the text colour is chosen here, by side; the second argument hands back the Base colour
    // the editor's palette already has.
    editor->setColours(number < kFirstOutputNameNumber ? kInputNameColour : kOutputNameColour,
                       editor->palette().color(QPalette::Base));
    // The short name: the name's first four characters.
    auto *observer = new TNameObserver_orbix(editor, address, 0, CNameEditor_orbix::kMaxNameLength);
    model->bindProxy(observer, 0);
    QObject::connect(editor, &QLineEdit::returnPressed, observer, &TNameObserver_orbix::setShortNameFromParent);
    QObject::connect(editor, &CNameEditor_orbix::acceptEdit, observer, &TNameObserver_orbix::setShortNameFromParent);
    QObject::connect(editor, &CNameEditor_orbix::abortEdit, observer, &TNameObserver_orbix::reloadValues);
    QObject::connect(observer, &TNameObserver_orbix::nameChange, editor, &QLineEdit::setText);
}

void relabelRowCell(IMemAPI *model, QWidget *cell, int index, bool pairFlag)
{
    if (!cell)
        return;
    // index counts from 0 and rowDisplayName from 1, so cell 0 shows the label of row 1.
    const QString text = rowDisplayName(model, true, static_cast<signed char>(index + 1), pairFlag);
    for (CLabelDisplay_orbix *label : cell->findChildren<CLabelDisplay_orbix *>()) {
        label->setText(text);
        label->update();
    }
}

void colourRowLabels(QObject *widget, const QColor &foreground, const QColor &background, bool descendants)
{
    if (!widget)
        return;
    if (!descendants) {
        if (auto *label = qobject_cast<CLabelDisplay_orbix *>(widget))
            colourLabel(label, foreground, background);
        return;
    }
    // findChildren looks through all levels below the widget but leaves out the widget itself,
    // even when it is a label.
    for (CLabelDisplay_orbix *label : widget->findChildren<CLabelDisplay_orbix *>())
        colourLabel(label, foreground, background);
}

// Machine id 0 means that the KVQ port of the asked side decides; any other id uses the cascade
// type. With machine id 0 and KVQ input port 5 the input side gets row 1 and state 1. Without a
// model the result is that of port 0, state 2.
int cascadeState(IMemAPI *model, int side)
{
    constexpr int kDIOCascade = 197, kDIOCascadeType = 7, kDIOMachineID = 8;
    constexpr int kKVQSetup = 354, kKVQInPort = 1, kKVQOutPort = 8;
    const int column = side == kInputSide ? 0 : 1;
    if (!model)
        return kvqPortStateTable[kvqPortCase(0)][column];
    const int machineId = model->getValue(kDIOCascade, kDIOMachineID, 0, 0, 0);
    if (machineId == 0) {
        const int port = model->getValue(kKVQSetup, side == kInputSide ? kKVQInPort : kKVQOutPort, 0, 0, 0);
        return kvqPortStateTable[kvqPortCase(port)][column];
    }
    const int cascadeType = model->getValue(kDIOCascade, kDIOCascadeType, 0, 0, 0);
    return cascadeStateTable[cascadeCase(machineId, cascadeType)][column];
}

void showCascadeState(IMemAPI *model, StateDisplayWidget_orbix *display, int side)
{
    if (display)
        display->setValue(cascadeState(model, side));
}

StateDisplayWidget_orbix *createSlotDisplay(CPatchEditor *editor, const QString &image, int subPictures,
                                            const QPoint &position, const QString &address)
{
    QFrame *header = editor ? editor->columnHeaderGroup() : nullptr;
    if (!header)
        return nullptr;
    auto *display = new StateDisplayWidget_orbix(header, "slot_label");
    display->setGeometry(position.x(), position.y(), 10, 10);
    display->setCombinedImage(NS_Utilities::loadPixmap(image));
    display->setnSubImages(subPictures);
    // Replaces the 10 by 10 size given above, so only the position of that geometry lasts. The
    // hint is asked for after the image and its number of sub-pictures are set.
    display->setFixedSize(display->sizeHint());
    if (!address.isEmpty())
        display->setNamedAddress(address);
    return display;
}

// names and groups run in parallel and must each hold at least count entries. A resolved name at
// parameter 10 with 2 elements of 3 parameters appends 10, 11, 12 for element 0, then the same for
// element 1, and adds 6 to the result.
int appendAddressGroups(CGrid_orbix *grid, const TParamNameEntry *names, const TPatchAddressGroup *groups, int count)
{
    if (!grid || !names || !groups)
        return 0;
    int appended = 0;
    for (int i = 0; i < count; ++i) {
        const TParamNameEntry &name = names[i];
        const TPatchAddressGroup &group = groups[i];
        const bool resolved
            = name.moduleId != TParamNameEntry::kUnresolved && name.parameterId != TParamNameEntry::kUnresolved;
        for (int element = 0; element < group.elementCount; ++element) {
            for (int q = 0; q < group.parameterCount; ++q) {
                // An unresolved name keeps its columns, inert: never a parameter past 0xFFFF.
                const int parameter = resolved ? name.parameterId + q : TParamNameEntry::kUnresolved;
                grid->appendAddress(name.moduleId, parameter, element, group.valueOffset, group.altValueOffset);
                ++appended;
            }
        }
    }
    return appended;
}

// All old values are read and recorded before the first new one is written; reading inside the
// write loop would record changed values when a key is listed twice. When the model gives no undo
// record, the values are still written, but without an undo step.
void writeValuesAsOneStep(IMemAPI *model, const QList<TValueWrite> &writes)
{
    if (!model || writes.isEmpty())
        return;
    if (QIODevice *record = model->createUndoRecord()) {
        if (record->isOpen() || record->open(QIODevice::WriteOnly)) {
            QDataStream stream(record);
            for (const TValueWrite &write : writes) {
                const TParameterKey key{write.moduleId, write.parameter, write.index};
                CUndoRecord_orbix::writeValue(stream, key,
                                              model->getValue(key.moduleId, key.parameter, key.index, 0, 0));
            }
        }
        record->close();
        model->pushUndoRecord(record);
    }
    for (const TValueWrite &write : writes)
        model->setValue(write.moduleId, write.parameter, write.index, write.value, IMemAPI::editToken(0), 1);
}

void attachModelToRowHeaders(CPatchEditor *editor, IMemAPI *model, bool input)
{
    if (!editor || !model)
        return;
    // A row header can sit in either layout of the editor, so both are tried. The cast gives null
    // for a missing layout or one of another class, and a header of the other side is passed over.
    for (NS_Utilities::CGridLayout_orbix *layout : {editor->rowHeaderLayout(), editor->columnHeaderLayout()}) {
        auto *header = dynamic_cast<CPatchRowHeader *>(layout);
        if (header && header->isInput() == input)
            header->attachModel(model);
    }
}

} // namespace NSPatchGrid
