#include "modules/transfer/collection_file.h"

#include "modules/module_errors.h"
#include "platform/errors.h"

namespace modules {

CollectionFile::CollectionFile(const std::string& path, bool append) : path_(path), append_(append)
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

bool CollectionFile::Finish()
{
    if (finished_)
        return written_ > 0 && !failed_;
    finished_ = true;
    if (!append_) {
        if (written_ == 0 || failed_) {
            draft_.reset();
            return false;
        }
        draft_->Commit();
        return true;
    }
    if (failed_) {
        platform::WithCleanUp(
            [&] {
                appended_.Truncate(formerSize_);
                appended_.Sync();
            },
            [&] { appended_.Close(); });
        return false;
    }
    platform::WithCleanUp([&] { appended_.Sync(); }, [&] { appended_.Close(); });
    return written_ > 0;
}

void CollectionFile::Discard()
{
    if (finished_)
        return;
    failed_ = true;
    Finish();
}

} // namespace modules
