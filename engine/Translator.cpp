// SPDX-License-Identifier: LGPL-2.1-or-later
#include "engine/Translator.h"

#include "engine/Engine.h"
#include "engine/Messages.h"

#include <new>

namespace sorelume {

namespace {

// Keeps the loader's message instead of showing it: the tables report,
// their user decides how to show it.
class KeptMessage final : public MessageBox {
public:
    void show(const char* messageText, const char* messageCaption) override
    {
        text = messageText;
        caption = messageCaption;
    }
    std::string text;
    std::string caption;
};

} // namespace

Tables::Tables() : dictionary_(std::make_unique<Dictionary>()) { dictionary_->clear(); }

Tables::Tables(std::unique_ptr<Dictionary> dictionary) : dictionary_(std::move(dictionary)) {}

Tables::~Tables() = default;

std::unique_ptr<Tables> Tables::load(const std::string& folder)
{
    std::unique_ptr<Tables> tables(new Tables());
    std::string path = folder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    KeptMessage kept;
    switch (loadDictionaries(*tables->dictionary_, path, kept)) {
    case LoadResult::Loaded: tables->status_ = Status::Loaded; break;
    case LoadResult::Kigou1Missing: tables->status_ = Status::Kigou1Missing; break;
    case LoadResult::Kigou1Damaged: tables->status_ = Status::Kigou1Damaged; break;
    case LoadResult::Kigou2Missing: tables->status_ = Status::Kigou2Missing; break;
    case LoadResult::KanjiTableMissing: tables->status_ = Status::KanjiTableMissing; break;
    }
    tables->message_ = std::move(kept.text);
    tables->caption_ = std::move(kept.caption);
    return tables;
}

Translator::Translator(const Tables& tables) : engine_(std::make_unique<Engine>(tables.dictionary())) {}

Translator::~Translator() = default;

Translation Translator::translate(std::string_view text, Limits limits)
{
    // Cell positions are ints: a text of a gigabyte or more is more than
    // this engine holds, like a text larger than memory.
    if (text.size() >= kMaxTextBytes)
        throw std::bad_alloc();
    Engine& e = *engine_;
    e.setInput(text.data(), static_cast<int>(text.size()), limits.characters);
    e.setCellLimit(limits.cells);
    e.translate();
    return {std::span<const Cell>(e.cells().data(), static_cast<std::size_t>(e.cells().size())), e.complete(),
            std::span<const Diagnostic>(e.diagnostics())};
}

void Translator::resetState() { engine_->resetState(); }

CarriedState Translator::carriedState() const { return engine_->carriedState(); }

void Translator::setCarriedState(const CarriedState& carried) { engine_->setCarriedState(carried); }

void Engine::setCarriedState(const CarriedState& carried)
{
    state_.capitals = carried.capitals;
    state_.quotation = carried.quotation;
    state_.passage = carried.passage;
    state_.typedPairOpen = carried.typedPairOpen;
    state_.lastCellBlank = carried.lastCellBlank;
}

} // namespace sorelume
