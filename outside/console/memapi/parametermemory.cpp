/*
 * Holds the console's values, meter readings and names in two flat vectors, laid out once from the
 * catalogue when a memory is made. A key is resolved through slot(), which checks it and gives the
 * offset where its parameter's elements begin. Settings are written through write(), which may
 * change further places under the console's rules; meters and names are stored directly. What
 * changed is appended to the caller's list. Comparing, resetting and copying walk the same slots
 * block by block, passing over the meters.
 */
#include "parametermemory.h"

#include "memoryrules.h"

#include "consolecatalogue.h"

#include <algorithm>

namespace {

// Names never share their text with a caller: the memory is written and read on
// several threads, and a shared text would be freed on whichever thread let go of it
// last (which ThreadSanitizer, blind to Qt's own reference counts, cannot follow).
QString detached(const QString &text)
{
    // The constructor from pointer and size copies the characters. A null text is handled apart,
    // because that constructor would turn it into an empty text that is no longer null.
    return text.isNull() ? QString() : QString(text.constData(), text.size());
}

// The position comes from subtracting addresses, so block must be an element of the catalogue's
// own array; a copy of a block would give a meaningless index. The third block gives 2, which is
// also its index in m_slots.
std::size_t blockPosition(const TCatalogueBlock *block)
{
    return std::size_t(block - CConsoleCatalogue_orbix::instance().blocks().data());
}

} // namespace

CParameterMemory_orbix::CParameterMemory_orbix()
{
    const CConsoleCatalogue_orbix &catalogue = CConsoleCatalogue_orbix::instance();
    m_slots.reserve(catalogue.blocks().size());
    for (const TCatalogueBlock &block : catalogue.blocks()) {
        std::vector<Slot> blockSlots;
        // Taken by reference because the slot keeps the parameter's address, which has to stay
        // valid after the loop.
        for (const TCatalogueParameter &parameter : block.parameters) {
            if (parameter.kind == TParameterKind::Name) {
                // The offset is the vector's size before the elements are added, so element i lies
                // at offset + i.
                blockSlots.push_back({&parameter, m_names.size()});
                for (int i = 0; i < block.elementCount; ++i)
                    m_names.push_back(CConsoleCatalogue_orbix::defaultName(parameter, i));
            } else {
                // Meters share m_values with the settings. With 48 values already stored, a
                // parameter of a block with 24 elements gets offset 48 and fills places 48 to 71.
                blockSlots.push_back({&parameter, m_values.size()});
                for (int i = 0; i < block.elementCount; ++i)
                    m_values.push_back(CConsoleCatalogue_orbix::defaultValue(block.moduleId, parameter, i));
            }
        }
        // Added for a block without parameters too, so that the indexes keep matching
        // blockPosition().
        m_slots.push_back(std::move(blockSlots));
    }
}

// Because the element is checked against the block here, callers may add key.index to the offset
// without a check of their own. The kind is not checked: the offset counts in m_names for a name
// and in m_values otherwise, so callers must look at the kind first. *found is written only on
// success.
const CParameterMemory_orbix::Slot *CParameterMemory_orbix::slot(const TParameterKey &key,
                                                                 const TCatalogueBlock **found) const
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(key.moduleId);
    if (!block || key.index < 0 || key.index >= block->elementCount)
        return nullptr;
    // Parameters are found by comparing their numbers, so the numbers need not match the positions
    // in the block.
    for (const Slot &s : m_slots[blockPosition(block)]) {
        if (s.parameter->number == key.parameter) {
            if (found)
                *found = block;
            return &s;
        }
    }
    return nullptr;
}

bool CParameterMemory_orbix::hasValue(const TParameterKey &key) const
{
    const Slot *s = slot(key);
    return s && s->parameter->kind == TParameterKind::Value;
}

bool CParameterMemory_orbix::hasName(const TParameterKey &key) const
{
    const Slot *s = slot(key);
    return s && s->parameter->kind == TParameterKind::Name;
}

int CParameterMemory_orbix::value(const TParameterKey &key) const
{
    const Slot *s = slot(key);
    // A result of 0 can be a stored 0 or a missing parameter; hasValue() tells them apart for
    // settings. Meters are readable here although hasValue() denies them.
    return s && s->parameter->kind != TParameterKind::Name ? m_values[s->offset + std::size_t(key.index)] : 0;
}

std::span<const int> CParameterMemory_orbix::elementValues(int moduleId, int parameter) const
{
    const TCatalogueBlock *block = nullptr;
    // Element 0 stands in for the whole run, and the block found along with it gives the length of
    // the span.
    const Slot *s = slot({moduleId, parameter, 0}, &block);
    if (!s || s->parameter->kind == TParameterKind::Name)
        return {};
    return std::span<const int>(m_values).subspan(s->offset, block->elementCount);
}

QString CParameterMemory_orbix::name(const TParameterKey &key) const
{
    const Slot *s = slot(key);
    return s && s->parameter->kind == TParameterKind::Name ? detached(m_names[s->offset + std::size_t(key.index)])
                                                           : QString();
}

