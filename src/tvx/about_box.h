// The about box that a program's Help > About shows: its product, version and copyright from its version block, the
// maker's web address, and on request the list of its modules.
#pragma once

#include "platform/gui/colors.h"

#include <QString>

#include <memory>
#include <set>
#include <string>

class QWidget;

namespace tvx {

class TFormAboutBox;

enum class TFormPosition { fpScreenCenter, fpMainFormCenter, fpDesktopCenter };

inline constexpr gui::TColor DefaultAboutColor = 15887153;

class TTvxAboutBox {
public:
    TTvxAboutBox();
    TTvxAboutBox(const TTvxAboutBox&) = delete;
    TTvxAboutBox& operator=(const TTvxAboutBox&) = delete;
    ~TTvxAboutBox();

    TFormPosition FormPosition = TFormPosition::fpScreenCenter;
    bool IncludeVerBtn = true;
    /// Sorted; a name given twice is listed once.
    std::set<std::string> AdvFileNames;
    /// Folders scanned besides the program's own.
    std::set<std::string> AdvPaths;
    /// A line below the version; none when empty.
    QString AdditionalText;

    gui::TColor Color() const { return color_; }
    void SetColor(gui::TColor color);

    /// Shows the form modally at its position.
    void Execute();
    /// All that Execute does but showing the form.
    void Prepare();
    /// The file whose version block the form shows; the running program's by default.
    void SetFileName(std::string fileName);
    TFormAboutBox& Form();

private:
    std::string fileName_;
    gui::TColor color_ = DefaultAboutColor;
    std::unique_ptr<TFormAboutBox> form_;
};

} // namespace tvx
