#include "modules/families/serial_page.h"

#include "modules/module_errors.h"
#include "platform/errors.h"

namespace modules {

bool ProgramSelectedOn(const SerialPage& page, int program)
{
    if (program < 1 || program > 8)
        throw EProgramException("Tried to check if program " + std::to_string(program) + " existed");
    return page.ProgramChecked(program);
}

void ResetProgramSelectorOn(SerialPage& page, int program)
{
    if (program < 1 || program > 8)
        throw EProgramException("Hey! Tried to reset program selector " + std::to_string(program));
    page.SetProgramChecked(program, false);
}

DataOutputFormat FileFormatOn(const SerialPage& page)
{
    switch (page.FileFormatIndex()) {
    case 0: return DataOutputFormat::Comma;
    case 1: return DataOutputFormat::Printable;
    case 2: return DataOutputFormat::Raw;
    default: throw platform::Exception("Unknown output format selected");
    }
}

} // namespace modules
