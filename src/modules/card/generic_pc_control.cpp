#include "modules/card/generic_pc_control.h"

#include "platform/errors.h"

namespace modules {

namespace {

/// One for the program: a poll that arrives while another runs returns at once.
bool pollRunning = false;

} // namespace

GenericPcControl::GenericPcControl(ModuleHost& host, QpcPage& page, CardServices& services,
                                   const CardServicesState& state)
    : GenericControl(host), page_(page), services_(services), state_(state)
{}

GenericPcControl::~GenericPcControl()
{
    try {
        DeregisterClient();
    } catch (...) { // NOLINT(bugprone-empty-catch): the program still exits
    }
}

void GenericPcControl::RegisterClient()
{
    if (!state_.present) {
        CsNotPresent();
        return;
    }
    ClientRegistration client;
    client.attributes = 9;
    client.eventMask = 0x7FF;
    client.csLevel = 0x210;
    client.name = "V-QC1";
    client.vendor = "Tarvex\rVirtual QC1\rCard storage module on a PC card";
    client.revision = 0x220;
    client.revDate = services_.EncodeCsDate(1996, 12, 25);
    client.window = page_.EventWindow();
    int code = 0;
    if (services_.RegisterClient(client, clientHandle_, code)) {
        registered_ = true;
        ClientRegistered(clientHandle_, GetSocket());
    } else {
        host_.ShowMessage("Could not register with CardServices", Notice::Error);
    }
}

void GenericPcControl::DeregisterClient()
{
    if (!registered_)
        return;
    registered_ = false;
    int code = 0;
    if (!services_.DeRegisterClient(clientHandle_, code))
        host_.ShowMessage("Modrex was unable to deregister from card services. Your system is unstable, until you "
                          "restart windows you should refrain from any PCMCIA activity.",
                          Notice::Warning);
}

void GenericPcControl::CsNotPresent()
{
    page_.SetServicesTexts("Card Services Not Present",
                           "You need CardSevices 2.1 drivers, or later\rChoose SETUP PC CARD from the setup tab.");
}

void GenericPcControl::PollCard()
{
    if (pollRunning)
        return;
    pollRunning = true;
    platform::WithCleanUp(
        [&] {
            const int socket = GetSocket();
            const bool present = socket >= 0 && services_.CardPresent(socket);
            if (present != cardInserted_)
                CardEvent(present ? EventCardInsertion : EventCardRemoval, socket);
        },
        [&] { pollRunning = false; });
}

void GenericPcControl::CardEvent(int event, int socket)
{
    if (event == EventCardRemoval) {
        if (socket != GetSocket())
            return;
        cardInserted_ = false;
        if (dirForm_ && dirForm_->IsVisible())
            dirForm_->Hide();
        if (CheckBusy())
            SetAbort(true);
        Disconnect();
    } else if (event == EventCardInsertion) {
        const bool ok = CheckCard(socket);
        if (socket != GetSocket())
            return;
        cardInserted_ = true;
        formatValid_ = ok;
        SelectedCardInserted();
        WhenConnected();
        GetFullStatus();
    }
}

void GenericPcControl::Connect(bool /*quick*/)
{
    if (!registered_)
        return;
    try {
        PollCard();
        connected_ = cardInserted_;
        if (!cardInserted_) {
            const int socket = GetSocket();
            if (socket < 0)
                throw EModuleError("No socket selected");
            throw EModuleError("No Card in Socket " + std::to_string(socket));
        }
    } catch (const ECSException& error) {
        host_.ShowException(error);
        throw platform::EAbort();
    }
}

void GenericPcControl::Disconnect()
{
    cardInserted_ = false;
    connected_ = false;
    BlankStatus();
}

void GenericPcControl::Close()
{
    streamState_ = StreamState::Free;
    GetStatus();
}

std::int64_t GenericPcControl::Pipe(StreamFile& file)
{
    if (streamState_ == StreamState::WriteData) {
        WriteData(file);
        return 0;
    }
    return GenericControl::Pipe(file);
}

} // namespace modules
