// SPDX-License-Identifier: LGPL-2.1-or-later
// The engine's tests look inside it through this one door: its state, its
// cell stream and input buffer, and single converter steps.
#pragma once

#include "engine/Engine.h"

namespace sorelume::test {

class EngineAccess {
public:
    explicit EngineAccess(Engine& engine) : engine_(engine) {}

    EngineState& state() { return engine_.state_; }
    CellStream& cells() { return engine_.cells_; }
    const InputBuffer& input() const { return engine_.input_; }

    int kanjiNumeralTest(const char* character) { return engine_.kanjiNumeralTest(character); }
    void removeTrailingBlank() { engine_.removeTrailingBlank(); }
    const std::uint8_t* kanjiRecord(const char* character) const { return engine_.kanjiRecord(character); }
    void convertUserDefined(const char* current) { engine_.convertUserDefined(current); }
    void convertAlphanumeric(const char* current, const char* next) { engine_.convertAlphanumeric(current, next); }
    void convertKana(char* current, char* next, char* nextButOne) { engine_.convertKana(current, next, nextButOne); }
    int dotLookup(const char* character) const { return engine_.dotLookup(character); }

private:
    Engine& engine_;
};

} // namespace sorelume::test
