// The names of the message types, for traces alone.
#pragma once

#include <cstdint>
#include <string>

namespace tvx {

/// The name padded with blanks to 60 characters; "Unknown message" for a type that the catalogue lacks.
std::string GetMessageName(std::int32_t msgType);

/// How many types the catalogue names.
int MessageCatalogueSize();

} // namespace tvx
