#pragma once

#include <QColor>
#include <QLine>
#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// One drawing step of a panel picture.
struct TPictureItem
{
    enum Kind { Text, Frame, Fill, Line };
    Kind kind = Text;
    QRect rect; // Text: position (and width when centred); Frame, Fill: the box
    QLine line;
    QString text;
    int scale = 1;
    bool centred = false;
    QColor colour; // invalid: the picture's default for the kind
};

// One picture of a manifest.
struct TPictureDefinition
{
    enum Kind { Button, Panel, Dial, Ball, Strip, Thumb, Meter, Segments, Needle, Heart, Film };
    enum Arc { FromLeft, FromCentre };
    // Meter: the bar's look (lit level, lit gain reduction, clip lamp, dark background);
    // segments: the way they light (up or right); film: its reels' look.
    enum Style { Level, GainReduction, Clip, Background, Up, Right, Old, New };
    Kind kind = Button;
    QString name;
    QSize size; // of one state
    int states = 1; // stacked vertically
    QColor colour; // button: the lit colour; panel: the fill
    QString label;
    QString onLabel; // empty: the label in every state
    QStringList labels; // strip: one per state
    QRect labelBox; // strip: where each state's label is centred; null: the whole state
    QList<int> lit; // strip: the states drawn lit
    Arc arc = FromLeft; // dial: where the lit arc starts
    bool disabledFrame = true; // dial: the last frame is the disabled look
    int categories = 1; // strips side by side, each in its own shade
    Style style = Level;
    QList<TPictureItem> items; // panel; strip: drawn on every state
    int line = 0;
};

// Where a text of a picture lands in one state, at the scale it is drawn.
struct TPlacedText
{
    QString text;
    QRect box;
    int scale = 1;
    QColor colour; // invalid: the picture's default for its texts
};

// A picture manifest: the names, sizes and contents of the pictures one plug-in needs.
//
//   # comment
//   button <name> <w>x<h> [states <n>] [colour #rrggbb] label "<text>" [onlabel "<text>"]
//   panel <name> <w>x<h> [colour #rrggbb]
//       text <x>,<y> "<text>" [scale <n>] [colour #rrggbb] [centre <w>]
//       frame <x>,<y>,<w>,<h> [colour #rrggbb]
//       fill <x>,<y>,<w>,<h> colour #rrggbb
//       line <x1>,<y1>,<x2>,<y2> [colour #rrggbb]
//       repeat <columns>x<rows> step <dx>,<dy> <one of the four above>
//   strip <name> <w>x<h> labels "<a>|<b>..." [lit <n>,...] [labelbox <x>,<y>,<w>,<h>] [colour #rrggbb]
//       the panel's items, drawn on every state
//   dial <name> <w>x<h> [frames <n>] [arc left|centre] [disabled yes|no] [categories <n>]
//   button ... [categories <n>]
//   meter <name> <w>x<h> [style level|gr|clip|back] [colour #rrggbb]
//   segments <name> <w>x<h> frames <n> [style up|right] [categories <n>] [colour #rrggbb]
//   needle <name> <w>x<h> frames <n> [categories <n>] [colour #rrggbb]
//   heart <name> <w>x<h> [colour #rrggbb]
//   film <name>.mng <w>x<h> frames <n> [style old|new]
//
// Categories stand side by side, the first in the picture's colour, the others in shades
// of their own. Meters are one picture (the lit bar, or the dark scale behind it);
// segments and needles hold one sub-image per value, from the lowest; a heart is dark,
// then lit; a film is written as an MNG animation of its frames.
//
// A button name may hold one range, "fade_nsw_{1..48}.png", which makes one picture per
// number; "{}" in its labels stands for the number. Inside repeat, "{n}" in a text stands
// for the cell number counted from 1 along the rows, "{n+k}" for that number plus k and
// "{an+k}" or "{an-k}" for a times it, plus or minus k ("{2n-1}": 1, 3, 5 ...).
// Buttons hold three states unless told otherwise: off, on, pressed.
class CPictureManifest
{
public:
    bool read(const QString &path, QString *error);
    bool parse(const QString &text, QString *error);
    const QList<TPictureDefinition> &pictures() const { return m_pictures; }

    // The texts of a panel or a strip as drawn in one state, in the picture's coordinates.
    static QList<TPlacedText> placedTexts(const TPictureDefinition &picture, int state);

private:
    bool parseLine(const QStringList &tokens, int line, QString *error);
    bool parseItem(const QStringList &tokens, int first, int line, TPictureItem *item, QString *error) const;
    bool check(const TPictureDefinition &picture, QString *error) const;

    QList<TPictureDefinition> m_pictures;
};
