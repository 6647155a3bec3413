// SPDX-License-Identifier: LGPL-2.1-or-later
#include "device/BrlapiDisplay.h"

#include "device/BrailleDots.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include <brlapi.h>

namespace sorelume {

namespace {

class LibraryClient final : public BrlapiClient {
public:
    LibraryClient() : handle_(static_cast<brlapi_handle_t*>(std::calloc(1, brlapi_getHandleSize()))) {}
    ~LibraryClient() override
    {
        close();
        std::free(handle_);
    }
    LibraryClient(const LibraryClient&) = delete;
    LibraryClient& operator=(const LibraryClient&) = delete;

    int open() override
    {
        close();
        // Null settings: the library reads BRLAPI_HOST and BRLAPI_AUTH and
        // otherwise uses the local socket and the system's key file.
        const int fd = brlapi__openConnection(handle_, nullptr, nullptr);
        if (fd < 0) {
            noteError();
            return -1;
        }
        open_ = true;
        // The library's own handler ends the program on any error reported
        // by the server; a display that goes wrong must never do that.
        brlapi__setClientData(handle_, this);
        brlapi__setExceptionHandler(handle_, &LibraryClient::onException);
        return fd;
    }

    void close() override
    {
        if (open_)
            brlapi__closeConnection(handle_);
        open_ = false;
    }

    bool displaySize(unsigned& columns, unsigned& rows) override
    {
        return check(brlapi__getDisplaySize(handle_, &columns, &rows) == 0);
    }

    bool enterTtyMode(const std::vector<int>& path) override
    {
        if (brlapi__enterTtyModeWithPath(handle_, path.data(), static_cast<int>(path.size()), nullptr) != 0)
            return check(false);
        // Only the line and pan commands, with any flags; every other key
        // stays with BRLTTY.
        brlapi__ignoreAllKeys(handle_);
        const brlapi_keyCode_t commands[] = {BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNUP,
                                             BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_LNDN,
                                             BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINLT,
                                             BRLAPI_KEY_TYPE_CMD | BRLAPI_KEY_CMD_FWINRT};
        return check(brlapi__acceptKeys(handle_, brlapi_rangeType_key, commands, std::size(commands)) == 0);
    }

    bool leaveTtyMode() override
    {
        // An empty write first uncovers what the screen reader shows below
        // this window (BrlAPI's documented way to clear a client's output).
        const brlapi_writeArguments_t nothing = BRLAPI_WRITEARGUMENTS_INITIALIZER;
        if (brlapi__write(handle_, &nothing) != 0)
            return check(false);
        return check(brlapi__leaveTtyMode(handle_) == 0);
    }

    bool writeDots(const std::vector<std::uint8_t>& patterns) override
    {
        if (patterns.empty())
            return true;
        // As brlapi_writeDots, but with the region's size given, padded or
        // cut by BRLTTY, so that a display that changed its size meanwhile
        // never makes the library read past the cells. The text is the same
        // cells as Unicode Braille, for whatever reads the display's text.
        std::string text;
        text.reserve(3 * patterns.size());
        for (std::uint8_t pattern : patterns) {
            text += '\xE2';
            text += static_cast<char>(0xA0 | (pattern >> 6));
            text += static_cast<char>(0x80 | (pattern & 0x3F));
        }
        const std::vector<unsigned char> noDots(patterns.size(), 0);
        brlapi_writeArguments_t arguments = BRLAPI_WRITEARGUMENTS_INITIALIZER;
        arguments.regionBegin = 1;
        arguments.regionSize = -static_cast<int>(patterns.size());
        arguments.text = text.c_str();
        arguments.textSize = static_cast<int>(text.size());
        arguments.charset = "UTF-8";
        arguments.andMask = noDots.data();
        arguments.orMask = patterns.data();
        return check(brlapi__write(handle_, &arguments) == 0);
    }

