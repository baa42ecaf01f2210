/*
 * Holds the detailed data of one account in four kinds of field: text, date, whole number and real
 * number. Each setter uses the store function of its kind, and these differ in what counts as a
 * change: texts and whole numbers compare by value, dates by object, reals by a tolerance.
 * Observers are told after the field has changed, under the name in the setter, which must match
 * the row in the fields() table.
 */
#pragma once

#include "Record.h"

// The full details of one real-estate account; travels as "com.brisvel.property.ReaDetails".
class ReaDetails : public Record<ReaDetails>
{
public:
    static constexpr char Alias[] = "com.brisvel.property.ReaDetails";
    // Tolerance of the real-number setters.
    static constexpr double epsilon = 0.0001;

    ReaDetails() = default;

    const Text &deedBook() const { return m_deedBook; }
    const Text &township() const { return m_township; }
    qint32 yearBuilt() const { return m_yearBuilt; }
    const Text &oldParcel() const { return m_oldParcel; }
    const Text &typeUse() const { return m_typeUse; }
    const Text &city() const { return m_city; }
    const Text &propDesc() const { return m_propDesc; }
    // May be nullptr, so check it before dereferencing.
    const Date &saleDate() const { return m_saleDate; }
    const Text &designStyle() const { return m_designStyle; }
    double totalVal() const { return m_totalVal; }
    qint32 bldgVal() const { return m_bldgVal; }
    double deedAcres() const { return m_deedAcres; }
    qint32 heatArea() const { return m_heatArea; }
    double landVal() const { return m_landVal; }
    const Date &deedDate() const { return m_deedDate; }
    const Text &siteAddress() const { return m_siteAddress; }
    const Text &mapName() const { return m_mapName; }
    const Text &mailAddress2() const { return m_mailAddress2; }
    const Text &landClass() const { return m_landClass; }
    const Text &mailAddress1() const { return m_mailAddress1; }
    const Text &billClass() const { return m_billClass; }
    const Text &pin() const { return m_pin; }
    const Text &reid() const { return m_reid; }
    const Text &mailAddress3() const { return m_mailAddress3; }
    const Text &owner() const { return m_owner; }
    const Text &deedPage() const { return m_deedPage; }
    qint32 salePrice() const { return m_salePrice; }

    void setDeedBook(const Text &v) { storeText(m_deedBook, "deedBook", v); }
    void setTownship(const Text &v) { storeText(m_township, "township", v); }
    void setYearBuilt(qint32 v) { storeWhole(m_yearBuilt, "yearBuilt", v); }
    void setOldParcel(const Text &v) { storeText(m_oldParcel, "oldParcel", v); }
    void setTypeUse(const Text &v) { storeText(m_typeUse, "typeUse", v); }
    void setCity(const Text &v) { storeText(m_city, "city", v); }
    void setPropDesc(const Text &v) { storeText(m_propDesc, "propDesc", v); }
    // Passing the same Date object again does nothing, but another object holding the same moment
    // is stored and reported.
    void setSaleDate(const Date &v) { storeDate(m_saleDate, "saleDate", v); }
    void setDesignStyle(const Text &v) { storeText(m_designStyle, "designStyle", v); }
    // From 150000, a write of 150000.00005 is dropped and one of 150000.01 is stored.
    void setTotalVal(double v) { storeReal(m_totalVal, "totalVal", v, epsilon); }
    void setBldgVal(qint32 v) { storeWhole(m_bldgVal, "bldgVal", v); }
    // The comparison is with the stored value, not the last one offered, so small steps add up:
    // from 0.25, a write of 0.25005 is dropped, but 0.25012 after it is stored.
    void setDeedAcres(double v) { storeReal(m_deedAcres, "deedAcres", v, epsilon); }
    void setHeatArea(qint32 v) { storeWhole(m_heatArea, "heatArea", v); }
    void setLandVal(double v) { storeReal(m_landVal, "landVal", v, epsilon); }
    void setDeedDate(const Date &v) { storeDate(m_deedDate, "deedDate", v); }
    void setSiteAddress(const Text &v) { storeText(m_siteAddress, "siteAddress", v); }
    void setMapName(const Text &v) { storeText(m_mapName, "mapName", v); }
    void setMailAddress2(const Text &v) { storeText(m_mailAddress2, "mailAddress2", v); }
    void setLandClass(const Text &v) { storeText(m_landClass, "landClass", v); }
    void setMailAddress1(const Text &v) { storeText(m_mailAddress1, "mailAddress1", v); }
    void setBillClass(const Text &v) { storeText(m_billClass, "billClass", v); }
    void setPin(const Text &v) { storeText(m_pin, "pin", v); }
    void setReid(const Text &v) { storeText(m_reid, "reid", v); }
    void setMailAddress3(const Text &v) { storeText(m_mailAddress3, "mailAddress3", v); }
    void setOwner(const Text &v) { storeText(m_owner, "owner", v); }
    void setDeedPage(const Text &v) { storeText(m_deedPage, "deedPage", v); }
    // Whole fields take any qint32 and compare exactly, so a change of 1 is already reported.
    void setSalePrice(qint32 v) { storeWhole(m_salePrice, "salePrice", v); }

private:
    // Gives the base template access to the private table below.
    friend class Record<ReaDetails>;
    static const std::vector<FieldEntry<ReaDetails>> &fields();

    Text m_deedBook;
    Text m_township;
    // Numbers have no "none" state: 0 stands both for a field not yet set and for a real zero. The
    // explicit start value also matters because the first write is compared with it.
    qint32 m_yearBuilt = 0;
    Text m_oldParcel;
    Text m_typeUse;
    Text m_city;
    Text m_propDesc;
    // Starts as nullptr, meaning no date.
    Date m_saleDate;
    Text m_designStyle;
    // A real number, like landVal, while bldgVal is whole; adding or comparing them therefore
    // mixes types.
    double m_totalVal = 0;
    qint32 m_bldgVal = 0;
    double m_deedAcres = 0;
    qint32 m_heatArea = 0;
    double m_landVal = 0;
    // A Date object here, unlike the text of the same name in Deed, so the two cannot be assigned
    // to each other directly.
    Date m_deedDate;
    Text m_siteAddress;
    Text m_mapName;
    Text m_mailAddress2;
    Text m_landClass;
    Text m_mailAddress1;
    Text m_billClass;
    Text m_pin;
    Text m_reid;
    Text m_mailAddress3;
    Text m_owner;
    Text m_deedPage;
    // As a qint32 it holds at most 2147483647.
    qint32 m_salePrice = 0;
};
