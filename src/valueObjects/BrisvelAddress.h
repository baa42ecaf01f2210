/*
 * Holds the texts of one address point. Each setter passes its member and the field's name to
 * storeText, which stores and reports only a real change. The same names stand in the table behind
 * fields(), so a rename has to be made in both places.
 */
#pragma once

#include "Record.h"

// One address point of the city on a parcel; travels as "com.brisvel.property.BrisvelAddress".
class BrisvelAddress : public Record<BrisvelAddress>
{
public:
    static constexpr char Alias[] = "com.brisvel.property.BrisvelAddress";

    BrisvelAddress() = default;

    const Text &rpidLot() const { return m_rpidLot; }
    const Text &address() const { return m_address; }
    const Text &addressType() const { return m_addressType; }
    const Text &suite() const { return m_suite; }
    const Text &descr() const { return m_descr; }
    const Text &rpidMap() const { return m_rpidMap; }

    void setRpidLot(const Text &v) { storeText(m_rpidLot, "rpidLot", v); }
    void setAddress(const Text &v) { storeText(m_address, "address", v); }
    void setAddressType(const Text &v) { storeText(m_addressType, "addressType", v); }
    void setSuite(const Text &v) { storeText(m_suite, "suite", v); }
    void setDescr(const Text &v) { storeText(m_descr, "descr", v); }
    void setRpidMap(const Text &v) { storeText(m_rpidMap, "rpidMap", v); }

private:
    // Lets the base template reach the private fields() table.
    friend class Record<BrisvelAddress>;
    static const std::vector<FieldEntry<BrisvelAddress>> &fields();

    // Every text starts as none, which differs from an empty text.
    Text m_rpidLot;
    Text m_address;
    Text m_addressType;
    Text m_suite;
    Text m_descr;
    Text m_rpidMap;
};
