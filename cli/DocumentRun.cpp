// SPDX-License-Identifier: LGPL-2.1-or-later
#include "cli/DocumentRun.h"

#include "cli/Progress.h"
#include "convert/Limits.h"
#include "text/Codec.h"

#include <algorithm>
#include <exception>
#include <malloc.h>
#include <sched.h>
#include <pthread.h>

namespace sorelume {

namespace {

// The text of a document line as read (its line feed left out): without a
// final carriage return, and the first line without a byte order mark. A
// piece of a long line keeps what belongs to the pieces around it.
std::string_view lineText(std::string_view line, long number, bool continuation = false, bool ends = true)
{
    if (ends && !line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return number == 1 && !continuation ? withoutByteOrderMark(line) : line;
}

// fread, but nothing once the end was met: on a terminal, one Ctrl+D ends
// the input (a second read would wait for another).
std::size_t readMore(std::FILE* in, char* to, std::size_t size)
{
    return std::feof(in) ? 0 : std::fread(to, 1, size, in);
}

// Where the first piece of a line longer than a piece ends: at most a
// piece long, between two UTF-8 characters, and never right after a
// carriage return (which may be half of the line's CR LF).
std::size_t pieceEnd(std::string_view line)
{
    std::size_t end = std::min(line.size(), limits::kDocumentPieceBytes);
    for (int back = 0; back < 3 && end > 1 && end < line.size() && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80;
         ++back)
        --end;
    if (end > 1 && line[end - 1] == '\r')
        --end;
    return end;
}

} // namespace

int availableProcessors()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return std::max(1, CPU_COUNT(&set));
}

DocumentRun::DocumentRun(TextConverter& converter, int width) : converter_(converter, width)
{
    converter_.onReport = [this](long line, const Report& report) {
        progress_->clear();
        std::fputs(documentReport(line, report).c_str(), reports_);
    };
    converter_.drain = [this](std::string&) { flush(true); };
}

void DocumentRun::run(std::FILE* in, long long size, CheckedOutput& output, std::FILE* reports)
{
    Progress progress(stderr, size);
    output_ = &output;
    reports_ = reports;
    progress_ = &progress;
    std::string pending;
    std::vector<char> block(1 << 16);
    long long bytesDone = 0;
    std::size_t got;
    // Where the search for the next line feed goes on: a long line is
    // searched once, not from its start after every block.
    std::size_t searched = 0;
    while (!output.failed() && (got = readMore(in, block.data(), block.size())) > 0) {
        pending.append(block.data(), got);
        std::size_t from = 0;
        for (std::size_t lf; (lf = pending.find('\n', searched)) != std::string::npos; from = searched = lf + 1)
            convertLine(std::string_view(pending).substr(from, lf - from));
        bytesDone += static_cast<long long>(got);
        pending.erase(0, from);
        // A line longer than a piece goes in pieces, so that memory never
        // grows with a line (standard input may be /dev/zero).
        while (pending.size() > limits::kDocumentPieceBytes && !output.failed()) {
            const std::size_t end = pieceEnd(pending);
            convertLine(std::string_view(pending).substr(0, end), false);
            pending.erase(0, end);
        }
        searched = pending.size();
        progress.update(bytesDone, lines_);
        flush(false);
    }
    if ((!pending.empty() || continuing_) && !output.failed())
        convertLine(pending);
    flush(true);
    progress.clear();
    progress_ = nullptr;
}

void DocumentRun::convertLine(std::string_view line, bool ends)
{
    if (!continuing_)
        ++lines_;
    converter_.convertLine(lineText(line, lines_, continuing_, ends), lines_, out_, continuing_);
    continuing_ = !ends;
    if (out_.size() >= kFlushAt)
        flush(false);
}

void DocumentRun::flush(bool last)
{
    if (out_.empty() || (!last && out_.size() < kFlushAt))
        return;
    output_->write(out_);
    out_.clear();
}

namespace {

// A report of a line, written out on the main thread in document order.
struct LineReport {
    long line;
    Report report;
};

// Where each line of a block starts: in its text, in its Braille and in its
// reports, and the state it was translated in.
struct LineMark {
    SystemState before;
    std::size_t text;
    std::size_t out;
    std::size_t reports;
};

} // namespace

struct ParallelDocumentRun::Block {
    // Empties the block for the next lines, keeping its buffers.
    void reuse(long first)
    {
        // A block that held a piece of a long line gives its room back.
        if (text.capacity() > 4 * kBlockBytes || out.capacity() > 10 * kBlockBytes) {
            std::string().swap(text);
            std::string().swap(out);
            text.reserve(kBlockBytes + 1024);
            out.reserve(kBlockBytes * 5 / 2);
        }
        text.clear();
        firstContinues = false;
        lastOpen = false;
        firstLine = first;
        endsAt = 0;
        out.clear();
        reports.clear();
        marks.clear();
        end = SystemState{};
        failure = nullptr;
        done = false;
    }

