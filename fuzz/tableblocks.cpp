// Fuzz target of the Colors and Fonts blocks of program files and preferences. The first
// byte picks the table ('F' fonts, any other colours), the rest is read as the block's body
// into a table of the defaults. Bad input may raise numbered errors; it must never crash,
// hang or leak. A table that reads without error saves to text that, read into a fresh
// table, saves to the same text, in full and as preferences.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzzinput.h"
#include "fuzz/quietruntime.h"
#include "runtime/errors.h"
#include "runtime/escapeframe.h"
#include "runtime/memstream.h"
#include "runtime/owned.h"
#include "toolkit/colortable.h"
#include "toolkit/fonttable.h"

namespace qel {
namespace {

struct ColorBlocks {
    static Collection* make() { return ColorTable::new_()->createDefaultColors(256); }
    static void read(Collection* table, Stream* in) { static_cast<ColorTable*>(table)->getFrom(in); }
    static void save(Collection* table, Stream* out, bool all) {
        static_cast<ColorTable*>(table)->saveToLevelAllColors(out, 1, all);
    }
};

struct FontBlocks {
    static Collection* make() { return FontTable::new_()->createDefaultFontsKanji(false); }
    static void read(Collection* table, Stream* in) { static_cast<FontTable*>(table)->getFrom(in); }
    static void save(Collection* table, Stream* out, bool all) {
        static_cast<FontTable*>(table)->saveToLevelAllFonts(out, 1, all);
    }
};

// The table's saved text; empty when saving raised.
template <class Table>
std::string saved(Collection* table, bool all) {
    std::string text;
    Owned<MemStream> out(MemStream::new_());
    escGuard([&] { Table::save(table, out.get(), all); }, [](int) { errClear(); });
    if (out->readBuffer()) text = out->readBuffer();
    return text;
}

// A new table of the defaults with the block read into it; null when reading raised.
template <class Table>
Collection* read(const std::string& body) {
    Owned<Collection> table(Table::make());
    return readBlock(body, [&](Stream* in) { Table::read(table.get(), in); }) ? table.release() : nullptr;
}

template <class Table>
void roundTrip(const std::string& body) {
    Owned<Collection> first(read<Table>(body));
    if (!first) return;
    for (const bool all : {true, false}) {
        const std::string once = saved<Table>(first.get(), all);
        Owned<Collection> second(read<Table>(once));
        if (!second || saved<Table>(second.get(), all) != once) std::abort();
    }
}

}  // namespace
}  // namespace qel

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace qel;
    startQuietRuntime();
    if (size < 1) return 0;
    if (data[0] == 'F')
        roundTrip<FontBlocks>(cTextOf(data + 1, size - 1));
    else
        roundTrip<ColorBlocks>(cTextOf(data + 1, size - 1));
    return 0;
}
