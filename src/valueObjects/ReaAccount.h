/*
 * Holds the few texts that describe one account in a search result. Setters hand their member and
 * field name to storeText, so writing an equal value does nothing, while a change is stored and
 * then reported. Names in the setters and in the fields() table must agree.
 */
#pragma once

#include "Record.h"

// One real-estate account found by a search; travels as "com.brisvel.property.ReaAccount".
class ReaAccount : public Record<ReaAccount>
{
public:
    static constexpr char Alias[] = "com.brisvel.property.ReaAccount";

    ReaAccount() = default;

    const Text &pinExt() const { return m_pinExt; }
    const Text &address() const { return m_address; }
    const Text &county() const { return m_county; }
    const Text &pin() const { return m_pin; }
    const Text &reid() const { return m_reid; }
    const Text &owner() const { return m_owner; }

    void setPinExt(const Text &v) { storeText(m_pinExt, "pinExt", v); }
    void setAddress(const Text &v) { storeText(m_address, "address", v); }
    void setCounty(const Text &v) { storeText(m_county, "county", v); }
    void setPin(const Text &v) { storeText(m_pin, "pin", v); }
    void setReid(const Text &v) { storeText(m_reid, "reid", v); }
    void setOwner(const Text &v) { storeText(m_owner, "owner", v); }

private:
    friend class Record<ReaAccount>;
    static const std::vector<FieldEntry<ReaAccount>> &fields();

    Text m_pinExt;
    Text m_address;
    Text m_county;
    // Kept as text, like reid, so leading zeros in a received string survive.
    Text m_pin;
    Text m_reid;
    Text m_owner;
};