    std::string text;   // whole lines, each ended by a line feed
    long firstLine = 0; // the number of its first line in the document
    // A line longer than a piece goes in pieces: the first line of a block
    // may go on from the block before, the last go on in the next.
    bool firstContinues = false;
    bool lastOpen = false;
    long long endsAt = 0; // the bytes of the document read up to its end

    // What the worker made of it.
    std::string out;
    std::vector<LineReport> reports;
    std::vector<LineMark> marks;
    SystemState end;
    std::exception_ptr failure;
    bool done = false;
};

// A translator with everything a line needs around it; one per thread.
class ParallelDocumentRun::Worker {
public:
    Worker(const SystemData& system, int width) : system_(system.newConverter()), converter_(*system_, width)
    {
        converter_.onReport = [this](long line, const Report& report) { reports_->push_back({line, report}); };
    }

    // Translates the lines of a block, started in state, into out and
    // reports. With `until` (the block as a worker translated it), stops
    // before the first line after the first whose state matches the one
    // noted there, and returns its number (the number of lines when none
    // matches).
    std::size_t translate(const Block& block, const SystemState& state, std::string& out,
                          std::vector<LineReport>& reports, std::vector<LineMark>* marks,
                          const Block* until = nullptr)
    {
        system_->setCarriedState(state);
        reports_ = &reports;
        const std::string_view text(block.text);
        std::size_t at = 0;
        std::size_t line = 0;
        for (; at < text.size(); ++line) {
            const SystemState before = system_->carriedState();
            if (until && line > 0 && before == until->marks[line].before)
                return line;
            if (marks)
                marks->push_back({before, at, out.size(), reports.size()});
            const std::size_t lf = text.find('\n', at);
            const long number = block.firstLine + static_cast<long>(line);
            const bool continuation = line == 0 && block.firstContinues;
            const bool ends = !(block.lastOpen && lf + 1 == text.size());
            converter_.setFirstLine(number == 1);
            converter_.convertLine(lineText(text.substr(at, lf - at), number, continuation, ends), number, out,
                                   continuation);
            at = lf + 1;
        }
        return line;
    }

    void writeCellBytes() { converter_.writeCellBytes(); }
    SystemState state() const { return system_->carriedState(); }
    // A fresh converter's state.
    SystemState freshState() const
    {
        const SystemState kept = system_->carriedState();
        system_->reset();
        const SystemState fresh = system_->carriedState();
        system_->setCarriedState(kept);
        return fresh;
    }

private:
    std::unique_ptr<TextConverter> system_;
    DocumentConverter converter_;
    std::vector<LineReport>* reports_ = nullptr;
};

ParallelDocumentRun::ParallelDocumentRun(const SystemData& system, int width, int jobs, std::size_t blockBytes)
    : blockBytes_(std::max<std::size_t>(blockBytes, 1)),
      maxInFlight_(2 * static_cast<std::size_t>(std::max(jobs, 1)))
{
    // One heap for every thread: the workers allocate only when a buffer
    // grows, and a heap of their own each would add its pages to the
    // memory the run takes.
    mallopt(M_ARENA_MAX, 1);
    own_ = std::make_unique<Worker>(system, width);
    assumed_ = trueState_ = own_->freshState();
    for (int i = 1; i < jobs; ++i)
        workers_.push_back(std::make_unique<Worker>(system, width));
    // Small stacks: the workers keep their data on the heap, and 64 threads
    // of the system's default 8 MB would take half a gigabyte of address
    // space (what `ulimit -v` counts).
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, kStackBytes);
    starts_.reserve(workers_.size());
    for (auto& worker : workers_) {
        starts_.push_back({this, worker.get()});
        pthread_t thread;
        if (pthread_create(&thread, &attributes, &ParallelDocumentRun::startWorker, &starts_.back()) != 0) {
            // The system has no more threads to give: the ones started and
            // the main thread do the work (the main thread alone, if need be).
            starts_.pop_back();
            break;
        }
        threads_.push_back(thread);
    }
    pthread_attr_destroy(&attributes);
}

