/*
 * Turns a TSysexMessage into the bytes of one console message and back. Encoding collects device,
 * command and payload in a Writer, then adds the frame and checksum around them. Decoding checks
 * the frame first and then pulls fields out of a Reader, whose ok flag stays false after the first
 * bad read; the cases can therefore read several fields in a row and leave the test to a count
 * that depends on it or to the end. The two switches mirror each other field by field, so a change
 * to one payload has to be made in both.
 */
#include "consolesysex.h"

#include <algorithm>

namespace {

constexpr unsigned char kStart = 0xF0;
constexpr unsigned char kEnd = 0xF7;
constexpr unsigned char kValueEntry = 0;
constexpr unsigned char kNameEntry = 1;
constexpr unsigned char kClassWindow = 0;
constexpr unsigned char kEffectUnitWindow = 1;
constexpr qsizetype kClassIdBytes = 16;

class Writer
{
public:
    QByteArray bytes;

    // The mask keeps the 7-bit rule for whatever is passed in. Higher bits are dropped without
    // notice, so wider numbers must be shifted into groups first.
    void byte(int b) { bytes.append(char(b & 0x7F)); }
    // Wraps to 16 bits rather than clamping: 1000 goes out as 00 07 68, and -1 as 65535, which is
    // 03 7F 7F.
    void u16(int v)
    {
        const unsigned u = unsigned(v) & 0xFFFF;
        byte(int(u >> 14));
        byte(int(u >> 7));
        byte(int(u));
    }
    // Clamps where u16 wraps, so a reading past the range shows as the end of the scale: 20000
    // becomes 7F 7F and -5 becomes 00 00.
    void u14(int v)
    {
        const int u = std::clamp(v, 0, CConsoleSysex_orbix::kMaxMeterReading);
        byte(u >> 7);
        byte(u);
    }
    // Shifted as unsigned so that no sign bits are dragged in. Four groups hold 28 bits, which
    // leaves four for the first byte: -1 is 0F 7F 7F 7F 7F.
    void i32(int v)
    {
        const quint32 u = quint32(v);
        byte(int(u >> 28));
        byte(int(u >> 21));
        byte(int(u >> 14));
        byte(int(u >> 7));
        byte(int(u));
    }
    void key(const TParameterKey &k)
    {
        u16(k.moduleId);
        u16(k.parameter);
        u16(k.index);
    }
    void name(const QString &text)
    {
        // The count is in UTF-16 units, so a character outside the basic plane counts as two and
        // travels as its surrogate pair.
        u16(int(text.size()));
        for (QChar c : text)
            u16(c.unicode());
    }
    void packed(const QByteArray &data)
    {
        // The bytes FF 01 80 become 05 7F 01 00: bits 0 and 2 of the leading byte stand for the
        // first and third byte. Empty data writes nothing, not even a leading byte.
        for (qsizetype at = 0; at < data.size(); at += 7) {
            const qsizetype count = qMin<qsizetype>(7, data.size() - at);
            int high = 0;
            for (qsizetype i = 0; i < count; ++i)
                high |= (static_cast<unsigned char>(data[at + i]) >> 7) << i;
            byte(high);
            for (qsizetype i = 0; i < count; ++i)
                byte(data[at + i]);
        }
    }
};

class Reader
{
public:
    explicit Reader(QByteArrayView payload)
        : m_payload(payload)
    { }

    bool ok = true;

