// The notebook page of the QM3 and QM4 modules: the page of the older family and the sizes of the data and program
// areas that the advanced status brings.
#pragma once

#include "modules/families/qm_page.h"

namespace modules {

/// The four size labels, as texts.
struct QmxxSizes {
    std::string dataBlockSize;
    std::string dataMemorySize;
    std::string maxProgSize;
    std::string progAreaSize;
};

class QmxxPage : public QmPage {
public:
    virtual void ShowSizes(const QmxxSizes& sizes) = 0;
};

} // namespace modules