// E_FAIL means that the place does not exist or is of the wrong kind, E_INVALIDARG that the place
// is right but its content is not. The session reader words its errors by this difference.
HRESULT CParameterMemory_orbix::check(const TParameterChange &change)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(change.key.moduleId);
    const TCatalogueParameter *parameter
        = block ? CConsoleCatalogue_orbix::parameter(*block, change.key.parameter) : nullptr;
    if (!parameter || change.key.index < 0 || change.key.index >= block->elementCount
        || parameter->kind == TParameterKind::Meter || (parameter->kind == TParameterKind::Name) != change.isName)
        return E_FAIL;
    if (change.isName)
        return change.name.size() <= CConsoleCatalogue_orbix::kMaxNameLength ? S_OK : E_INVALIDARG;
    return CConsoleCatalogue_orbix::accepts(*parameter, change.value) ? S_OK : E_INVALIDARG;
}

HRESULT CParameterMemory_orbix::setValue(const TParameterKey &key, int value, bool pairRule,
                                         QList<TParameterChange> *changes)
{
    // Without the pair rule only the named place is written, though its range is still checked.
    return write(key, value, pairRule ? Rules::All : Rules::None, changes);
}

HRESULT CParameterMemory_orbix::restoreValue(const TParameterKey &key, int value, QList<TParameterChange> *changes)
{
    return write(key, value, Rules::AllButMirror, changes);
}

// The steps depend on their order: the value is checked, then limited, then stored, and only then
// do the partner block and the remaining rules follow, working from the value that was really
// stored.
HRESULT CParameterMemory_orbix::write(const TParameterKey &key, int value, Rules rules,
                                      QList<TParameterChange> *changes)
{
    const TCatalogueBlock *block = nullptr;
    const Slot *s = slot(key, &block);
    if (!s || s->parameter->kind != TParameterKind::Value)
        return E_FAIL;
    // Checked before limiting, so a value outside the catalogue's range is refused rather than
    // quietly brought into range.
    if (!CConsoleCatalogue_orbix::accepts(*s->parameter, value))
        return E_INVALIDARG;
    const bool pairRule = rules != Rules::None;
    if (pairRule)
        value = CMemoryRules_orbix::limited(*this, key, value);
    int &stored = m_values[s->offset + std::size_t(key.index)];
    // Kept before the store overwrites it, because afterWrite() needs both the old and the new
    // value.
    const int previous = stored;
    const bool changed = stored != value;
    if (changed) {
        stored = value;
        if (changes)
            changes->append({key, false, value, {}});
    }
    // This tests the limited value, and runs even when the stored value did not change, so a
    // partner that is still set is cleared by writing the same value again.
    if (pairRule && value != 0 && block->partnerModule) {
        const TParameterKey partner{block->partnerModule, key.parameter, key.index};
        // value() gives 0 for a parameter the partner lacks, so nothing is written there. The
        // partner is cleared without the rules, which keeps afterWrite() from running a second
        // time on its behalf.
        if (this->value(partner) != 0)
            setValue(partner, 0, false, changes);
    }
    if (pairRule)
        CMemoryRules_orbix::afterWrite(*this, *block, key, value, previous, rules == Rules::All, changes);
    // The result speaks for the named key alone. Writing 1 over a stored 1 while the partner holds
    // 1 returns S_FALSE, yet the partner's change to 0 is in *changes.
    return changed ? S_OK : S_FALSE;
}

HRESULT CParameterMemory_orbix::setMeter(const TParameterKey &key, int value, QList<TParameterChange> *changes)
{
    const Slot *s = slot(key);
    if (!s || s->parameter->kind != TParameterKind::Meter)
        return E_FAIL;
    // Clamped before comparing: on a scale of 0 to 30, a reading of 35 is stored as 30, and a
    // following 40 returns S_FALSE.
    value = std::clamp(value, s->parameter->minimum, s->parameter->maximum);
    int &stored = m_values[s->offset + std::size_t(key.index)];
    if (stored == value)
        return S_FALSE;
    stored = value;
    if (changes)
        changes->append({key, false, value, {}});
    return S_OK;
}

// Works in two passes, so that one bad reading leaves the memory and *changes untouched. If a key
// comes twice, the later reading stays.
HRESULT CParameterMemory_orbix::setMeters(int moduleId, const QList<TParameterChange> &readings,
                                          QList<TParameterChange> *changes)
{
    const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(moduleId);
    if (!block)
        return E_FAIL;
    const std::vector<Slot> &blockSlots = m_slots[blockPosition(block)];
    // Checked in full first, each reading's place kept.
    std::vector<std::size_t> places;
    places.reserve(std::size_t(readings.size()));
    for (const TParameterChange &reading : readings) {
        const auto found = std::find_if(blockSlots.begin(), blockSlots.end(),
                                        [&](const Slot &s) { return s.parameter->number == reading.key.parameter; });
        // A reading that belongs to another block refuses the whole list, as does a parameter that
        // is not a meter.
        if (found == blockSlots.end() || found->parameter->kind != TParameterKind::Meter
            || reading.key.moduleId != moduleId || reading.key.index < 0 || reading.key.index >= block->elementCount)
            return E_FAIL;
        places.push_back(found->offset + std::size_t(reading.key.index));
    }
    if (changes)
        changes->reserve(changes->size() + readings.size());
    for (qsizetype i = 0; i < readings.size(); ++i) {
        const int value = std::clamp(readings[i].value, 0, blockSlots.front().parameter->maximum);
        int &stored = m_values[places[std::size_t(i)]];
        // Unchanged readings are left out of *changes, but the result is S_OK even when none
        // changed, unlike setMeter().
        if (stored != value) {
            stored = value;
            if (changes)
                changes->append({readings[i].key, false, value, {}});
        }
    }
    return S_OK;
}

