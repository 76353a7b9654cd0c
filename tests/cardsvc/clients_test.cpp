// Client registration, the client's event thread, the dispatch of events and the wait for an insertion.
#include "cardsvc/library.h"
#include "cardsvc/packet.h"
#include "cardsvc/test_cards.h"
#include "platform/message_window.h"
#include "support/checks.h"
#include "support/sandbox.h"
#include "support/virtual_clock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace {

using cardsvc::Library;

struct Event {
    int function = 0;
    int socket = 0;
    int misc = 0;
    const void* clientData = nullptr;
    std::thread::id thread;
    bool operator==(const Event& other) const
    {
        return function == other.function && socket == other.socket && misc == other.misc &&
               clientData == other.clientData;
    }
};

/// What the callback saw, from the client's thread.
struct Recorder {
    std::mutex mutex;
    std::vector<Event> events;

    std::vector<Event> Events()
    {
        const std::scoped_lock lock(mutex);
        return events;
    }
    void Clear()
    {
        const std::scoped_lock lock(mutex);
        events.clear();
    }
};
Recorder recorder;

std::int32_t Record(std::uint16_t function, std::uint16_t socket, std::uint16_t, void*, void*, std::uint16_t misc,
                    void* clientData)
{
    const std::scoped_lock lock(recorder.mutex);
    recorder.events.push_back({function, socket, misc, clientData, std::this_thread::get_id()});
    return 0;
}

struct Rig {
    std::shared_ptr<support::MemoryCards> cards = std::make_shared<support::MemoryCards>();
    support::DriverFaults faults;
    std::unique_ptr<Library> library = std::make_unique<Library>(support::TestLibraryOptions(cards, faults));

    Rig() { recorder.Clear(); }

    std::uint16_t Register(std::uint16_t window = 77, std::uint16_t mask = 0x7FF)
    {
        std::uint16_t handle = 0;
        std::int32_t code = -1;
        EXPECT_TRUE(library->RegisterClient(&handle, 9, mask, 0x210, "V-QC1", "Tarvex", 0x220, 0x2199, Record, window,
                                            0, &code));
        EXPECT_EQ(code, 0);
        return handle;
    }
};

TEST(KardeoClients, BlockHoldsTheClientInformation)
{
    Rig rig;
    const std::string vendor(40, 'v');
    std::uint16_t handle = 0;
    ASSERT_TRUE(rig.library->RegisterClient(&handle, 9, 0x7FF, 0x210, "V-QC1", vendor.c_str(), 0x220, 0x2199, Record,
                                            77, 0x12345, nullptr));
    ASSERT_EQ(rig.library->Clients().size(), 1u);
    const cardsvc::ClientBlock& block = *rig.library->Clients()[0];
    EXPECT_EQ(block.Size(), 83u);
    EXPECT_EQ(block.clientHandle, handle);
    EXPECT_EQ(block.reserved, 0x2345);
    EXPECT_EQ(block.window, 77);
    const std::uint8_t* info = block.info.data();
    EXPECT_EQ(cardsvc::GetWord(info, 2), 67);      // InfoLen
    EXPECT_EQ(cardsvc::GetWord(info, 4), 9);       // Attributes
    EXPECT_EQ(cardsvc::GetWord(info, 6), 0x220);   // Revision
    EXPECT_EQ(cardsvc::GetWord(info, 8), 0x210);   // CSLevel
    EXPECT_EQ(cardsvc::GetWord(info, 10), 0x2199); // RevDate
    EXPECT_EQ(cardsvc::GetWord(info, 12), 20);
    EXPECT_EQ(cardsvc::GetWord(info, 14), 6);
    EXPECT_EQ(cardsvc::GetWord(info, 16), 26);
    EXPECT_EQ(cardsvc::GetWord(info, 18), 41);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info) + 20, 6), std::string("V-QC1", 6));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(info) + 26, 41), vendor + '\0');
    EXPECT_EQ(rig.library->ClientThreadCount(), 1u);
}

