/*
 * Maps patch source numbers to name addresses, colours and positions within their group, and sets
 * up the source popups per kind of port. The name lookups share one range table, the popup setup
 * has its own.
 */
#include "patchsources.h"

#include <cpopup_orbix.h>

namespace NSOutputPatchPairs {

namespace {

struct SourceGroup
{
    int first;
    int last;
    const char *nameFormat; // null: the group's sources have no name
};

// The ranges follow each other without gaps from 1 to 184 and are counted from their own start.
// Sources 41 and 97 both have index 4 and so share "04kNameInputChannel/kNameShort".
constexpr SourceGroup kGroups[] = {
    {1, 24, "%02xkNameMixModule/kNameShort"},        {25, 32, "%02xkNameMatrixModule/kNameShort"},
    {33, 36, "%02xkNameStereoOutModule/kNameShort"}, {37, 92, "%02xkNameInputChannel/kNameShort"},
    {93, 148, "%02xkNameInputChannel/kNameShort"},   {149, 172, "%02xkNameMixModule/kNameShort"},
    {173, 180, "%02xkNameMatrixModule/kNameShort"},  {181, 184, "%02xkNameStereoOutModule/kNameShort"},
};

const SourceGroup *groupOf(int source)
{
    for (const SourceGroup &group : kGroups) {
        if (source >= group.first && source <= group.last)
            return &group;
    }
    return nullptr;
}

struct PopupSetup
{
    PatchPopupKind kind;
    int removed[2][2]; // ranges, both ends included; {0, -1}: none
    const char *groups; // null: no override
};

// The group sizes must add up to the entries left of the 195 in the table: Omni keeps 195 - 6 - 56
// = 133, Slot 195 - 6 = 189. A changed range therefore needs changed sizes.
constexpr PopupSetup kPopupSetups[] = {
    {PatchPopupKind::Omni, {{185, 190}, {37, 92}}, "1;24;8;4;48;8;24;8;4;2;2"},
    {PatchPopupKind::Slot, {{185, 190}, {0, -1}}, "1;24;8;4;48;8;48;8;24;8;4;2;2"},
    {PatchPopupKind::TwoTrack, {{0, -1}, {0, -1}}, nullptr},
};

} // namespace

bool isInputChannelSource(int source)
{
    // One unsigned comparison covers both ends: 148 gives 111 and passes, while 36 wraps round to
    // a huge number and fails.
    return unsigned(source) - 37u <= 148u - 37u;
}

int sourceIndexInGroup(int source)
{
    const SourceGroup *group = groupOf(source);
    return group ? source - group->first : 0;
}

QString sourceNameAddress(int source)
{
    const SourceGroup *group = groupOf(source);
    return group ? QString::asprintf(group->nameFormat, source - group->first) : QString();
}

QColor sourceNameColour(int source)
{
    return isInputChannelSource(source) ? QColor(0, 255, 0) : defaultSourceNameColour();
}

QColor defaultSourceNameColour()
{
    return QColor(255, 165, 165);
}

void configurePatchPopup(CPopup_orbix &popup, PatchPopupKind kind)
{
    for (const PopupSetup &setup : kPopupSetups) {
        if (setup.kind != kind)
            continue;
        for (const auto &range : setup.removed) {
            // The {0, -1} entries fail this test, so nothing is removed for them.
            if (range[0] <= range[1])
                popup.removeMenuRange(range[0], range[1]);
        }
        if (setup.groups)
            popup.setGroupOverride(QString::fromLatin1(setup.groups));
    }
}

} // namespace NSOutputPatchPairs
