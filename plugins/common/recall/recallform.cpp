/*
 * Builds the widgets of recall-style pages and ties them to the console model. A form first lays
 * out its page with buildPage and fills it with grids, labels and buttons, which Qt's parent
 * ownership frees along with the page. Console addresses are text, a two-digit hexadecimal element
 * followed by a parameter path, and are given to buttons after they are built. The number of
 * active effects, read from the model, then decides which of the upper GEQ and the effect buttons
 * stay bound and visible. Separate helpers hold the model's notifiers and the highlighted row, so
 * both can be renewed without rebuilding the page.
 */
#include "recallform.h"

#include "recallrows.h"

#include <cgrid_orbix.h>
#include <cnameeditor_orbix.h>
#include <csimplenotifier.h>
#include <conoffbutton_orbix.h>
#include <iclientservices.h>
#include <imemapi.h>
#include <ipromptprovider_orbix.h>
#include <nsformcommon.h>
#include <nsutilities.h>
#include <tnameobserver.h>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStringList>

using namespace NSFormCommon;

namespace NSRecallRows {

namespace {

// The grids' cells: dark wells with a lighter edge, on the page's colour.
const QColor kCellWell(24, 25, 34);
const QColor kCellEdge(84, 88, 112);
const QColor kCellGround(35, 37, 47);

// The first argument that activeEffects() passes to getValue; the other four are 0.
constexpr int kActiveEffectsModule = 117;

} // namespace

// The parent owns the button. Without a focus policy, a click on it leaves the keyboard focus
// where it was, for example on the grid.
COnOffButton_orbix *pictureButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture,
                                  int subImages)
{
    auto *button = new COnOffButton_orbix(parent, name.toLatin1().constData());
    button->setGeometry(geometry);
    button->setnSubImages(subImages);
    button->setCombinedImage(NS_Utilities::loadPixmap(picture));
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

// Takes pictureButton's default of three stacked states, so a picture with another number of
// states has to go through pictureButton itself.
COnOffButton_orbix *fixedButton(QWidget *parent, const QString &name, const QRect &geometry, const QString &picture)
{
    COnOffButton_orbix *button = pictureButton(parent, name, geometry, picture);
    button->setFixedSize(geometry.size());
    return button;
}

namespace {

// The slot of a command button named name: "1" + name + "_clicked()".
QByteArray clickedSlot(const QString &name)
{
    // The leading "1" is the code that Qt's SLOT() macro puts before a slot's signature; a
    // string-based connect needs it. "input_set_all_eq" gives "1input_set_all_eq_clicked()".
    return "1" + name.toLatin1() + "_clicked()";
}

// A column's set and clear buttons: grid, the word in their names and slots, x and width.
struct TColumnCommand
{
    bool output;
    const char *word;
    int x;
    int width;
};

// The output ALL column's x is the page's own.
constexpr int kOutputAllX = -1;
// Each entry needs a set slot and a clr slot on the receiver, named after its word. Narrow columns
// are 13 pixels wide and mostly 15 apart, so x has to follow the grid's columns above.
constexpr TColumnCommand kColumnCommands[] = {
    {false, "all", 143, 28},     {false, "att", 173, 13},        {false, "eq", 188, 13},    {false, "gate", 203, 13},
    {false, "comp", 218, 13},    {false, "delay", 233, 13},      {false, "fader", 248, 13}, {false, "on", 263, 13},
    {false, "mixsend", 278, 13}, {true, "all", kOutputAllX, 28}, {true, "eq", 477, 13},     {true, "comp", 492, 13},
    {true, "delay", 507, 13},    {true, "fader", 522, 13},       {true, "on", 537, 13},     {true, "tomatrix", 552, 13},
    {true, "chtomix", 574, 13},
};

} // namespace

// The button names double as slot names, so renaming one side breaks the link. These connects are
// resolved by text at run time: a missing slot compiles and leaves only a Qt warning and a dead
// button. With the default setRowY of 519 the clear button sits at y 534.
void commandButtonPair(QWidget *parent, const QString &nameFormat, int x, int width, const char *picture,
                       QObject *receiver, int setRowY)
{
    const QString setName = nameFormat.arg(QStringLiteral("set"));
    const QString clearName = nameFormat.arg(QStringLiteral("clr"));
    COnOffButton_orbix *set = pictureButton(parent, setName, {x, setRowY, width, 11}, QString::fromLatin1(picture));
    COnOffButton_orbix *clear
        = pictureButton(parent, clearName, {x, setRowY + 15, width, 11}, QString::fromLatin1(picture));
    // The pair are commands, not states, so neither button may stay down after a click.
    set->setLatching(false);
    clear->setLatching(false);
    QObject::connect(set, SIGNAL(clicked()), receiver, clickedSlot(setName));
    QObject::connect(clear, SIGNAL(clicked()), receiver, clickedSlot(clearName));
}

void columnCommandButtons(QWidget *page, QObject *receiver, int outputAllX)
{
    // The name format keeps its "%1" for commandButtonPair: output with "eq" gives
    // "output_%1_all_eq", which becomes "output_set_all_eq" and "output_clr_all_eq".
    for (const TColumnCommand &command : kColumnCommands) {
        const bool all = qstrcmp(command.word, "all") == 0;
        commandButtonPair(page,
                          QLatin1String(command.output ? "output" : "input") + QStringLiteral("_%1_all_")
                              + QLatin1String(command.word),
                          command.x == kOutputAllX ? outputAllX : command.x, command.width,
                          all ? "lumo_recl_tsw_all_all.png" : "lumo_recl_tsw_all_s.png", receiver);
    }
}

// The layout becomes the form's own, so the form must not have one yet. The layout comes back
// through the reference, the background as the result; further widgets take the background as
// parent and are placed in its pixels.
QFrame *buildPage(QWidget *form, QGridLayout *&layout, const QString &layoutName, const QSize &size,
                  const char *picture)
{
    layout = new QGridLayout(form);
    layout->setObjectName(layoutName);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *background = new QFrame(form);
    background->setObjectName(QStringLiteral("background"));
    background->setFrameShape(QFrame::NoFrame);
    background->setFixedSize(size);
    setBackgroundPicture(background, picture);
    layout->addWidget(background, 0, 0);
    return background;
}

// Only x, width and height of placeInRow count; the vertical place comes from rowY(row). Rows are
// counted from 0 but named from 1, so row 0 with prefix "input_ch_" is "input_ch_1".
QLabel *rowLabel(QWidget *parent, const QString &prefix, int row, const QRect &placeInRow, const QString &text,
                 const QColor &textColour, const QColor &background)
{
    auto *label = new QLabel(parent);
    label->setObjectName(prefix + QString::number(row + 1));
    label->setGeometry(placeInRow.x(), rowY(row), placeInRow.width(), placeInRow.height());
    label->setIndent(2);
    label->setAutoFillBackground(true);
    label->setText(text);
    setColours(label, textColour, background);
    return label;
}

// With an empty address no observer is created, and the editor's text is then left to the caller.
// The focus policy lets a click start editing while the Tab key passes the editor by.
CNameEditor_orbix *rowNameEditor(QWidget *parent, int row, const QColor &text, const QColor &background,
                                 const QString &address)
{
    auto *editor = new CNameEditor_orbix(parent, QStringLiteral("name_edit_%1").arg(row + 1).toLatin1().constData());
    editor->setGeometry(50, rowY(row), 35, 12);
    editor->setColours(text, background);
    editor->setFocusPolicy(Qt::ClickFocus);
    if (!address.isEmpty())
        TNameObserver_orbix::CreateAndConnect(editor, address, false);
    return editor;
}

QString outputAddress(int row, const char *mix, const char *matrix, const char *stereo)
{
    const char *const parts[] = {mix, matrix, stereo};
    const int module = outputModuleOf(row);
    // The range is checked before parts is indexed, so the module of a row outside the outputs is
    // never used. An index of 10 within its module gives "0A" and then that module's part.
    if (row < 0 || row >= kOutputChannels)
        return QString();
    return QString::asprintf("%02X%s", outputIndexInModule(row), parts[module]);
}

// repeatedList("x", 3) gives "x,x,x", with no comma at the end; a count of zero or less gives an
// empty string.
QString repeatedList(const char *unit, int times)
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << QLatin1String(unit);
    return parts.join(u',');
}

