// The settings file: any bytes read as a profile, written out and read again, looked up and changed.
#include "harness.h"

#include "platform/paths.h"
#include "platform/profile.h"

#include <cstdlib>
#include <string>

namespace {

/// Keys and values that the writer must hand back as they were: printable, no blanks, nothing with a meaning.
bool Plain(std::string_view text)
{
    if (text.empty())
        return false;
    for (const char c : text)
        if (c <= ' ' || c > '~' || c == '=' || c == '[' || c == ']' || c == '"' || c == ';' || c == '\'')
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    fuzz::Reader input(fuzz::Bytes(data, size));
    const std::string section(input.Chunk(16));
    const std::string key(input.Chunk(16));
    const std::string value(input.Chunk(32));
    platform::ProfileText profile = platform::ProfileText::Parse(input.Rest());

    // What is written reads back the same, and writing that again changes nothing; but for a byte-order mark at the
    // very start, which the reader takes for the file's own and drops.
    const std::string formatted = profile.Format();
    if (!formatted.starts_with("\xEF\xBB\xBF") && platform::ProfileText::Parse(formatted).Format() != formatted)
        std::abort();

    for (const auto& s : profile.sections)
        for (const std::string& line : s.lines)
            if (const auto equals = line.find('='); equals != std::string::npos)
                (void)profile.Value(s.name, line.substr(0, equals));

    profile.SetValue(section, key, value);
    if (Plain(section) && Plain(key) && Plain(value) && profile.Value(section, key) != value)
        std::abort();
    profile.DeleteKey(section, key);
    if (Plain(section) && Plain(key) && profile.Value(section, key).has_value())
        std::abort();
    profile.EraseSection(section);

    // The same through a file on disk, as the programs keep theirs.
    const platform::ProfileFile file(platform::ExpandFileName("fuzz.ini"));
    file.Update([&](platform::ProfileText& text) { text = profile; });
    file.WriteString(section, key, value);
    if (Plain(section) && Plain(key) && Plain(value) && file.ReadString(section, key) != value)
        std::abort();
    (void)file.ReadInteger(section, key, 0);
    return 0;
}
