/*
 * Links a photo's field names to its members in one shared table.
 */
#include "Photo.h"

const std::vector<FieldEntry<Photo>> &Photo::fields()
{
    static const std::vector<FieldEntry<Photo>> table = {
        {"imageDir", &Photo::m_imageDir},
        {"imageName", &Photo::m_imageName},
        {"dateCreated", &Photo::m_dateCreated},
    };
    return table;
}
