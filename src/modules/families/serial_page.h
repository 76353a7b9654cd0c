// What the notebook pages of the serial families have in common, as their controllers fill and read them, and the
// page-side operations that the controllers share.
#pragma once

#include "modules/transfer/converter.h"

#include <string>

namespace modules {

enum class ConnectLook { Trying, Connected, NotConnected };

class SerialPage {
public:
    virtual ~SerialPage() = default;

    virtual std::string BaudText() const = 0;
    virtual std::string ComPortText() const = 0;
    virtual int NamingOption() const = 0;
    virtual void SetNamingOption(int index) = 0;
    /// 0 comma separated, 1 with array IDs, 2 as stored.
    virtual int FileFormatIndex() const = 0;
    virtual bool ProgramChecked(int program) const = 0;
    virtual void SetProgramChecked(int program, bool checked) = 0;

    virtual void SetConnectLook(ConnectLook look) = 0;
    virtual void SetConnectCaption(const std::string& caption) = 0;
    virtual void SetConnectEnabled(bool enabled) = 0;
    virtual void SetAbortEnabled(bool enabled) = 0;
    virtual void SetPromSig(const std::string& text) = 0;
    virtual void SetDataFileCaption(const std::string& text) = 0;
    virtual void SetNextFileNameVisible(bool visible) = 0;
    /// Only widgets change, which cannot fail: a scope that ends re-enables the notebook this way.
    virtual void SetNotebookEnabled(bool enabled) noexcept = 0;
};

/// Whether program 1 to 8 is ticked; another number raises EProgramException.
bool ProgramSelectedOn(const SerialPage& page, int program);
void ResetProgramSelectorOn(SerialPage& page, int program);
/// The output format chosen on the page.
DataOutputFormat FileFormatOn(const SerialPage& page);

} // namespace modules