// The labels and the grid are both children of the content frame, so they scroll together and the
// rows stay level with their labels.
TRecallArea buildRecallArea(QWidget *page, const TRecallAreaLayout &layout)
{
    TRecallArea area;
    area.frame = new QFrame(page);
    area.frame->setObjectName(layout.side + QStringLiteral("_frame"));
    area.frame->setGeometry(layout.frame);
    area.frame->setFrameShape(QFrame::NoFrame);

    area.scroll = new QScrollArea(area.frame);
    area.scroll->setObjectName(layout.side + QStringLiteral("_scrollview"));
    area.scroll->setGeometry(area.frame->rect());
    area.scroll->setFrameShape(QFrame::NoFrame);
    area.scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    area.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps its fixed size instead of being fitted to the viewport; that is what makes
    // a tall grid scroll.
    area.scroll->setWidgetResizable(false);

    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it together with the labels and the grid.
    area.content = new QFrame;
    area.content->setObjectName(layout.side + QStringLiteral("_frame_2"));
    area.content->setFrameShape(QFrame::NoFrame);
    area.content->setFixedSize(layout.content);
    setBackgroundPicture(area.content, "lumo_recl_bgcolour.png");

    area.labels = new QFrame(area.content);
    area.labels->setObjectName(layout.side + QStringLiteral("_labels_frame"));
    area.labels->setGeometry(layout.labels);
    area.labels->setFrameShape(QFrame::NoFrame);
    setBackgroundPicture(area.labels, layout.labelsPicture);

    area.grid = new CGrid_orbix(area.content, (layout.side + QStringLiteral("_safe_cGrid")).toLatin1().constData());
    area.grid->setGeometry(layout.grid);
    area.grid->setFocusPolicy(Qt::ClickFocus);
    area.grid->setCursorThickness(4);
    area.grid->setOrientation(0);
    // Starts from the grid's own palette so that the roles not set here keep their colours.
    QPalette cells = area.grid->palette();
    cells.setColor(QPalette::Base, kCellWell);
    cells.setColor(QPalette::Mid, kCellEdge);
    cells.setColor(QPalette::Window, kCellGround);
    area.grid->setPalette(cells);
    area.scroll->setWidget(area.content);
    return area;
}

