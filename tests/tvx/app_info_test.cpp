#include "tvx/app_info.h"

#include "platform/files.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "support/sandbox.h"

#include <gmock/gmock.h>

namespace {

/// A file with a version block among other bytes. The mark is put together at run time, so that this program's own
/// file holds no block.
std::string FileWithBlock(const std::string& name, const std::string& values)
{
    const std::string mark = std::string(1, '\x7f') + std::string("<Tarvex version ") + "block>";
    return support::MakeFile(name, std::string(5000, 'x') + mark + "CompanyName=Tarvex\n" + values +
                                       std::string(1, '\0') + std::string(300, 'y'));
}

TEST(AppInfo, WorkDirSwitchTakesTheLastMatchInAnyCase)
{
    using Arguments = std::vector<std::string>;
    const std::pair<Arguments, const char*> cases[] = {
        {{"/WorkDir=/d/data", "file.dat", "/workdir=/e/x"}, "/e/x"},
        {{"/workdir"}, ""},
        {{"/workdir="}, ""},
        {{"/workdir=/a=b"}, "/a=b"},
        {{"x/workdir=/a", "/workdirs=/b", "=/c"}, ""},
        {{"/WORKDIR=/f", "/workdir"}, "/f"},
    };
    for (const auto& [arguments, folder] : cases)
        EXPECT_EQ(tvx::TTvxAppInfo::ReadWorkDirSwitch(arguments), folder) << arguments.front();
}

TEST(AppInfo, SwitchThenRegistryThenDefault)
{
    const std::string fromSwitch = support::WorkPath("switched");
    const std::string fromRegistry = support::WorkPath("registered");
    const std::string byDefault = platform::HomeFolder() + "Tarvex/Lumo/3.4/";

    EXPECT_EQ(tvx::TTvxAppInfo::GetWorkDir("Lumo", "3.4", {}), byDefault);
    EXPECT_TRUE(platform::FolderExists(byDefault));
    EXPECT_EQ(tvx::TTvxAppInfo::GetIniDir("Lumo", "3.4"), byDefault + "sys/inifiles/");
    EXPECT_TRUE(platform::FolderExists(byDefault + "sys/inifiles/"));

    // A key without the value falls through to the default.
    platform::Registry().WriteString("SOFTWARE\\Tarvex\\Lumo", "AppDir", "/opt");
    EXPECT_EQ(tvx::TTvxAppInfo::GetWorkDir("Lumo", "3.4", {}), byDefault);

    platform::Registry().WriteString("SOFTWARE\\Tarvex\\Lumo", "WorkDir", fromRegistry);
    EXPECT_EQ(tvx::TTvxAppInfo::GetWorkDir("Lumo", "3.4", {}), fromRegistry + "/");
    EXPECT_TRUE(platform::FolderExists(fromRegistry));
    EXPECT_EQ(tvx::TTvxAppInfo::GetWorkDir("Lumo", "3.4", {"/workdir=" + fromSwitch}), fromSwitch + "/");
    EXPECT_EQ(tvx::TTvxAppInfo::GetWorkDir("Lumo", "3.4", {"/workdir="}), fromRegistry + "/");
    // Another application's key is not this one's.
    EXPECT_EQ(tvx::TTvxAppInfo::GetWorkDir("Modrex", "3.4", {}), platform::HomeFolder() + "Tarvex/Modrex/3.4/");
}

TEST(AppInfo, TheVersionKeyComesBeforeTheApplicationKey)
{
    platform::Registry().WriteString("SOFTWARE\\Tarvex\\Lumo", "WorkDir", "/app");
    const platform::ProfileText onlyApp = platform::Registry().Read();
    EXPECT_EQ(tvx::TTvxAppInfo::OpenAppKey("Lumo", "3.4", onlyApp), "SOFTWARE\\Tarvex\\Lumo");
    platform::Registry().WriteString("SOFTWARE\\Tarvex\\Lumo\\3.4", "WorkDir", "/version");
    const platform::ProfileText both = platform::Registry().Read();
    EXPECT_EQ(tvx::TTvxAppInfo::OpenAppKey("Lumo", "3.4", both), "SOFTWARE\\Tarvex\\Lumo\\3.4");
    EXPECT_EQ(tvx::TTvxAppInfo::ReadRegistryWorkDir("Lumo", "3.4"), "/version");
    EXPECT_EQ(tvx::TTvxAppInfo::OpenAppKey("Modrex", "3.4", both), std::nullopt);
}

TEST(AppInfo, ReadsTheVersionBlockOfAFile)
{
    const std::string file = FileWithBlock("lib.so", "FileVersion=3.4.0.12\nProductName=Lumo\nComments=a=b\n");
    tvx::TTvxAppInfo info(file);
    EXPECT_TRUE(info.HasVersionInfo());
    EXPECT_EQ(info.GetVersionText(), "3.4");
    EXPECT_EQ(info.Release(), 0);
    EXPECT_EQ(info.Build(), 12);
    EXPECT_EQ(info.GetVersionString(tvx::CompanyName), "Tarvex");
    EXPECT_EQ(info.GetVersionString(tvx::ProductName), "Lumo");
    EXPECT_EQ(info.GetVersionString(tvx::Comments), "a=b");
    EXPECT_EQ(info.GetVersionString(tvx::LegalTradeMarks), "");
    EXPECT_EQ(info.GetVersionString(10), "");

    // Without a block the strings go and the numbers stay.
    info.SetFileName(support::MakeFile("plain.so", "nothing here"));
    EXPECT_FALSE(info.HasVersionInfo());
    EXPECT_EQ(info.GetVersionString(tvx::ProductName), "");
    EXPECT_EQ(info.GetVersionText(), "3.4");
    info.SetFileName(support::WorkPath("missing.so"));
    EXPECT_FALSE(info.HasVersionInfo());
}

} // namespace
