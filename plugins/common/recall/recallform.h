#pragma once

#include <QColor>
#include <QList>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QtAlgorithms>

#include <array>
#include <functional>

class CGrid_orbix;
class CNameEditor_orbix;
class COnOffButton_orbix;
class IClientServices;
class IMemAPI;
class QEvent;
class QFrame;
class QGridLayout;
class QLabel;
class QObject;
class QScrollArea;
class QWidget;

// The widgets that the recall-style forms (recall safe, selective recall, output
// isolation) build alike: picture buttons, row labels and name editors, the scrolled
// area of a grid with its rows, the other block, and the row highlight under a grid's
// cursor.
namespace NSRecallRows {

// A button drawn from a picture of stacked states, without keyboard focus.
COnOffButton_orbix *pictureButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture,
                                  int subImages = 3);
// The same, fixed at its size.
COnOffButton_orbix *fixedButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture);
// A momentary SET ALL (set) and CLEAR ALL (clr, 15 pixels lower) pair under a column:
// nameFormat holds "%1" for "set" and "clr"; each clicked() goes to receiver's slot of
// the button's name with "_clicked()".
void commandButtonPair(QWidget *parent, const QString &nameFormat, int x, int width, const char *picture,
                       QObject *receiver, int setRowY = 519);
// The set and clear pairs under the columns of a page's input grid (ALL, ATT, EQ, GATE,
// COMP, DELAY, FADER, ON, MIX SEND) and output grid (ALL at outputAllX, EQ, COMP, DELAY,
// FADER, ON, TO MATRIX, CH TO MIX), named "input_set_all_att" and so on.
void columnCommandButtons(QWidget *page, QObject *receiver, int outputAllX);

// The fixed page of a recall-style form: a grid layout without margins, named layoutName,
// holding the frame "background" of size on picture, which carries the headings.
QFrame *buildPage(QWidget *form, QGridLayout *&layout, const QString &layoutName, const QSize &size,
                  const char *picture);

// A row's label ("output_ch_" or "input_ch_" and row + 1), filling its background.
QLabel *rowLabel(QWidget *parent, const QString &prefix, int row, const QRect &placeInRow, const QString &text,
                 const QColor &textColour, const QColor &background);
// A row's short-name editor "name_edit_<row + 1>"; with an address, a name observer
// keeps it equal to the console's name.
CNameEditor_orbix *rowNameEditor(QWidget *parent, int row, const QColor &text, const QColor &background,
                                 const QString &address);

// "%02X" of the output row's index in its module, then the mix, matrix or stereo part;
// empty for a row outside 0-35.
QString outputAddress(int row, const char *mix, const char *matrix, const char *stereo);
// unit, times times, joined by commas.
QString repeatedList(const char *unit, int times);

// Replaces the widgets of list by those that make(row) makes for rows 0 to rows - 1, each
// shown.
template<class Widget, class Make> void remakeRows(QList<Widget *> &list, int rows, Make make)
{
    qDeleteAll(list);
    list.clear();
    for (int row = 0; row < rows; ++row) {
        Widget *widget = make(row);
        widget->show();
        list.append(widget);
    }
}

// Where a grid scrolls: the frame on the page, a scroll area of its size, the content
// frame inside with the row labels' frame and the grid.
struct TRecallArea
{
    // Hands the parts to a form's members.
    void assign(QFrame *&frameOut, QFrame *&contentOut, QFrame *&labelsOut, CGrid_orbix *&gridOut,
                QScrollArea *&scrollOut) const
    {
        frameOut = frame;
        contentOut = content;
        labelsOut = labels;
        gridOut = grid;
        scrollOut = scroll;
    }

    QFrame *frame = nullptr;
    QScrollArea *scroll = nullptr;
    QFrame *content = nullptr;
    QFrame *labels = nullptr;
    CGrid_orbix *grid = nullptr;
};
struct TRecallAreaLayout
{
    QString side; // "input" or "output": the objects' name prefix
    QRect frame;
    QSize content;
    QRect labels;
    const char *labelsPicture;
    QRect grid;
};
TRecallArea buildRecallArea(QWidget *page, const TRecallAreaLayout &layout);
// Scrolls the area so that the grid's cell at (column, row) is seen.
void ensureCellVisible(CGrid_orbix *grid, QScrollArea *area, int column, int row);

