// module-sim: a storage module on a pseudo-terminal, for trying the storage-module program without a module.
//
//     module-sim [--family qm1|qm2|qm3|qm4|qc1|qr1] [--link PATH] [--size LOCATIONS] [--memory FILE]
//                [--words COUNT] [--baud RATE] [--logger ADDRESS] [--log] [--hold-dump-pointer FILE]
//     module-sim --help | --version
//
// A card storage module (qc1, qr1) holds whole pages of 8,192 locations less its header, and is never relayed.
//
// It prints the device to open and runs until it is stopped. The memory file holds words in hexadecimal and the
// word "mark" for a file mark, separated by blanks or lines; --words adds that many words of a test pattern. With
// --logger the module answers through a datalogger that relays to it at that address.
#include "datalogger.h"
#include "pty_link.h"
#include "qc1_module.h"
#include "qm_module.h"
#include "qmxx_module.h"

#include "platform/files.h"
#include "platform/numbers.h"
#include "platform/text.h"
#include "platform/version.h"

#include <QCoreApplication>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

struct Options {
    std::string family = "qm";
    std::string link;
    int size = 65536;
    std::string memory;
    int words = 0;
    int baud = 9600;
    bool log = false;
    std::string holdDumpPointer; ///< Written when the module holds its first dump-pointer move.
    int loggerAddress = 0;       ///< The module sits behind a relaying datalogger at this address.
};

bool IsCard(const Options& options)
{
    return options.family == "qc1" || options.family == "qr1";
}

constexpr const char* UsageText = "usage: module-sim [--family qm1|qm2|qm3|qm4|qc1|qr1] [--link PATH] "
                                  "[--size LOCATIONS] [--memory FILE] [--words COUNT] [--baud RATE] "
                                  "[--logger ADDRESS] [--log] [--hold-dump-pointer FILE]\n"
                                  "       module-sim --help | --version\n";

[[noreturn]] void Usage(const char* why)
{
    std::fprintf(stderr, "module-sim: %s\n%s", why, UsageText);
    std::exit(2); // NOLINT(concurrency-mt-unsafe): the command line is read before any thread starts
}

Options Parse(int argc, char** argv)
{
    Options options;
    for (int index = 1; index < argc; ++index) {
        const std::string option = argv[index];
        const auto value = [&]() -> std::string {
            // No option is taken for a value: a file whose name begins with "-" is given as ./-name.
            if (index + 1 >= argc || argv[index + 1][0] == '-')
                Usage(("no value for " + option).c_str());
            return argv[++index];
        };
        const auto number = [&]() {
            const std::optional<int> parsed = platform::ParseInt(value());
            if (!parsed || *parsed < 0)
                Usage(("not a number for " + option).c_str());
            return *parsed;
        };
        if (option == "--help" || option == "-h") {
            std::fputs(UsageText, stdout);
            std::fputs("Simulates a storage module on a pseudo-terminal, whose device it prints; it runs until it is "
                       "stopped.\n",
                       stdout);
            std::exit(0); // NOLINT(concurrency-mt-unsafe): the command line is read before any thread starts
        }
        if (option == "--version") {
            std::fputs("module-sim " TARVEX_VERSION "\n", stdout);
            std::exit(0); // NOLINT(concurrency-mt-unsafe): the command line is read before any thread starts
        }
        if (option == "--family")
            options.family = platform::LowerCase(value());
        else if (option == "--link")
            options.link = value();
        else if (option == "--size")
            options.size = number();
        else if (option == "--memory")
            options.memory = value();
        else if (option == "--words")
            options.words = number();
        else if (option == "--baud")
            options.baud = number();
        else if (option == "--logger")
            options.loggerAddress = number();
        else if (option == "--log")
            options.log = true;
        else if (option == "--hold-dump-pointer")
            options.holdDumpPointer = value();
        else
            Usage(("unknown option " + option).c_str());
    }
    static const char* const Families[] = {"qm", "qm1", "qm2", "qm3", "qm4", "qc1", "qr1"};
    if (std::find(std::begin(Families), std::end(Families), options.family) == std::end(Families))
        Usage("the families are qm1, qm2, qm3, qm4, qc1 and qr1");
    if (options.loggerAddress > 0 && IsCard(options))
        Usage("a card storage module is connected directly");
    if (!options.holdDumpPointer.empty() && IsCard(options))
        Usage("a card storage module has no dump-pointer command to hold");
    if (options.loggerAddress > 8)
        Usage("a datalogger relays to addresses 1 to 8");
    if (options.size < 4)
        Usage("the memory needs at least 4 locations");
    return options;
}

