#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <hresult.h>

#include <QList>

#include <span>
#include <vector>

struct TCatalogueBlock;
struct TCatalogueParameter;

// Every parameter of the catalogue with its value or name, starting at the defaults.
// Writes check the range; a write that changes nothing reports no change. Not locked:
// the owner serialises access.
class ORBIX_MEMAPI_EXPORT CParameterMemory_orbix
{
public:
    CParameterMemory_orbix();

    // Whether a parameter of that kind exists at the key.
    bool hasValue(const TParameterKey &key) const;
    bool hasName(const TParameterKey &key) const;
    // 0 and an empty name for what does not exist.
    int value(const TParameterKey &key) const;
    QString name(const TParameterKey &key) const;
    // The values of one value or meter parameter, element by element; empty for what does
    // not exist. Valid until the memory is changed or gone.
    std::span<const int> elementValues(int moduleId, int parameter) const;

    // E_FAIL: no such value parameter; E_INVALIDARG: out of range. S_FALSE: unchanged.
    // With the pair rule, the console's rules apply: a value is kept within its limit (a
    // GEQ gain), a non-zero value also clears the partner block's parameter.
    // The changes made are appended to *changes (the written one first).
    HRESULT setValue(const TParameterKey &key, int value, bool pairRule, QList<TParameterChange> *changes);
    // As setValue with the rules, except that a paired channel or linked unit keeps its
    // own value: undo and redo give every place the value they hold for it.
    HRESULT restoreValue(const TParameterKey &key, int value, QList<TParameterChange> *changes);
    // A meter reading, clamped to the meter's scale. E_FAIL: no such meter; S_FALSE:
    // unchanged.
    HRESULT setMeter(const TParameterKey &key, int value, QList<TParameterChange> *changes);
    // The readings of one meter block, all of them or none: E_FAIL when one names what
    // the block has not.
    HRESULT setMeters(int moduleId, const QList<TParameterChange> &readings, QList<TParameterChange> *changes);
    // E_FAIL: no such name parameter; E_INVALIDARG: too long. S_FALSE: unchanged.
    HRESULT setName(const TParameterKey &key, const QString &name, QList<TParameterChange> *changes);
    // Checks a value or name against the catalogue without writing it; a meter is no
    // setting and fails.
    static HRESULT check(const TParameterChange &change);

    // Back to the catalogue's defaults, reporting what changed. Meters keep their readings.
    void reset(QList<TParameterChange> *changes);
    // Takes every value and name of other, reporting what changed; meters excepted.
    void assign(const CParameterMemory_orbix &other, QList<TParameterChange> *changes);
    // Everything that differs from the defaults, values first; no meters.
    QList<TParameterChange> differences() const;
    // Every value and name of one block, parameter by parameter; no meters.
    QList<TParameterChange> blockContents(int moduleId) const;

private:
    struct Slot
    {
        const TCatalogueParameter *parameter;
        std::size_t offset; // into m_values or m_names
    };
    const Slot *slot(const TParameterKey &key, const TCatalogueBlock **block = nullptr) const;
    enum class Rules { None, All, AllButMirror };
    HRESULT write(const TParameterKey &key, int value, Rules rules, QList<TParameterChange> *changes);
    void collect(const TCatalogueBlock &block, bool onlyDifferent, QList<TParameterChange> *out) const;

    std::vector<int> m_values;
    std::vector<QString> m_names;
    // Per block, in catalogue order: the first slot of each parameter.
    std::vector<std::vector<Slot>> m_slots;
};
