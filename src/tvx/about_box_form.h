// The about form: product, version, copyright and the maker's web address over a gradient, and on request the list
// of the program's modules with their versions, which can be copied.
#pragma once

#include "tvx/module_list.h"

#include "platform/gui/colors.h"

#include <QDialog>
#include <QImage>

#include <vector>

class QLabel;
class QMenu;
class QHBoxLayout;
class QPushButton;
class QSpacerItem;
class QTreeWidget;

namespace tvx {

class TTvxAppInfo;

/// The background: white at (20, 20), fading to the colour at the far corner.
class GradientPanel : public QWidget {
public:
    explicit GradientPanel(QWidget* parent);
    void SetColor(gui::TColor color);

    /// Of a panel that size, with its extra 10 by 70 pixels.
    static QImage MakeGradient(QSize panelSize, gui::TColor color);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    gui::TColor color_;
    QImage gradient_;
};

class TFormAboutBox : public QDialog {
public:
    /// The strings come from the version block of the info's file.
    TFormAboutBox(const TTvxAppInfo& info, const QString& additionalText, QWidget* parent = nullptr);

    void SetColor(gui::TColor color) { panel_->SetColor(color); }
    /// Whether the form offers the Versions buttons.
    void SetIncludeVerBtn(bool include);

    /// Versions: fills the list and shows it.
    void ShowModules(const std::vector<ModuleEntry>& modules);
    /// Back to the normal view.
    void HideModules();
    /// One line for each selected module: its name, a blank and its version.
    QString SelectedText() const;
    void CopyToClipboard() const;

    /// What fills the module list when Versions is pressed.
    std::function<std::vector<ModuleEntry>()> ListModules;

    QLabel* LblProduct;
    QLabel* LblFileVersion;
    QLabel* LblAdditional;
    QLabel* LblCopyright;
    QLabel* LblServerVersion;
    QLabel* LblWebsite;
    QPushButton* BtnOK;
    QPushButton* BtnMore;
    QPushButton* BtnLess;
    QTreeWidget* ListVersions;

    /// Whatever closes the form also brings back the normal view.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateView();

    GradientPanel* panel_;
    QLabel* icon_;
    QWidget* balance_; ///< Left of OK, as wide as the Versions button and its gap, so that OK stays centred.
    QHBoxLayout* buttons_;
    QSpacerItem* gap_; ///< Between OK and the Versions button.
    QMenu* popup_;
    bool includeVerBtn_ = true;
    bool expanded_ = false;
};

} // namespace tvx
