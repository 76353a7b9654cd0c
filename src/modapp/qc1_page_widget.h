// The QC1/QR1 page as its controller fills and reads it.
#pragma once

#include "modapp/page_widget_base.h"
#include "modules/families/qc1_page.h"

namespace modapp {

class Qc1PageWidget : public SerialPageWidget<modules::Qc1Page> {
public:
    using SerialPageWidget::SerialPageWidget;

    void SetDisplayPointerVisible(bool visible) override { page_.SetDisplayPointerVisible(visible); }
    void ShowStatus(const modules::Qc1StatusDisplay& status) override;
    void BlankStatus() override;
};

} // namespace modapp
