// A QM3/QM4 controller on a simulated module, on virtual time.
#pragma once

#include "fake_host.h"
#include "module-sim/qmxx_module.h"
#include "module-sim/simulated_line.h"
#include "modules/families/qmxx_control.h"
#include "qm_fixture.h"

namespace modules {

class FakeQmxxPage : public FakeQmPage, public QmxxPage {
public:
    // The one page object answers through both interfaces.
    int ViaAddressIndex() const override { return FakeQmPage::ViaAddressIndex(); }
    std::string BaudText() const override { return FakeQmPage::BaudText(); }
    std::string ComPortText() const override { return FakeQmPage::ComPortText(); }
    int NamingOption() const override { return FakeQmPage::NamingOption(); }
    void SetNamingOption(int index) override { FakeQmPage::SetNamingOption(index); }
    int FileFormatIndex() const override { return FakeQmPage::FileFormatIndex(); }
    bool ProgramChecked(int program) const override { return FakeQmPage::ProgramChecked(program); }
    void SetProgramChecked(int program, bool on) override { FakeQmPage::SetProgramChecked(program, on); }
    void SetConnectLook(ConnectLook value) override { FakeQmPage::SetConnectLook(value); }
    void SetConnectCaption(const std::string& text) override { FakeQmPage::SetConnectCaption(text); }
    void SetConnectEnabled(bool enabled) override { FakeQmPage::SetConnectEnabled(enabled); }
    void SetAbortEnabled(bool enabled) override { FakeQmPage::SetAbortEnabled(enabled); }
    void SetViaLoggerFlag(bool viaLogger) override { FakeQmPage::SetViaLoggerFlag(viaLogger); }
    void SetLoadedBattery(const std::string& text) override { FakeQmPage::SetLoadedBattery(text); }
    void SetPromSig(const std::string& text) override { FakeQmPage::SetPromSig(text); }
    void SetDataFileCaption(const std::string& text) override { FakeQmPage::SetDataFileCaption(text); }
    void SetNextFileNameVisible(bool visible) override { FakeQmPage::SetNextFileNameVisible(visible); }
    void SetAddressControlsVisible(bool visible) override { FakeQmPage::SetAddressControlsVisible(visible); }
    void SetEraseEnabled(bool enabled) override { FakeQmPage::SetEraseEnabled(enabled); }
    void SetNotebookEnabled(bool enabled) override { FakeQmPage::SetNotebookEnabled(enabled); }
    void ShowStatus(const QmStatusDisplay& value) override { FakeQmPage::ShowStatus(value); }
    void BlankStatus() override { FakeQmPage::BlankStatus(); }
    void ShowSizes(const QmxxSizes& value) override { sizes = value; }

    QmxxSizes sizes;
};

class FakeCallStack : public CallStackSource {
public:
    std::string GetCallStack() const override { return "[stack]"; }
};

struct QmxxFixture {
    explicit QmxxFixture(int memSize = 64) : module(memSize), folder(QmFixture::NewFolder())
    {
        control.DataFile().SetNumbered(true);
        control.DataFile().NumberedName().SetFileName(folder + "DATA.DAT");
    }

    std::string Read(const std::string& name) const
    {
        const std::string path = folder + name;
        return platform::FileExists(path) ? platform::ReadWholeFile(path) : std::string();
    }

    support::VirtualClock clock;
    modulesim::QmxxModule module;
    std::string folder;
    modulesim::SimulatedPorts ports{module};
    FakeHost host;
    FakeQmxxPage page;
    FakeCallStack stack;
    QmxxControl control{host, page, stack, [this](int, int) { return ports.Open(); }};
};

} // namespace modules
