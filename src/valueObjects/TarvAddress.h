#pragma once

#include "Record.h"

// One address of an account as the county keeps it; travels as "com.brisvel.property.TarvAddress".
class TarvAddress : public Record<TarvAddress>
{
public:
    static constexpr char Alias[] = "com.brisvel.property.TarvAddress";

    TarvAddress() = default;

    const Text &address() const { return m_address; }

    void setAddress(const Text &v) { storeText(m_address, "address", v); }

private:
    friend class Record<TarvAddress>;
    static const std::vector<FieldEntry<TarvAddress>> &fields();

    Text m_address;
};
