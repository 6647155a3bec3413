// Placeholder kanji converters until the real ones land: each character
// becomes one blank cell with its own code.
#include "engine/Engine.h"

namespace sorelume {

void Engine::convertKanji(char* current, char*, char*) { cells.append(current, kFree, 0); }
void Engine::convertUserDefined(const char* current) { cells.append(current, kFree, 0); }
const std::uint8_t* Engine::kanjiRecord(const char*) const { return nullptr; }

} // namespace sorelume