void ensureCellVisible(CGrid_orbix *grid, QScrollArea *area, int column, int row)
{
    if (!grid || !area || !area->widget())
        return;
    const QRect cell = grid->index2PixelRect(QPoint(column, row));
    if (cell.isEmpty())
        return;
    // The cell in the scrolled content's coordinates.
    const QRect inContent(grid->mapTo(area->widget(), cell.topLeft()), cell.size());
    // The last two arguments are margins around the point, not a size. A cell of 13 by 12 at (40,
    // 300) asks for x 27 to 53 and y 288 to 312, which covers the whole cell.
    area->ensureVisible(inContent.left(), inContent.top(), inContent.width(), inContent.height());
}

// The model must not be null; showGEQs and showEffects check it before they call. The format has
// to take exactly one int, the element.
void showBound(IMemAPI *model, COnOffButton_orbix *button, bool shown, const char *format, int element)
{
    // The address is set before the bind, since the bind is what makes the model take up the new
    // or emptied address.
    button->setNamedAddress(shown ? QString::asprintf(format, element) : QString());
    // An empty address binds to nothing: the button no longer shows a parameter.
    model->bindWidgetTree(button, element);
    button->setVisible(shown);
}

bool askOkCancel(QWidget *parent, const QString &caption, const QString &text)
{
    const int answer
        = NS_Utilities::promptProvider().message(parent, NS_Utilities::IPromptProvider_orbix::Question, caption, text,
                                                 {QObject::tr("OK"), QObject::tr("Cancel")}, 1, 1);
    // The answer is the index in the button list, so only 0, OK, counts as consent.
    return answer == 0;
}

// False without services, when the call fails or when no window is active. The name only finds a
// candidate; the pointer comparison then makes sure it is this very form and not another of the
// same name.
bool isActiveEditorWindow(IClientServices *services, const QWidget *form)
{
    QWidget *active = nullptr;
    return services && SUCCEEDED(services->getActiveEditorWindow(&active)) && active
        && (active == form || active->findChild<QWidget *>(form->objectName()) == form);
}

CModelWatchers::CModelWatchers(QObject *page)
    : m_page(page)
{ }

// Deleting the holder deletes the notifiers parented to it, and the QPointer then reads as null.
// The page has to call watch() again for each parameter after a renewal, as nothing is carried
// over from the old model.
void CModelWatchers::renew(IMemAPI *model)
{
    delete m_holder;
    m_model = model;
    if (!model)
        return;
    m_holder = new QObject(m_page);
    m_holder->setObjectName(QStringLiteral("watchers"));
}

void CModelWatchers::watch(const QString &address, int index, const char *slot)
{
    if (!m_model || !m_holder)
        return;
    // Create may give null, in which case nothing is kept. Moving the notifier under the holder is
    // what lets the next renew() remove it.
    if (CSimpleNotifier_orbix *notifier
        = CSimpleNotifier_orbix::Create(*m_model, m_page, address, index, slot, nullptr, nullptr))
        notifier->setParent(m_holder);
}

