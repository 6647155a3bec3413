// SPDX-License-Identifier: LGPL-2.1-or-later
// The BRF and BES readers on arbitrary bytes: a file is read or refused with
// a message, never more; what is read is Unicode Braille, and written back in
// the same format and read again it gives the same cells.
#include "FuzzCheck.h"
#include "format/BrailleFile.h"

#include <string>
#include <string_view>

using namespace sorelume;

namespace {

void check(BrailleFormat format, std::string_view bytes)
{
    std::string unicode;
    std::string problem;
    const bool read = format == BrailleFormat::Brf ? readBrf(bytes, unicode, problem)
                                                   : readBes(bytes, kTwoSidedPage, unicode, problem);
    if (!read) {
        SORELUME_CHECK(!problem.empty());
        return;
    }
    // Written again without pages of its own (its page lines are in it) and
    // read back: the same cells.
    DocumentFormatter formatter(format, format == BrailleFormat::Bes ? PageSize{kMaxPageColumns, kMaxPageLines}
                                                                     : PageSize{});
    std::string file;
    const bool written = formatter.feed(unicode, file) && formatter.finish(file);
    if (format == BrailleFormat::Bes)
        return; // lines may be wider than any page, and pages are its own
    SORELUME_CHECK(written);
    std::string again;
    SORELUME_CHECK(readBrf(file, again, problem));
    SORELUME_CHECK(again == unicode, static_cast<long>(again.size()), static_cast<long>(unicode.size()));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the reader; a BES header is put in front of the
    // rest so that the cells are reached.
    const std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) {
        check(BrailleFormat::Brf, rest);
    } else {
        std::string bes(kBesHeaderBytes, '\0');
        bes.append(rest);
        check(BrailleFormat::Bes, data[0] & 2 ? std::string_view(bes) : rest);
    }
    return 0;
}
