// SPDX-License-Identifier: LGPL-2.1-or-later
// The engine's tests look inside it through this one door: its state, its
// cell stream and input buffer, and single converter steps.
#pragma once

#include "engine/Engine.h"

namespace sorelume::test {

// A slot holding the character at the start of bytes (one or two bytes).
inline Slot slotOf(const char* bytes) { return Slot(bytes[0], bytes[0] != 0 ? bytes[1] : '\0'); }

class EngineAccess {
public:
    explicit EngineAccess(Engine& engine) : engine_(engine) {}

    EngineState& state() { return engine_.state_; }
    CellStream& cells() { return engine_.cells_; }
    const InputBuffer& input() const { return engine_.input_; }

    int kanjiNumeralTest(const char* character) { return engine_.kanjiNumeralTest(character); }
    void removeTrailingBlank() { engine_.removeTrailingBlank(); }
    const std::uint8_t* kanjiRecord(const char* character) const { return engine_.kanjiRecord(character); }
    void convertUserDefined(const char* current) { engine_.convertUserDefined(slotOf(current)); }
    void convertAlphanumeric(const char* current, const char* next)
    {
        engine_.convertAlphanumeric(slotOf(current), slotOf(next));
    }
    void convertKana(const Slot& current, Slot& next, const Slot& nextButOne)
    {
        engine_.convertKana(current, next, nextButOne);
    }
    int dotLookup(const char* character) const { return engine_.dotLookup(character); }

private:
    Engine& engine_;
};

} // namespace sorelume::test
