/*
 * Ties each field name of an address to the member that holds it, in one table built on the first
 * call and shared by all records.
 */
#include "BrisvelAddress.h"

const std::vector<FieldEntry<BrisvelAddress>> &BrisvelAddress::fields()
{
    static const std::vector<FieldEntry<BrisvelAddress>> table = {
        {"rpidLot", &BrisvelAddress::m_rpidLot},
        {"address", &BrisvelAddress::m_address},
        {"addressType", &BrisvelAddress::m_addressType},
        {"suite", &BrisvelAddress::m_suite},
        {"descr", &BrisvelAddress::m_descr},
        {"rpidMap", &BrisvelAddress::m_rpidMap},
    };
    return table;
}
