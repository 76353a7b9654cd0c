// The settings file answers reads from its copy in memory, and an update touches only what changed: reads cost next to
// nothing beside reading the file for each key, and an update costs about what writing the file once does.
#include "controls/large_ini_file.h"
#include "figures.h"

#include "platform/files.h"
#include "platform/profile.h"
#include "support/sandbox.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

constexpr int Sections = 300;
constexpr int KeysPerSection = 30;
constexpr int Reads = 3'000;

std::string SettingsText()
{
    std::string text;
    for (int section = 0; section < Sections; ++section) {
        text += "[Section" + std::to_string(section) + "]\r\n";
        for (int key = 0; key < KeysPerSection; ++key)
            text +=
                "/data/run" + std::to_string(key) + "/file.dat=/data/labels/label" + std::to_string(key) + ".fsl\r\n";
        text += "\r\n";
    }
    return text;
}

std::string Section(int read)
{
    return "Section" + std::to_string(read * 7 % Sections);
}

std::string Key(int read)
{
    return "/data/run" + std::to_string(read % KeysPerSection) + "/file.dat";
}

FIGURES(Settings)
{
    const std::string text = SettingsText();
    const std::string path = support::MakeFile("bench/settings.ini", text);

    std::size_t found = 0;
    const controls::TLargeIniFile ini(path);
    const double inMemory = bench::MedianSeconds([&] {
        for (int read = 0; read < Reads; ++read)
            found += ini.ReadString(Section(read), Key(read), {}).size();
    });
    const platform::ProfileFile file(path);
    const double fromFile = bench::MedianSeconds(
        [&] {
            for (int read = 0; read < Reads / 30; ++read)
                found += file.ReadString(Section(read), Key(read), {}).size();
        },
        3);
    bench::Report({std::to_string(Reads) + " reads of a settings file of " + std::to_string(text.size() / 1024) +
                       " KB, from memory",
                   inMemory, "reading the file for each key", fromFile * 30, "s", 0.01});

    int round = 0;
    const double update = bench::MedianSeconds([&] {
        controls::TLargeIniFile changing(path);
        changing.WriteString("Section5", "Changed", std::to_string(++round));
        changing.UpdateFile();
    });
    const double write = bench::MedianSeconds([&] { platform::WriteFileAtomically(path, text); });
    bench::Report(
        {"Loading the file, changing one key and updating it", update, "writing the file once", write, "s", 8});
    benchmark::DoNotOptimize(found);
}

} // namespace
