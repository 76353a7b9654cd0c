// Plausible weather-station data in each of the formats that the viewer reads: a table file, comma-separated and
// printable array files, and raw final-storage records, with the label file that names their arrays. The same seed
// gives the same bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace makedata {

enum class Format { Table, CommaSeparated, Printable, FinalStorage };

/// "table", "csv", "printable" or "final"; false for another word.
bool ParseFormat(std::string_view word, Format& format);

struct Options {
    Format format = Format::CommaSeparated;
    std::int64_t size = 100'000; ///< The data stops at the first record that reaches it.
    std::uint32_t seed = 1;
    int year = 2026;     ///< Of the first record; it starts on 1 June at 00:00.
    bool lfOnly = false; ///< Text lines end in LF instead of CR LF.
    int fields = 0;      ///< Above 0, each text line keeps only its first fields: short lines.
};

/// Hands the data out in pieces of about 64 KB, in order.
void Generate(const Options& options, const std::function<void(std::string_view)>& write);

/// The label file of the array-based formats; the table file names its fields in its header.
std::string LabelFile();

/// Writes the data file, and the label file beside it when `labelsPath` is not empty. Raises platform::EFileError.
void WriteFiles(const Options& options, const std::string& dataPath, const std::string& labelsPath);

/// Two bytes of a final-storage value with at most three decimals; from 7168 on (after scaling) it takes four.
std::string EncodeFinalStorage(double value, int decimals);

} // namespace makedata
