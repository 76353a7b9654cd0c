// The converter of binary table files ("TOB1", "TOB2", "TOB3") into "TOA5" text files. It is a plug-in,
// libquobex.so beside the program, which none of our packages ships; without it the viewer says so.
//
// The plug-in exports one C function:
//
//     int quobex_convert(const char* input, const char* output, int processFileMarks, void* context,
//                        void (*progress)(void* context, int numberOfRecords, int recordNumber),
//                        void (*fileWritten)(void* context, const char* fileName),
//                        void (*errorCode)(void* context, int errorNumber));
//
// It converts synchronously, reports through the three callbacks while it runs, and answers 0 when the call itself
// worked (errors of the conversion come through errorCode).
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace viewer {

class Converter {
public:
    virtual ~Converter() = default;

    std::function<void(int numberOfRecords, int recordNumber)> OnProgress;
    std::function<void(const std::string& fileName)> OnFileNameChange;
    std::function<void(int errorNumber)> OnErrorCode;

    /// Raises platform::Exception when the call fails as a whole.
    virtual void Convert(const std::string& input, const std::string& output, bool processFileMarks) = 0;
};

inline constexpr const char* ConverterPluginName = "libquobex.so";
inline constexpr const char* NoConverterText =
    "No converter for binary table files is installed: the plug-in libquobex.so was not found beside the program.";

/// The plug-in beside the program, or at `path`; null when there is none.
std::unique_ptr<Converter> LoadConverter(const std::string& path = {});

/// The text of a converter's error code, as the converter names it: "Error 20022\rNobody uses this".
std::string ConverterErrorText(int code);

} // namespace viewer
