// The COM port numbers that users know, and the devices behind them.
#pragma once

#include <string>
#include <vector>

namespace platform {

inline constexpr int LastComPort = 20;

/// The device of COMn: the link ports/COMn in the configuration folder when there is one; else 1 to 4 are ttyS0-3,
/// 5 to 12 ttyUSB0-7 and 13 to 20 ttyACM0-7. Empty for other numbers.
std::string ComPortDevice(int number);

/// The numbers from 1 to LastComPort whose device exists, found by stat alone: opening a tty may raise its lines.
std::vector<int> PresentComPorts();

} // namespace platform