// Shows the button bound to element (its address made from format and element), or
// takes its address away and hides it.
void showBound(IMemAPI *model, COnOffButton_orbix *button, bool shown, const char *format, int element);

// A modal question with OK and Cancel (the default and the escape button): true for OK.
bool askOkCancel(QWidget *parent, const QString &caption, const QString &text);

// Whether the editor's active window is form, or holds it by its object name.
bool isActiveEditorWindow(IClientServices *services, const QWidget *form);

// The other block of the recall-style pages: DCA 1-8, WITH NAME, GEQ 1-20, EFFECT 1-8,
// MUTE MASTER, and the hidden MIDI remote and plug-in buttons, bound to the setup side
// ("Setup") or the scene side ("Scene") of the console's recall blocks.
class COtherSafeBlock
{
public:
    static constexpr int kUserGEQs = 12;
    static constexpr int kEffects = 8;

    void build(QWidget *page);
    void setAddresses(const char *side);
    // The 46 buttons in the order of the block commands: DCA, WITH NAME, effects, GEQ,
    // MIDI remote and plug-ins, MUTE MASTER.
    QList<COnOffButton_orbix *> buttons() const;
    // GEQ 13-20 for the units the active effects leave, EFFECT 1-8 for the active
    // effects, bound; the others lose their address and hide.
    void showGEQs(IMemAPI *model, const char *side) const;
    void showEffects(IMemAPI *model, const char *side) const;
    COnOffButton_orbix *geq(int index) const;
    COnOffButton_orbix *effect(int index) const;

    std::array<COnOffButton_orbix *, 8> dca{};
    COnOffButton_orbix *dcaName = nullptr;
    std::array<COnOffButton_orbix *, 20> geqs{};
    std::array<COnOffButton_orbix *, 8> effects{};
    COnOffButton_orbix *muteMaster = nullptr;
    QFrame *midiRemoteAndPlugInFrame = nullptr;
    std::array<COnOffButton_orbix *, 8> midiRemoteAndPlugIns{};
};

// The notifiers that a page keeps for its model, under one child object of the page named
// "watchers": a model attached in place of another replaces them all.
class CModelWatchers
{
public:
    explicit CModelWatchers(QObject *page);
    CModelWatchers(const CModelWatchers &) = delete;
    CModelWatchers &operator=(const CModelWatchers &) = delete;

    // Drops the notifiers there are; with a model, a new holder takes its notifiers.
    void renew(IMemAPI *model);
    // A notifier of the model's parameter at address (element index) for the page's slot
    // (a SLOT() text); nothing without a model.
    void watch(const QString &address, int index, const char *slot);

private:
    QObject *m_page;
    IMemAPI *m_model = nullptr;
    QPointer<QObject> m_holder;
};

// The number of active effects, as the console holds it; 0 without a model.
int activeEffects(IMemAPI *model);

// The highlighted label of a grid's rows: follows the grid's cursor, goes when the
// pointer leaves the grid and comes back on the same row when it enters. Rows outside
// the labels (negative, past the last, or before the labels exist) are never read.
class CRowHighlight
{
public:
    // The text colour of a row, normal or highlighted.
    using TextColour = std::function<QColor(int row, bool highlighted)>;

    CRowHighlight(const QList<QLabel *> &labels, TextColour textColour);

    int row() const { return m_row; }
    void reset() { m_row = 0; }
    // Steps of a cursor move: the old row back to normal; a row inside the labels
    // highlighted and remembered, any other highlights nothing and is not remembered.
    void move(int row);
    void leave();
    void enter();
    void show(int row, bool highlighted);

    // A page's event filter on the grid: leaving takes the highlight away, entering brings
    // it back and, while page is in the active editor window, gives grid the keys. The
    // services are asked for only then; without them the grid never takes the keys.
    void track(const QEvent *event, QWidget *page, QWidget *grid,
               const std::function<IClientServices *()> &services = {});

private:
    const QList<QLabel *> &m_labels;
    TextColour m_textColour;
    int m_row = 0;
};

// Row label backgrounds, normal and under the cursor.
inline const QColor kLabelBackground(31, 32, 42);
inline const QColor kLabelBackgroundHighlighted(204, 204, 204);
// Output row label text, normal and under the cursor.
inline const QColor kOutputText(255, 150, 0);
inline const QColor kOutputTextHighlighted(128, 75, 0);
inline const QColor kOutputNameText(255, 165, 165);
inline const QColor kNameBackground(30, 20, 49);

} // namespace NSRecallRows
