// Only in the shared library: loading it loads the library's state, and unloading it unloads that state.
#include "cardsvc/library.h"
#include "platform/version.h"

TARVEX_VERSION_BLOCK("Kardeo", "libkardeo.so", "Tarvex Card Services library");

namespace {

struct Loader {
    Loader() { cardsvc::LoadTheLibrary(); }
    ~Loader() { cardsvc::UnloadTheLibrary(); }
    Loader(const Loader&) = delete;
    Loader& operator=(const Loader&) = delete;
};

const Loader loader;

} // namespace