    int byte()
    {
        // Reading past the end gives 0 and clears ok instead of stopping, so a result means
        // something only while ok is still true.
        if (m_at >= m_payload.size()) {
            ok = false;
            return 0;
        }
        return static_cast<unsigned char>(m_payload[m_at++]);
    }
    int u16()
    {
        // The earlier groups go into locals because the operands of | have no fixed order of
        // evaluation; two reads in one expression could swap them.
        const int high = byte();
        if (high > 0x03)
            ok = false;
        const int middle = byte();
        return (high << 14) | (middle << 7) | byte();
    }
    int u14()
    {
        const int high = byte();
        return (high << 7) | byte();
    }
    int i32()
    {
        const quint32 top = quint32(byte());
        // More than four bits here would not fit in 32; they would be shifted out and two
        // encodings would give the same value.
        if (top > 0x0F)
            ok = false;
        quint32 u = top;
        for (int i = 0; i < 4; ++i)
            u = (u << 7) | quint32(byte());
        return qint32(u);
    }
    TParameterKey key()
    {
        TParameterKey k;
        k.moduleId = u16();
        k.parameter = u16();
        k.index = u16();
        return k;
    }
    QString name()
    {
        const int length = u16();
        // Three bytes per unit: a length beyond what is left is corrupt.
        if (!ok || length * 3 > remaining()) {
            ok = false;
            return {};
        }
        // Left uninitialized because the loop fills every unit; the length check has made sure
        // that the bytes are there.
        QString text(length, Qt::Uninitialized);
        for (int i = 0; i < length; ++i)
            text[i] = QChar(char16_t(u16()));
        return text;
    }
    // The rest of the payload as 8-bit bytes, each group of up to seven behind its top
    // bits; a group without bytes, or with top bits for bytes it lacks, is corrupt.
    QByteArray packed()
    {
        QByteArray data;
        // An upper bound, as one byte in eight carries only top bits: a 16-byte class id takes 19
        // bytes, for which 17 are reserved.
        data.reserve(remaining() - remaining() / 8);
        while (ok && remaining() > 0) {
            const int high = byte();
            const int count = int(qMin<qsizetype>(7, remaining()));
            // With two bytes left, a leading byte of 04 claims a top bit for a third one: 4 >> 2
            // is 1, so the group is refused.
            if (count == 0 || (high >> count) != 0) {
                ok = false;
                break;
            }
            for (int i = 0; i < count; ++i)
                data.append(char(byte() | (((high >> i) & 1) << 7)));
        }
        return data;
    }
    qsizetype remaining() const { return m_payload.size() - m_at; }
    bool atEnd() const { return m_at == m_payload.size(); }

private:
    QByteArrayView m_payload;
    qsizetype m_at = 0;
};

// Returns false so that a check can give its reason and leave in one statement. A null error drops
// the reason.
bool fail(QString *error, const char *why)
{
    if (error)
        *error = QString::fromLatin1(why);
    return false;
}

} // namespace

// Checks nothing: numbers out of range are masked or clamped by the Writer. An identity request
// for device 0 comes out as F0 7D 00 06 06 F7.
QByteArray CConsoleSysex_orbix::encode(const TSysexMessage &message)
{
    Writer w;
    w.byte(message.deviceId);
    w.byte(message.command);
    switch (message.command) {
    case TSysexMessage::ValueChange:
        w.key(message.key);
        w.i32(message.value);
        break;
    case TSysexMessage::Request:
        w.key(message.key);
        break;
    case TSysexMessage::DumpRequest:
    case TSysexMessage::PackedDumpRequest:
        w.u16(message.key.moduleId);
        break;
    case TSysexMessage::PackedDump:
        w.u16(message.key.moduleId);
        w.i32(message.value);
        // The stream has no count of its own and is read up to the end of the payload, so it has
        // to stay the last field.
        w.packed(message.packed);
        break;
    case TSysexMessage::DumpAck:
        w.u16(message.key.moduleId);
        w.i32(message.value);
        break;
    case TSysexMessage::BlockDump:
        w.u16(message.key.moduleId);
        w.u16(int(message.entries.size()));
        // Entries do not carry their module. Decoding gives each one the block's, so an entry of
        // another module would come back under this one.
        for (const TParameterChange &entry : message.entries) {
            w.byte(entry.isName ? kNameEntry : kValueEntry);
            w.u16(entry.key.parameter);
            w.u16(entry.key.index);
            if (entry.isName)
                w.name(entry.name);
            else
                w.i32(entry.value);
        }
        break;
    case TSysexMessage::NameChange:
        w.key(message.key);
        w.name(message.name);
        break;
    case TSysexMessage::MeterControl:
        w.byte(message.value ? 1 : 0);
        break;
    case TSysexMessage::MeterBlock: {
        // The entries as the console makes them: element by element, the same parameters
        // in the same order for each.
        QList<int> parameters;
        // The first run of entries with one index supplies the parameter list: parameters 5, 6 at
        // index 0 and 5, 6 at index 1 give two parameters and two elements.
        for (const TParameterChange &entry : message.entries) {
            if (entry.key.index != message.entries.front().key.index)
                break;
            parameters.append(entry.key.parameter);
        }
        // An empty block must not divide by zero. Entries that do not fill a whole element are
        // left out by the integer division.
        const qsizetype elements = parameters.isEmpty() ? 0 : message.entries.size() / parameters.size();
        w.u16(message.key.moduleId);
        w.u16(int(parameters.size()));
        for (int parameter : std::as_const(parameters))
            w.u16(parameter);
        w.u16(int(elements));
        w.u16(elements ? message.entries.front().key.index : 0);
        // Only the readings are sent. The receiver rebuilds each key from its position, so the
        // element indexes must rise by one from the first.
        for (qsizetype i = 0; i < elements * parameters.size(); ++i)
            w.u14(message.entries[i].value);
        break;
    }
    case TSysexMessage::WindowRequest:
        // An empty packed field is what selects the effect unit form; the packed() call below then
        // adds no bytes.
        w.byte(message.packed.isEmpty() ? kEffectUnitWindow : kClassWindow);
        w.u16(message.value);
        w.packed(message.packed);
        break;
    case TSysexMessage::IdentityRequest:
        break;
    case TSysexMessage::Identity: {
        w.byte(message.version);
        // The length goes into a single 7-bit byte, so the text is cut at 127 characters.
        const QByteArray text = message.text.toLatin1().left(0x7F);
        w.byte(int(text.size()));
        for (char c : text)
            w.byte(c);
        break;
    }
    }
    int sum = 0;
    for (char c : w.bytes)
        sum += static_cast<unsigned char>(c);
    QByteArray out;
    out.reserve(w.bytes.size() + 4);
    out.append(char(kStart));
    out.append(char(kManufacturerId));
    out.append(w.bytes);
    out.append(char(sum & 0x7F));
    out.append(char(kEnd));
    return out;
}

