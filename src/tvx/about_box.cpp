#include "tvx/about_box.h"

#include "tvx/about_box_form.h"
#include "tvx/app_info.h"

#include "platform/paths.h"

#include <QApplication>
#include <QScreen>
#include <QWindow>

namespace tvx {

TTvxAboutBox::TTvxAboutBox() : fileName_(platform::ProgramPath()) {}

TTvxAboutBox::~TTvxAboutBox() = default;

void TTvxAboutBox::SetColor(gui::TColor color)
{
    color_ = color;
    if (form_)
        form_->SetColor(color);
}

void TTvxAboutBox::SetFileName(std::string fileName)
{
    fileName_ = std::move(fileName);
    form_.reset();
}

TFormAboutBox& TTvxAboutBox::Form()
{
    if (!form_) {
        form_ = std::make_unique<TFormAboutBox>(TTvxAppInfo(fileName_), AdditionalText);
        form_->SetColor(color_);
        form_->ListModules = [this] {
            std::set<std::string> folders = AdvPaths;
            folders.insert(platform::ExtractFilePath(fileName_));
            return ListModules(folders, AdvFileNames);
        };
    }
    return *form_;
}

void TTvxAboutBox::Prepare()
{
    TFormAboutBox& form = Form();
    form.SetIncludeVerBtn(IncludeVerBtn);
    form.adjustSize();
    QRect area;
    QWidget* const main = QApplication::activeWindow();
    switch (FormPosition) {
    case TFormPosition::fpMainFormCenter:
        if (main != nullptr && main != &form) {
            // The frame as the native window knows it: the widget's copy may still be the empty one taken while the
            // window manager built it.
            const QWindow* handle = main->windowHandle();
            area = main->geometry().marginsAdded(handle ? handle->frameMargins() : QMargins());
            break;
        }
        [[fallthrough]];
    case TFormPosition::fpScreenCenter: {
        const QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
        if (screen != nullptr)
            area = screen->availableGeometry();
        break;
    }
    case TFormPosition::fpDesktopCenter:
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->virtualGeometry();
        break;
    }
    if (area.isValid())
        form.move(area.center() - QPoint(form.width() / 2, form.height() / 2));
}

void TTvxAboutBox::Execute()
{
    Prepare();
    Form().exec();
}

} // namespace tvx
