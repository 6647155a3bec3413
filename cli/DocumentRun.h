// SPDX-License-Identifier: LGPL-2.1-or-later
// Whole documents read from a file: line after line with one translator,
// or on several threads with the same output.
//
// On several threads, the text is cut into blocks of whole lines, and worker threads translate
// the blocks side by side, each with a translator of its own. A line's
// translation depends on the state the line before it ends in (a run of
// capitals, a quotation, a passage), so a block's true starting state is
// only known once the block before it is done. A worker therefore starts
// its block in the state a line usually ends in and notes the state before
// each of its lines. The blocks are then taken in order: where a block's
// true starting state differs, its lines are translated again in that
// state, but only until the state before a line matches the one the worker
// noted; from that line on, the worker's Braille is already right. States
// fall back into step within a line or two, so little is done twice.
#pragma once

#include "cli/Document.h"
#include "cli/Output.h"
#include "convert/Limits.h"
#include "convert/Pipeline.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <pthread.h>
#include <vector>

namespace sorelume {

class Progress;

// The threads a document is worth: the processors this process may run on.
int availableProcessors();

// One translator through the whole document, line after line (LF or
// CR LF), the Braille written as it comes.
class DocumentRun {
public:
    DocumentRun(TextConverter& converter, int width);

    // Converts the document read from in (size: its size in bytes when
    // known, for the progress bar on standard error) and writes its Braille
    // to output, the reports to reports. Stops reading once the output fails.
    void run(std::FILE* in, long long size, CheckedOutput& output, std::FILE* reports);
    // Writes cell bytes for a formatter instead of Unicode Braille.
    void writeCellBytes() { converter_.writeCellBytes(); }

private:
    // A line, or with ends false a piece of a long one.
    void convertLine(std::string_view line, bool ends = true);
    void flush(bool last);

    static constexpr std::size_t kFlushAt = 1 << 16;
    CheckedOutput* output_ = nullptr;
    std::FILE* reports_ = nullptr;
    Progress* progress_ = nullptr;
    DocumentConverter converter_;
    std::string out_;
    long lines_ = 0;
    bool continuing_ = false; // the last piece did not end its line
};

class ParallelDocumentRun {
public:
    // jobs: the threads that translate, the main thread among them (one job
    // is the plain document run, which needs no threads). When the system
    // gives fewer threads, the ones it gives do the work.
    ParallelDocumentRun(const SystemData& system, int width, int jobs, std::size_t blockBytes = kBlockBytes);
    ~ParallelDocumentRun();
    ParallelDocumentRun(const ParallelDocumentRun&) = delete;
    ParallelDocumentRun& operator=(const ParallelDocumentRun&) = delete;

    // As DocumentRun::run, with the same output.
    void run(std::FILE* in, long long size, CheckedOutput& output, std::FILE* reports);
    // As DocumentRun::writeCellBytes; before run().
    void writeCellBytes();

    // The state every block is first translated in, before the state the
    // block truly starts in is known: by default a fresh converter's (a
    // line usually ends outside capitals, quotations and passages). Tests
    // set a wrong one to see every block put right.
    void assumeStartingState(const SystemState& state)
    {
        assumed_ = state;
        assumedSet_ = true;
    }

    // Lines in a block: enough text that handing it over costs little
    // against translating it, little enough that the blocks in flight
    // take no noticeable memory.
    static constexpr std::size_t kBlockBytes = 8 * 1024;

private:
    struct Block;
    class Worker;

    void submit(std::unique_ptr<Block> block);
    // Waits for the oldest block, puts its start right and writes it;
    // returns its number of lines.
    long finishOldest(CheckedOutput& output, Progress& progress, std::FILE* reports);
    void work(Worker& worker);
    static void translateBlock(Worker& worker, Block& block, const SystemState& start);

    std::size_t blockBytes_;
    std::vector<std::unique_ptr<Worker>> workers_;
    std::unique_ptr<Worker> own_; // the main thread's: it translates while it waits
    struct WorkerStart {
        ParallelDocumentRun* run;
        Worker* worker;
    };
    static void* startWorker(void* start);
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    static constexpr std::size_t kStackBytes = 4 * limits::kWorkerStackBytes; // larger frames
#else
    static constexpr std::size_t kStackBytes = limits::kWorkerStackBytes;
#endif
    std::vector<WorkerStart> starts_;
    std::vector<pthread_t> threads_;

    std::mutex mutex_;
    std::condition_variable workArrived_;
    std::condition_variable blockDone_;
    std::deque<Block*> waiting_; // blocks no worker has taken yet
    bool stopping_ = false;

    std::deque<std::unique_ptr<Block>> inFlight_; // in document order
    std::vector<std::unique_ptr<Block>> spare_;   // written, for the next lines
    std::size_t maxInFlight_;
    SystemState assumed_;   // the state a block is first translated in
    bool assumedSet_ = false;
    SystemState trueState_; // the state the next block to write starts in
};

} // namespace sorelume
