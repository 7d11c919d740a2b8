#pragma once

#include "memapi_global.h"
#include "parameterchange.h"

#include <QString>
#include <QStringView>

#include <span>

// What the console's parameter memory holds: blocks (one module id each, a number of
// elements) of numbered parameters with their range, default and kind. The model and
// the simulated console both build their memory from it.

// Meters are values the console streams: never written by the editor, never part of a
// dump, an undo step or the session document.
enum class TParameterKind : unsigned char { Value, Name, Meter };

struct TCatalogueParameter
{
    unsigned short number;
    const char *name; // with its leading "k"
    TParameterKind kind;
    int minimum;
    int maximum;
    int defaultValue;
    const char *defaultName; // name parameters: "%1" is the element index + 1
    // A short name holds four characters: the default of an element whose defaultName
    // is longer ("MIX10" is "MX10").
    const char *compactDefaultName = nullptr;
};

struct TCatalogueBlock
{
    unsigned short moduleId;
    const char *name; // with its leading "k"
    unsigned short elementCount;
    // A patch pair: a non-zero value written here clears the same parameter of the
    // partner block, so that at most one of the two holds a source. 0: none.
    unsigned short partnerModule;
    std::span<const TCatalogueParameter> parameters;
};

// An element whose value in a new session is not its parameter's default.
struct TElementDefault
{
    unsigned short moduleId;
    unsigned short parameter;
    unsigned short index;
    int value;
};

class ORBIX_MEMAPI_EXPORT CConsoleCatalogue_orbix
{
public:
    // Names are at most this many UTF-16 code units.
    static constexpr int kMaxNameLength = 16;
    // A short name (kNameShort) as the console holds it: four 8-bit characters.
    static constexpr int kShortNameLength = 4;

    static const CConsoleCatalogue_orbix &instance();

    std::span<const TCatalogueBlock> blocks() const;
    const TCatalogueBlock *block(int moduleId) const;
    // By the block's name or one of its other names ("kSetupPreference" for 146).
    const TCatalogueBlock *block(QStringView name) const;
    static const TCatalogueParameter *parameter(const TCatalogueBlock &block, int number);
    // By the parameter's name or another name of it ("kD2trOut" for 131/0).
    static const TCatalogueParameter *parameter(const TCatalogueBlock &block, QStringView name);
    // A block of meters: the console streams it, the editor never writes it.
    static bool isMeterBlock(const TCatalogueBlock &block);
    static QString defaultName(const TCatalogueParameter &parameter, int index);
    // The value an element of a parameter takes in a new session: the parameter's
    // default, except where a console from the factory holds another (the add-on effects
    // loaded in the first units).
    static int defaultValue(int moduleId, const TCatalogueParameter &parameter, int index);
    // The elements defaultValue() answers for with other values than their parameter's.
    static std::span<const TElementDefault> elementDefaults();
    // True when the value is inside the parameter's range (names: always false).
    static bool accepts(const TCatalogueParameter &parameter, int value);
    // Where a parameter that earlier documents name by other numbers lives now; any
    // other key as it is. Documents of version 1 keep loading.
    static TParameterKey currentKey(const TParameterKey &key);
    // The add-on effects a unit can hold, known by the names their editor windows carry:
    // the type id of a name (-1 for none), the name of a type id (empty for any other effect).
    static int addOnEffectType(QStringView name);
    static QString addOnEffectName(int type);
    // Every (parameter, element) of every block.
    int slotCount() const { return m_slotCount; }

private:
    CConsoleCatalogue_orbix();
    int m_slotCount = 0;
};
