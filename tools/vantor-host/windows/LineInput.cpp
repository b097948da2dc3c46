// LineInput.cpp - Standard input on Windows: plain lines from the C++ stream, with the prompt
// written before each (the build has no line editing here). A console read that Ctrl-C cuts
// short reads as an interrupt.
#include "LineInput.h"

#include <iostream>

#include "HostPlatform.h"

namespace {

class ConsoleLines : public LineInput {
public:
    ConsoleLines(const std::string& prompt, std::ostream& out) : prompt(prompt), out(out) {}

    LineRead Read(std::string& line) override {
        if (!prompt.empty()) out << prompt << std::flush;
        line.clear();
        bool any = false;
        for (;;) {
            if (EndRequest() != 0) return LineRead::EndRequested;
            if (InterruptPending()) return LineRead::Interrupted;
            const int c = std::cin.get();
            if (c == std::char_traits<char>::eof()) {
                // Ctrl-C ends a console read early; the event is noted on another thread.
                if (EndRequest() != 0) return LineRead::EndRequested;
                if (InterruptPending()) {
                    std::cin.clear();
                    return LineRead::Interrupted;
                }
                return any ? LineRead::Line : LineRead::End;
            }
            if (c == '\n') break;
            any = true;
            if (line.size() <= kMaximumCommandLine) line += static_cast<char>(c);
        }
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return LineRead::Line;
    }

private:
    std::string prompt;
    std::ostream& out;
};

}  // namespace

std::unique_ptr<LineInput> StandardInputLines(const PromptSettings* prompt, std::ostream& out) {
    return std::make_unique<ConsoleLines>(prompt != nullptr ? prompt->prompt : "", out);
}
