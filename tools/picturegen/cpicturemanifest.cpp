/*
 * Turns manifest text into a list of picture definitions and works out where their texts are
 * drawn. Each line is split into tokens, then either starts one or more pictures or adds items to
 * the picture appended last, so the order of lines carries meaning. Once all lines are parsed, a
 * second pass looks for repeated names and checks each picture's name, extent and texts. Parsing
 * stops at the first fault with a message that gives its line, and the list then holds whatever
 * had been read, so it is meaningful only after a true result.
 */
#include "cpicturemanifest.h"

#include "cpixelfont.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

// Every number a manifest holds is bounded, so no arithmetic on them can overflow: sizes
// and steps by the side, places by twice the side either way, counts by the range.
constexpr int kMaxSide = 4096;
constexpr int kMaxPlace = 2 * kMaxSide;
constexpr int kMaxStates = 8;
constexpr int kMaxFrames = 128;
constexpr int kMaxStripStates = 16;
constexpr int kMaxCategories = 8;

// Looks the word up in the table of the picture's own kind, so "up" is refused for a meter and
// "level" for segments. Any kind but these two falls to the film table; parseLine lets only
// meters, segments and films get here. An unknown word leaves *style as it was.
bool parseStyle(const QString &value, TPictureDefinition::Kind kind, TPictureDefinition::Style *style)
{
    using D = TPictureDefinition;
    static const QHash<QString, D::Style> meters{{QStringLiteral("level"), D::Level},
                                                 {QStringLiteral("gr"), D::GainReduction},
                                                 {QStringLiteral("clip"), D::Clip},
                                                 {QStringLiteral("back"), D::Background}};
    static const QHash<QString, D::Style> segments{{QStringLiteral("up"), D::Up}, {QStringLiteral("right"), D::Right}};
    static const QHash<QString, D::Style> films{{QStringLiteral("old"), D::Old}, {QStringLiteral("new"), D::New}};
    const QHash<QString, D::Style> &known = kind == D::Meter ? meters : kind == D::Segments ? segments : films;
    if (!known.contains(value))
        return false;
    *style = known.value(value);
    return true;
}

// An unknown keyword returns the zero enumerator, which is Button, so *known has to be tested
// before the result is used. parseLine takes a false there to mean that the line belongs to the
// picture above it.
TPictureDefinition::Kind kindOf(const QString &keyword, bool *known)
{
    static const QHash<QString, TPictureDefinition::Kind> kinds{
        {QStringLiteral("button"), TPictureDefinition::Button},
        {QStringLiteral("panel"), TPictureDefinition::Panel},
        {QStringLiteral("dial"), TPictureDefinition::Dial},
        {QStringLiteral("ball"), TPictureDefinition::Ball},
        {QStringLiteral("strip"), TPictureDefinition::Strip},
        {QStringLiteral("thumb"), TPictureDefinition::Thumb},
        {QStringLiteral("meter"), TPictureDefinition::Meter},
        {QStringLiteral("segments"), TPictureDefinition::Segments},
        {QStringLiteral("needle"), TPictureDefinition::Needle},
        {QStringLiteral("heart"), TPictureDefinition::Heart},
        {QStringLiteral("film"), TPictureDefinition::Film}};
    *known = kinds.contains(keyword);
    return kinds.value(keyword);
}
// Bounds three things: the pictures made from one name range, the cells of one repeat grid, and
// the factor in front of n in a cell number.
constexpr int kMaxRange = 512;
// The largest number a name range or a cell number may hold.
constexpr int kMaxNumber = 99999;

// Whitespace-separated tokens; double quotes keep a text with blanks together (no
// escapes: labels never hold a quote).
bool tokenize(const QString &line, QStringList *tokens, QString *error)
{
    // A comment is a line whose first mark is '#'; colours also begin with one.
    if (line.trimmed().startsWith('#'))
        return true;
    // hasToken tells whether an unquoted word is under way, so a run of blanks adds no empty
    // tokens. A quoted text is appended at its closing quote instead, which lets "" through as an
    // empty token.
    QString current;
    bool inQuotes = false;
    bool hasToken = false;
    for (QChar c : line) {
        if (inQuotes) {
            if (c == '"') {
                inQuotes = false;
                tokens->append(current);
                current.clear();
                hasToken = false;
            } else {
                current += c;
            }
        } else if (c == '"') {
            // A quote may only open a token: ab"c" is refused. The reverse, "ab"c, passes as two
            // tokens, ab and c, because the closing quote has already ended the first.
            if (hasToken) {
                *error = QStringLiteral("a quote inside a word");
                return false;
            }
            inQuotes = true;
        } else if (c.isSpace()) {
            if (hasToken)
                tokens->append(current);
            current.clear();
            hasToken = false;
        } else {
            current += c;
            hasToken = true;
        }
    }
    // parse splits the text into lines before calling this, so a quoted text cannot run on into
    // the next line.
    if (inQuotes) {
        *error = QStringLiteral("unterminated text");
        return false;
    }
    if (hasToken)
        tokens->append(current);
    return true;
}

