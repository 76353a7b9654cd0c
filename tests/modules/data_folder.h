// Where a test's controller puts its data files: a folder of the test's own, with DATA000.DAT onward in it.
#pragma once

#include "modules/generic_control.h"
#include "modules/transfer/data_file_name.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "support/sandbox.h"

#include <string>

namespace modules {

struct DataFolder {
    DataFolder() : folder(NewFolder()) {}

    /// A fresh folder on each call, so that the fixtures of one test never share their files.
    static std::string NewFolder()
    {
        static int count = 0;
        const std::string made = support::WorkPath("run" + std::to_string(++count) + "/");
        platform::ForceFolders(made);
        return made;
    }

    /// The controller names its data files DATA000.DAT onward, in this folder.
    void NumberDataFiles(GenericControl& control) const
    {
        control.DataFile().SetNumbered(true);
        control.DataFile().NumberedName().SetFileName(folder + "DATA.DAT");
    }

    /// A file of the folder, or of the path given in full; empty when there is none.
    std::string Read(const std::string& name) const
    {
        const std::string path = name.starts_with("/") ? name : folder + name;
        return platform::FileExists(path) ? platform::ReadWholeFile(path) : std::string();
    }

    /// The data files DATA000.DAT onward of `where`, end to end.
    static std::string AllDataIn(const std::string& where)
    {
        std::string all;
        for (int number = 0; number < 1000; ++number) {
            const std::string path = where + "DATA" + XDataFileName::FormatNumber(number) + ".DAT";
            if (!platform::FileExists(path))
                break;
            all += platform::ReadWholeFile(path);
        }
        return all;
    }
    std::string AllData() const { return AllDataIn(folder); }

    std::string folder;
};

} // namespace modules
