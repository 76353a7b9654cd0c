#include "modules/transfer/collection_file.h"

#include "modules/module_errors.h"
#include "platform/errors.h"

namespace modules {

CollectionFile::CollectionFile(const std::string& path, bool append, bool mayReplace)
    : path_(path), append_(append), mayReplace_(mayReplace)
{
    try {
        if (append_) {
            appended_ = platform::File(path, platform::File::Mode::Append);
            formerSize_ = appended_.Size();
        } else {
            draft_ = std::make_unique<platform::ReplacementFile>(path);
        }
    } catch (const platform::EFileError&) {
        throw platform::Exception("Error creating file " + path);
    }
}

CollectionFile::~CollectionFile() = default;

void CollectionFile::Write(std::string_view bytes)
{
    if (bytes.empty())
        return;
    try {
        if (append_)
            appended_.Write(bytes);
        else
            draft_->Write(bytes);
    } catch (...) {
        failed_ = true;
        throw;
    }
    written_ += static_cast<std::int64_t>(bytes.size());
}

CollectionFile::Outcome CollectionFile::Finish()
{
    return FinishAs(path_, mayReplace_);
}

CollectionFile::Outcome CollectionFile::FinishAs(const std::string& path, bool replace)
{
    if (finished_)
        return written_ > 0 && !failed_ ? Outcome::Written : Outcome::Empty;
    if (failed_)
        return Outcome::Empty;
    if (append_) {
        finished_ = true;
        platform::WithCleanUp([&] { appended_.Sync(); }, [&] { appended_.Close(); });
        return written_ > 0 ? Outcome::Written : Outcome::Empty;
    }
    if (written_ == 0) {
        finished_ = true;
        draft_.reset();
        return Outcome::Empty;
    }
    if (!draft_->CommitAs(path, replace))
        return Outcome::NameTaken;
    finished_ = true;
    path_ = path;
    return Outcome::Written;
}

std::string CollectionFile::KeepPartial()
{
    if (finished_)
        return {};
    finished_ = true;
    failed_ = true;
    if (!append_) {
        // A short write may have left bytes that were never counted: the draft holds what reached the disk.
        kept_ = draft_->Size();
        if (kept_ == 0) {
            draft_.reset();
            return {};
        }
        return draft_->KeepAs(PartialName(path_));
    }
    std::string kept;
    platform::WithCleanUp(
        [&] {
            const platform::File reader(path_, platform::File::Mode::Read);
            const std::int64_t size = reader.Size();
            if (size > formerSize_) {
                // The bytes go to their own file before the data file is cut back; a failure to keep them still
                // cuts it back, since the module holds them all.
                try {
                    platform::ReplacementFile partial(PartialName(path_));
                    partial.Write(reader.ReadAt(formerSize_, static_cast<std::size_t>(size - formerSize_)));
                    kept = partial.KeepAs(PartialName(path_));
                    kept_ = size - formerSize_;
                } catch (const platform::EFileError&) { // NOLINT(bugprone-empty-catch): see above
                }
            }
            appended_.Truncate(formerSize_);
            appended_.Sync();
        },
        [&] { appended_.Close(); });
    return kept;
}

void CollectionFile::Discard()
{
    if (finished_)
        return;
    finished_ = true;
    failed_ = true;
    if (!append_) {
        draft_.reset();
        return;
    }
    platform::WithCleanUp(
        [&] {
            appended_.Truncate(formerSize_);
            appended_.Sync();
        },
        [&] { appended_.Close(); });
}

} // namespace modules
