// CommandReference.cpp - The command reference of docs/HOST_COMMANDS.md from the command table.
#include "CommandReference.h"

#include <sstream>

#include "CommandTable.h"

namespace {

// Builds the Markdown reference by walking the command table in order, and splices it into a page
// between two marker lines that stay in place. Run on its own result it finds the same markers and
// yields the same text, so an unchanged table leaves the page as it was. Both markers have to
// match byte for byte: after rewording one here, a page with the old wording is refused.
constexpr char kBegin[] =
    "<!-- The command reference below is written from tools/vantor-host/CommandTable.cpp: edit "
    "the table, then `cmake --build --preset debug --target host-commands-doc`. -->\n";
constexpr char kEnd[] = "<!-- The end of the command reference. -->\n";
constexpr size_t kWidth = 100;

std::string Capitalised(std::string text) {
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z')
        text[0] = static_cast<char>(text[0] - 32);
    return text;
}

// The paragraph in lines of at most kWidth characters (a longer word stands alone).
std::string Wrapped(const std::string& paragraph) {
    std::istringstream words(paragraph);
    std::string wrapped;
    std::string line;
    for (std::string word; words >> word;) {
        // The 1 is the blank before the word: after 95 bytes a word of 4 still fits (95 + 1 + 4 =
        // 100), one of 5 starts a new line.
        if (!line.empty() && line.size() + 1 + word.size() > kWidth) {
            wrapped += line + "\n";
            line.clear();
        }
        line += (line.empty() ? "" : " ") + word;
    }
    return wrapped + line + "\n";
}

}  // namespace

std::string CommandReference() {
    std::string page;
    for (const CommandSpec& command : CommandTable()) {
        page += "### `" + UsageOf(command) + "`\n\n";
        // Summary and details stand on one line, as help writes them.
        page += Capitalised(command.summary) + ". " + command.details + "\n\n";
        if (command.arguments.HasForms()) {
            for (const std::string& usage : FormUsages(command)) page += "- `" + usage + "`\n";
            page += "\n";
        }
        if (*command.answer != '\0') page += Wrapped(command.answer) + "\n";
        page += std::string("```vhs\n") + command.example + "\n```\n\n";
    }
    return page;
}

bool WithCurrentReference(const std::string& page, std::string& updated, std::string& error) {
    const size_t begin = page.find(kBegin);
    const size_t end = begin == std::string::npos ? begin : page.find(kEnd, begin);
    if (end == std::string::npos) {
        error = "the page has no marker lines around the command reference";
        return false;
    }
    // sizeof counts the literal's closing null, hence the - 1; the copy keeps the marker with its
    // line break.
    const size_t from = begin + sizeof kBegin - 1;
    updated = page.substr(0, from) + "\n" + CommandReference() + page.substr(end);
    return true;
}