// count numbers, each within [minimum, maximum].
bool parseNumbers(const QString &token, QChar separator, int count, int *out, int minimum, int maximum)
{
    // split keeps empty parts, so "1,,2" counts as three, and the empty one then fails toInt.
    const QStringList parts = token.split(separator);
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        // Written before it is tested, so out can be partly filled when the result is false.
        // Callers pass local arrays and read them only after success.
        out[i] = parts[i].toInt(&ok);
        if (!ok || out[i] < minimum || out[i] > maximum)
            return false;
    }
    return true;
}

// Narrower than QColor, which would also take colour names and other lengths of hex digits.
// *colour is untouched when the token is refused.
bool parseColour(const QString &token, QColor *colour)
{
    static const QRegularExpression form(QStringLiteral("^#[0-9a-fA-F]{6}$"));
    if (!form.match(token).hasMatch())
        return false;
    *colour = QColor(token);
    return true;
}

// "{n}", "{n+k}" and "{an+k}", "{an-k}" in text with the cell number n (a step of a
// columns gives every a-th channel its number); false for a factor or a k beyond the
// bound.
bool fillCellNumber(QString text, int n, QString *filled)
{
    // The groups are the factor, the sign and the added number, each empty when left out. With n =
    // 3, "{4n-2}" gives 4, "-" and 2, hence 12 - 2 = 10.
    static const QRegularExpression placeholder(QStringLiteral("\\{(\\d*)n(?:([+-])(\\d+))?\\}"));
    QRegularExpressionMatch m;
    // Searches from the start again after each replacement, since the text has changed length.
    // Every pass takes away one pair of braces, so the loop ends.
    while ((m = placeholder.match(text)).hasMatch()) {
        bool factorOk = true;
        bool addOk = true;
        // A missing factor counts as 1 and a missing addend as 0. toInt also reports failure for
        // digits too large for an int, so such a number is refused and not used wrapped.
        const int factor = m.captured(1).isEmpty() ? 1 : m.captured(1).toInt(&factorOk);
        const int add = m.captured(3).isEmpty() ? 0 : m.captured(3).toInt(&addOk);
        if (!factorOk || !addOk || factor > kMaxRange || add > kMaxNumber)
            return false;
        // n is at most kMaxRange: the product stays far inside an int.
        const int number = factor * n + (m.captured(2) == QLatin1String("-") ? -add : add);
        text.replace(m.capturedStart(), m.capturedLength(), QString::number(number));
    }
    *filled = text;
    return true;
}

// The message goes in last, so a "%1" quoted from the manifest inside it is not taken for a place
// marker.
QString lineError(int line, const QString &what)
{
    return QStringLiteral("line %1: %2").arg(line).arg(what);
}

} // namespace

// Text mode turns CR LF into a single newline, which is what parse splits at. When the file cannot
// be opened the message carries the path and no line number, and the pictures of an earlier read
// stay in place.
bool CPictureManifest::read(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return parse(QString::fromUtf8(file.readAll()), error);
}

// Replaces the pictures held before. Blank lines and comments yield no tokens but are still
// counted, so the reported numbers, starting at 1, match the manifest.
bool CPictureManifest::parse(const QString &text, QString *error)
{
    m_pictures.clear();
    const QStringList lines = text.split('\n');
    for (int i = 0; i < lines.size(); ++i) {
        QStringList tokens;
        QString why;
        if (!tokenize(lines[i], &tokens, &why)) {
            *error = lineError(i + 1, why);
            return false;
        }
        if (!tokens.isEmpty() && !parseLine(tokens, i + 1, error))
            return false;
    }
    // This waits until all lines are parsed because a panel or strip is complete only when the
    // lines after it have added their items. Names are compared after ranges are expanded:
    // "a_{1..3}.png" and "a_2.png" clash, and the later of the two is reported.
    QSet<QString> names;
    for (const TPictureDefinition &picture : std::as_const(m_pictures)) {
        if (names.contains(picture.name)) {
            *error = lineError(picture.line, QStringLiteral("%1 is named twice").arg(picture.name));
            return false;
        }
        names.insert(picture.name);
        if (!check(picture, error))
            return false;
    }
    return true;
}

