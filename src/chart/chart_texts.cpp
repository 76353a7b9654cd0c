#include "chart/chart_texts.h"

namespace chart {

std::string FormatText(std::string_view format, std::initializer_list<std::string> arguments)
{
    std::string result;
    auto next = arguments.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            if (next != arguments.end())
                result += *next++;
            ++i;
        } else {
            result += format[i];
        }
    }
    return result;
}

} // namespace chart
