// Every operation that the program performs on a card in the PC's slot, through the library's copy calls alone:
// the header and its power-safe write, status, format, size probe, erase and test, file marks, storing and reading
// data and programs, and the directory walk. It keeps the program's own read position on the card.
#pragma once

#include "modules/card/card_header.h"
#include "modules/card/card_services.h"
#include "modules/stream_file.h"

#include <cstdint>
#include <functional>
#include <string>

namespace modules {

class ProgressGauge;

struct CardStatus {
    int version = 401;
    int format = 0;
    int pages = 0;
    int battery = 3;
    int errorCount = 0;
    int programs = 0;
    int free = 0;
    int srp = 0;
    int displayPointer = 0;
    int dp = 0;
    /// The header could be read: without it only the battery is known.
    bool headerUsable = false;
};

enum class CardObject { End = 0, FileMark = 1, Program = 2, Data = 3 };

class CardLayout {
public:
    using Progress = std::function<void()>;

    explicit CardLayout(CardServices& services);

    /// Keeps the program's messages flowing during long loops; by default the event loop's.
    std::function<void()> KeepMessagesFlowing;

    int DisplayPointer() const { return displayPointer_; }
    bool AbortRequested() const { return abortRequested_; }
    void SetAbortRequested(bool on) { abortRequested_ = on; }

    bool IsCardMarked(std::uint16_t client, int socket);
    CardHeader ReadCardHeader(std::uint16_t client, int socket);
    void WriteCardHeader(std::uint16_t client, int socket, CardHeader header);
    CardStatus ReadCardStatus(std::uint16_t client, int socket);
    bool CheckCard(std::uint16_t client, int socket);
    void FormatCard(std::uint16_t client, int socket);
    int MeasureCardSize(std::uint16_t client, int socket);
    void EraseAndTestCard(std::uint16_t client, int socket, ProgressGauge& gauge);
    void SetDisplayPointer(std::uint16_t client, int socket, int value);
    /// After an insertion: a read position outside 1 to SRP starts again at 1.
    void ResetDisplayPointerOutside(std::uint16_t client, int socket);
    void SetDumpPointer(std::uint16_t client, int socket, int value);
    void SetStoragePointer(std::uint16_t client, int socket, int value);
    void InsertFileMark(std::uint16_t client, int socket);
    void NextFileMark(std::uint16_t client, int socket);
    CardObject NextObject(std::uint16_t client, int socket, int& location, bool advance);
    /// Up to `maximum` locations of data at the read position into `buffer`; answers the number read.
    int ReadDataBlock(std::uint16_t client, int socket, std::uint8_t* buffer, int maximum);
    void StoreData(std::uint16_t client, int socket, StreamFile& file, const Progress& progress);
    void StoreProgram(std::uint16_t client, int socket, int program, const Progress& progress, StreamFile& file);
    void ReadProgram(std::uint16_t client, int socket, StreamFile& file, const Progress& progress, int program);
    void ReadProgramAt(std::uint16_t client, int socket, StreamFile& file, const Progress& progress,
                       std::int64_t offset);
    std::int64_t ProgramOffset(std::uint16_t client, int socket, int program);
    bool ProgramExists(std::uint16_t client, int socket, int program);
    void ClearProgramSlot(std::uint16_t client, int socket, int program);
    static void SetProgramSlot(CardHeader& header, int program, std::int64_t offset);

    /// Copies split at the library's 4,096-byte pages; a failure raises ECSException.
    void Read(std::uint16_t client, int socket, void* buffer, std::int64_t offset, std::int64_t count);
    void Write(std::uint16_t client, int socket, const void* buffer, std::int64_t offset, std::int64_t count,
               bool verify = true);

private:
    int TryRead(std::uint16_t client, int socket, void* buffer, std::int64_t offset, std::int64_t count);
    int TryWrite(std::uint16_t client, int socket, const void* buffer, std::int64_t offset, std::int64_t count,
                 bool verify);
    void WriteFreshHeader(std::uint16_t client, int socket, int lastPage);
    [[noreturn]] void Abort();
    void Pump();

    CardServices& services_;
    int displayPointer_ = 0;
    bool abortRequested_ = false;
};

} // namespace modules
