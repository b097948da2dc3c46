// LineInput.cpp - Standard input on POSIX: read(2) after poll(2) on standard input and the
// interrupt descriptor, so that Ctrl-C and requests to end cut a wait short; at a prompt,
// libedit's readline interface in its callback form (built with VANTOR_HOST_LINE_EDITING).
#include "LineInput.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "HostPlatform.h"
#include "LineSplitter.h"

#if defined(VANTOR_HOST_LINE_EDITING)
#include <editline/readline.h>
#endif

namespace {

enum class Wait { Input, Interrupted, EndRequested, Failed };

// Waits until standard input can be read, or an interrupt or a request to end arrives.
Wait WaitForInput() {
    for (;;) {
        if (EndRequest() != 0) return Wait::EndRequested;
        if (InterruptPending()) return Wait::Interrupted;
        pollfd waits[2] = {{STDIN_FILENO, POLLIN, 0}, {InterruptWakeDescriptor(), POLLIN, 0}};
        const int ready = poll(waits, waits[1].fd >= 0 ? 2 : 1, -1);
        if (ready < 0 && errno != EINTR) return Wait::Failed;
        if (ready > 0 && waits[0].revents != 0) {
            // A signal may have come meanwhile: it is seen first.
            if (EndRequest() != 0) return Wait::EndRequested;
            if (InterruptPending()) return Wait::Interrupted;
            return Wait::Input;
        }
    }
}

LineRead FromWait(Wait wait) {
    switch (wait) {
        case Wait::Interrupted:
            return LineRead::Interrupted;
        case Wait::EndRequested:
            return LineRead::EndRequested;
        default:
            return LineRead::End;
    }
}

// Lines of standard input as they come.
class DescriptorLines : public LineInput {
public:
    DescriptorLines(const std::string& prompt, std::ostream& out) : prompt(prompt), out(out) {}

    LineRead Read(std::string& line) override {
        if (!prompt.empty()) out << prompt << std::flush;
        line.clear();
        for (;;) {
            const char* from = buffer + next;
            const bool complete = splitter.Take(from, buffer + filled, line);
            next = static_cast<size_t>(from - buffer);
            if (complete) return LineRead::Line;
            if (ended) return line.empty() ? LineRead::End : LineRead::Line;  // a last line
            // What the commands so far wrote is seen before the host waits for more.
            out << std::flush;
            const Wait wait = WaitForInput();
            if (wait == Wait::Failed) {
                ended = true;
                continue;
            }
            if (wait != Wait::Input) return FromWait(wait);
            const ssize_t got = read(STDIN_FILENO, buffer, sizeof buffer);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (got <= 0) {
                ended = true;
                continue;
            }
            next = 0;
            filled = static_cast<size_t>(got);
        }
    }

private:
    std::string prompt;
    std::ostream& out;
    LineSplitter splitter;
    char buffer[64 * 1024];
    size_t next = 0;
    size_t filled = 0;
    bool ended = false;
};

#if defined(VANTOR_HOST_LINE_EDITING)

// The prompt with libedit: one line per Read, the callback form so that waits poll.
class EditedLines : public LineInput {
public:
    EditedLines(const PromptSettings& settings, std::ostream& out) : settings(settings), out(out) {
        active = this;
        rl_readline_name = "vantor-host";
        // The host notes signals itself; libedit must not take them over.
        rl_catch_signals = 0;
        rl_attempted_completion_function = &EditedLines::Attempt;
        // Keys are read through ReadKey: a Ctrl-R search reads them itself, and must end too
        // when an interrupt or a request to end arrives.
        rl_getc_function = &EditedLines::ReadKey;
        // The terminal opened again: a description of its own, so that non-blocking reads
        // change nothing for the shell or others that share standard input.
        const char* terminal = ttyname(STDIN_FILENO);
        keys =
            terminal != nullptr ? open(terminal, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY) : -1;
        rl_basic_word_break_characters = " \t";
        rl_completer_word_break_characters = const_cast<char*>(" \t");
        rl_initialize();
        // Ctrl-R searches the history backwards as it is typed, as in other shells.
        rl_parse_and_bind("bind ^R em-inc-search-prev");
        using_history();
        stifle_history(kHistoryLength);
        if (!settings.historyFile.empty()) read_history(settings.historyFile.c_str());
    }
    ~EditedLines() override {
        active = nullptr;
        if (keys >= 0) close(keys);
    }

