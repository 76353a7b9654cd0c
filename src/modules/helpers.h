// Small routines that the controllers, the card layout, the file naming and the program's windows share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace modules {

/// Handles the events that are pending now, once, or seven times over.
void ProcessAppMessages();
void FlushAppMessages();

/// True for the empty text too.
bool IsAllDigits(std::string_view text);
/// The number once every blank is gone, 0 for nothing left; anything else raises EConvertError.
int BlanklessStrToInt(std::string_view text);
/// 0 to 15 for a hexadecimal digit, else -1.
int HexDigitValue(char c);
/// Four nibbles as "NN.NN", each written as '0' plus its value: 0x0210 is "02.10".
std::string BcdToVersionText(std::uint16_t word);
/// The name without its extension: a dot and up to three letters go whole, of a longer one only the last four.
std::string StripExtension(std::string_view name);

} // namespace modules