// A picture keyword is handled completely in the first branch, and its definition is appended only
// once all its options and its name range have been accepted. Any other keyword has to be an item,
// or a repeat of one, for the last picture in the list.
bool CPictureManifest::parseLine(const QStringList &tokens, int line, QString *error)
{
    const QString &keyword = tokens[0];
    bool known = false;
    const TPictureDefinition::Kind kind = kindOf(keyword, &known);
    if (known) {
        if (tokens.size() < 3) {
            *error = lineError(line, QStringLiteral("%1 needs a name and a size").arg(keyword));
            return false;
        }
        TPictureDefinition picture;
        picture.line = line;
        picture.kind = kind;
        // Starting counts, which options may replace. A strip's 1 gives way to the number of its
        // labels, and a dial's 62 includes the disabled frame at its end unless that is switched
        // off.
        picture.states = kind == TPictureDefinition::Button ? 3
            : kind == TPictureDefinition::Dial              ? 62
            : kind == TPictureDefinition::Heart             ? 2
                                                            : 1;
        // The member's own default, Level, is a meter style, so segments and films each need a
        // starting style from their own set.
        if (kind == TPictureDefinition::Segments)
            picture.style = TPictureDefinition::Up;
        if (kind == TPictureDefinition::Film)
            picture.style = TPictureDefinition::Old;
        picture.colour = kind == TPictureDefinition::Panel ? QColor(0x2a, 0x2c, 0x38) : QColor(0x3c, 0xc8, 0x64);
        int size[2];
        if (!parseNumbers(tokens[2], 'x', 2, size, 1, kMaxSide)) {
            *error = lineError(line, QStringLiteral("bad size %1").arg(tokens[2]));
            return false;
        }
        picture.size = QSize(size[0], size[1]);
        // Options come in pairs of name and value, in any order. Giving one twice lets the later
        // value win, except for "lit", whose numbers add up.
        for (int i = 3; i < tokens.size(); i += 2) {
            const QString &option = tokens[i];
            if (i + 1 >= tokens.size()) {
                *error = lineError(line, QStringLiteral("%1 without a value").arg(option));
                return false;
            }
            const QString &value = tokens[i + 1];
            bool ok = true;
            // Each branch tests the option together with the kinds that accept it, so a known
            // option on the wrong kind, such as "states" on a dial, drops through to the unknown
            // option message.
            if (option == QLatin1String("states")
                && (kind == TPictureDefinition::Button || kind == TPictureDefinition::Ball)) {
                picture.states = value.toInt(&ok);
                ok = ok && picture.states >= 1 && picture.states <= (kind == TPictureDefinition::Ball ? 2 : kMaxStates);
            } else if (option == QLatin1String("frames") && kind == TPictureDefinition::Dial) {
                picture.states = value.toInt(&ok);
                ok = ok && picture.states >= 3 && picture.states <= kMaxFrames;
            } else if (option == QLatin1String("frames")
                       && (kind == TPictureDefinition::Segments || kind == TPictureDefinition::Needle
                           || kind == TPictureDefinition::Film)) {
                picture.states = value.toInt(&ok);
                ok = ok && picture.states >= 1 && picture.states <= kMaxFrames;
            } else if (option == QLatin1String("disabled") && kind == TPictureDefinition::Dial) {
                ok = value == QLatin1String("yes") || value == QLatin1String("no");
                picture.disabledFrame = value == QLatin1String("yes");
            } else if (option == QLatin1String("categories")
                       && (kind == TPictureDefinition::Dial || kind == TPictureDefinition::Button
                           || kind == TPictureDefinition::Segments || kind == TPictureDefinition::Needle)) {
                picture.categories = value.toInt(&ok);
                ok = ok && picture.categories >= 1 && picture.categories <= kMaxCategories;
            } else if (option == QLatin1String("style")
                       && (kind == TPictureDefinition::Meter || kind == TPictureDefinition::Segments
                           || kind == TPictureDefinition::Film)) {
                ok = parseStyle(value, kind, &picture.style);
            } else if (option == QLatin1String("arc") && kind == TPictureDefinition::Dial) {
                ok = value == QLatin1String("left") || value == QLatin1String("centre");
                picture.arc
                    = value == QLatin1String("centre") ? TPictureDefinition::FromCentre : TPictureDefinition::FromLeft;
            } else if (option == QLatin1String("labels") && kind == TPictureDefinition::Strip) {
                // The labels set the number of states, which is why a strip takes no "states"
                // option. Empty parts are kept: "A||B" makes three states, the middle one with an
                // empty label.
                picture.labels = value.split('|');
                picture.states = int(picture.labels.size());
                ok = picture.states <= kMaxStripStates;
            } else if (option == QLatin1String("labelbox") && kind == TPictureDefinition::Strip) {
                int box[4];
                // Width and height must be positive because a null box stands for having none.
                // Whether a label fits its box is left to check, which knows all the labels.
                ok = parseNumbers(value, ',', 4, box, 0, kMaxSide) && box[2] > 0 && box[3] > 0;
                if (ok)
                    picture.labelBox = QRect(box[0], box[1], box[2], box[3]);
            } else if (option == QLatin1String("lit") && kind == TPictureDefinition::Strip) {
                // Tested here only against the general limit of 16, since "labels" may still
                // follow on the same line. check compares each number with the strip's real count
                // of states.
                for (const QString &n : value.split(',')) {
                    const int state = n.toInt(&ok);
                    ok = ok && state >= 0 && state < kMaxStripStates && picture.lit.size() < kMaxStripStates;
                    if (!ok)
                        break;
                    picture.lit.append(state);
                }
            } else if (option == QLatin1String("colour")) {
                ok = parseColour(value, &picture.colour);
            } else if (option == QLatin1String("label") && picture.kind == TPictureDefinition::Button) {
                picture.label = value;
            } else if (option == QLatin1String("onlabel") && picture.kind == TPictureDefinition::Button) {
                picture.onLabel = value;
            } else {
                *error = lineError(line, QStringLiteral("unknown option %1").arg(option));
                return false;
            }
            if (!ok) {
                *error = lineError(line, QStringLiteral("bad value %1 for %2").arg(value, option));
                return false;
            }
        }
        // One picture per number of a range in the name.
        static const QRegularExpression range(QStringLiteral("^(.*)\\{(\\d+)\\.\\.(\\d+)\\}(.*)$"));
        // The first group is greedy, so of two ranges in a name the last is expanded. The other
        // stays in the name as written, and check refuses its braces.
        const QRegularExpressionMatch m = range.match(tokens[1]);
        if (!m.hasMatch()) {
            picture.name = tokens[1];
            m_pictures.append(picture);
            return true;
        }
        bool firstOk = false;
        bool lastOk = false;
        const int first = m.captured(2).toInt(&firstOk);
        const int last = m.captured(3).toInt(&lastOk);
        // The conversions are tested before their results are compared. {1..512} differs by 511
        // and passes with 512 pictures; {1..513} is refused.
        if ((picture.kind != TPictureDefinition::Button && picture.kind != TPictureDefinition::Strip) || !firstOk
            || !lastOk || last > kMaxNumber || last < first || last - first >= kMaxRange) {
            *error = lineError(line, QStringLiteral("bad range in %1").arg(tokens[1]));
            return false;
        }
        // Every copy keeps the line of the range, so a later fault in any of them points back to
        // it. Numbers are written without leading zeros: {08..10} gives 8, 9 and 10.
        for (int n = first; n <= last; ++n) {
            TPictureDefinition one = picture;
            const QString number = QString::number(n);
            one.name = m.captured(1) + number + m.captured(4);
            one.label.replace(QLatin1String("{}"), number);
            one.onLabel.replace(QLatin1String("{}"), number);
            for (QString &label : one.labels)
                label.replace(QLatin1String("{}"), number);
            m_pictures.append(one);
        }
        return true;
    }

    // The empty list is tested first because last() needs an element. A misspelt keyword passes
    // here when it follows a panel or strip, and parseItem then reports it as an unknown item.
    if (m_pictures.isEmpty()
        || (m_pictures.last().kind != TPictureDefinition::Panel
            && m_pictures.last().kind != TPictureDefinition::Strip)) {
        *error = lineError(line, QStringLiteral("%1 outside a panel or strip").arg(keyword));
        return false;
    }
    // May be a strip as well as a panel. The reference stays valid because from here on only its
    // items grow, not m_pictures.
    TPictureDefinition &panel = m_pictures.last();
    if (keyword == QLatin1String("repeat")) {
        int grid[2];
        int step[2];
        // The order of the tests matters: the token count guards the indexing, and grid is filled
        // before its product is used. Each side may reach 512, but so may the product, so 32x16
        // passes and 32x17 does not.
        if (tokens.size() < 5 || !parseNumbers(tokens[1], 'x', 2, grid, 1, kMaxRange)
            || tokens[2] != QLatin1String("step") || !parseNumbers(tokens[3], ',', 2, step, -kMaxSide, kMaxSide)
            || grid[0] * grid[1] > kMaxRange) {
            *error = lineError(line, QStringLiteral("repeat <columns>x<rows> step <dx>,<dy> <item>"));
            return false;
        }
        TPictureItem item;
        // The item is parsed once, from the fifth token on, and then copied into each cell.
        // parseItem does not know "repeat", so repeats cannot be nested.
        if (!parseItem(tokens, 4, line, &item, error))
            return false;
        for (int row = 0; row < grid[1]; ++row) {
            for (int column = 0; column < grid[0]; ++column) {
                TPictureItem one = item;
                // In a 3x2 grid with step 20,15 the cell at row 1, column 2 moves by 40,15 and
                // gets number 1 * 3 + 2 + 1 = 6. The largest offset, 511 * 4096, fits an int
                // easily.
                const QPoint offset(column * step[0], row * step[1]);
                one.rect.translate(offset);
                one.line.translate(offset);
                if (!fillCellNumber(item.text, row * grid[0] + column + 1, &one.text)) {
                    *error = lineError(line, QStringLiteral("bad cell number in \"%1\"").arg(item.text));
                    return false;
                }
                panel.items.append(one);
            }
        }
        return true;
    }
    TPictureItem item;
    if (!parseItem(tokens, 0, line, &item, error))
        return false;
    panel.items.append(item);
    return true;
}

