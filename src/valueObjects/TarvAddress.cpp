#include "TarvAddress.h"

const std::vector<FieldSpec<TarvAddress>> &TarvAddress::fields()
{
    static const std::vector<FieldSpec<TarvAddress>> table = {
        {"address", &TarvAddress::m_address},
    };
    return table;
}
