#include "modules/transfer/data_file_name.h"

#include "modules/module_errors.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/text.h"

#include <dirent.h>

#include <memory>

namespace modules {

namespace {

const char* const DataFilter = "Data Files|*.dat|Downloadable Program|*.dld|All Files|*.*";

struct NameParts {
    std::string path;
    std::string body; ///< Without folder and extension.
    std::string ext;  ///< With its dot, whole.
};

NameParts SplitName(const std::string& name)
{
    const std::string bare = platform::ExtractFileName(name);
    const std::string ext = platform::ExtractFileExt(bare);
    return {platform::ExtractFilePath(name), bare.substr(0, bare.size() - ext.size()), ext};
}

} // namespace

std::optional<std::string> BaseFileName::RunDialog(const std::string& current)
{
    if (!user_)
        return std::nullopt;
    FileDialogRequest request;
    request.save = true;
    request.title = std::exchange(title_, "Next Datafile Name");
    request.filter = DataFilter;
    request.defaultExtension = "dat";
    request.folder = platform::ExtractFilePath(current);
    if (request.folder.empty())
        request.folder = workDir_;
    request.fileName = platform::ExtractFileName(current);
    return user_->ChooseFile(request);
}

std::string BaseFileName::FindLastInSeries(const std::string& folder, const std::string& stem, const std::string& ext,
                                           int number)
{
    const std::unique_ptr<DIR, int (*)(DIR*)> listing(::opendir(folder.empty() ? "." : folder.c_str()), ::closedir);
    if (!listing)
        return {};
    std::string last;
    int largest = 0;
    // readdir is safe on a stream that no other thread reads.
    while (const dirent* entry = ::readdir(listing.get())) { // NOLINT(concurrency-mt-unsafe)
        const std::string name = entry->d_name;
        if (name.size() < stem.size() + ext.size() || name.compare(0, stem.size(), stem) != 0 ||
            name.compare(name.size() - ext.size(), ext.size(), ext) != 0)
            continue;
        const std::string body = name.substr(0, name.size() - platform::ExtractFileExt(name).size());
        const std::string digits = body.size() > stem.size() ? body.substr(stem.size(), 8) : std::string();
        if (digits.size() != 3 || !platform::IsDigit(digits[0]) || !platform::IsDigit(digits[1]) ||
            !platform::IsDigit(digits[2]))
            continue;
        const int candidate = std::stoi(digits);
        if (candidate >= number && candidate > largest) {
            largest = candidate;
            last = name;
        }
    }
    return last;
}

Reply BaseFileName::CheckSeries(const std::string& folder, const std::string& stem, const std::string& ext, int number)
{
    const std::string last = FindLastInSeries(folder, stem, ext, number);
    if (last.empty() || !user_)
        return Reply::Yes;
    user_->SetBusyCursor(false);
    const Reply answer = user_->Ask(
        Notice::Warning,
        "The file " + platform::Utf8ToAnsi(last) +
            " exists as the last file in this series and may be overwritten!\rDo you want to continue with " +
            platform::Utf8ToAnsi(folder + stem + "*" + ext) + " ?",
        {Reply::Yes, Reply::No, Reply::Cancel});
    return answer;
}

void SpecialFileName::SetFileName(const std::string& name)
{
    // The whole extension is kept: "site.data" stays "site.data".
    const NameParts parts = SplitName(name);
    path_ = parts.path;
    stem_ = parts.body;
    ext_ = parts.ext;
}

bool SpecialFileName::EditFileName()
{
    const std::optional<std::string> chosen = RunDialog(FileName());
    if (chosen)
        SetFileName(*chosen);
    return chosen.has_value();
}

XDataFileName::XDataFileName(ModuleUser* user) : SpecialFileName(user)
{
    SetFileName("demo.dat");
}

void XDataFileName::SetFileName(const std::string& name)
{
    const NameParts parts = SplitName(name);
    path_ = parts.path;
    ext_ = parts.ext;
    const std::string& body = parts.body;
    std::size_t i = body.size();
    while (i > 1 && platform::IsDigit(body[i - 1]))
        --i;
    if (body.size() > 3 && i < body.size() - 3)
        i = body.size() - 3;
    if (body.size() <= 3 && i < 1 && !body.empty())
        i = 1;
    const std::string digits = body.substr(std::min(i, body.size()));
    SetNumber(digits.empty() ? 0 : std::stoi(digits));
    stem_ = body.substr(0, std::min(i, body.size()));
}

std::string XDataFileName::FormatNumber(int number)
{
    if (number >= 1000 || number < 0)
        number = 0;
    std::string text = std::to_string(number);
    return std::string(3 - text.size(), '0') + text;
}

int XDataFileName::Number() const
{
    return std::stoi(number_);
}

void XDataFileName::SetNumber(int number)
{
    number_ = FormatNumber(number);
}

bool XDataFileName::NextName()
{
    SetNumber(Number() + 1);
    if (Number() != 0)
        return true;
    SetDialogTitle("Warning: number has rolled over to 0");
    if (EditFileName())
        return true;
    // Without a new name the next file would overwrite the one just written.
    SetNumber(999);
    return false;
}

void XDataFileName::PrevName()
{
    int number = Number() - 1;
    if (number < 0)
        number = 999;
    SetNumber(number);
    if (number != 999)
        return;
    SetDialogTitle("Warning: number has rolled backwards to 999");
    if (!EditFileName())
        SetNumber(0);
}

bool XDataFileName::EditFileName()
{
    for (;;) {
        const std::string kept = FileName();
        const std::optional<std::string> chosen = RunDialog(kept);
        // A dialog closed by Cancel ends the choice: no question follows it.
        if (!chosen)
            return false;
        SetFileName(*chosen);
        // The name counts on from its last three digits, so a name without them gets them; the user sees which
        // file will be written before it is.
        if (platform::ExtractFileName(FileName()) != platform::ExtractFileName(*chosen) && user_ &&
            user_->Ask(
                Notice::Information,
                "Numbered data files end in three digits: " + platform::Utf8ToAnsi(platform::ExtractFileName(*chosen)) +
                    " will be written as " + platform::Utf8ToAnsi(platform::ExtractFileName(FileName())) + ".",
                {Reply::Ok, Reply::Cancel}) != Reply::Ok) {
            SetFileName(kept);
            return false;
        }
        const Reply answer = CheckSeries(path_, stem_, ext_, Number());
        if (answer == Reply::No)
            continue;
        if (answer == Reply::Cancel) {
            SetFileName(kept);
            return false;
        }
        return true;
    }
}

DataFileName::DataFileName(ModuleUser* user) : BaseFileName(user), numberedName_(user), specialName_(user) {}

void DataFileName::SetFileName(const std::string& /*name*/)
{
    throw EGenericPlaceHolder("Called Generic UnMakeFileName function");
}

bool DataFileName::EditFileName()
{
    numberedName_.SetUser(user_);
    specialName_.SetUser(user_);
    numberedName_.SetWorkDir(workDir_);
    specialName_.SetWorkDir(workDir_);
    const bool accepted = Chosen().EditFileName();
    if (!numbered_)
        confirm_ = !accepted;
    return accepted;
}

bool DataFileName::NextName()
{
    if (numbered_)
        return numberedName_.NextName();
    return EditFileName();
}

void DataFileName::PrevName()
{
    if (numbered_)
        numberedName_.PrevName();
    else
        EditFileName();
}

void DataFileName::SetNumbered(bool numbered, int argument)
{
    numbered_ = numbered;
    if (OnChange)
        OnChange(*this, argument);
}

Reply DataFileName::AskOverwrite(const std::string& name, bool withAll, bool appeared)
{
    if (!user_)
        return Reply::Yes;
    user_->SetBusyCursor(false);
    // No comes first, as the default: Return never replaces collected data.
    std::vector<Reply> buttons = {Reply::No, Reply::Yes, Reply::Cancel};
    if (withAll)
        buttons.push_back(Reply::All);
    std::string text = "The file " + platform::Utf8ToAnsi(name) + " exists!\rDo you want to overwrite this file?";
    if (appeared)
        text += "\rIt was written while this data was collected, perhaps by another Modrex. No keeps it and asks for "
                "another name.";
    return user_->Ask(Notice::Warning, text, buttons);
}

bool DataFileName::Validate()
{
    if (!confirm_)
        return true;
    if (numbered_) {
        if (!platform::FileExists(FileName()))
            return true;
        Reply answer = AskOverwrite(FileName(), true);
        while (answer == Reply::No) {
            // Cancel in the dialog for another name ends the command.
            if (!EditFileName())
                return false;
            if (!platform::FileExists(FileName()))
                break;
            answer = AskOverwrite(FileName(), true);
        }
        confirm_ = answer != Reply::All;
        return answer != Reply::Cancel;
    }
    for (;;) {
        if (!EditFileName())
            return false;
        if (!platform::FileExists(FileName()))
            return true;
        const Reply answer = AskOverwrite(FileName(), false);
        if (answer == Reply::Yes)
            return true;
        if (answer == Reply::Cancel) {
            confirm_ = true;
            return false;
        }
    }
}

Reply DataFileName::ConfirmTaken()
{
    // With no one to ask, the words stay on the module rather than replace another's file.
    if (!user_)
        return Reply::Cancel;
    Reply answer = AskOverwrite(FileName(), numbered_, true);
    while (answer == Reply::No) {
        if (!EditFileName())
            return Reply::Cancel;
        if (!platform::FileExists(FileName()))
            return Reply::No;
        answer = AskOverwrite(FileName(), numbered_);
    }
    if (answer == Reply::All) {
        confirm_ = false;
        return Reply::Yes;
    }
    return answer == Reply::Yes ? Reply::Yes : Reply::Cancel;
}

} // namespace modules
