/*
 * Supplies the table that links a deed's field names to its members, built once on first use.
 */
#include "Deed.h"

const std::vector<FieldEntry<Deed>> &Deed::fields()
{
    static const std::vector<FieldEntry<Deed>> table = {
        {"deedBook", &Deed::m_deedBook},     {"bomDocNum", &Deed::m_bomDocNum},
        {"deedPage", &Deed::m_deedPage},     {"deedDate", &Deed::m_deedDate},
        {"deedDocNum", &Deed::m_deedDocNum},
    };
    return table;
}
