#include "modules/module_errors.h"

namespace modules {

namespace {

std::string NoPromptText(const std::string& text, int address, const ModuleFlags& available)
{
    if (address == 0)
        return text;
    std::string list;
    for (std::size_t index = 0; index < available.size(); ++index)
        if (available[index])
            list += (list.empty() ? "" : ",") + std::to_string(index + 1);
    std::string message = text + " (Address: " + std::to_string(address) + ")";
    if (!list.empty())
        message += "\rModules available: " + list;
    return message;
}

} // namespace

ENoPromptError::ENoPromptError(const std::string& text, int address, const ModuleFlags& available)
    : ECommunicationError(NoPromptText(text, address, available)), address_(address)
{}

} // namespace modules