    int readKey(std::uint64_t& code) override
    {
        brlapi_keyCode_t key = 0;
        const int got = brlapi__readKey(handle_, 0, &key);
        if (got < 0) {
            noteError();
            return -1;
        }
        code = key;
        return got;
    }

    Error error() const override { return error_; }
    std::string errorText() const override { return errorText_; }

private:
    static void BRLAPI_STDCALL onException(brlapi_handle_t* handle, int error, brlapi_packetType_t type,
                                           const void* packet, size_t size)
    {
        char text[256];
        brlapi__strexception(handle, text, sizeof text, error, type, packet, size);
        auto* self = static_cast<LibraryClient*>(brlapi__getClientData(handle));
        if (self) {
            self->error_ = Error::Other;
            self->errorText_ = text;
        }
        std::fprintf(stderr, "sorelume: BrlAPI: %s\n", text);
    }

    bool check(bool ok)
    {
        if (!ok)
            noteError();
        return ok;
    }

    void noteError()
    {
        const brlapi_error_t error = brlapi_error;
        char text[256];
        brlapi_strerror_r(&error, text, sizeof text);
        errorText_ = text;
        switch (error.brlerrno) {
        case BRLAPI_ERROR_CONNREFUSED:
            error_ = Error::NotRunning;
            break;
        case BRLAPI_ERROR_AUTHENTICATION:
            error_ = Error::NotAllowed;
            break;
        case BRLAPI_ERROR_LIBCERR:
            // A socket or key file that this user may not open.
            if (error.libcerrno == EACCES || error.libcerrno == EPERM) {
                error_ = Error::NotAllowed;
                break;
            }
            [[fallthrough]];
        case BRLAPI_ERROR_EOF:
            // No server at the socket or the address, or the connection broke.
            error_ = open_ ? Error::Lost : Error::NotRunning;
            break;
        default:
            error_ = Error::Other;
            break;
        }
    }

