// Client registration, the dispatch of card events and the wait for a card insertion.
#include "cardsvc/library.h"
#include "cardsvc/packet.h"
#include "platform/clock.h"
#include "platform/numbers.h"
#include "platform/window_message.h"

#include <algorithm>
#include <cstring>

namespace cardsvc {

namespace {

std::string Address(const void* pointer)
{
    return platform::IntToHex(reinterpret_cast<std::uintptr_t>(pointer), 2 * sizeof pointer);
}

/// Fills a CLIENT_INFO buffer that asks for it; one that carries the attribute bits of another kind of request is
/// left alone.
void AnswerClientInfo(const std::vector<std::uint8_t>& info, void* buffer)
{
    if (!buffer || (GetWord(buffer, 4) & 0x4080) != 0)
        return;
    const std::uint16_t maxLength = GetWord(buffer, 0);
    const std::uint16_t infoLength = GetWord(info.data(), 2);
    std::memcpy(buffer, info.data(), std::min<std::size_t>({infoLength, maxLength, info.size()}));
    PutWord(buffer, 2, infoLength);
    PutWord(buffer, 0, maxLength);
}

} // namespace

ClientBlock* Library::AllocClientBlock()
{
    // Tokens are never 0, and a block keeps its token for its life.
    do
        ++lastToken_;
    while (lastToken_ == 0 || blocks_.contains(lastToken_));
    auto block = std::make_unique<ClientBlock>();
    block->token = lastToken_;
    return blocks_.emplace(lastToken_, std::move(block)).first->second.get();
}

void Library::FreeClientBlock(ClientBlock* block)
{
    StopThreadsOf(block);
    std::erase(clientList_, block);
    blocks_.erase(block->token);
}

bool Library::RegisterClient(std::uint16_t* clientHandle, std::uint16_t attributes, std::uint16_t eventMask,
                             std::uint16_t csLevel, const char* name, const char* vendor, std::uint16_t revision,
                             std::uint16_t revDate, KardeoCallback callback, KardeoWindow window, std::int32_t reserved,
                             std::int32_t* errorCode)
{
    const std::string_view nameText = name ? name : "";
    const std::string_view vendorText = vendor ? vendor : "";
    const std::size_t d = nameText.size() + vendorText.size() + 2;
    // The block's size and every length in it are 16-bit.
    if (d + 36 > 0xFFFF) {
        Wrap(KardeoNoMemory, errorCode);
        Trace([] { return "Done RegisterClient, Code=" + std::to_string(KardeoNoMemory); });
        return false;
    }
    ClientBlock* block = AllocClientBlock();
    Trace([&] { return "Namelen=" + std::to_string(d) + ", Size=" + std::to_string(d + 36); });

    std::vector<std::uint8_t>& info = block->info;
    info.assign(20 + d, 0);
    constexpr std::uint16_t NameOffset = 20;
    const auto nameLength = static_cast<std::uint16_t>(nameText.size() + 1);
    const auto vendorOffset = static_cast<std::uint16_t>(NameOffset + nameLength);
    const auto vendorLength = static_cast<std::uint16_t>(vendorText.size() + 1);
    PutWord(info.data(), 2, static_cast<std::uint16_t>(d + 20));
    PutWord(info.data(), 4, attributes);
    PutWord(info.data(), 6, revision);
    PutWord(info.data(), 8, csLevel);
    PutWord(info.data(), 10, revDate);
    PutWord(info.data(), 12, NameOffset);
    PutWord(info.data(), 14, nameLength);
    Trace([&] {
        return "Copy name to offset=" + std::to_string(NameOffset) + " from " + Address(info.data()) + " (" +
               Address(info.data() + NameOffset) + ")";
    });
    std::memcpy(info.data() + NameOffset, nameText.data(), nameText.size());
    PutWord(info.data(), 16, vendorOffset);
    PutWord(info.data(), 18, vendorLength);
    Trace([&] {
        return "Copy vendor to offset=" + std::to_string(vendorOffset) + " from " + Address(info.data()) + " (" +
               Address(info.data() + vendorOffset) + ")";
    });
    std::memcpy(info.data() + vendorOffset, vendorText.data(), vendorText.size());
    block->callback = callback;
    block->reserved = static_cast<std::uint16_t>(reserved);
    block->window = window;

    std::uint8_t packet[14] = {};
    PutWord(packet, 0, attributes);
    PutWord(packet, 2, eventMask);
    PutWord(packet, 4, window);
    PutWord(packet, 6, 0);
    PutDword(packet, 8, block->token);
    PutWord(packet, 12, csLevel);

    Trace([] { return "CS-RegisterClient about to call cardservices"; });
    std::uint16_t handle = 0;
    std::int32_t code = KardeoGeneralFailure;
    try {
        code = Call(0x10, 0, &handle, reinterpret_cast<void*>(&Library::ClientDispatchCallback), sizeof packet, packet);
    } catch (...) {
        FreeClientBlock(block);
        throw;
    }
    Trace([&] { return "CS-RegisterClient result=" + std::to_string(code); });
    Wrap(code, errorCode);
    if (code != KardeoSuccess) {
        FreeClientBlock(block);
    } else {
        block->clientHandle = handle;
        if (clientHandle)
            *clientHandle = handle;
        clientList_.push_back(block);
    }
    Trace([&] { return "Done RegisterClient, Code=" + std::to_string(code); });
    return code == KardeoSuccess;
}

bool Library::DeRegisterClient(std::uint16_t clientHandle, std::int32_t* errorCode)
{
    const std::int32_t code = Call(0x02, clientHandle, nullptr, nullptr, 0, nullptr);
    if (errorCode) {
        *errorCode = code;
        Trace([&] { return "Error: Error=" + std::to_string(code) + ", " + CardServicesErrorText(code); });
    }
    if (code == KardeoSuccess) {
        const auto block = std::ranges::find(clientList_, clientHandle, &ClientBlock::clientHandle);
        if (block != clientList_.end())
            FreeClientBlock(*block);
    }
    return code == KardeoSuccess;
}

std::int32_t Library::ClientDispatchCallback(std::uint16_t function, std::uint16_t socket, std::uint16_t info,
                                             void* mtdRequest, void* buffer, std::uint16_t misc, void* clientData)
{
    const auto* block = static_cast<const ClientBlock*>(clientData);
    if (!block)
        return KardeoSuccess;
    if (function == KardeoEventClientInfo) {
        AnswerClientInfo(block->info, buffer);
        return KardeoSuccess;
    }
    if (!block->callback)
        return KardeoSuccess;
    return block->callback(function, socket, info, mtdRequest, buffer, misc, clientData);
}

std::int32_t Library::DefaultCallback(std::uint16_t function, std::uint16_t socket, void* /*buffer*/,
                                      std::uint16_t misc)
{
    // Only real-mode Card Services announce an insertion before its devices are set up.
    if (style_ == KardeoStyleRealMode) {
        if (function == KardeoEventCardInsertion)
            insertionComplete_ = false;
        else if (function == KardeoEventRegistrationComplete)
            insertionComplete_ = true;
    }
    if (misc != 0)
        platform::PostMessage(misc, {platform::CommandMessage, KardeoCardEventCommand, function << 16 | socket});
    return KardeoSuccess;
}

bool Library::WaitForInsertion()
{
    Trace([] { return "Check card insertion is complete"; });
    if (insertionComplete_) {
        Trace([] { return "Insertion Already Complete"; });
        return true;
    }
    Trace([] { return "Wait till card insertion is complete"; });
    const platform::Ticks start = platform::TickCount();
    platform::Ticks lastIncomplete = start;
    for (;;) {
        const platform::Ticks now = platform::TickCount();
        const bool complete = insertionComplete_;
        if (complete) {
            const auto elapsed = (now - lastIncomplete).count();
            Trace([&] {
                return "Insertion Complete, Time at " + std::to_string(elapsed) + " of " + std::to_string(useDevNodes_);
            });
            if (elapsed >= useDevNodes_) {
                Trace([&] { return "Insertion Complete and timed out " + std::to_string(useDevNodes_); });
                break;
            }
        } else {
            lastIncomplete = now;
            const auto elapsed = (now - start).count();
            Trace([&] {
                return "Insertion not yet complete, Time at " + std::to_string(elapsed) + " of " +
                       std::to_string(maxInsertionDelay_);
            });
            if (elapsed > maxInsertionDelay_) {
                Trace([&] { return "Insertion NOT Complete and timed out " + std::to_string(maxInsertionDelay_); });
                break;
            }
        }
        // The notice comes from another thread; a short nap between looks keeps this from spinning.
        platform::Sleep(platform::Milliseconds(5));
    }
    return insertionComplete_;
}

} // namespace cardsvc
