// The label file: any bytes read as the arrays and items that a program's label file declares.
#include "harness.h"

#include "engine/label_file.h"
#include "platform/errors.h"
#include "platform/files.h"
#include "platform/paths.h"

#include <cstdlib>
#include <map>
#include <set>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Setup();
    static const std::string path = platform::ExpandFileName("labels.fsl");
    platform::File(path, platform::File::Mode::Create).Write(fuzz::Bytes(data, size));

    engine::LabelFile labels;
    std::map<int, std::set<int>> items;
    int arrays = 0;
    labels.OnReset = [&] { items.clear(); };
    labels.OnNewArray = [&](const std::string& name) {
        (void)engine::IsTimeFieldName(name);
        return ++arrays;
    };
    labels.OnNewArrayItem = [&](int handle, int itemId, const std::string& name) {
        // Only the handles handed out, and only item numbers that the reader allows.
        if (handle < 1 || handle > arrays || itemId < 1 || itemId > 9999)
            std::abort();
        items[handle].insert(itemId);
        (void)engine::IsTimeFieldName(name);
    };
    try {
        labels.SetFilename(path);
    } catch (const platform::Exception&) { // NOLINT(bugprone-empty-catch): a bad item number or line is reported, and
                                           // that is all
    }
    return 0;
}