    brlapi_handle_t* handle_;
    bool open_ = false;
    Error error_ = Error::None;
    std::string errorText_;
};

} // namespace

std::unique_ptr<BrlapiClient> makeBrlapiClient() { return std::make_unique<LibraryClient>(); }

DisplayCommand displayCommandOf(std::uint64_t code)
{
    if ((code & BRLAPI_KEY_TYPE_MASK) != BRLAPI_KEY_TYPE_CMD)
        return DisplayCommand::None;
    switch (code & BRLAPI_KEY_CODE_MASK) {
    case BRLAPI_KEY_CMD_LNUP:
        return DisplayCommand::LineUp;
    case BRLAPI_KEY_CMD_LNDN:
        return DisplayCommand::LineDown;
    case BRLAPI_KEY_CMD_FWINLT:
        return DisplayCommand::PanLeft;
    case BRLAPI_KEY_CMD_FWINRT:
        return DisplayCommand::PanRight;
    default:
        return DisplayCommand::None;
    }
}

BrlapiDisplay::~BrlapiDisplay() { disconnect(); }

bool BrlapiDisplay::connect()
{
    disconnect();
    displayMissing_ = false;
    const int fd = client_->open();
    if (fd < 0)
        return false;
    unsigned columns = 0;
    unsigned rows = 0;
    const bool sized = client_->displaySize(columns, rows);
    if (!sized || columns == 0) {
        displayMissing_ = sized;
        client_->close();
        return false;
    }
    fd_ = fd;
    cells_ = static_cast<int>(columns * std::max(rows, 1u));
    return true;
}

void BrlapiDisplay::disconnect()
{
    if (!connected())
        return;
    if (holding_)
        client_->leaveTtyMode();
    holding_ = false;
    client_->close();
    fd_ = -1;
    cells_ = 0;
}

void BrlapiDisplay::lost()
{
    holding_ = false;
    client_->close();
    fd_ = -1;
    cells_ = 0;
}

void BrlapiDisplay::setLines(std::vector<Line> lines)
{
    lines_ = std::move(lines);
    line_ = 0;
    window_ = 0;
    if (holding_)
        show();
}

bool BrlapiDisplay::take(unsigned long windowId)
{
    wanted_ = true;
    if (!connected())
        return false;
    if (holding_ && windowId != windowId_) {
        client_->leaveTtyMode();
        holding_ = false;
    }
    if (!holding_) {
        if (!client_->enterTtyMode({static_cast<int>(windowId)})) {
            if (client_->error() == BrlapiClient::Error::Lost)
                lost();
            return false;
        }
        holding_ = true;
        windowId_ = windowId;
    }
    return show();
}

void BrlapiDisplay::release()
{
    wanted_ = false;
    if (holding_ && connected() && !client_->leaveTtyMode() && client_->error() == BrlapiClient::Error::Lost)
        lost();
    holding_ = false;
}

std::vector<std::uint8_t> BrlapiDisplay::window() const
{
    std::vector<std::uint8_t> patterns(static_cast<std::size_t>(cells_), 0);
    if (line_ < 0 || line_ >= static_cast<int>(lines_.size()))
        return patterns;
    const Line& line = lines_[static_cast<std::size_t>(line_)];
    for (int k = 0; k < cells_; ++k) {
        const std::size_t i = static_cast<std::size_t>(window_ + k);
        if (i < line.size())
            patterns[static_cast<std::size_t>(k)] = displayPattern(line[i]);
    }
    return patterns;
}

bool BrlapiDisplay::show()
{
    if (!holding_ || cells_ <= 0)
        return false;
    if (client_->writeDots(window()))
        return true;
    if (client_->error() == BrlapiClient::Error::Lost)
        lost();
    return false;
}

int BrlapiDisplay::shownLength(int line) const
{
    const Line& cells = lines_[static_cast<std::size_t>(line)];
    int length = static_cast<int>(cells.size());
    while (length > 0 && displayPattern(cells[static_cast<std::size_t>(length - 1)]) == 0)
        --length;
    return length;
}

int BrlapiDisplay::lastWindowStart(int line) const
{
    if (cells_ <= 0)
        return 0;
    const int length = shownLength(line);
    return length <= cells_ ? 0 : (length - 1) / cells_ * cells_;
}

bool BrlapiDisplay::lineUp()
{
    if (line_ <= 0)
        return false;
    --line_;
    window_ = 0;
    show();
    return true;
}

bool BrlapiDisplay::lineDown()
{
    if (line_ + 1 >= static_cast<int>(lines_.size()))
        return false;
    ++line_;
    window_ = 0;
    show();
    return true;
}

bool BrlapiDisplay::panLeft()
{
    if (window_ > 0 && cells_ > 0) {
        window_ = std::max(0, window_ - cells_);
    } else if (line_ > 0) {
        --line_;
        window_ = lastWindowStart(line_);
    } else {
        return false;
    }
    show();
    return true;
}

bool BrlapiDisplay::panRight()
{
    if (line_ < static_cast<int>(lines_.size()) && cells_ > 0 && window_ + cells_ < shownLength(line_)) {
        window_ += cells_;
    } else if (line_ + 1 < static_cast<int>(lines_.size())) {
        ++line_;
        window_ = 0;
    } else {
        return false;
    }
    show();
    return true;
}

bool BrlapiDisplay::run(DisplayCommand command)
{
    switch (command) {
    case DisplayCommand::LineUp:
        return lineUp();
    case DisplayCommand::LineDown:
        return lineDown();
    case DisplayCommand::PanLeft:
        return panLeft();
    case DisplayCommand::PanRight:
        return panRight();
    default:
        return false;
    }
}

DisplayCommand BrlapiDisplay::readCommand()
{
    if (!connected())
        return DisplayCommand::None;
    for (;;) {
        std::uint64_t code = 0;
        const int got = client_->readKey(code);
        if (got < 0) {
            lost();
            return DisplayCommand::Lost;
        }
        if (got == 0)
            return DisplayCommand::None;
        const DisplayCommand command = displayCommandOf(code);
        if (command != DisplayCommand::None)
            return command;
    }
}

} // namespace sorelume
