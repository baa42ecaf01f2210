#include "ReaAccount.h"

const std::vector<FieldSpec<ReaAccount>> &ReaAccount::fields()
{
    static const std::vector<FieldSpec<ReaAccount>> table = {
        {"pinExt", &ReaAccount::m_pinExt}, {"address", &ReaAccount::m_address},
        {"county", &ReaAccount::m_county}, {"pin", &ReaAccount::m_pin},
        {"reid", &ReaAccount::m_reid},     {"owner", &ReaAccount::m_owner},
    };
    return table;
}