TEST(KardeoClients, RegistrationWithoutCardServicesLeavesNothing)
{
    Rig rig;
    rig.library->CheckInstallation(KardeoStyleNone);
    std::uint16_t handle = 0;
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->RegisterClient(&handle, 9, 0x7FF, 0x210, "V-QC1", "", 0x220, 0, Record, 1, 0, &code));
    EXPECT_EQ(code, 21);
    EXPECT_TRUE(rig.library->Clients().empty());
    EXPECT_EQ(rig.library->ClientThreadCount(), 0u);
}

TEST(KardeoClients, ClientInfoRequestsAreAnswered)
{
    Rig rig;
    rig.Register();
    cardsvc::ClientBlock* block = rig.library->Clients()[0];
    const auto ask = [&](std::uint16_t maxLength, std::uint16_t attributes) {
        std::string buffer(40, '\x5A');
        cardsvc::PutWord(buffer.data(), 0, maxLength);
        cardsvc::PutWord(buffer.data(), 4, attributes);
        EXPECT_EQ(Library::ClientDispatchCallback(KardeoEventClientInfo, 0, 0, nullptr, buffer.data(), 0, block), 0);
        return buffer;
    };
    const std::string small = ask(10, 0);
    EXPECT_EQ(cardsvc::GetWord(small.data(), 0), 10);
    EXPECT_EQ(cardsvc::GetWord(small.data(), 2), block->info.size());
    EXPECT_EQ(small.substr(4, 6), std::string(reinterpret_cast<const char*>(block->info.data()) + 4, 6));
    EXPECT_EQ(small.substr(10), std::string(30, '\x5A'));

    std::string untouched(40, '\x5A');
    cardsvc::PutWord(untouched.data(), 0, 10);
    cardsvc::PutWord(untouched.data(), 4, 0x0080);
    EXPECT_EQ(ask(10, 0x0080), untouched);
    // The event thread hands no buffer; such a request is ignored.
    EXPECT_EQ(Library::ClientDispatchCallback(KardeoEventClientInfo, 0, 0, nullptr, nullptr, 0, block), 0);
    EXPECT_TRUE(recorder.Events().empty());
}

