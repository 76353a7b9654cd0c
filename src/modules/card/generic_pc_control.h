// The module controller made a Card Services client: it registers through the card library, takes the card
// insertion and removal events, polls the card's presence and maps connect and disconnect onto a card in the
// selected socket.
#pragma once

#include "modules/card/card_services.h"
#include "modules/card/qpc_page.h"
#include "modules/generic_control.h"

#include <cstdint>

namespace modules {

class GenericPcControl : public GenericControl {
public:
    static constexpr int EventCardRemoval = 0x05;
    static constexpr int EventCardInsertion = 0x40;

    /// Neither the services nor the page are its own. The concrete class registers once it is whole.
    GenericPcControl(ModuleHost& host, QpcPage& page, CardServices& services, const CardServicesState& state);
    ~GenericPcControl() override;

    std::uint16_t ClientHandle() const { return clientHandle_; }
    bool Registered() const { return registered_; }
    bool CardInserted() const { return cardInserted_; }
    bool FormatValid() const { return formatValid_; }
    int Socket() { return GetSocket(); }

    virtual bool CheckCard(int socket) = 0;
    virtual bool ClientRegistered(std::uint16_t /*handle*/, int /*socket*/) { return false; }
    void RegisterClient();
    void DeregisterClient();
    virtual int GetSocket() = 0;
    virtual void WriteData(StreamFile& /*file*/) {}
    void PollCard();
    void CardEvent(int event, int socket);
    virtual void CsNotPresent();
    /// A card came into the selected socket; its check has run.
    virtual void SelectedCardInserted() {}

    void Connect(bool quick = false) override;
    void Disconnect() override;
    void Assert() override {}
    void ReceiveData() override {}
    void Close() override;
    std::int64_t Pipe(StreamFile& file) override;

protected:
    QpcPage& page_;
    CardServices& services_;
    const CardServicesState& state_;
    std::uint16_t clientHandle_ = 0;
    bool registered_ = false;
    bool cardInserted_ = false;
    bool formatValid_ = false;
};

} // namespace modules
