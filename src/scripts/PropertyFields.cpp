/*
 * Fills the list that DetailRows::build walks, so the order of the appends is the order of the
 * rows on screen. In each entry the name goes to the record's reader, the alias becomes the label
 * and the type selects the formatting.
 */
#include "PropertyFields.h"

PropertyFields::PropertyFields()
{
    // DetailRows compares these words exactly; a type other than Currency or Date leaves the value
    // as it was read.
    const QString S = QStringLiteral("String");
    const QString C = QStringLiteral("Currency");
    const QString D = QStringLiteral("Date");
    // Matches the number of appends below; a wrong figure would cost only memory or a
    // reallocation.
    reserve(27);
    append({"pin", "PIN", S, "PIN_NUM"});
    append({"reid", "Real Estate ID", S, "REID"});
    append({"mapName", "Map Name", S, "MAP_NAME"});
    append({"owner", "Owner", S, "OWNER"});
    append({"mailAddress1", "Mailing Address 1", S, "ADDR1"});
    append({"mailAddress2", "Mailing Address 2", S, "ADDR2"});
    append({"mailAddress3", "Mailing Address 3", S, "ADDR3"});
    append({"deedBook", "Deed Book", S, "DEED_BOOK"});
    append({"deedPage", "Deed Page", S, "DEED_PAGE"});
    append({"deedDate", "Deed Date", D, "DEED_DATE"});
    // As a String the acreage gets no number format, yet a numeric 0 still gives no row.
    append({"deedAcres", "Deeded Acreage", S, "DEED_ACRES"});
    append({"bldgVal", "Assessed Building Value", C, "BLDG_VAL"});
    append({"landVal", "Assessed Land Value", C, "LAND_VAL"});
    append({"totalVal", "Total Assessed Value", C, "TOTAL_VALUE_ASSD"});
    append({"billClass", "Billing Class", S, "BILLING_CLASS_DECODE"});
    append({"propDesc", "Property Description", S, "PROPDESC"});
    append({"heatArea", "Heated Area", S, "HEATEDAREA"});
    append({"siteAddress", "Site Address", S, "SITE_ADDRESS"});
    append({"city", "City", S, "CITY_DECODE"});
    append({"township", "Township", S, "TOWNSHIP_DECODE"});
    append({"yearBuilt", "Year Built", S, "YEAR_BUILT"});
    append({"salePrice", "Total Sale Price", C, "TOTSALPRICE"});
    append({"saleDate", "Sale Date", D, "SALE_DATE"});
    append({"typeUse", "Type and Use", S, "TYPE_USE_DECODE"});
    append({"designStyle", "Design Style", S, "DESIGN_STYLE_DECODE"});
    append({"landClass", "Land Class", S, "LAND_CLASS_DECODE"});
    append({"oldParcel", "Old Parcel Number", S, "OLD_PARCEL_NUMBER"});
}