// Reads one item starting at tokens[first], which must exist: 0 for an item on its own line, 4
// behind a repeat. It writes only to *item and *error, so placing the item in a picture is up to
// parseLine.
bool CPictureManifest::parseItem(const QStringList &tokens, int first, int line, TPictureItem *item,
                                 QString *error) const
{
    const QString &keyword = tokens[first];
    const auto fail = [&](const QString &what) {
        *error = lineError(line, what);
        return false;
    };
    if (first + 1 >= tokens.size())
        return fail(QStringLiteral("%1 without a position").arg(keyword));
    int numbers[4];
    // Index of the first option, behind the keyword and the position. A text moves it one further,
    // past its string.
    int next = first + 2;
    if (keyword == QLatin1String("text")) {
        item->kind = TPictureItem::Text;
        if (!parseNumbers(tokens[first + 1], ',', 2, numbers, -kMaxPlace, kMaxPlace) || first + 2 >= tokens.size())
            return fail(QStringLiteral("text <x>,<y> \"<text>\""));
        // Width 0 means that no room was given, and check then measures the text itself. The
        // height is that of scale 1; check and placedTexts apply the scale on their own.
        item->rect = QRect(numbers[0], numbers[1], 0, CPixelFont::kHeight);
        item->text = tokens[first + 2];
        next = first + 3;
    } else if (keyword == QLatin1String("frame") || keyword == QLatin1String("fill")) {
        item->kind = keyword == QLatin1String("frame") ? TPictureItem::Frame : TPictureItem::Fill;
        // parseNumbers holds all four numbers to one range, which must allow negative positions,
        // so width and height get their narrower limits, 1 to 4096, separately.
        if (!parseNumbers(tokens[first + 1], ',', 4, numbers, -kMaxPlace, kMaxPlace) || numbers[2] < 1 || numbers[3] < 1
            || numbers[2] > kMaxSide || numbers[3] > kMaxSide)
            return fail(QStringLiteral("%1 <x>,<y>,<w>,<h>").arg(keyword));
        item->rect = QRect(numbers[0], numbers[1], numbers[2], numbers[3]);
    } else if (keyword == QLatin1String("line")) {
        item->kind = TPictureItem::Line;
        if (!parseNumbers(tokens[first + 1], ',', 4, numbers, -kMaxPlace, kMaxPlace))
            return fail(QStringLiteral("line <x1>,<y1>,<x2>,<y2>"));
        item->line = QLine(numbers[0], numbers[1], numbers[2], numbers[3]);
    } else {
        return fail(QStringLiteral("unknown item %1").arg(keyword));
    }
    for (int i = next; i < tokens.size(); i += 2) {
        const QString &option = tokens[i];
        if (i + 1 >= tokens.size())
            return fail(QStringLiteral("%1 without a value").arg(option));
        const QString &value = tokens[i + 1];
        bool ok = true;
        if (option == QLatin1String("colour")) {
            ok = parseColour(value, &item->colour);
        } else if (option == QLatin1String("scale") && item->kind == TPictureItem::Text) {
            item->scale = value.toInt(&ok);
            ok = ok && item->scale >= 1 && item->scale <= 4;
        } else if (option == QLatin1String("centre") && item->kind == TPictureItem::Text) {
            const int width = value.toInt(&ok);
            ok = ok && width > 0 && width <= kMaxSide;
            if (ok) {
                // From here on x is the left edge of the room and no longer of the text;
                // placedTexts works out the real start from the text's width.
                item->rect.setWidth(width);
                item->centred = true;
            }
        } else {
            return fail(QStringLiteral("unknown option %1").arg(option));
        }
        if (!ok)
            return fail(QStringLiteral("bad value %1 for %2").arg(value, option));
    }
    // Tested after the loop because the colour may come anywhere among the options. The other
    // kinds may leave it invalid, which selects the picture's default.
    if (item->kind == TPictureItem::Fill && !item->colour.isValid())
        return fail(QStringLiteral("fill needs a colour"));
    return true;
}