void ParallelDocumentRun::writeCellBytes()
{
    // The workers wait for their first block: none has begun a line yet.
    own_->writeCellBytes();
    for (auto& worker : workers_)
        worker->writeCellBytes();
}

void* ParallelDocumentRun::startWorker(void* start)
{
    const auto* begun = static_cast<const WorkerStart*>(start);
    begun->run->work(*begun->worker);
    return nullptr;
}

ParallelDocumentRun::~ParallelDocumentRun()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        waiting_.clear(); // after a failed output nothing more is written
    }
    workArrived_.notify_all();
    for (pthread_t thread : threads_)
        pthread_join(thread, nullptr);
}

void ParallelDocumentRun::translateBlock(Worker& worker, Block& block, const SystemState& start)
{
    try {
        worker.translate(block, start, block.out, block.reports, &block.marks);
        block.end = worker.state();
    } catch (...) {
        block.failure = std::current_exception();
    }
}

void ParallelDocumentRun::work(Worker& worker)
{
    for (;;) {
        Block* block;
        {
            std::unique_lock lock(mutex_);
            workArrived_.wait(lock, [this] { return stopping_ || !waiting_.empty(); });
            if (waiting_.empty())
                return;
            block = waiting_.front();
            waiting_.pop_front();
        }
        translateBlock(worker, *block, assumed_);
        {
            std::lock_guard lock(mutex_);
            block->done = true;
        }
        blockDone_.notify_all();
    }
}

void ParallelDocumentRun::submit(std::unique_ptr<Block> block)
{
    {
        std::lock_guard lock(mutex_);
        waiting_.push_back(block.get());
    }
    inFlight_.push_back(std::move(block));
    workArrived_.notify_one();
}

long ParallelDocumentRun::finishOldest(CheckedOutput& output, Progress& progress, std::FILE* reports)
{
    Block& block = *inFlight_.front();
    {
        // Rather than wait, the main thread translates the blocks no worker
        // has taken yet; the oldest one in the state it truly starts in.
        std::unique_lock lock(mutex_);
        while (!block.done) {
            if (waiting_.empty()) {
                blockDone_.wait(lock);
                continue;
            }
            Block* next = waiting_.front();
            waiting_.pop_front();
            lock.unlock();
            translateBlock(*own_, *next, next == &block && !assumedSet_ ? trueState_ : assumed_);
            lock.lock();
            next->done = true;
        }
    }
    if (block.failure)
        std::rethrow_exception(block.failure);
    if (!block.marks.empty() && !(block.marks.front().before == trueState_)) {
        // Started in the wrong state: the lines again in the right one, up
        // to the line where the two fall into step.
        std::string out;
        std::vector<LineReport> lineReports;
        const std::size_t agreed = own_->translate(block, trueState_, out, lineReports, nullptr, &block);
        if (agreed < block.marks.size()) {
            out.append(block.out, block.marks[agreed].out);
            const auto kept = block.reports.begin() + static_cast<std::ptrdiff_t>(block.marks[agreed].reports);
            lineReports.insert(lineReports.end(), kept, block.reports.end());
        } else {
            block.end = own_->state();
        }
        block.out = std::move(out);
        block.reports = std::move(lineReports);
    }
    trueState_ = block.end;
    if (!block.reports.empty())
        progress.clear();
    for (const LineReport& report : block.reports)
        std::fputs(documentReport(report.line, report.report).c_str(), reports);
    output.write(block.out);
    const long lines = static_cast<long>(block.marks.size());
    spare_.push_back(std::move(inFlight_.front()));
    inFlight_.pop_front();
    return lines;
}

