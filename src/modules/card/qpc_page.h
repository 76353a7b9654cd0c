// The "PC Card" notebook page, as its controller fills and reads it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace modules {

/// Everything the status display shows; a flag says where a text is shown in red.
struct QpcStatusDisplay {
    std::string style; ///< The access style and the copy method.
    std::string format;
    bool formatRed = false;
    std::string writeProtect;
    bool writeProtectRed = false;
    std::string pages;
    std::string battery;
    bool batteryRed = false;
    std::string errors;
    std::string programs;
    std::string space;
    bool spaceRed = false;
    std::string srp;
    std::string dlp;
    std::string dp;
    int displayPointerValue = 0;
    int displayPointerMaximum = 0;
    std::array<std::string, 8> programSlots;
};

class QpcPage {
public:
    virtual ~QpcPage() = default;

    /// The "Card Location" selector: the item chosen, -1 for none.
    virtual int SocketIndex() const = 0;
    virtual int SocketItemCount() const = 0;
    virtual void DeleteLastSocketItem() = 0;
    virtual void SetSocketEnabled(bool enabled) = 0;
    /// The settings file's [PCCard] SocketCount, with the default given.
    virtual int SocketCountSetting(int defaultValue) const = 0;
    /// Where the library posts the card events: the main window's id.
    virtual std::uint16_t EventWindow() const = 0;

    virtual int NamingOption() const = 0;
    virtual void SetNamingOption(int index) = 0;
    /// 0 comma separated, 1 with array IDs, 2 as stored.
    virtual int FileFormatIndex() const = 0;
    virtual bool ProgramChecked(int program) const = 0;
    virtual void SetProgramChecked(int program, bool checked) = 0;

    virtual void SetAbortEnabled(bool enabled) = 0;
    virtual void SetServicesTexts(const std::string& version, const std::string& vendor) = 0;
    virtual void SetStyleText(const std::string& text) = 0;
    virtual void SetDisplayPointerVisible(bool visible) = 0;
    virtual void SetDataFileCaption(const std::string& text) = 0;
    virtual void SetNextFileNameVisible(bool visible) = 0;
    virtual void SetNotebookEnabled(bool enabled) = 0;
    virtual void ShowStatus(const QpcStatusDisplay& status) = 0;
    /// The vendor label's left edge and width, and its parent's width, in pixels.
    virtual int VendorLabelLeft() const = 0;
    virtual int VendorLabelWidth() const = 0;
    virtual int VendorParentWidth() const = 0;
    virtual void SetVendorLabelLeft(int left) = 0;
    virtual void BlankStatus() = 0;
};

} // namespace modules
