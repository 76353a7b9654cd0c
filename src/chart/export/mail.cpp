#include "chart/export/mail.h"

#include "chart/chart_texts.h"
#include "chart/panel/routines.h"
#include "platform/files.h"
#include "platform/wait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QStandardPaths>

#include <memory>
#include <vector>

namespace chart {

namespace {

constexpr char MailHelper[] = "xdg-email";
constexpr char MailFailed[] = "The chart could not be mailed. Error: %d";

std::vector<std::unique_ptr<platform::ScratchFolder>>& Folders()
{
    static std::vector<std::unique_ptr<platform::ScratchFolder>> folders;
    return folders;
}

} // namespace

bool IsMailAvailable()
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(MailHelper)).isEmpty();
}

std::string MailFolder()
{
    if (Folders().empty())
        qAddPostRoutine([] { Folders().clear(); });
    Folders().push_back(std::make_unique<platform::ScratchFolder>("chart-mail"));
    return Folders().back()->Path();
}

void MailFile(const std::string& fileName, const std::string& subject)
{
    QProcess process;
    process.setProgram(QString::fromLatin1(MailHelper));
    process.setArguments({QStringLiteral("--utf8"), QStringLiteral("--subject"), QString::fromStdString(subject),
                          QStringLiteral("--attach"), QString::fromStdString(fileName)});
    process.start();
    int status = 1;
    if (process.waitForStarted(5000)) {
        platform::WaitUntil([&] { return process.state() == QProcess::NotRunning; });
        status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : 1;
    } else {
        status = 127;
    }
    if (status != 0)
        throw ChartException(FormatText(MailFailed, {std::to_string(status)}));
}

} // namespace chart
