// HostCommands.cpp - Running a command line: splitting it into words and dispatching it through
// the command table; the tables of the answers in the session's format.
#include "HostCommands.h"

#include "CommandText.h"

// ---- Words ----

bool SplitWords(const std::string& line, std::vector<std::string>& words, std::string& error) {
    std::vector<std::string> found;
    std::string word;
    bool inWord = false;
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
            error = "the line holds a control character (code " +
                    std::to_string(static_cast<unsigned char>(c)) + ")";
            return false;
        }
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else if (c == '\\' && i + 1 < line.size() &&
                       (line[i + 1] == '"' || line[i + 1] == '\\')) {
                word += line[++i];
            } else {
                word += c;
            }
        } else if (c == ' ' || c == '\t') {
            if (inWord) found.push_back(word);
            word.clear();
            inWord = false;
        } else if (c == '"') {
            quoted = true;
            inWord = true;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) {
        error = "a quote is not closed";
        return false;
    }
    if (inWord) found.push_back(word);
    words.swap(found);
    return true;
}

// ---- Running a line ----

HostCommands::HostCommands(HostSession& session, std::ostream& out) : session(session), out(out) {}

bool HostCommands::Run(const std::string& line, std::string& error) {
    Words words;
    if (!SplitWords(line, words, error)) return false;
    if (words.empty()) return true;
    const CommandSpec* command = FindCommand(words[0]);
    if (command == nullptr) {
        error = "unknown command " + Quoted(words[0]) + " (help lists the commands)";
        return false;
    }
    const Words args(words.begin() + 1, words.end());
    if (MatchForm(*command, args, error) == nullptr) return false;
    return command->run(*this, args, error);
}

// ---- Tables ----

void HostCommands::WriteTable(const Rows& rows, const std::string& whenEmpty) {
    if (format != OutputFormat::Text) {
        WriteMachineTable(out, format, rows);
    } else if (rows.size() > 1 || whenEmpty.empty()) {
        PrintTable(out, rows);
    } else {
        out << whenEmpty << "\n";
    }
}
