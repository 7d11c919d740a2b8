#pragma once

#include <QString>

// The names of the expansion cards the console reports in its first two slots.
namespace NSSlotCardInfo {

// One row of the card table. The two flags travel with every row; nothing reads them.
class CCardInfo
{
public:
    CCardInfo(const QString &name, unsigned char first, unsigned char second);
    CCardInfo(const CCardInfo &other);
    virtual ~CCardInfo();
    CCardInfo &operator=(const CCardInfo &other);

    QString name() const { return m_name; }
    unsigned char firstFlag() const { return m_first; }
    unsigned char secondFlag() const { return m_second; }

private:
    QString m_name;
    unsigned char m_first;
    unsigned char m_second;
};

// The row of a card id (1 to 20), else the default row named "----" (0 is an empty
// slot). The reference stays valid until the program ends.
const CCardInfo &cardInfo(int cardID);

} // namespace NSSlotCardInfo