template <typename Module>
void Load(Module& module, const Options& options)
{
    if (!options.memory.empty()) {
        const std::string text = platform::ReadWholeFile(options.memory);
        for (std::string_view line : platform::SplitLines(text))
            for (std::string_view token : platform::Split(line, ' ')) {
                token = platform::Trim(token);
                if (token.empty())
                    continue;
                if (platform::SameText(token, "mark")) {
                    module.StoreMark();
                    continue;
                }
                const std::optional<int> word = platform::ParseInt("$" + std::string(token));
                if (!word || *word < 0 || *word > 0xFFFF)
                    Usage(("not a word in the memory file: " + std::string(token)).c_str());
                module.StoreWord(static_cast<std::uint16_t>(*word));
            }
    }
    // An array ID, then values that hold the flow-control bytes too.
    for (int index = 0; index < options.words; ++index)
        module.StoreWord(index % 16 == 0 ? 0xFC65 : static_cast<std::uint16_t>(0x1113 + index % 7));
}

void Stop(int /*signal*/)
{
    QCoreApplication::quit();
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    QCoreApplication application(argc, argv);
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    // A card holds whole pages of 8,192 locations, less its header.
    std::optional<modulesim::Qc1Module> card;
    std::unique_ptr<modulesim::QmModule> serial;
    if (IsCard(options))
        card.emplace((options.size + 128 + 8191) / 8192);
    else if (options.family == "qm3" || options.family == "qm4")
        serial = std::make_unique<modulesim::QmxxModule>(options.size);
    else
        serial = std::make_unique<modulesim::QmModule>(options.size);
    try {
        if (card)
            Load(*card, options);
        else
            Load(*serial, options);
        if (!options.holdDumpPointer.empty() && serial) {
            // The first move of the dump pointer is never taken or answered; the file says that it came.
            serial->holdDumpPointerMove = [file = options.holdDumpPointer] {
                if (std::FILE* held = std::fopen(file.c_str(), "w"))
                    std::fclose(held);
            };
        }
        std::array<modulesim::QmModule*, 8> modules{};
        if (options.loggerAddress > 0)
            modules[static_cast<std::size_t>(options.loggerAddress - 1)] = serial.get();
        modulesim::Datalogger logger(modules);
        modulesim::LineEnd& module = card ? static_cast<modulesim::LineEnd&>(*card) : *serial;
        modulesim::LineEnd& end = options.loggerAddress > 0 ? static_cast<modulesim::LineEnd&>(logger) : module;
        modulesim::PtyLink link(end, serial.get(), options.baud, options.log);
        if (!options.link.empty()) {
            ::unlink(options.link.c_str());
            if (::symlink(link.DevicePath().c_str(), options.link.c_str()) != 0)
                Usage(("cannot make the link " + options.link).c_str());
        }
        std::printf("%s\n", link.DevicePath().c_str());
        std::fflush(stdout);
        const int result = QCoreApplication::exec();
        if (!options.link.empty())
            ::unlink(options.link.c_str());
        std::fprintf(stderr, "bytes in %lld out %lld\n", static_cast<long long>(link.BytesIn()),
                     static_cast<long long>(link.BytesOut()));
        return result;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "module-sim: %s\n", error.what());
        return 1;
    }
}
