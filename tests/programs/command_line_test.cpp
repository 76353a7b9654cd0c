// Each installed program answers --help and --version, and refuses an unknown option, as a shell starts it: without a
// display, and without making a settings file, a working folder or anything else in its home.
#include "platform/files.h"
#include "support/sandbox.h"

#include <QProcess>
#include <QRegularExpression>
#include <gmock/gmock.h>

#include <filesystem>

namespace {

using testing::HasSubstr;

struct Outcome {
    int exitCode = -1;
    std::string out;
    std::string err;
    std::vector<std::string> madeFiles; ///< Everything the program left in its home and temporary folder.
};

/// Runs a built program in a home of its own, with no display to open a window on.
Outcome RunProgram(const std::string& program, const QStringList& arguments)
{
    static int runs = 0;
    const std::string root = support::WorkPath("run" + std::to_string(++runs) + "/");
    for (const char* folder : {"home", "tmp"})
        std::filesystem::create_directories(root + folder);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* variable : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(variable);
    environment.insert("HOME", QString::fromStdString(root + "home"));
    environment.insert("TMPDIR", QString::fromStdString(root + "tmp"));
    // Folders that do not exist yet, so that making any of them shows.
    for (const auto& [variable, folder] : {std::pair{"XDG_CONFIG_HOME", "config"}, std::pair{"XDG_DATA_HOME", "data"},
                                           std::pair{"XDG_CACHE_HOME", "cache"}, std::pair{"XDG_RUNTIME_DIR", "run"}})
        environment.insert(variable, QString::fromStdString(root + folder));
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(QString::fromStdString(root + "home"));
    process.start(QString::fromStdString(support::BinaryPath(program)), arguments);
    Outcome run;
    if (!process.waitForFinished(60'000)) {
        ADD_FAILURE() << program << " did not end";
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput().toStdString();
    run.err = process.readAllStandardError().toStdString();
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root))
        if (entry.path() != root + "home" && entry.path() != root + "tmp")
            run.madeFiles.push_back(entry.path().string());
    return run;
}

const char* const Programs[] = {"Lumo", "Modrex", "module-sim", "make-card"};

TEST(ProgramCommandLine, HelpAndVersionGoToStandardOutputAndTouchNothing)
{
    for (const std::string program : Programs) {
        SCOPED_TRACE(program);
        const Outcome version = RunProgram(program, {"--version"});
        EXPECT_EQ(version.exitCode, 0);
        EXPECT_EQ(version.out, program + " 3.4.0.0\n");
        EXPECT_EQ(version.err, "");
        EXPECT_THAT(version.madeFiles, testing::IsEmpty());

        const Outcome help = RunProgram(program, {"--help"});
        EXPECT_EQ(help.exitCode, 0);
        EXPECT_THAT(help.out, testing::MatchesRegex("(U|u)sage: " + program + " .*"));
        EXPECT_THAT(help.out, HasSubstr(program + " --help | --version\n"));
        EXPECT_EQ(help.err, "");
        EXPECT_THAT(help.madeFiles, testing::IsEmpty());
    }
}

TEST(ProgramCommandLine, TheWindowProgramsRefuseAnUnknownOptionOnOneLine)
{
    struct Case {
        std::string program;
        QStringList arguments;
        std::string refused;
    };
    const std::vector<Case> cases = {
        {"Lumo", {"--verbose"}, "--verbose"},
        // Among the switches, before the file: never opened as a file, nor its working folder made.
        {"Lumo", {"/C", "/workdir=w", "--follow", "site.dat"}, "--follow"},
        {"Modrex", {"--port=COM1"}, "--port=COM1"},
        {"Modrex", {"/workdir=w", "--real"}, "--real"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program + " " + c.arguments.join(' ').toStdString());
        const Outcome run = RunProgram(c.program, c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_EQ(run.out, "");
        EXPECT_EQ(run.err,
                  c.program + ": unknown option " + c.refused + " (" + c.program + " --help lists the options)\n");
        EXPECT_THAT(run.madeFiles, testing::IsEmpty());
    }
}

/// The text of a manual page without its escapes, so that "\fB\-\-size\fR" reads "--size".
std::string PlainManualPage(const std::string& program)
{
    QString page = QString::fromStdString(platform::ReadWholeFile(support::SourcePath("docs/man/" + program + ".1")));
    page.replace(QRegularExpression(R"(\\f[BIRP])"), "");
    page.replace("\\-", "-");
    page.replace("\\(ti", "~");
    return page.toStdString();
}

TEST(ProgramCommandLine, EachManualPageDescribesEveryOptionOfTheHelp)
{
    const QRegularExpression option(R"((?<![\w/~.])(--[a-z][a-z-]*|/[A-Za-z]+=?))");
    for (const std::string program : Programs) {
        SCOPED_TRACE(program);
        const std::string page = PlainManualPage(program);
        EXPECT_THAT(page, HasSubstr(".TH " + program + " 1"));
        const std::string help = RunProgram(program, {"--help"}).out;
        int options = 0;
        for (const QRegularExpressionMatch& match : option.globalMatch(QString::fromStdString(help))) {
            ++options;
            EXPECT_THAT(page, HasSubstr(match.captured(1).toStdString()));
        }
        EXPECT_GE(options, 2) << help;
    }
}

} // namespace