int activeEffects(IMemAPI *model)
{
    return model ? model->getValue(kActiveEffectsModule, 0, 0, 0, 0) : 0;
}

// Must run once before the other methods, which use the button pointers unchecked. It only makes
// and places the buttons; addresses come from setAddresses().
void COtherSafeBlock::build(QWidget *page)
{
    for (int n = 1; n <= 8; ++n)
        dca[n - 1] = fixedButton(page, QStringLiteral("dca_%1").arg(n), {619, 118 + 15 * (n - 1), 37, 11},
                                 QStringLiteral("lumo_recl_tsw_dca_%1.png").arg(n));
    dcaName = fixedButton(page, QStringLiteral("dca_name"), {619, 244, 37, 20},
                          QStringLiteral("lumo_recl_tsw_dca_name.png"));
    dcaName->setInvertedLogic(true);
    // Odd numbers go in the left column and even ones in the right, two to a line: GEQ 1 and 2 are
    // at y 118, GEQ 19 and 20 at y 253.
    for (int n = 1; n <= 20; ++n)
        geqs[n - 1] = fixedButton(page, QStringLiteral("geq_%1").arg(n),
                                  {n % 2 == 1 ? 658 : 697, 118 + 15 * ((n - 1) / 2), 37, 11},
                                  QStringLiteral("lumo_recl_tsw_geq_%1.png").arg(n));
    for (int n = 1; n <= 8; ++n)
        effects[n - 1] = fixedButton(page, QStringLiteral("eff_%1").arg(n), {736, 118 + 15 * (n - 1), 51, 11},
                                     QStringLiteral("lumo_recl_tsw_eff_%1.png").arg(n));
    muteMaster = fixedButton(page, QStringLiteral("mutemaster"), {662, 342, 82, 16},
                             QStringLiteral("lumo_recl_tsw_mutemaster.png"));

    midiRemoteAndPlugInFrame = new QFrame(page);
    midiRemoteAndPlugInFrame->setObjectName(QStringLiteral("midiremote_and_plugin_frame"));
    midiRemoteAndPlugInFrame->setGeometry(662, 373, 82, 83);
    midiRemoteAndPlugInFrame->setFrameShape(QFrame::NoFrame);
    setBackgroundPicture(midiRemoteAndPlugInFrame, "lumo_recl_bak_midiremote_and_plugin.png");
    // One array holds both kinds: 0 to 3 are the MIDI remote buttons a to d, 4 to 7 the plug-in
    // buttons 1 to 4. Positions are relative to the frame, where four steps of 22 with 16-pixel
    // buttons fill its width of 82.
    for (int i = 0; i < 4; ++i) {
        const QChar letter(u'a' + i);
        midiRemoteAndPlugIns[i] = fixedButton(midiRemoteAndPlugInFrame, QStringLiteral("midiremote_%1").arg(letter),
                                              {22 * i, 18, 16, 16}, QStringLiteral("lumo_recl_tsw_%1.png").arg(letter));
        midiRemoteAndPlugIns[4 + i]
            = fixedButton(midiRemoteAndPlugInFrame, QStringLiteral("plugin_%1").arg(i + 1), {22 * i, 67, 16, 16},
                          QStringLiteral("lumo_recl_tsw_%1.png").arg(i + 1));
    }
}

// Gives every button an address, including GEQ and effect buttons that may be hidden, and changes
// no visibility. Call it before showGEQs() and showEffects(), which take addresses away again; a
// later call would put them back on hidden buttons.
void COtherSafeBlock::setAddresses(const char *side)
{
    const auto address = [side](int element, const char *block) {
        // Element 2 of "DCA" on side "Setup" gives "02kSetupRecallSafeDCA/kRecallSafeOn"; element
        // 19 of "GEQ" starts with "13", as the number is hexadecimal.
        return QString::asprintf("%02Xk%sRecallSafe%s/kRecallSafeOn", element, side, block);
    };
    for (int i = 0; i < int(dca.size()); ++i)
        dca[i]->setNamedAddress(address(i, "DCA"));
    // WITH NAME has no block of its own: it is element 1 of the mute master block, whose element 0
    // is the MUTE MASTER button.
    dcaName->setNamedAddress(address(1, "MuteMaster"));
    for (int i = 0; i < int(geqs.size()); ++i)
        geqs[i]->setNamedAddress(address(i, "GEQ"));
    for (int i = 0; i < int(effects.size()); ++i)
        effects[i]->setNamedAddress(address(i, "Effect"));
    muteMaster->setNamedAddress(address(0, "MuteMaster"));
    for (int i = 0; i < int(midiRemoteAndPlugIns.size()); ++i)
        midiRemoteAndPlugIns[i]->setNamedAddress(address(i, "MIDIRemote"));
}

