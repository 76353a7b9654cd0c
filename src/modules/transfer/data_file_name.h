// The names of the files that collections write and programs are kept in: a numbered name that counts 000 to 999
// before its extension, a name the user chose, and the data-file name that switches between them and asks before a
// file is overwritten.
#pragma once

#include "modules/module_host.h"

#include <functional>
#include <string>

namespace modules {

class BaseFileName {
public:
    explicit BaseFileName(ModuleUser* user = nullptr) : user_(user) {}
    virtual ~BaseFileName() = default;

    void SetUser(ModuleUser* user) { user_ = user; }
    /// The folder that an empty path means.
    void SetWorkDir(std::string folder) { workDir_ = std::move(folder); }

    /// True when the user accepted.
    virtual bool EditFileName() = 0;
    virtual std::string FileName() const = 0;
    virtual void SetFileName(const std::string& name) = 0;
    /// False when the user would not take a next name.
    virtual bool NextName() = 0;
    virtual void PrevName() = 0;

    /// The title of the next dialog.
    void SetDialogTitle(std::string title) { title_ = std::move(title); }

protected:
    /// The save dialog of data files; the chosen name, or none.
    std::optional<std::string> RunDialog(const std::string& current);
    /// The last file of a numbered series that may be overwritten, as a name without folder, or empty.
    static std::string FindLastInSeries(const std::string& folder, const std::string& stem, const std::string& ext,
                                        int number);
    /// Yes without a question when no later file of the series exists.
    Reply CheckSeries(const std::string& folder, const std::string& stem, const std::string& ext, int number);

    ModuleUser* user_;
    std::string workDir_;
    std::string title_ = "Next Datafile Name";
};

/// A name the user chose.
class SpecialFileName : public BaseFileName {
public:
    using BaseFileName::BaseFileName;

    bool EditFileName() override;
    std::string FileName() const override { return path_ + stem_ + ext_; }
    void SetFileName(const std::string& name) override;
    bool NextName() override { return EditFileName(); }
    void PrevName() override { EditFileName(); }

    /// The folder, with its "/", the start folder of program dialogs.
    const std::string& FileNameText() const { return path_; }

protected:
    std::string path_;
    std::string stem_;
    std::string ext_;
};

/// The name of program files.
class DldFileName : public SpecialFileName {
public:
    using SpecialFileName::SpecialFileName;
};

/// A name that counts: stem, three digits, extension.
class XDataFileName : public SpecialFileName {
public:
    explicit XDataFileName(ModuleUser* user = nullptr);

    bool EditFileName() override;
    std::string FileName() const override { return path_ + stem_ + number_ + ext_; }
    void SetFileName(const std::string& name) override;
    bool NextName() override;
    void PrevName() override;

    int Number() const;
    void SetNumber(int number);
    static std::string FormatNumber(int number);
    const std::string& Stem() const { return stem_; }

private:
    std::string number_ = "000";
};

/// Numbered, or chosen by the user, as the page's naming option says.
class DataFileName : public BaseFileName {
public:
    explicit DataFileName(ModuleUser* user = nullptr);

    bool EditFileName() override;
    std::string FileName() const override { return Chosen().FileName(); }
    /// A data-file name is only ever stepped or chosen.
    void SetFileName(const std::string& name) override;
    bool NextName() override;
    void PrevName() override;

    bool Numbered() const { return numbered_; }
    void SetNumbered(bool numbered, int argument = 0);
    bool Confirm() const { return confirm_; }
    /// The next validation asks again; for a chosen name, a new one is asked for.
    void SetConfirm() { confirm_ = true; }
    /// Asks before a file would be overwritten; false when the user would rather not collect.
    bool Validate();
    /// After a collection into a name that was free, when a file of that name has appeared since (most likely
    /// another collection's): asks again as Validate does, whatever was answered before. Yes: the user lets it be
    /// replaced; No: FileName is now a name of no file; Cancel: nothing is to be written.
    Reply ConfirmTaken();

    XDataFileName& NumberedName() { return numberedName_; }
    SpecialFileName& SpecialName() { return specialName_; }
    const XDataFileName& NumberedName() const { return numberedName_; }
    const SpecialFileName& SpecialName() const { return specialName_; }

    /// Called when the naming changes between numbered and chosen.
    std::function<void(DataFileName&, int)> OnChange;

private:
    BaseFileName& Chosen() { return numbered_ ? static_cast<BaseFileName&>(numberedName_) : specialName_; }
    const BaseFileName& Chosen() const
    {
        return numbered_ ? static_cast<const BaseFileName&>(numberedName_) : specialName_;
    }
    Reply AskOverwrite(const std::string& name, bool withAll, bool appeared = false);

    bool confirm_ = true;
    bool numbered_ = false;
    XDataFileName numberedName_;
    SpecialFileName specialName_;
};

} // namespace modules