HRESULT CParameterMemory_orbix::setName(const TParameterKey &key, const QString &name, QList<TParameterChange> *changes)
{
    const Slot *s = slot(key);
    if (!s || s->parameter->kind != TParameterKind::Name)
        return E_FAIL;
    // The length counts UTF-16 units, so a character outside the basic plane takes two.
    if (name.size() > CConsoleCatalogue_orbix::kMaxNameLength)
        return E_INVALIDARG;
    QString &stored = m_names[s->offset + std::size_t(key.index)];
    // Qt compares a null and an empty text as equal, so replacing one by the other is no change.
    if (stored == name)
        return S_FALSE;
    stored = detached(name);
    if (changes)
        changes->append({key, true, 0, detached(name)});
    return S_OK;
}

// Serves both differences() and blockContents(). The block must be the catalogue's own object,
// since its slots are found by its address.
void CParameterMemory_orbix::collect(const TCatalogueBlock &block, bool onlyDifferent,
                                     QList<TParameterChange> *out) const
{
    for (const Slot &s : m_slots[blockPosition(&block)]) {
        if (s.parameter->kind == TParameterKind::Meter)
            continue; // readings, not settings
        for (int i = 0; i < block.elementCount; ++i) {
            const TParameterKey key{block.moduleId, s.parameter->number, i};
            if (s.parameter->kind == TParameterKind::Name) {
                const QString &stored = m_names[s.offset + std::size_t(i)];
                if (!onlyDifferent || stored != CConsoleCatalogue_orbix::defaultName(*s.parameter, i))
                    out->append({key, true, 0, detached(stored)});
            } else {
                const int stored = m_values[s.offset + std::size_t(i)];
                // The default is asked for per element, as it may differ from one element of a
                // parameter to the next.
                if (!onlyDifferent || stored != CConsoleCatalogue_orbix::defaultValue(block.moduleId, *s.parameter, i))
                    out->append({key, false, stored, {}});
            }
        }
    }
}

void CParameterMemory_orbix::reset(QList<TParameterChange> *changes)
{
    // A newly made memory holds the defaults, so a reset is an assignment from a temporary one.
    assign(CParameterMemory_orbix(), changes);
}

// Values are taken as they stand, with no range check and no pair rule, so a pair arrives just as
// other holds it.
void CParameterMemory_orbix::assign(const CParameterMemory_orbix &other, QList<TParameterChange> *changes)
{
    // Both memories are laid out by the same catalogue, slot for slot.
    const auto blocks = CConsoleCatalogue_orbix::instance().blocks();
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        for (const Slot &s : m_slots[b]) {
            if (s.parameter->kind == TParameterKind::Meter)
                continue; // readings, not settings: a document or a reset leaves them
            for (int i = 0; i < blocks[b].elementCount; ++i) {
                // One place serves both memories, because equal layouts give equal offsets.
                const std::size_t at = s.offset + std::size_t(i);
                const TParameterKey key{blocks[b].moduleId, s.parameter->number, i};
                if (s.parameter->kind == TParameterKind::Name) {
                    if (m_names[at] != other.m_names[at]) {
                        m_names[at] = detached(other.m_names[at]);
                        if (changes)
                            changes->append({key, true, 0, detached(m_names[at])});
                    }
                } else if (m_values[at] != other.m_values[at]) {
                    m_values[at] = other.m_values[at];
                    if (changes)
                        changes->append({key, false, m_values[at], {}});
                }
            }
        }
    }
}

QList<TParameterChange> CParameterMemory_orbix::differences() const
{
    QList<TParameterChange> values;
    for (const TCatalogueBlock &block : CConsoleCatalogue_orbix::instance().blocks())
        collect(block, true, &values);
    // Values first, then names.
    std::stable_partition(values.begin(), values.end(), [](const TParameterChange &c) { return !c.isName; });
    // The stable form keeps catalogue order within both groups: value A, name B, value C becomes
    // A, C, B.
    return values;
}

// Places still at their defaults are included. An unknown block gives an empty list.
QList<TParameterChange> CParameterMemory_orbix::blockContents(int moduleId) const
{
    QList<TParameterChange> out;
    if (const TCatalogueBlock *block = CConsoleCatalogue_orbix::instance().block(moduleId))
        collect(*block, false, &out);
    return out;
}
