/*
 * Lists the fields of the detailed account record, linking each name to its member. The entries
 * mix texts, dates, whole numbers and reals, and the type of the member pointer tells them apart.
 * A new field needs a row here as well as its member, getter and setter in the header, with the
 * same name in the row and the setter.
 */
#include "ReaDetails.h"

const std::vector<FieldEntry<ReaDetails>> &ReaDetails::fields()
{
    static const std::vector<FieldEntry<ReaDetails>> table = {
        {"deedBook", &ReaDetails::m_deedBook},
        {"township", &ReaDetails::m_township},
        {"yearBuilt", &ReaDetails::m_yearBuilt},
        {"oldParcel", &ReaDetails::m_oldParcel},
        {"typeUse", &ReaDetails::m_typeUse},
        {"city", &ReaDetails::m_city},
        {"propDesc", &ReaDetails::m_propDesc},
        {"saleDate", &ReaDetails::m_saleDate},
        {"designStyle", &ReaDetails::m_designStyle},
        {"totalVal", &ReaDetails::m_totalVal},
        {"bldgVal", &ReaDetails::m_bldgVal},
        {"deedAcres", &ReaDetails::m_deedAcres},
        {"heatArea", &ReaDetails::m_heatArea},
        {"landVal", &ReaDetails::m_landVal},
        {"deedDate", &ReaDetails::m_deedDate},
        {"siteAddress", &ReaDetails::m_siteAddress},
        {"mapName", &ReaDetails::m_mapName},
        {"mailAddress2", &ReaDetails::m_mailAddress2},
        {"landClass", &ReaDetails::m_landClass},
        {"mailAddress1", &ReaDetails::m_mailAddress1},
        {"billClass", &ReaDetails::m_billClass},
        {"pin", &ReaDetails::m_pin},
        {"reid", &ReaDetails::m_reid},
        {"mailAddress3", &ReaDetails::m_mailAddress3},
        {"owner", &ReaDetails::m_owner},
        {"deedPage", &ReaDetails::m_deedPage},
        {"salePrice", &ReaDetails::m_salePrice},
    };
    return table;
}
