/*
 * Translates the text of an address into element ranges of catalogue blocks. read splits the text
 * at semicolons and strips the count of the later parts; Reader resolves element, block and
 * parameter of each, and read then sets the range and checks it against the block. The first
 * failure ends the loop and empties the result, so a caller gets all parts or none. row narrows
 * such a list to the single element at a running position.
 */
#include "parameteraddress.h"

#include "consolecatalogue.h"

#include <algorithm>

namespace {

// Elements of the stereo input and effect return pairs inside the input blocks.
constexpr int kStereoInputBase = 0x30;
constexpr int kEffectReturnBase = 0x38;
// Beyond every block's elements, and far from overflowing when a placeholder adds to it.
constexpr int kNoElement = 0x10000;

int hexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9')
        return u - '0';
    if (u >= 'a' && u <= 'f')
        return u - 'a' + 10;
    if (u >= 'A' && u <= 'F')
        return u - 'A' + 10;
    return -1;
}

// Two hexadecimal digits, or a blank and one ("%2X"); -1 otherwise.
int twoDigits(QStringView text)
{
    if (text.size() < 2)
        return -1;
    // Only the first place may be blank: " 5" gives 5 and "1F" gives 31, while "5 " is refused.
    const int low = hexDigit(text[1]);
    if (low < 0)
        return -1;
    if (text[0] == u' ')
        return low;
    const int high = hexDigit(text[0]);
    return high < 0 ? -1 : high * 16 + low;
}

bool isNameCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_';
}

// "k" and at least one name character.
bool isName(QStringView text)
{
    if (text.size() < 2 || text[0] != u'k')
        return false;
    for (QChar c : text.mid(1)) {
        if (!isNameCharacter(c))
            return false;
    }
    return true;
}

// Reads the parts of one address for a fixed window element and keeps the reason of the failure.
class Reader
{
public:
    // An element past every block stays past them: the placeholders add to it.
    Reader(int element)
        : m_element(std::clamp(element, 0, kNoElement))
    { }

    QString error;

    // One address without count: element, block, and parameter or nothing.
    bool readPart(QStringView text, TAddressPart *part)
    {
        // Only the first two characters are looked at. A text that starts with its block name
        // fails here, as k is no hexadecimal digit, and gets its own message.
        const int code = twoDigits(text);
        if (code < 0)
            return fail(text.startsWith(u'k') ? "no element in front of the block" : "bad element digits");
        const int element = resolve(code);
        QStringView rest = text.mid(2);
        // Only the first slash separates; a second one stays in the parameter name, which isName
        // then refuses.
        const qsizetype slash = rest.indexOf(u'/');
        const QStringView blockName = slash < 0 ? rest : rest.left(slash);
        const QStringView parameterName = slash < 0 ? QStringView() : rest.mid(slash + 1);
        if (blockName.isEmpty())
            return fail("an element without a block");
        if (!isName(blockName))
            return fail("bad block name");
        const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(blockName);
        if (!block)
            return fail("unknown block");
        part->block = block;
        part->moduleId = block->moduleId;
        part->firstElement = element;
        // Without a slash the part means the whole block, whereas a slash with nothing behind it
        // picks one parameter.
        if (slash < 0) {
            part->allParameters = true;
        } else if (parameterName.isEmpty()) {
            // "kBlock/": the block's first parameter, for a control that shows one value.
            part->parameter = block->parameters.front().number;
        } else {
            if (!isName(parameterName))
                return fail("bad parameter name");
            const TCatalogueParameter *parameter = CConsoleCatalogue_orbix::parameter(*block, parameterName);
            if (!parameter)
                return fail("unknown parameter");
            part->parameter = parameter->number;
        }
        // Checked after the placeholders are resolved, so it also catches a window element too
        // large for this block.
        if (element >= block->elementCount)
            return fail("element out of range");
        return true;
    }

    bool fail(const char *why)
    {
        error = QString::fromLatin1(why);
        return false;
    }

private:
    // Codes from 0xF9 to 0xFE are placeholders relative to the window's element; other codes are
    // the element itself. With element 3, 0xFE gives 3, 0xFD gives 4, 0xFC gives 51 (0x30 + 3) and
    // 0xFA gives 59 (0x38 + 3).
    int resolve(int code) const
    {
        switch (code) {
        case 0xFE:
            return m_element;
        case 0xFD:
            return m_element + 1;
        case 0xFC:
            return kStereoInputBase + m_element;
        case 0xFB:
            return kStereoInputBase + m_element + 1;
        case 0xFA:
            return kEffectReturnBase + m_element;
        case 0xF9:
            return kEffectReturnBase + m_element + 1;
        default:
            return code;
        }
    }

    const int m_element;
};

} // namespace

QList<TAddressPart> CParameterAddress_orbix::read(const QString &address, int element, QString *error)
{
    Reader reader(element);
    QList<TAddressPart> parts;
    bool ok = true;
    if (address.isEmpty()) {
        ok = reader.fail("empty address");
    } else if (address.contains(u'%')) {
        // A percent sign means the format text was passed on before its numbers were put in.
        ok = reader.fail("template not filled in");
    } else {
        const QList<QStringView> texts = QStringView(address).split(u';');
        for (qsizetype i = 0; ok && i < texts.size(); ++i) {
            QStringView text = texts[i];
            int count = -1;
            if (i > 0) {
                count = twoDigits(text);
                // twoDigits accepts a leading blank, which is fine for an element but not for a
                // count. A count of 0 is refused too, so a part covers at least one element.
                if (count <= 0 || text[0] == u' ') {
                    ok = reader.fail("bad element count in a composite address");
                    break;
                }
                text = text.mid(2);
            }
            TAddressPart part;
            ok = reader.readPart(text, &part);
            if (!ok)
                break;
            // A single address names one element; the first part of a composite runs
            // to the end of its block, the later ones over their count.
            if (texts.size() == 1)
                part.elementCount = 1;
            else if (count < 0)
                part.elementCount = part.block->elementCount - part.firstElement;
            else
                part.elementCount = count;
            // With 64 elements in the block, a part starting at 60 with a count of 8 would end at
            // 68 and is refused.
            if (part.firstElement + part.elementCount > part.block->elementCount) {
                ok = reader.fail("element count beyond the block");
                break;
            }
            parts.append(part);
        }
    }
    if (!ok) {
        // Parts read before the failure are dropped, so an empty list is the sign of an error.
        parts.clear();
        if (error)
            *error = reader.error;
    }
    return parts;
}

QList<TAddressPart> CParameterAddress_orbix::row(const QList<TAddressPart> &parts, int row, QString *error)
{
    // Counts down through the parts: with parts of 8 and 4 elements, row 9 leaves 1 after the
    // first and picks the second element of the other. A negative row never fits and ends in the
    // error.
    int rest = row;
    for (TAddressPart part : parts) {
        if (rest >= 0 && rest < part.elementCount) {
            // part is a copy, so the caller's list keeps its ranges.
            part.firstElement += rest;
            part.elementCount = 1;
            return {part};
        }
        rest -= part.elementCount;
    }
    if (error)
        *error = QStringLiteral("row %1 beyond the composite address").arg(row);
    return {};
}