    LineRead Read(std::string& line) override {
        done = false;
        ended = false;
        rl_callback_handler_install(settings.prompt.c_str(), &EditedLines::OnLine);
        while (!done && !ended) {
            const Wait wait = WaitForInput();
            if (wait == Wait::Input && !inputEnded) {
                rl_callback_read_char();
                continue;
            }
            if (inputEnded) {
                ended = true;
                break;
            }
            // The line typed so far is dropped; the next prompt starts on a line of its own.
            rl_callback_handler_remove();
            out << "\n" << std::flush;
            return FromWait(wait);
        }
        rl_callback_handler_remove();
        if (ended) {
            out << "\n" << std::flush;
            return LineRead::End;
        }
        line =
            typed.size() > kMaximumCommandLine ? typed.substr(0, kMaximumCommandLine + 1) : typed;
        Remember(typed);
        return LineRead::Line;
    }

private:
    static constexpr int kHistoryLength = 1000;

    // One key for libedit, read as the host waits: EOF when an interrupt or a request to end
    // comes first (libedit then drops the line it edits, a search included, and the Read loop
    // sees why), or when the input ends.
    // The key is read from a descriptor of its own that never blocks: Ctrl-C flushes what the
    // terminal holds, so a key that poll saw may be gone before the read.
    static int ReadKey(FILE*) {
        const int from = active != nullptr && active->keys >= 0 ? active->keys : STDIN_FILENO;
        for (;;) {
            if (WaitForInput() != Wait::Input) return EOF;
            unsigned char key = 0;
            const ssize_t got = read(from, &key, 1);
            if (got == 1) return key;
            if (got < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            if (active != nullptr) active->inputEnded = true;
            return EOF;
        }
    }

    static void OnLine(char* text) {
        if (active == nullptr) return;
        if (text == nullptr) {
            active->ended = true;
        } else {
            active->typed = text;
            active->done = true;
            std::free(text);
        }
        // No second prompt until the next Read.
        rl_callback_handler_remove();
    }

    void Remember(const std::string& text) {
        if (text.find_first_not_of(" \t") == std::string::npos) return;
        HIST_ENTRY* last =
            history_length > 0 ? history_get(history_base + history_length - 1) : nullptr;
        if (last != nullptr && last->line != nullptr && text == last->line) return;
        add_history(text.c_str());
        if (!settings.historyFile.empty()) write_history(settings.historyFile.c_str());
    }

    static char* NextCandidate(const char*, int state) {
        if (active == nullptr) return nullptr;
        if (state == 0) active->candidate = 0;
        if (active->candidate >= active->candidates.size()) return nullptr;
        return strdup(active->candidates[active->candidate++].c_str());
    }

    static char** Attempt(const char* text, int, int end) {
        rl_attempted_completion_over = 1;
        if (active == nullptr || !active->settings.complete) return nullptr;
        active->candidates = active->settings.complete(std::string(rl_line_buffer, end));
        if (active->candidates.empty()) return nullptr;
        return rl_completion_matches(text, &EditedLines::NextCandidate);
    }

    static EditedLines* active;
    PromptSettings settings;
    std::ostream& out;
    std::string typed;
    bool done = false;
    bool ended = false;
    bool inputEnded = false;  // standard input ended (or failed) under ReadKey
    int keys = -1;            // the terminal, non-blocking, for ReadKey; -1: standard input
    std::vector<std::string> candidates;
    size_t candidate = 0;
};

EditedLines* EditedLines::active = nullptr;

#endif

}  // namespace

std::unique_ptr<LineInput> StandardInputLines(const PromptSettings* prompt, std::ostream& out) {
#if defined(VANTOR_HOST_LINE_EDITING)
    if (prompt != nullptr) return std::make_unique<EditedLines>(*prompt, out);
#endif
    return std::make_unique<DescriptorLines>(prompt != nullptr ? prompt->prompt : "", out);
}
