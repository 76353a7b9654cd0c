// A converter plug-in for the tests: it writes one "TOA5" file named as asked, reports progress on the way, and for an
// input whose name holds "broken" reports error 20009 instead.
#include <cstdio>
#include <cstring>

extern "C" [[gnu::visibility("default")]] int quobex_convert(const char* input, const char* output,
                                                             int processFileMarks, void* context,
                                                             void (*progress)(void*, int, int),
                                                             void (*fileWritten)(void*, const char*),
                                                             void (*errorCode)(void*, int))
{
    if (std::strstr(input, "broken")) {
        errorCode(context, 20009);
        return 0;
    }
    std::FILE* file = std::fopen(output, "wb");
    if (!file) {
        errorCode(context, 20001);
        return 0;
    }
    std::fputs("\"TOA5\",\"Station\",\"Logger\",\"1\",\"OS\",\"prog\",\"2\",\"Table\"\r\n"
               "\"TIMESTAMP\",\"RECORD\",\"Marks\"\r\n\"TS\",\"RN\",\"\"\r\n\"\",\"\",\"Smp\"\r\n",
               file);
    for (int record = 0; record < 4; ++record) {
        std::fprintf(file, "\"2024-05-01 00:0%d:00\",%d,%d\r\n", record, record, processFileMarks);
        progress(context, 4, record + 1);
    }
    const bool written = std::fclose(file) == 0;
    if (written)
        fileWritten(context, output);
    return written ? 0 : 1;
}
