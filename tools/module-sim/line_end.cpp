#include "line_end.h"

#include <algorithm>

namespace modulesim {

void ModuleEnd::SetLines(bool dtr, bool /*rts*/)
{
    if (dtr && !dtr_) {
        typed_.clear();
        output_.clear();
        WokenUp();
    }
    dtr_ = dtr;
}

std::string ModuleEnd::TakeOutput(std::size_t most)
{
    const std::size_t count = std::min(most, output_.size());
    std::string taken = output_.substr(0, count);
    output_.erase(0, count);
    return taken;
}

} // namespace modulesim