// A picture that would come out clipped or with unreadable characters is a fault of the
// manifest: better a failed build than a window nobody can read.
bool CPictureManifest::check(const TPictureDefinition &picture, QString *error) const
{
    // Gives the name besides the line, as a range makes many pictures from a single line.
    const auto fail = [&](const QString &what) {
        *error = lineError(picture.line, QStringLiteral("%1: %2").arg(picture.name, what));
        return false;
    };
    // The forms name some pictures in capitals (".PNG"); films are MNG files.
    static const QRegularExpression plainName(QStringLiteral("^[A-Za-z0-9_.+-]+\\.(png|PNG)$"));
    static const QRegularExpression filmName(QStringLiteral("^[A-Za-z0-9_.+-]+\\.mng$"));
    const bool film = picture.kind == TPictureDefinition::Film;
    // The permitted characters leave out slashes, blanks and braces, so a name cannot lead into
    // another directory, and a malformed range such as "{a..b}" that was kept as plain text is
    // stopped here.
    if (!(film ? filmName : plainName).match(picture.name).hasMatch())
        return fail(film ? QStringLiteral("a film name is a plain file name ending in .mng")
                         : QStringLiteral("a picture name is a plain file name ending in .png"));
    // States are stacked in one image, so their total height counts: a dial of 62 frames may be 66
    // high (4092) but not 67 (4154). Films are exempt, as their frames are not stacked.
    if (!film && picture.size.height() * picture.states > kMaxSide)
        return fail(QStringLiteral("too tall"));
    if (picture.size.width() * picture.categories > kMaxSide)
        return fail(QStringLiteral("too wide"));
    // Of the room only the corner and the width count; the height comes from the font and the
    // scale. The box must lie within one state, and the text must also be no wider than the box: a
    // text of 42 fails in a room of 40 even if the picture is wider.
    const auto checkText = [&](const QString &text, const QRect &room, int scale) {
        for (QChar c : text) {
            if (!CPixelFont::hasGlyph(c))
                return fail(QStringLiteral("no letter for '%1' in \"%2\"").arg(c).arg(text));
        }
        const int width = CPixelFont::width(text) * scale;
        const int height = CPixelFont::kHeight * scale;
        const QRect box(room.topLeft(), QSize(room.width() > 0 ? room.width() : width, height));
        if (!QRect(QPoint(0, 0), picture.size).contains(box) || width > box.width())
            return fail(QStringLiteral("\"%1\" does not fit").arg(text));
        return true;
    };
    if (picture.kind == TPictureDefinition::Strip) {
        if (picture.labels.isEmpty())
            return fail(QStringLiteral("a strip needs its labels"));
        // The number of states is final only now, so a strip with three labels accepts 0 to 2
        // here.
        for (int state : picture.lit) {
            if (state < 0 || state >= picture.states)
                return fail(QStringLiteral("no state %1 to light").arg(state));
        }
        // Without a label box the room leaves one pixel free at the left and right: a strip 60
        // wide offers 58, starting at x = 1.
        const QRect room = !picture.labelBox.isNull() ? picture.labelBox
                                                      : QRect(1, (picture.size.height() - CPixelFont::kHeight) / 2,
                                                              picture.size.width() - 2, CPixelFont::kHeight);
        for (const QString &label : picture.labels) {
            if (!checkText(label, room, 1))
                return false;
        }
        // Item positions are relative to a single state and are measured against the size of one,
        // so one check holds for all states.
        for (const TPictureItem &item : picture.items) {
            if (item.kind == TPictureItem::Text && !checkText(item.text, item.rect, item.scale))
                return false;
        }
        return true;
    }
    // Other kinds carry no text: labels are accepted only for buttons and strips, items only for
    // panels and strips.
    if (picture.kind != TPictureDefinition::Button && picture.kind != TPictureDefinition::Panel)
        return true;
    if (picture.kind == TPictureDefinition::Button) {
        // A label keeps one pixel of border and one of air on each side.
        const QRect room(2, (picture.size.height() - CPixelFont::kHeight) / 2, picture.size.width() - 4,
                         CPixelFont::kHeight);
        // At exactly two rows more than the font's height the label starts at y = 1, with one row
        // free above and below.
        if (picture.size.height() < CPixelFont::kHeight + 2)
            return fail(QStringLiteral("too low for a label"));
        for (const QString &label : {picture.label, picture.onLabel}) {
            if (!checkText(label, room, 1))
                return false;
        }
        return true;
    }
    // Only a panel gets this far. Frames, fills and lines are not measured, so they may reach
    // beyond the picture's edge.
    for (const TPictureItem &item : picture.items) {
        if (item.kind == TPictureItem::Text && !checkText(item.text, item.rect, item.scale))
            return false;
    }
    return true;
}