TEST(KardeoClients, GetClientInfoIsAnsweredFromTheBlock)
{
    Rig rig;
    const std::uint16_t handle = rig.Register();
    const std::vector<std::uint8_t>& info = rig.library->Clients()[0]->info;
    std::string buffer(300, '\x5A');
    cardsvc::PutWord(buffer.data(), 4, 0); // an ordinary CLIENT_INFO request
    std::int32_t code = -1;
    ASSERT_TRUE(rig.library->GetClientInfoDefault(handle, buffer.data(), &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(cardsvc::GetWord(buffer.data(), 0), 276);
    EXPECT_EQ(buffer.substr(2, info.size() - 2), std::string(info.begin() + 2, info.end()));
    EXPECT_EQ(buffer.substr(20, 6), std::string("V-QC1", 6));
    EXPECT_EQ(buffer[info.size()], '\x5A');

    std::string small(12, '\x5A');
    cardsvc::PutWord(small.data(), 0, 8);
    cardsvc::PutWord(small.data(), 4, 0);
    ASSERT_TRUE(rig.library->GetClientInfo(handle, small.data(), 8, &code));
    EXPECT_EQ(cardsvc::GetWord(small.data(), 2), info.size());
    EXPECT_EQ(small.substr(8), std::string(4, '\x5A'));
    EXPECT_FALSE(rig.library->GetClientInfoDefault(handle + 1, buffer.data(), &code));
    EXPECT_EQ(code, 0x21);
    EXPECT_TRUE(recorder.Events().empty()) << "the library answers, not the program's callback";
}

TEST(KardeoClients, CardEventsReachTheCallbackOnTheClientThread)
{
    Rig rig;
    rig.cards->Insert(2, std::string(4096, '\0'));
    const std::uint16_t handle = rig.Register(77);
    const void* block = rig.library->Clients()[0];
    ASSERT_TRUE(support::Eventually([&] { return recorder.Events().size() == 1; }));
    EXPECT_EQ(recorder.Events()[0], (Event{KardeoEventCardInsertion, 2, 77, block}));

    rig.cards->Remove(2);
    rig.cards->Insert(3, std::string(4096, '\0'));
    ASSERT_TRUE(support::Eventually([&] { return recorder.Events().size() == 3; }));
    EXPECT_EQ(recorder.Events()[1], (Event{KardeoEventCardRemoval, 2, 77, block}));
    EXPECT_EQ(recorder.Events()[2], (Event{KardeoEventCardInsertion, 3, 77, block}));

    // Without card-detect changes in the mask, nothing comes.
    ASSERT_TRUE(rig.library->SetEventMask(handle, 0, nullptr));
    rig.cards->Remove(3);
    ASSERT_TRUE(rig.library->SetEventMask(handle, 0x80, nullptr));
    rig.cards->Insert(0, std::string(4096, '\0'));
    ASSERT_TRUE(support::Eventually([&] { return recorder.Events().size() == 4; }));
    EXPECT_EQ(recorder.Events()[3].socket, 0);
}

TEST(KardeoClients, DeregisteringEndsTheThreadBeforeTheBlockGoes)
{
    Rig rig;
    const std::uint16_t first = rig.Register(1);
    const std::uint16_t second = rig.Register(2);
    EXPECT_NE(first, second);
    EXPECT_EQ(rig.library->ClientThreadCount(), 2u);
    std::int32_t code = -1;
    ASSERT_TRUE(rig.library->DeRegisterClient(first, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(rig.library->ClientThreadCount(), 1u);
    ASSERT_EQ(rig.library->Clients().size(), 1u);
    EXPECT_EQ(rig.library->Clients()[0]->clientHandle, second);

    rig.cards->Insert(1, std::string(4096, '\0'));
    ASSERT_TRUE(support::Eventually([&] { return !recorder.Events().empty(); }));
    EXPECT_EQ(recorder.Events().size(), 1u);
    EXPECT_EQ(recorder.Events()[0].misc, 2);

    EXPECT_FALSE(rig.library->DeRegisterClient(first, &code));
    EXPECT_EQ(code, 0x21);
    EXPECT_EQ(rig.library->Clients().size(), 1u);
}

TEST(KardeoClients, TheThreadOfAClientThatWentServesTheNextAlone)
{
    Rig rig;
    rig.cards->Insert(1, std::string(4096, '\0'));
    const std::uint16_t first = rig.Register(1);
    ASSERT_TRUE(support::Eventually([&] { return recorder.Events().size() == 1; }));
    const std::thread::id firstThread = recorder.Events()[0].thread;
    ASSERT_TRUE(rig.library->DeRegisterClient(first, nullptr));
    rig.cards->Insert(2, std::string(16, '\0'));
    recorder.Clear();

    rig.Register(2);
    const void* block = rig.library->Clients()[0];
    ASSERT_TRUE(support::Eventually([&] { return recorder.Events().size() == 2; }));
    rig.cards->Insert(3, std::string(16, '\0'));
    ASSERT_TRUE(support::Eventually([&] { return recorder.Events().size() == 3; }));
    for (const Event& event : recorder.Events()) {
        EXPECT_EQ(event.misc, 2);
        EXPECT_EQ(event.clientData, block);
        EXPECT_EQ(event.thread, firstThread) << "a thread made again for the second client";
    }
    EXPECT_EQ(rig.library->ClientThreadCount(), 1u);
}

TEST(KardeoClients, UnloadingJoinsThreadsThatStillDeliver)
{
    Rig rig;
    rig.Register();
    std::jthread inserter([cards = rig.cards](const std::stop_token& stop) {
        for (int i = 0; !stop.stop_requested(); ++i)
            cards->Insert(i % 4, std::string(16, '\0'));
    });
    ASSERT_TRUE(support::Eventually([&] { return recorder.Events().size() > 20; }));
    rig.library.reset();
    const std::size_t delivered = recorder.Events().size();
    inserter.request_stop();
    inserter.join();
    EXPECT_EQ(recorder.Events().size(), delivered);
}

TEST(KardeoClients, DefaultCallbackPostsToTheWindow)
{
    Rig rig;
    std::vector<platform::WindowMessage> messages;
    const platform::MessageWindow window([&](const platform::WindowMessage& message) { messages.push_back(message); });
    EXPECT_EQ(rig.library->DefaultCallback(KardeoEventCardInsertion, 1, nullptr, 0), 0);
    EXPECT_EQ(rig.library->DefaultCallback(KardeoEventCardRemoval, 3, nullptr, static_cast<std::uint16_t>(window.Id())),
              0);
    ASSERT_TRUE(support::Eventually([&] { return !messages.empty(); }));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], (platform::WindowMessage{platform::CommandMessage, 805, 0x0005'0003}));
}

TEST(KardeoClients, RealModeInsertionWaitsForItsDevices)
{
    Rig rig;
    EXPECT_TRUE(rig.library->WaitForInsertion());
    rig.library->DefaultCallback(KardeoEventCardInsertion, 0, nullptr, 0);
    EXPECT_TRUE(rig.library->InsertionComplete()) << "only in real mode";

    const std::string path = support::MakeFile("Kardeo.ini", "[Options]\r\nCardServicesType=3\r\n"
                                                             "MaxInsertionDelay=300\r\nUseDevNodes=500\r\n");
    rig.library->ReadIniFile(path.c_str());
    ASSERT_EQ(rig.library->Style(), KardeoStyleRealMode);
    rig.library->DefaultCallback(KardeoEventCardInsertion, 0, nullptr, 0);
    EXPECT_FALSE(rig.library->InsertionComplete());
    rig.library->DefaultCallback(KardeoEventRegistrationComplete, 0, nullptr, 0);
    EXPECT_TRUE(rig.library->InsertionComplete());
    rig.library->DefaultCallback(KardeoEventCardInsertion, 0, nullptr, 0);
    rig.cards->Settle(0);
    EXPECT_TRUE(rig.library->InsertionComplete());
}

TEST(KardeoClients, InsertionWaitEndsAfterItsDelays)
{
    Rig rig;
    const std::string path = support::MakeFile("Kardeo.ini", "[Options]\r\nCardServicesType=3\r\n"
                                                             "MaxInsertionDelay=300\r\nUseDevNodes=500\r\n");
    rig.library->ReadIniFile(path.c_str());
    rig.cards->Insert(0, std::string(4096, '\0'));
    const std::uint16_t handle = rig.Register();
    support::VirtualClock clock;

    // Nobody completes the insertion: OpenMemory gives up a little after MaxInsertionDelay.
    rig.library->DefaultCallback(KardeoEventCardInsertion, 0, nullptr, 0);
    char byte = 0;
    std::int32_t code = 0;
    EXPECT_FALSE(rig.library->CopyFromCard(handle, 0, &byte, 0, 1, &code));
    EXPECT_EQ(code, KardeoNoCard);
    EXPECT_GT(clock.Elapsed().count(), 300);
    EXPECT_LT(clock.Elapsed().count(), 400);

    // Completed at about 100 ms, the wait goes on until 500 ms after the last incomplete look.
    const std::string longer = support::MakeFile("Kardeo.ini", "[Options]\r\nCardServicesType=3\r\n"
                                                               "MaxInsertionDelay=3000\r\nUseDevNodes=500\r\n");
    rig.library->ReadIniFile(longer.c_str());
    const auto start = clock.Elapsed();
    std::atomic<std::int64_t> settledAt = -1;
    std::jthread settler([&](const std::stop_token& stop) {
        while (!stop.stop_requested() && clock.Elapsed() - start < std::chrono::milliseconds(100))
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        settledAt = (clock.Elapsed() - start).count();
        rig.cards->Settle(0);
    });
    EXPECT_TRUE(rig.library->WaitForInsertion());
    const auto waited = (clock.Elapsed() - start).count();
    settler.join();
    EXPECT_GE(waited, settledAt + 495);
    EXPECT_LE(waited, settledAt + 600);
}

} // namespace
