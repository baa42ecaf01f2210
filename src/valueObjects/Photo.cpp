#include "Photo.h"

const std::vector<FieldSpec<Photo>> &Photo::fields()
{
    static const std::vector<FieldSpec<Photo>> table = {
        {"imageDir", &Photo::m_imageDir},
        {"imageName", &Photo::m_imageName},
        {"dateCreated", &Photo::m_dateCreated},
    };
    return table;
}