// A strip yields its state's label first and then its text items, a panel only its text items, and
// any other kind an empty list. Nothing is verified here; the positions rely on a definition that
// check has accepted.
QList<TPlacedText> CPictureManifest::placedTexts(const TPictureDefinition &picture, int state)
{
    QList<TPlacedText> placed;
    // Strip states lie below one another: state 2 of a strip 20 high starts at y = 40. A panel has
    // one state, so its offset stays 0.
    const int top = picture.kind == TPictureDefinition::Strip ? state * picture.size.height() : 0;
    if (picture.kind == TPictureDefinition::Strip) {
        // value() gives an empty string for a state that has no label, where indexing would go out
        // of bounds.
        const QString label = picture.labels.value(state);
        const int width = CPixelFont::width(label);
        // The whole state serves as the room here, while check takes one a pixel narrower on each
        // side. Both have the same middle, so a label that passed the check is centred at the same
        // x.
        const QRect room = !picture.labelBox.isNull() ? picture.labelBox : QRect(QPoint(0, 0), picture.size);
        // Never above the state's own top, whatever its height.
        const int y = std::max(0, room.y() + (room.height() - CPixelFont::kHeight) / 2);
        placed.append(
            {label, QRect(room.x() + (room.width() - width) / 2, top + y, width, CPixelFont::kHeight), 1, QColor()});
    }
    if (picture.kind != TPictureDefinition::Panel && picture.kind != TPictureDefinition::Strip)
        return placed;
    for (const TPictureItem &item : picture.items) {
        if (item.kind != TPictureItem::Text)
            continue;
        const int width = CPixelFont::width(item.text) * item.scale;
        int x = item.rect.x();
        // With x = 10, a room of 100 and a text 40 wide at its scale, the text starts at 10 + 30 =
        // 40.
        if (item.centred)
            x += (item.rect.width() - width) / 2;
        placed.append({item.text, QRect(x, top + item.rect.y(), width, CPixelFont::kHeight * item.scale), item.scale,
                       item.colour});
    }
    return placed;
}
