/*
 * Maps the field names of a search hit to its members, in a single table made on first use.
 */
#include "ReaAccount.h"

const std::vector<FieldEntry<ReaAccount>> &ReaAccount::fields()
{
    static const std::vector<FieldEntry<ReaAccount>> table = {
        {"pinExt", &ReaAccount::m_pinExt}, {"address", &ReaAccount::m_address},
        {"county", &ReaAccount::m_county}, {"pin", &ReaAccount::m_pin},
        {"reid", &ReaAccount::m_reid},     {"owner", &ReaAccount::m_owner},
    };
    return table;
}