// *message is assigned only after every check has passed, so a failed call leaves the caller's
// message as it was.
bool CConsoleSysex_orbix::decode(const QByteArray &bytes, TSysexMessage *message, QString *error)
{
    QByteArrayView body(bytes);
    if (!body.isEmpty() && static_cast<unsigned char>(body.front()) == kStart)
        body = body.sliced(1);
    // manufacturer, device, command, checksum, end
    if (body.size() < 5)
        return fail(error, "message too short");
    if (static_cast<unsigned char>(body.back()) != kEnd)
        return fail(error, "message does not end with F7");
    // With the final F7 gone, a further F0 or F7 counts as a stray high-bit byte, so two messages
    // run together are refused.
    body.chop(1);
    for (char c : body) {
        if (static_cast<unsigned char>(c) & 0x80)
            return fail(error, "byte with the high bit set inside the message");
    }
    if (static_cast<unsigned char>(body.front()) != kManufacturerId)
        return fail(error, "message of another manufacturer");
    // At least four bytes remain here, so the slice without manufacturer and checksum holds at
    // least device and command, which are indexed below.
    const QByteArrayView checked = body.sliced(1, body.size() - 2);
    int sum = 0;
    for (char c : checked)
        sum += static_cast<unsigned char>(c);
    if ((sum & 0x7F) != static_cast<unsigned char>(body.back()))
        return fail(error, "checksum mismatch");

    TSysexMessage m;
    m.deviceId = static_cast<unsigned char>(checked[0]);
    const int command = static_cast<unsigned char>(checked[1]);
    Reader r(checked.sliced(2));
    switch (command) {
    case TSysexMessage::ValueChange:
        m.key = r.key();
        m.value = r.i32();
        break;
    case TSysexMessage::Request:
        m.key = r.key();
        break;
    case TSysexMessage::DumpRequest:
    case TSysexMessage::PackedDumpRequest:
        m.key.moduleId = r.u16();
        break;
    case TSysexMessage::PackedDump:
        m.key.moduleId = r.u16();
        m.value = r.i32();
        // Tested only while ok holds, so that a number cut short is reported as such and not as an
        // impossible length.
        if (r.ok && (m.value <= 0 || m.value > kMaxPackedDumpLength))
            return fail(error, "packed dump of an impossible length");
        m.packed = r.packed();
        break;
    case TSysexMessage::DumpAck:
        m.key.moduleId = r.u16();
        m.value = r.i32();
        break;
    case TSysexMessage::BlockDump: {
        m.key.moduleId = r.u16();
        const int count = r.u16();
        // Every entry takes at least 10 bytes (an empty name): a count beyond what is
        // left is corrupt.
        if (!r.ok || qsizetype(count) * 10 > r.remaining())
            return fail(error, "block dump shorter than its count");
        // Reserved only after the count was checked against the bytes left, so a corrupt count
        // cannot ask for memory the message could never fill.
        m.entries.reserve(count);
        for (int i = 0; r.ok && i < count; ++i) {
            TParameterChange entry;
            const int kind = r.byte();
            entry.key.moduleId = m.key.moduleId;
            entry.key.parameter = r.u16();
            entry.key.index = r.u16();
            if (kind == kNameEntry) {
                entry.isName = true;
                entry.name = r.name();
            } else if (kind == kValueEntry) {
                entry.value = r.i32();
            } else {
                // Without a known kind the entry's length is unknown too, so there is no way to
                // skip to the next one.
                return fail(error, "unknown entry in a block dump");
            }
            m.entries.append(entry);
        }
        break;
    }
    case TSysexMessage::NameChange:
        m.key = r.key();
        m.name = r.name();
        break;
    case TSysexMessage::MeterControl:
        m.value = r.byte();
        if (m.value > 1)
            return fail(error, "meter switch neither on nor off");
        break;
    case TSysexMessage::MeterBlock: {
        m.key.moduleId = r.u16();
        const int parameterCount = r.u16();
        if (!r.ok || qsizetype(parameterCount) * 3 > r.remaining())
            return fail(error, "meter block shorter than its parameter count");
        QList<int> parameters;
        parameters.reserve(parameterCount);
        for (int i = 0; i < parameterCount; ++i)
            parameters.append(r.u16());
        // The element range may end exactly at 65536: first element 65535 with one element passes,
        // with two it fails.
        const int elements = r.u16();
        const int firstElement = r.u16();
        // Two bytes per reading: counts beyond what is left are corrupt.
        if (!r.ok || qsizetype(elements) * parameterCount * 2 != r.remaining())
            return fail(error, "meter block of another size than its counts");
        // A block without readings is written as no parameters, no elements and element
        // 0; its elements are numbered within 16 bits.
        if ((parameterCount == 0) != (elements == 0) || (elements == 0 && firstElement != 0)
            || firstElement + elements > 0x10000)
            return fail(error, "meter block whose counts the console never writes");
        // The counts are multiplied as qsizetype because two 16-bit counts can exceed an int.
        // Their product has already been matched to the bytes left.
        m.entries.reserve(qsizetype(elements) * parameterCount);
        for (int e = 0; e < elements; ++e) {
            for (int parameter : std::as_const(parameters))
                m.entries.append({{m.key.moduleId, parameter, firstElement + e}, false, r.u14(), {}});
        }
        break;
    }
    case TSysexMessage::WindowRequest: {
        const int kind = r.byte();
        m.value = r.u16();
        if (kind == kClassWindow) {
            m.packed = r.packed();
            // A damaged stream also has the wrong size; the ok test leaves it to the general
            // failure after the switch.
            if (r.ok && m.packed.size() != kClassIdBytes)
                return fail(error, "window request with a class id of another length");
        } else if (kind != kEffectUnitWindow) {
            return fail(error, "window request of an unknown kind");
        }
        break;
    }
    case TSysexMessage::IdentityRequest:
        break;
    case TSysexMessage::Identity: {
        m.version = r.byte();
        const int length = r.byte();
        QByteArray text;
        for (int i = 0; r.ok && i < length; ++i)
            text.append(char(r.byte()));
        m.text = QString::fromLatin1(text);
        break;
    }
    default:
        return fail(error, "unknown command");
    }
    if (!r.ok)
        return fail(error, "message cut short or a number out of range");
    // A correct checksum does not rule this out: an identity request with one extra payload byte
    // adds up but is still refused.
    if (!r.atEnd())
        return fail(error, "bytes left over after the message");
    // The cast comes after the switch, whose default has turned away numbers that are not
    // commands.
    m.command = static_cast<TSysexMessage::Command>(command);
    *message = m;
    return true;
}

// The length comparison comes before decode, so bytes of another size are not parsed at all, and
// the inner fields are looked at only once decode has filled them. *dump stays untouched on
// failure.
bool CConsoleSysex_orbix::unpackedDump(const TSysexMessage &packed, const QByteArray &dumpBytes, TSysexMessage *dump)
{
    TSysexMessage inner;
    if (packed.command != TSysexMessage::PackedDump || dumpBytes.size() != packed.value || !decode(dumpBytes, &inner)
        || inner.command != TSysexMessage::BlockDump || inner.key.moduleId != packed.key.moduleId
        || inner.deviceId != packed.deviceId)
        return false;
    *dump = inner;
    return true;
}
