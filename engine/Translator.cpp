// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/Translator.h"

#include "engine/Engine.h"

#include <new>

namespace sorelume {

// The private default constructor starts from an empty dictionary, which load then fills.
Tables::Tables() : dictionary_(std::make_unique<Dictionary>()) { dictionary_->clear(); }

Tables::Tables(std::unique_ptr<Dictionary> dictionary) : dictionary_(std::move(dictionary)) {}

Tables::~Tables() = default;

std::unique_ptr<Tables> Tables::load(DataFileSource& files)
{
    // Uses new because std::make_unique cannot reach the private constructor.
    std::unique_ptr<Tables> tables(new Tables());
    // The tables are returned even when loading fails, so the caller can read status() and
    // message().
    tables->status_ = loadDictionaries(*tables->dictionary_, files);
    return tables;
}

Translator::Translator(const Tables& tables) : engine_(std::make_unique<Engine>(tables.dictionary())) {}

Translator::~Translator() = default;

Translation Translator::translate(std::string_view text, Limits limits)
{
    // One translation holds the text's cells at once (a few per byte):
    // a text of a gigabyte or more is refused as too large for memory.
    if (text.size() >= kMaxTextBytes)
        throw std::bad_alloc();
    // One engine serves every call: its input, cell limit, cells and diagnostics are replaced each
    // time.
    Engine& e = *engine_;
    e.setInput(text.data(), text.size(), limits.characters);
    e.setCellLimit(limits.cells);
    e.translate();
    // The spans point into the engine's own buffers.
    return {std::span<const Cell>(e.cells().data(), e.cells().size()), e.complete(),
            std::span<const Diagnostic>(e.diagnostics())};
}

void Translator::resetState() { engine_->resetState(); }

CarriedState Translator::carriedState() const { return engine_->carriedState(); }

void Translator::setCarriedState(const CarriedState& carried) { engine_->setCarriedState(carried); }

// Only these five flags are carried over; the mode and any other engine state are left as they
// are.
void Engine::setCarriedState(const CarriedState& carried)
{
    state_.capitals = carried.capitals;
    state_.quotation = carried.quotation;
    state_.passage = carried.passage;
    state_.typedPairOpen = carried.typedPairOpen;
    state_.lastCellBlank = carried.lastCellBlank;
}

} // namespace sorelume
