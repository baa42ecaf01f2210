/*
 * Holds a photo's directory, file name and creation date as separate fields; nothing here joins
 * them into a path.
 */
#pragma once

#include "Record.h"

// One photograph of a building; travels as "com.brisvel.property.Photo".
class Photo : public Record<Photo>
{
public:
    static constexpr char Alias[] = "com.brisvel.property.Photo";

    Photo() = default;

    const Text &imageDir() const { return m_imageDir; }
    const Text &imageName() const { return m_imageName; }
    const Date &dateCreated() const { return m_dateCreated; }

    void setImageDir(const Text &v) { storeText(m_imageDir, "imageDir", v); }
    void setImageName(const Text &v) { storeText(m_imageName, "imageName", v); }
    // Dates compare by object, so a new Date for the same moment still counts as a change.
    void setDateCreated(const Date &v) { storeDate(m_dateCreated, "dateCreated", v); }

private:
    friend class Record<Photo>;
    static const std::vector<FieldEntry<Photo>> &fields();

    Text m_imageDir;
    Text m_imageName;
    Date m_dateCreated;
};