// The positions are DCA 0 to 7, WITH NAME 8, effects 9 to 16, GEQ 17 to 36, MIDI remote and
// plug-ins 37 to 44, and MUTE MASTER 45. Effects come before GEQ, unlike the order in build(), so
// code that pairs this list with other data must keep to it.
QList<COnOffButton_orbix *> COtherSafeBlock::buttons() const
{
    QList<COnOffButton_orbix *> list(dca.begin(), dca.end());
    list << dcaName;
    list << QList<COnOffButton_orbix *>(effects.begin(), effects.end());
    list << QList<COnOffButton_orbix *>(geqs.begin(), geqs.end());
    list << QList<COnOffButton_orbix *>(midiRemoteAndPlugIns.begin(), midiRemoteAndPlugIns.end());
    list << muteMaster;
    return list;
}

void COtherSafeBlock::showGEQs(IMemAPI *model, const char *side) const
{
    if (!model)
        return;
    const QByteArray format = QByteArray("%02xk") + side + "RecallSafeGEQ/kRecallSafeOn";
    const int active = activeEffects(model);
    // With 3 active effects, j runs from 0 to 4 for the shown ones, which are GEQ 13 to 17, while
    // GEQ 18 to 20 are unbound and hidden. GEQ 1 to 12 are not touched.
    for (int j = 0; j < kEffects; ++j)
        showBound(model, geqs[kUserGEQs + j], j < kEffects - active, format.constData(), kUserGEQs + j);
}

void COtherSafeBlock::showEffects(IMemAPI *model, const char *side) const
{
    if (!model)
        return;
    const QByteArray format = QByteArray("%02xk") + side + "RecallSafeEffect/kRecallSafeOn";
    const int active = activeEffects(model);
    // The counterpart of showGEQs(): with 3 active effects, EFFECT 1 to 3 are shown. Both have to
    // be called when the count changes, or the two groups no longer add up to eight units.
    for (int j = 0; j < kEffects; ++j)
        showBound(model, effects[j], j < active, format.constData(), j);
}

// The index counts from 0, so geq(12) is the button named "geq_13". Null outside the array, and
// also before build().
COnOffButton_orbix *COtherSafeBlock::geq(int index) const
{
    return index >= 0 && index < int(geqs.size()) ? geqs[index] : nullptr;
}

COnOffButton_orbix *COtherSafeBlock::effect(int index) const
{
    return index >= 0 && index < int(effects.size()) ? effects[index] : nullptr;
}

// The list is kept by reference, so it must outlive this object; in return, labels made anew in it
// are picked up without further calls. The colour function must not be empty, as show() calls it
// unchecked.
CRowHighlight::CRowHighlight(const QList<QLabel *> &labels, TextColour textColour)
    : m_labels(labels)
    , m_textColour(std::move(textColour))
{ }

void CRowHighlight::show(int row, bool highlighted)
{
    if (row < 0 || row >= m_labels.size())
        return;
    m_labels[row]->setAutoFillBackground(true);
    setColours(m_labels[row], m_textColour(row, highlighted),
               highlighted ? kLabelBackgroundHighlighted : kLabelBackground);
}

// A move to the remembered row returns at once and repaints nothing. With five labels and row 2
// remembered, move(5) takes the highlight off row 2 but keeps 2 as the row, so enter() brings it
// back there.
void CRowHighlight::move(int row)
{
    if (row == m_row)
        return;
    show(m_row, false);
    if (row < 0 || row >= m_labels.size())
        return;
    show(row, true);
    m_row = row;
}

// Repaints all rows, not just the remembered one, so no stray highlight remains. The remembered
// row is kept for enter().
void CRowHighlight::leave()
{
    for (int row = 0; row < m_labels.size(); ++row)
        show(row, false);
}

void CRowHighlight::enter()
{
    show(m_row, true);
}

void CRowHighlight::track(const QEvent *event, QWidget *page, QWidget *grid,
                          const std::function<IClientServices *()> &services)
{
    if (event->type() == QEvent::Leave) {
        leave();
    } else if (event->type() == QEvent::Enter) {
        enter();
        // Without a focus widget the application does not hold the keyboard, so the grid leaves it
        // alone. The order of the tests also keeps services() from being called before it is
        // needed.
        if (services && QApplication::focusWidget() && isActiveEditorWindow(services(), page))
            grid->setFocus();
    }
}

} // namespace NSRecallRows