void ParallelDocumentRun::run(std::FILE* in, long long size, CheckedOutput& output, std::FILE* reports)
{
    Progress progress(stderr, size);
    // Read in half blocks: a block ends at the first line end once it is
    // full, so it holds at most a block and a half of text.
    std::vector<char> chunk(std::max<std::size_t>(std::min(blockBytes_, kBlockBytes) / 2, 1));
    // Room for the lines of a block and their Braille (about twice the
    // bytes of the text) from the start: buffers grown by doubling would
    // leave much of their room unused in every block in flight.
    const auto newBlock = [this] {
        auto made = std::make_unique<Block>();
        made->text.reserve(blockBytes_ + 1024);
        made->out.reserve(blockBytes_ * 5 / 2);
        return made;
    };
    auto block = newBlock();
    block->firstLine = 1;
    const std::size_t textInFlightMax = std::max(maxInFlight_ * blockBytes_, 2 * limits::kDocumentPieceBytes);
    long lines = 0; // the lines of the document read so far
    std::size_t tailStart = 0; // where the unfinished line of the block starts
    std::size_t textInFlight = 0; // the text of the blocks handed over and not yet written
    long long bytesRead = 0;
    long linesWritten = 0;
    long long bytesWritten = 0;

    auto writeOldest = [&] {
        // Read before the block is finished and handed back; the main thread
        // set it, so no worker writes it meanwhile.
        const long long endsAt = inFlight_.front()->endsAt;
        textInFlight -= inFlight_.front()->text.size();
        linesWritten += finishOldest(output, progress, reports);
        bytesWritten = endsAt;
        progress.update(bytesWritten, linesWritten);
    };
    auto handOver = [&] {
        block->endsAt = bytesRead;
        textInFlight += block->text.size();
        submit(std::move(block));
        if (spare_.empty()) {
            block = newBlock();
        } else {
            block = std::move(spare_.back());
            spare_.pop_back();
        }
        block->reuse(lines + 1);
        // Few blocks in flight, and few pieces of long lines among them:
        // their text and Braille stay in memory until written.
        while ((inFlight_.size() >= maxInFlight_ || textInFlight > textInFlightMax) && !output.failed())
            writeOldest();
    };

    std::size_t got;
    while (!output.failed() && (got = readMore(in, chunk.data(), chunk.size())) > 0) {
        bytesRead += static_cast<long long>(got);
        const std::string_view read(chunk.data(), got);
        // The whole lines of the chunk go into the block at once, and a
        // block full enough is handed over at the end of its last line.
        const std::size_t whole = read.rfind('\n') + 1; // 0 without a line feed
        block->text.append(read.substr(0, whole));
        lines += static_cast<long>(std::count(read.begin(), read.begin() + static_cast<std::ptrdiff_t>(whole), '\n'));
        if (whole > 0)
            tailStart = block->text.size();
        if (whole > 0 && block->text.size() >= blockBytes_) {
            handOver();
            tailStart = 0;
        }
        block->text.append(read.substr(whole));
        // A line longer than a piece goes in pieces, each in a block of its
        // own, so that memory never grows with a line.
        while (block->text.size() - tailStart > limits::kDocumentPieceBytes) {
            const std::size_t end = tailStart + pieceEnd(std::string_view(block->text).substr(tailStart));
            std::string rest = block->text.substr(end);
            block->text.resize(end);
            block->text += '\n';
            block->lastOpen = true;
            handOver();
            block->firstContinues = true;
            block->text = std::move(rest);
            tailStart = 0;
        }
    }
    if (!output.failed()) {
        // The last line needs no line feed of its own.
        if (!block->text.empty() && block->text.back() != '\n') {
            block->text += '\n';
            ++lines;
        }
        if (!block->text.empty())
            handOver();
        while (!inFlight_.empty() && !output.failed())
            writeOldest();
    }
    progress.clear();
}

} // namespace sorelume
