#include "viewer/dialogs/converter.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <QLibrary>

#include <array>
#include <string_view>

namespace viewer {

namespace {

// Shown as stored: the placeholders belong to the converter's own texts and are never filled in.
constexpr std::array<std::string_view, 33> ErrorTexts = {
    "Input File not found.",
    "Could not create output file.",
    "Disk I/O Error.",
    "Input file format not Supported.",
    "Internal Error.",
    "Open Failed.",
    "Canceled.",
    "Output file format not supported.",
    "Input and output file name same.",
    "TOB data file has an invalid data frame.",
    "Input file contained no data.",
    "Problem with Temp files.",
    "Out of Disk Space.",
    "WIN32 in %s at %08X Invalid Minor.",
    "VBX in %s at %08lX Invalid Minor.",
    "VBX in %s at %08lX Faulty Major (FrameOffset > FrameEnd)  Skipping to next major frame.",
    "WIN32 in %s at %08X Faulty Major (FrameOffset > FrameEnd)  Skipping to next major frame.",
    "File from Station \"\"%s\"\" has TimeStamp Units of SECUSEC.",
    "Converting %s",
    "%s is ring file",
    "%s is NOT ring file",
    "Nobody uses this",
    "Nobody uses this",
    "Nobody uses this",
    "Nobody uses this",
    "Nobody uses this",
    "Too many fields",
    "Too many filemark files , Can't create more.",
    "TOB data frame too large to convert.",
    "At file offset %08lX Frame per record table with Minor Bit set.",
    "At file offset %08X Frame per record table with Minor Bit set.",
    "Footer:Pos=%08lX Raw=%08lX FrameType=%01X Minor=%01X Empty=%01X Offset=%03X Valid=%04X.",
    "Footer:Pos=%08X Raw=%08X FrameType=%01X Minor=%01X Empty=%01X Offset=%03X Valid=%04X.",
};

using ConvertFunction = int (*)(const char*, const char*, int, void*, void (*)(void*, int, int),
                                void (*)(void*, const char*), void (*)(void*, int));

class PluginConverter : public Converter {
public:
    PluginConverter(std::unique_ptr<QLibrary> library, ConvertFunction convert)
        : library_(std::move(library)), convert_(convert)
    {}

    void Convert(const std::string& input, const std::string& output, bool processFileMarks) override
    {
        const int result = convert_(
            input.c_str(), output.c_str(), processFileMarks ? 1 : 0, this,
            [](void* context, int records, int record) {
                auto* self = static_cast<PluginConverter*>(context);
                if (self->OnProgress)
                    platform::Guarded([&] { self->OnProgress(records, record); });
            },
            [](void* context, const char* name) {
                auto* self = static_cast<PluginConverter*>(context);
                if (self->OnFileNameChange && name)
                    platform::Guarded([&] { self->OnFileNameChange(name); });
            },
            [](void* context, int code) {
                auto* self = static_cast<PluginConverter*>(context);
                if (self->OnErrorCode)
                    platform::Guarded([&] { self->OnErrorCode(code); });
            });
        if (result != 0)
            throw platform::Exception("The converter failed with result " + std::to_string(result) + ".");
    }

private:
    std::unique_ptr<QLibrary> library_;
    ConvertFunction convert_;
};

} // namespace

std::unique_ptr<Converter> LoadConverter(const std::string& path)
{
    const std::string file = path.empty() ? platform::ProgramFolder() + ConverterPluginName : path;
    auto library = std::make_unique<QLibrary>(QString::fromStdString(file));
    if (!library->load())
        return nullptr;
    auto convert = reinterpret_cast<ConvertFunction>(library->resolve("quobex_convert"));
    if (!convert)
        return nullptr;
    return std::make_unique<PluginConverter>(std::move(library), convert);
}

std::string ConverterErrorText(int code)
{
    const int index = code - 20000;
    const std::string_view text = index >= 0 && index < static_cast<int>(ErrorTexts.size())
                                      ? ErrorTexts[static_cast<std::size_t>(index)]
                                      : std::string_view("Unknown Error");
    return "Error " + std::to_string(code) + "\r" + std::string(text);
}

} // namespace viewer
