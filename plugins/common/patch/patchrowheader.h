#pragma once

#include <cgridlayout_orbix.h>

#include <QList>
#include <QPointer>

class CNameEditor_orbix;
class IMemAPI;

// The row cells of a patch grid: per row a channel label and a short-name editor, made
// before any console model is known. The editors wait until a model is attached, and are
// bound to their names then (numbers from firstNameNumber on).
class CPatchRowHeader : public NS_Utilities::CGridLayout_orbix
{
    Q_OBJECT

public:
    IMemAPI *memAPI() const { return m_memAPI; }
    bool isInput() const { return m_input; }
    // The editors made before a model was attached, in row order.
    QList<CNameEditor_orbix *> pendingNameEditors() const;

    // Binds every waiting editor; nothing for a null model or one already attached.
    void attachModel(IMemAPI *model);

protected:
    CPatchRowHeader(bool input, IMemAPI *model, QObject *parent, const QPoint &origin, int firstIndex, int count,
                    int perLine, int hSpacing, int vSpacing, bool rowMajor, const QPoint &start);

    QWidget *createCell(QWidget *group, QPoint *cursor, int index, int userValue) override;

private:
    int nameNumber(int row) const;

    const bool m_input;
    IMemAPI *m_memAPI = nullptr;
    QList<QPointer<CNameEditor_orbix>> m_pendingNameEditors;
};

// Input channels: names of input channels 00-3f.
class inputPatchRowHeader final : public CPatchRowHeader
{
    Q_OBJECT

public:
    inputPatchRowHeader(IMemAPI *model, QObject *parent, const QPoint &origin, int firstIndex, int count, int perLine,
                        int hSpacing, int vSpacing, bool rowMajor, const QPoint &start);
};

// Output sources: mix, matrix and stereo names, then the monitor rows without one.
class outputPatchRowHeader final : public CPatchRowHeader
{
    Q_OBJECT

public:
    outputPatchRowHeader(IMemAPI *model, QObject *parent, const QPoint &origin, int firstIndex, int count, int perLine,
                         int hSpacing, int vSpacing, bool rowMajor, const QPoint &start);
};
