// make-data: writes weather-station data of any size in one of the viewer's formats, with its label file.
//
//     make-data FORMAT SIZE DATA-FILE [LABEL-FILE] [--seed N] [--lf]
//     make-data SHAPE SIZE DATA-FILE [--seed N] [--lf | --cr]
//     make-data --shuffle-times SIZE DATA-FILE [--seed N] [--lf]
//
// FORMAT is table, csv, printable or final; SHAPE is counter (every line its own array), turns (two arrays taking
// turns four lines to one, of mixed lengths), rounds (twenty arrays taking turns a line each) or scattered (3,000
// arrays in no order); SIZE a number of bytes, with K, M or G after it for powers of 1024.
// --shuffle-times writes comma-separated arrays whose day and time fields come in no order.

#include "make-data/shuffled_times.h"
#include "make-data/stress_data.h"
#include "make-data/weather_data.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/numbers.h"

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

int Usage()
{
    std::fputs("usage: make-data table|csv|printable|final SIZE[K|M|G] DATA-FILE [LABEL-FILE] [--seed N] [--lf]\n"
               "       make-data counter|turns|rounds|scattered SIZE[K|M|G] DATA-FILE [--seed N] [--lf|--cr]\n"
               "       make-data --shuffle-times SIZE[K|M|G] DATA-FILE [--seed N] [--lf]\n",
               stderr);
    return 2;
}

std::optional<std::int64_t> ParseSize(std::string text)
{
    std::int64_t unit = 1;
    if (!text.empty()) {
        const char last = text.back();
        const std::pair<char, std::int64_t> units[] = {{'K', 1 << 10}, {'M', 1 << 20}, {'G', std::int64_t{1} << 30}};
        for (const auto& [letter, factor] : units) {
            if (last == letter || last == letter + ('a' - 'A')) {
                unit = factor;
                text.pop_back();
            }
        }
    }
    const auto number = platform::ParseInt64(text);
    if (!number || *number < 0)
        return std::nullopt;
    return *number * unit;
}

/// The words and switches of a command line, read once for every kind of file.
struct Arguments {
    std::vector<std::string> words;
    std::optional<std::uint32_t> seed;
    bool lf = false;
    bool cr = false;
    bool shuffleTimes = false;
};

std::optional<Arguments> ReadArguments(int argc, char** argv)
{
    Arguments arguments;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--shuffle-times") {
            arguments.shuffleTimes = true;
        } else if (arg == "--lf") {
            arguments.lf = true;
        } else if (arg == "--cr") {
            arguments.cr = true;
        } else if (arg == "--seed" && i + 1 < argc) {
            const auto seed = platform::ParseInt64(argv[++i]);
            if (!seed)
                return std::nullopt;
            arguments.seed = static_cast<std::uint32_t>(*seed);
        } else {
            arguments.words.push_back(arg);
        }
    }
    return arguments;
}

/// The files of the shapes that cost an index most; 0 when written, else the exit status.
int WriteShape(const Arguments& arguments)
{
    const std::vector<std::string>& words = arguments.words;
    makedata::ShapeOptions options;
    if (arguments.shuffleTimes)
        return Usage();
    if (arguments.lf)
        options.end = makedata::LineEnd::Lf;
    if (arguments.cr)
        options.end = makedata::LineEnd::Cr;
    if (arguments.seed)
        options.seed = *arguments.seed;
    const auto size = words.size() == 3 ? ParseSize(words[1]) : std::nullopt;
    if (!size || !makedata::ParseShape(words[0], options.shape))
        return Usage();
    options.size = *size;
    try {
        makedata::WriteShapeFile(options, words[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-data: %s\n", error.what());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::optional<Arguments> arguments = ReadArguments(argc, argv);
    if (!arguments)
        return Usage();
    if (makedata::Shape shape; argc > 1 && makedata::ParseShape(argv[1], shape))
        return WriteShape(*arguments);
    std::vector<std::string> words = arguments->words;
    const bool shuffleTimes = arguments->shuffleTimes;
    if (arguments->cr)
        return Usage();
    makedata::Options options;
    options.lfOnly = arguments->lf;
    if (arguments->seed)
        options.seed = *arguments->seed;
    if (shuffleTimes)
        words.insert(words.begin(), "csv");
    if (words.size() < 3 || words.size() > 4 || !makedata::ParseFormat(words[0], options.format) ||
        (shuffleTimes && words.size() > 3))
        return Usage();
    const auto size = ParseSize(words[1]);
    if (!size)
        return Usage();
    options.size = *size;
    try {
        if (shuffleTimes) {
            platform::File data(words[2], platform::File::Mode::Create);
            makedata::GenerateShuffledTimes(options.size, options.seed, options.lfOnly,
                                            [&](std::string_view bytes) { data.Write(bytes); });
            data.Close();
            return 0;
        }
        makedata::WriteFiles(options, words[2], words.size() > 3 ? words[3] : std::string());
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-data: %s\n", error.what());
        return 1;
    }
    return 0;
}
