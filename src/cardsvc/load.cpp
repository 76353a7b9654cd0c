// Only in the shared library: loading it loads the library's state, and unloading it unloads that state.
#include "cardsvc/library.h"
#include "platform/version.h"

TARVEX_VERSION_BLOCK("Kardeo", "libkardeo.so", "Tarvex Card Services library");

namespace {

struct Loader {
    Loader() noexcept
    {
        try {
            cardsvc::LoadTheLibrary();
        } catch (...) { // NOLINT(bugprone-empty-catch): the first export to be called tries again
        }
    }
    ~Loader() { cardsvc::UnloadTheLibrary(); }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;
};

const Loader loader;

} // namespace
