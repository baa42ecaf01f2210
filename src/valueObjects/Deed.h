/*
 * Holds one deed as five texts, its date included, so no date is parsed or checked here. Setters
 * go through storeText, which skips equal values and otherwise tells the observers under the name
 * given. That name must match the one in the fields() table.
 */
#pragma once

#include "Record.h"

// One deed of an account; travels as "com.brisvel.property.Deed".
class Deed : public Record<Deed>
{
public:
    static constexpr char Alias[] = "com.brisvel.property.Deed";

    Deed() = default;

    const Text &deedBook() const { return m_deedBook; }
    const Text &bomDocNum() const { return m_bomDocNum; }
    const Text &deedPage() const { return m_deedPage; }
    const Text &deedDate() const { return m_deedDate; }
    const Text &deedDocNum() const { return m_deedDocNum; }

    void setDeedBook(const Text &v) { storeText(m_deedBook, "deedBook", v); }
    void setBomDocNum(const Text &v) { storeText(m_bomDocNum, "bomDocNum", v); }
    void setDeedPage(const Text &v) { storeText(m_deedPage, "deedPage", v); }
    void setDeedDate(const Text &v) { storeText(m_deedDate, "deedDate", v); }
    void setDeedDocNum(const Text &v) { storeText(m_deedDocNum, "deedDocNum", v); }

private:
    friend class Record<Deed>;
    static const std::vector<FieldEntry<Deed>> &fields();

    Text m_deedBook;
    Text m_bomDocNum;
    Text m_deedPage;
    // A Text here, whereas ReaDetails keeps its field of the same name as a Date.
    Text m_deedDate;
    Text m_deedDocNum;
};
