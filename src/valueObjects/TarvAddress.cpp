/*
 * Supplies the one-row table through which Record reads and writes "address", as slot 0.
 */
#include "TarvAddress.h"

const std::vector<FieldEntry<TarvAddress>> &TarvAddress::fields()
{
    static const std::vector<FieldEntry<TarvAddress>> table = {
        {"address", &TarvAddress::m_address},
    };
    return table;
}
