/*
 * Converts between the grid frame's list of commands and the bit flags the query control stores.
 */
#include "cards/related/zrqrgridactions.h"

static_assert(ZRQueryGridActions::gaCustomize == 1 << ::gaCustomize, "one bit per command, by its ordinal");

ZRQueryGridActions::TGridActionFlags ZRQueryGridActions::toFlags(const TGridActions &actions)
{
    TGridActionFlags flags;
    // Only ordinals below GridActionCount are read, so [gaSave, gaInsert] gives bits 0 and 2,
    // value 5.
    for (int a = 0; a < GridActionCount; ++a)
        if (actions.contains(TGridAction(a)))
            flags |= TGridActionFlag(1 << a);
    return flags;
}

TGridActions ZRQueryGridActions::fromFlags(TGridActionFlags flags)
{
    TGridActions actions;
    for (int a = 0; a < GridActionCount; ++a)
        if (flags.testFlag(TGridActionFlag(1 << a)))
            actions << TGridAction(a);
    return actions;
}
