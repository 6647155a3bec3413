// SPDX-License-Identifier: LGPL-2.1-or-later
// Braille kana spelling in, 6-dot cells out, one line each: the cells as
// Unicode Braille (a blank as U+2800), a tab, and the spelling character
// each cell comes from (indexes separated by commas). For the conformance
// runner and for trying the writer by hand.
#include "reading/KanaBraille.h"

#include <iostream>
#include <string>

int main()
{
    using namespace sorelume::reading;
    const KanaBrailleWriter writer;
    KanaBraille braille;
    std::string line;
    std::string out;
    while (std::getline(std::cin, line)) {
        braille.clear();
        writer.write(line, braille);
        out.clear();
        for (const sorelume::Cell& cell : braille.cells) {
            const unsigned codePoint = 0x2800u + kanaBraillePattern(cell.dots);
            out += static_cast<char>(0xE0 | (codePoint >> 12));
            out += static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (codePoint & 0x3F));
        }
        out += '\t';
        for (std::size_t i = 0; i < braille.sources.size(); ++i) {
            if (i > 0)
                out += ',';
            out += std::to_string(braille.sources[i]);
        }
        std::cout << out << '\n';
    }
    return 0;
}
