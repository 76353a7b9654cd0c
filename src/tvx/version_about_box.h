// The about box that names a program's build: its icon, its name and word size, the version and build from its own
// version block, and a line of comments under them. TVersionInfo fills linked labels with values of a version block.
#pragma once

#include "platform/version.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <optional>
#include <string>
#include <string_view>

class QLabel;

namespace tvx {

class TVersionInfo {
public:
    /// The values that a label can show, numbered as GetValueByIndex takes them.
    enum class Key {
        CompanyName = 1,
        FileDescription,
        FileVersion,
        InternalName,
        LegalCopyright,
        OriginalFilename,
        ProductName,
        ProductVersion
    };

    /// The block of `fileName`, or of the running program when it is empty.
    explicit TVersionInfo(const std::string& fileName = {});

    /// A file without a block leaves the labels as they are; one that cannot be read raises.
    void LoadVersionInfo(const std::string& fileName);
    /// Empty without a block or without the key.
    std::string GetValue(std::string_view key) const;
    /// Index 1 to 8, as Key numbers them; empty outside.
    std::string GetValueByIndex(int index) const;

    /// Shows the key's value in `label` from now on; a label that goes is forgotten.
    void SetLink(Key key, QLabel* label);

private:
    void FillLinks();

    std::optional<platform::VersionBlock> block_;
    std::array<QPointer<QLabel>, 8> links_{};
};

class TAboutBox : public QDialog {
public:
    /// Titled "About " and the program's name.
    explicit TAboutBox(const QString& program, QWidget* parent = nullptr);

    /// The word-wrapped, centred line under the version.
    void SetComments(const QString& text);

    QLabel* Product;
    QLabel* Version;
    QLabel* Build;
    QLabel* Comments;
    TVersionInfo VersionInfo;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace tvx
