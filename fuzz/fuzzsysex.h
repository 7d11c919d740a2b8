#pragma once

// The console's messages in a fuzz input, as the MIDI pump cuts them.

#include <QByteArray>
#include <QList>

namespace NSFuzz {

// The sum of device, command and payload bytes in the checksum's place, with or without
// the F0 in front.
inline void repairChecksum(QByteArray *message)
{
    const qsizetype begin = message->startsWith('\xF0') ? 2 : 1; // behind the manufacturer
    const qsizetype checksum = message->size() - 2;
    if (checksum <= begin || !message->endsWith('\xF7'))
        return;
    int sum = 0;
    for (qsizetype i = begin; i < checksum; ++i)
        sum += static_cast<unsigned char>(message->at(i));
    (*message)[checksum] = char(sum & 0x7F);
}

// The input cut behind each F7 (the rest is the last message). With repair each checksum
// is made right first, so that mutations reach the payloads rather than end at the
// checksum.
inline QList<QByteArray> consoleMessages(const QByteArray &input, bool repair)
{
    QList<QByteArray> messages;
    qsizetype start = 0;
    while (start < input.size()) {
        qsizetype end = input.indexOf('\xF7', start);
        end = end < 0 ? input.size() : end + 1;
        QByteArray message = input.mid(start, end - start);
        start = end;
        if (repair)
            repairChecksum(&message);
        messages.append(message);
    }
    return messages;
}

// What the MIDI input hands the model: the bytes behind the F0.
inline QByteArray behindF0(const QByteArray &message)
{
    return message.startsWith('\xF0') ? message.mid(1) : message;
}

} // namespace NSFuzz
