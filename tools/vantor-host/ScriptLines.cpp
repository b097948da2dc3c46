// ScriptLines.cpp - The lines of a script: a regular file read in blocks, or a stream held in
// memory, each cut into lines by one LineSplitter.
#include <istream>
#include <vector>

#include "HostPlatform.h"
#include "LineInput.h"
#include "LineSplitter.h"

namespace {

constexpr size_t kBlockSize = 64 * 1024;

// Lines out of blocks that Fill reads: Fill returns the bytes read, 0 at the end and -1 when the
// reading stops (an interrupt, a request to end, a failed read: stop says which).
class BlockLines : public LineInput {
public:
    LineRead Read(std::string& line) override {
        line.clear();
        for (;;) {
            const char* next = buffer.data() + begin;
            const char* end = buffer.data() + filled;
            const bool complete = splitter.Take(next, end, line);
            begin = static_cast<size_t>(next - buffer.data());
            if (complete) return LineRead::Line;
            if (ended) return line.empty() ? LineRead::End : LineRead::Line;
            const long long got = Fill(buffer.data(), buffer.size());
            if (got < 0) return stop;
            begin = 0;
            filled = static_cast<size_t>(got);
            ended = got == 0;
        }
    }

protected:
    virtual long long Fill(char* into, size_t size) = 0;
    LineRead stop = LineRead::End;

private:
    LineSplitter splitter;
    std::vector<char> buffer = std::vector<char>(kBlockSize);
    size_t begin = 0;
    size_t filled = 0;
    bool ended = false;
};

class StreamLineInput : public BlockLines {
public:
    explicit StreamLineInput(std::istream& in) : in(in) {}

private:
    long long Fill(char* into, size_t size) override {
        in.read(into, static_cast<std::streamsize>(size));
        return in.gcount();
    }
    std::istream& in;
};

class FileLineInput : public BlockLines {
public:
    explicit FileLineInput(intptr_t file) : file(file) {}
    ~FileLineInput() override { CloseFile(file); }
    FileLineInput(const FileLineInput&) = delete;
    FileLineInput& operator=(const FileLineInput&) = delete;

private:
    long long Fill(char* into, size_t size) override {
        // A regular file's reads do not wait; between them, signals are honoured.
        if (EndRequest() != 0) {
            stop = LineRead::EndRequested;
            return -1;
        }
        if (InterruptPending()) {
            stop = LineRead::Interrupted;
            return -1;
        }
        const long long got = ReadFromFile(file, into, size, failure);
        if (got < 0) stop = LineRead::Failed;
        return got;
    }
    std::string Failure() const override { return failure; }
    intptr_t file;
    std::string failure;
};

}  // namespace

std::unique_ptr<LineInput> StreamLines(std::istream& in) {
    return std::make_unique<StreamLineInput>(in);
}

std::unique_ptr<LineInput> ScriptFileLines(const std::string& path, const std::string& name,
                                           std::string& error) {
    std::string reason;
    const intptr_t file = OpenRegularFile(path, reason);
    if (file == -1) {
        error = "cannot read the script " + name + ": " + reason;
        if (reason == kNotARegularFile) {
            error += " (a script is a file; a pipe or a device can be given as standard input)";
        }
        return nullptr;
    }
    return std::make_unique<FileLineInput>(file);
}
