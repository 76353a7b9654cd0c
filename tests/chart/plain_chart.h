// A chart that draws little beside its series: flat, without a legend or axes, so that a test counts what they draw.
#pragma once

#include "chart/panel/chart.h"

namespace chart::testing {

inline void Plain(Chart& chart)
{
    chart.SetView3D(false);
    chart.Legend().SetVisible(false);
    chart.SetAxisVisible(false);
}

} // namespace chart::testing
