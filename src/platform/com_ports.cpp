#include "platform/com_ports.h"

#include "platform/paths.h"

#include <sys/stat.h>

#include <array>

namespace platform {

namespace {

struct DeviceRange {
    int first;
    int last;
    const char* stem;
};

constexpr std::array<DeviceRange, 3> DeviceRanges = {
    {{1, 4, "/dev/ttyS"}, {5, 12, "/dev/ttyUSB"}, {13, 20, "/dev/ttyACM"}}};

bool Exists(const std::string& path)
{
    struct stat status{};
    return ::stat(path.c_str(), &status) == 0;
}

} // namespace

std::string ComPortDevice(int number)
{
    std::string link = ConfigFolder() + "ports/COM" + std::to_string(number);
    struct stat status{};
    if (::lstat(link.c_str(), &status) == 0)
        return link;
    for (const DeviceRange& range : DeviceRanges)
        if (number >= range.first && number <= range.last)
            return range.stem + std::to_string(number - range.first);
    return {};
}

std::vector<int> PresentComPorts()
{
    std::vector<int> present;
    for (int number = 1; number <= LastComPort; ++number)
        if (const std::string device = ComPortDevice(number); !device.empty() && Exists(device))
            present.push_back(number);
    return present;
}

} // namespace platform
